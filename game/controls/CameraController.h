#pragma once
// CameraController: switches the road vehicle's view between the driving package's chase camera
// and the three cameras mounted on the vehicle (tagged "Camera1" left, "Camera2" right,
// "Camera3" front). Five on-screen buttons are bound to it: one per view and a middle button that
// cycles through them.
#include <cstdint>

#include "platform/core/reflection.h"

namespace ll {

class CameraController : public Component {
    LL_COMPONENT(CameraController)
public:
    SceneObject leftCamera;
    SceneObject rightCamera;
    SceneObject frontCamera;
    SceneObject DrvCamera;
    int32_t press = 0;

    static void reflect(TypeBuilder<CameraController>& t);

    void start() override;

    void findCameras();
    void LeftCameraActive();
    void RightCameraActive();
    void UpCameraActive();
    void DownCameraActive();
    void MiddlePressed();

private:
    void ensureFound();
    // Shows `shown`, hides the other three views. A view that the lookup never found shows nothing,
    // so the current view stays.
    void showOnly(SceneObject shown);
    bool found_ = false;
};

} // namespace ll
