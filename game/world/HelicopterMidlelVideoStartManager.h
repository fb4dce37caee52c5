#pragma once
// HelicopterMidlelVideoStartManager: the mid-level cutscene of a helicopter level; the same
// timeline as the road one (0, 1, 3.5 and 6.2 scaled seconds from its first frame), but it hides
// and restores the helicopter and its flight buttons instead of a chase camera and traffic.
#include "platform/core/reflection.h"

namespace ll {

class HelicopterMidlelVideoStartManager : public Component {
    LL_COMPONENT(HelicopterMidlelVideoStartManager)
public:
    static constexpr float kFirstShotDelay = 1.0f;
    static constexpr float kFirstShotLength = 2.5f;
    static constexpr float kSecondShotLength = 2.7f;

    SceneObject GoTowardsPatient;
    SceneObject CarryPatient;
    SceneObject Player;   // replaced on the first frame by the active object tagged "Player"
    SceneObject Accident;
    SceneObject previousDestination;
    SceneObject nextDestination;
    SceneObject HelicopterJoyStick;

    static void reflect(TypeBuilder<HelicopterMidlelVideoStartManager>& t);

    void start() override;
    void Video1Activate();
    void Video2Activate();
    void AmbulanceActivate();

private:
    void show(SceneObject o, const char* field, bool active) const;
};

} // namespace ll
