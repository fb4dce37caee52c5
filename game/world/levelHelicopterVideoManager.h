#pragma once
// levelHelicopterVideoManager: the intro of a helicopter level. Timeline in scaled seconds from
// the director's first frame:
//   0.1 "Video1Activate": the road chase camera, both UI layers, the driving controls and the
//       flight buttons go, and the first shot plays;
//   3.1 "Video2Activate": the second shot (the general UI layer is left as it is);
//   8.1 "Video3Activate": the UI layers, driving controls and flight buttons come back and the
//       closing object stays on. The road chase camera stays off: the helicopter has its own.
#include "platform/core/reflection.h"

namespace ll {

class levelHelicopterVideoManager : public Component {
    LL_COMPONENT(levelHelicopterVideoManager)
public:
    static constexpr float kFirstShotDelay = 0.1f;
    static constexpr float kFirstShotLength = 3.0f;
    static constexpr float kSecondShotLength = 5.0f;

    SceneObject Video1;
    SceneObject Video2;
    SceneObject Video3;
    SceneObject DrvCarCamera;
    SceneObject DRVUi;
    SceneObject UICanvas;
    SceneObject GeneralCanvas;
    SceneObject HelicopterJoyStick;

    static void reflect(TypeBuilder<levelHelicopterVideoManager>& t);

    void start() override;
    void Video1Activate();
    void Video2Activate();
    void Video3Activate();

private:
    void show(SceneObject o, const char* field, bool active) const;
};

} // namespace ll
