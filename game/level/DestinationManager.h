#pragma once
// DestinationManager: the level's goal. When the player's vehicle (the object tagged `Tag`)
// drives into the destination's trigger volume, the destination camera takes over at once, the
// vehicle is stopped a second later and the level completes two seconds after that (all scaled
// seconds, so a slowed world slows the arrival too). A solid hit on the destination completes the
// level at once, with no camera change and no stop.
//
// The destination remembers the arrival: a later entry of the vehicle (out of the bay and back in)
// only logs, and the flow controller completes a level once, whichever way the vehicle arrives.
#include <string>

#include "platform/core/reflection.h"

namespace ll {

class GameManager;
class RigidBody;

class DestinationManager : public Component {
    LL_COMPONENT(DestinationManager)
public:
    static constexpr float kStopDelay = 1.0f;
    static constexpr float kCompleteDelay = 3.0f;

    // --- designer fields -------------------------------------------------------------------------
    SceneObject carCamra;          // the vehicle's camera, switched off on arrival
    SceneObject DestinationCamra;  // shows the arrival; off from creation until then
    std::string Tag;               // tag of the object that completes the level

    // --- set by code -----------------------------------------------------------------------------
    Ref<GameManager> mGameManager;     // the scene's flow controller, found on the first frame
    Ref<RigidBody> playerRigidbody;    // the rigid body of the object that entered the volume

    static void reflect(TypeBuilder<DestinationManager>& t);

    void awake() override;
    void start() override;
    void onTriggerEnter(const Contact& other) override;
    void onCollisionEnter(const Contact& other) override;

    // The destination camera takes over from the vehicle's.
    void showFireWorks();
    // The delayed stop: physics no longer moves the vehicle.
    void stopTheTruck();
    // The delayed completion.
    void gameComplete();

private:
    void completeLevel();

    bool arrived_ = false;   // the vehicle has entered the volume in this scene
};

} // namespace ll
