#pragma once
// MidleVideoStartManager: the mid-level cutscene of a truck or ambulance level, inside the
// trigger's sequence object, so it starts on the first frame after the vehicle drives into the
// trigger. Timeline in scaled seconds from that first frame:
//   0    the vehicle (the active object tagged "Player") is taken into `Player`; the shots, the
//        accident and the next destination go off;
//   1    "Video1Activate": traffic, the vehicle and its chase camera go; going towards the patient;
//   3.5  "Video2Activate": carrying the patient;
//   6.2  "AmbulanceActivate": the vehicle, its chase camera, the accident, the next destination and
//        traffic come back; the destination just reached goes.
#include "platform/core/reflection.h"

namespace ll {

class MidleVideoStartManager : public Component {
    LL_COMPONENT(MidleVideoStartManager)
public:
    static constexpr float kFirstShotDelay = 1.0f;
    static constexpr float kFirstShotLength = 2.5f;
    static constexpr float kSecondShotLength = 2.7f;

    SceneObject GoTowardsPatient;
    SceneObject CarryPatient;
    SceneObject Player;   // replaced on the first frame by the active object tagged "Player"
    SceneObject DrvCarCamera;
    SceneObject Accident;
    SceneObject previousDestination;
    SceneObject nextDestination;
    SceneObject trafficSpwaner;

    static void reflect(TypeBuilder<MidleVideoStartManager>& t);

    void start() override;
    void Video1Activate();
    void Video2Activate();
    void AmbulanceActivate();

private:
    void show(SceneObject o, const char* field, bool active) const;
};

} // namespace ll
