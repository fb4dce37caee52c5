#pragma once
// LevelVideoManager: the intro of a truck or ambulance level. A fixed timeline, in scaled seconds
// from the director's first frame (so it waits while the objective panel freezes the world):
//   0.1  "Video1Activate": the play view goes (traffic, driving controls, both UI layers, chase
//        camera) and the first shot plays;
//   3.1  "Video2Activate": the second shot;
//   13.1 "Video3Activate": the play view comes back and the closing object stays on.
// Each step schedules the next by name on this component.
#include "platform/core/reflection.h"

namespace ll {

class LevelVideoManager : public Component {
    LL_COMPONENT(LevelVideoManager)
public:
    static constexpr float kFirstShotDelay = 0.1f;
    static constexpr float kFirstShotLength = 3.0f;
    static constexpr float kSecondShotLength = 10.0f;

    SceneObject Video1;
    SceneObject Video2;
    SceneObject Video3;
    SceneObject DrvCarCamera;
    SceneObject DRVUi;
    SceneObject UICanvas;
    SceneObject GeneralCanvas;
    SceneObject trafficSpawner;

    static void reflect(TypeBuilder<LevelVideoManager>& t);

    void start() override;
    void Video1Activate();
    void Video2Activate();
    void Video3Activate();

private:
    void show(SceneObject o, const char* field, bool active) const;
};

} // namespace ll
