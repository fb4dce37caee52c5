#pragma once
// MidleVideoManager: the trigger volume of a mid-level cutscene, on the route. It keeps its
// sequence object (`MidleVideo`, which holds the sequence director) off until the player's vehicle
// drives in; then, counted from the entry t in scaled seconds:
//   t        the sequence object goes on and the volume switches itself off (it fires once);
//   t + 0.2  "stopTheTruck": the vehicle halts (its body turns kinematic);
//   t + 1.6  "moveTheTruck": the body is released again and `StartingVideo` goes off;
//   t + 3.6  "DestroysceneObject": the volume is destroyed.
// The steps run although the volume's object is off by then. Bodies not tagged "Player" are ignored.
#include "platform/core/reflection.h"

namespace ll {

class RigidBody;

class MidleVideoManager : public Component {
    LL_COMPONENT(MidleVideoManager)
public:
    static constexpr float kStopDelay = 0.2f;
    static constexpr float kHaltLength = 1.4f;
    static constexpr float kDestroyDelay = 2.0f;

    SceneObject MidleVideo;
    SceneObject StartingVideo;
    Ref<RigidBody> playerRigidbody;   // set on entry: the rigid body on the entering collider's object

    static void reflect(TypeBuilder<MidleVideoManager>& t);

    void start() override;
    void onTriggerEnter(const Contact& other) override;

    void stopTheTruck();
    void moveTheTruck();
    void DestroysceneObject();

private:
    void setKinematic(bool kinematic) const;
};

} // namespace ll
