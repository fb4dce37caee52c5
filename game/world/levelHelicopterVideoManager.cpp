/*
 * Plays the intro of a helicopter level as three delayed steps over a set of scene objects. The
 * first step hides the camera, the UI layers and the flight controls and shows the opening shot;
 * the second changes shots; the third switches the UI and controls back on with the closing
 * object. Each step names its successor, so the chain runs once from the first frame and then
 * stops.
 */
#include "game/world/levelHelicopterVideoManager.h"

#include "game/frontend/MenuPanels.h"

namespace ll {

// The three step names must stay the same as the strings given to invoke, because the chain refers
// to its steps by name.
void levelHelicopterVideoManager::reflect(TypeBuilder<levelHelicopterVideoManager>& t) {
    t.field("Video1", &levelHelicopterVideoManager::Video1)
        .field("Video2", &levelHelicopterVideoManager::Video2)
        .field("Video3", &levelHelicopterVideoManager::Video3)
        .field("DrvCarCamera", &levelHelicopterVideoManager::DrvCarCamera)
        .field("DRVUi", &levelHelicopterVideoManager::DRVUi)
        .field("UICanvas", &levelHelicopterVideoManager::UICanvas)
        .field("GeneralCanvas", &levelHelicopterVideoManager::GeneralCanvas)
        .field("HelicopterJoyStick", &levelHelicopterVideoManager::HelicopterJoyStick)
        .method("Video1Activate", &levelHelicopterVideoManager::Video1Activate)
        .method("Video2Activate", &levelHelicopterVideoManager::Video2Activate)
        .method("Video3Activate", &levelHelicopterVideoManager::Video3Activate);
}

// `field` has to name the member passed as `o`; both go on together with this component.
void levelHelicopterVideoManager::show(SceneObject o, const char* field, bool active) const {
    MenuPanels::setActive(*this, o, field, active);
}

void levelHelicopterVideoManager::start() { invoke("Video1Activate", kFirstShotDelay); }

// All three shot objects are set, so the intro does not depend on which of them the scene had left
// on.
void levelHelicopterVideoManager::Video1Activate() {
    show(DrvCarCamera, "DrvCarCamera", false);
    show(GeneralCanvas, "GeneralCanvas", false);
    show(DRVUi, "DRVUi", false);
    show(UICanvas, "UICanvas", false);
    show(HelicopterJoyStick, "HelicopterJoyStick", false);
    show(Video1, "Video1", true);
    show(Video2, "Video2", false);
    show(Video3, "Video3", false);
    invoke("Video2Activate", kFirstShotLength);
}

// Repeats the hiding of `DRVUi`, `UICanvas` and the joystick, while `GeneralCanvas` simply stays
// off from the first step.
void levelHelicopterVideoManager::Video2Activate() {
    show(DRVUi, "DRVUi", false);
    show(UICanvas, "UICanvas", false);
    show(HelicopterJoyStick, "HelicopterJoyStick", false);
    show(Video1, "Video1", false);
    show(Video2, "Video2", true);
    show(Video3, "Video3", false);
    invoke("Video3Activate", kSecondShotLength);
}

void levelHelicopterVideoManager::Video3Activate() {
    show(DRVUi, "DRVUi", true);
    show(UICanvas, "UICanvas", true);
    show(GeneralCanvas, "GeneralCanvas", true);
    show(HelicopterJoyStick, "HelicopterJoyStick", true);
    // Both shots are cleared, although the second step already switched `Video1` off, so only
    // `Video3` is left on.
    show(Video1, "Video1", false);
    show(Video2, "Video2", false);
    show(Video3, "Video3", true);
}

} // namespace ll
