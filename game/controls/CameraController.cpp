/*
 * Keeps one of four camera objects active and the others off. A timer started with the component
 * looks the mounted three up by tag; a view button pressed sooner triggers the same lookup through
 * ensureFound, so the buttons work at any time. Each button then goes through showOnly, and the
 * middle button reaches the views by calling the other buttons' methods.
 */
#include "game/controls/CameraController.h"

#include "platform/core/world.h"

namespace ll {

void CameraController::reflect(TypeBuilder<CameraController>& t) {
    t.state("leftCamera", &CameraController::leftCamera)
        .state("rightCamera", &CameraController::rightCamera)
        .state("frontCamera", &CameraController::frontCamera)
        .field("DrvCamera", &CameraController::DrvCamera)
        .field("press", &CameraController::press)
        .method("findCameras", &CameraController::findCameras)
        .method("LeftCameraActive", &CameraController::LeftCameraActive)
        .method("RightCameraActive", &CameraController::RightCameraActive)
        .method("UpCameraActive", &CameraController::UpCameraActive)
        .method("DownCameraActive", &CameraController::DownCameraActive)
        .method("MiddlePressed", &CameraController::MiddlePressed);
}

// The mounted cameras ride on the rig that the level keeps; they are looked up once it is in place.
void CameraController::start() { invoke("findCameras", 2.0f); }

void CameraController::findCameras() {
    World& w = World::instance();
    // Only active cameras can be found; one found before and switched off since is kept.
    if (SceneObject o = w.findWithTag("Camera1")) leftCamera = o;
    if (SceneObject o = w.findWithTag("Camera2")) rightCamera = o;
    if (SceneObject o = w.findWithTag("Camera3")) frontCamera = o;
    // Set even when a tag turned up nothing, so a missing camera is not searched for again on
    // every button press.
    found_ = true;
    // Switched off only after all three lookups, since an inactive camera can no longer be found
    // by its tag.
    for (SceneObject o : {leftCamera, rightCamera, frontCamera})
        if (o) o.setActive(false);
    if (DrvCamera) DrvCamera.setActive(true);
}

void CameraController::ensureFound() {
    if (!found_) findCameras();
}

void CameraController::showOnly(SceneObject shown) {
    // Returning before anything is switched off keeps the current view on.
    if (!shown) return;
    shown.setActive(true);
    for (SceneObject o : {leftCamera, rightCamera, frontCamera, DrvCamera})
        if (o && o != shown) o.setActive(false);
}

void CameraController::LeftCameraActive() {
    ensureFound();
    showOnly(leftCamera);
}

void CameraController::RightCameraActive() {
    ensureFound();
    showOnly(rightCamera);
}

void CameraController::UpCameraActive() {
    ensureFound();
    showOnly(frontCamera);
}

void CameraController::DownCameraActive() {
    ensureFound();
    showOnly(DrvCamera);
}

// `press` holds the next step, and the single-view buttons leave it alone. From 0 the presses give
// chase, left, front, right, chase; the fifth sets `press` to 1, so the sixth shows left and the
// chase view is not repeated.
void CameraController::MiddlePressed() {
    const int32_t k = press;
    press = k + 1;
    switch (k) {
        case 0: DownCameraActive(); break;
        case 1: LeftCameraActive(); break;
        case 2: UpCameraActive(); break;
        case 3: RightCameraActive(); break;
        case 4:
            DownCameraActive();
            press = 1;
            break;
        default: break;
    }
}

} // namespace ll
