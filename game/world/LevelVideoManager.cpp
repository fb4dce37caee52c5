/*
 * Runs a level's intro as a chain of three delayed steps that only switch scene objects on and
 * off. The first step clears the play view for the opening shot, the second changes shots, and the
 * third restores the view. No step checks what ran before it, so the result depends on the steps
 * running in order.
 */
#include "game/world/LevelVideoManager.h"

#include "game/frontend/MenuPanels.h"

namespace ll {

void LevelVideoManager::reflect(TypeBuilder<LevelVideoManager>& t) {
    t.field("Video1", &LevelVideoManager::Video1)
        .field("Video2", &LevelVideoManager::Video2)
        .field("Video3", &LevelVideoManager::Video3)
        .field("DrvCarCamera", &LevelVideoManager::DrvCarCamera)
        .field("DRVUi", &LevelVideoManager::DRVUi)
        .field("UICanvas", &LevelVideoManager::UICanvas)
        .field("GeneralCanvas", &LevelVideoManager::GeneralCanvas)
        .field("trafficSpawner", &LevelVideoManager::trafficSpawner)
        .method("Video1Activate", &LevelVideoManager::Video1Activate)
        .method("Video2Activate", &LevelVideoManager::Video2Activate)
        .method("Video3Activate", &LevelVideoManager::Video3Activate);
}

void LevelVideoManager::show(SceneObject o, const char* field, bool active) const {
    MenuPanels::setActive(*this, o, field, active);
}

void LevelVideoManager::start() { invoke("Video1Activate", kFirstShotDelay); }

// Sets all three shot objects explicitly, so exactly one of them is meant to be on whatever state
// the scene was saved in.
void LevelVideoManager::Video1Activate() {
    show(trafficSpawner, "trafficSpawner", false);
    show(DRVUi, "DRVUi", false);
    show(GeneralCanvas, "GeneralCanvas", false);
    show(UICanvas, "UICanvas", false);
    show(DrvCarCamera, "DrvCarCamera", false);
    show(Video1, "Video1", true);
    show(Video2, "Video2", false);
    show(Video3, "Video3", false);
    invoke("Video2Activate", kFirstShotLength);
}

// The three UI layers are switched off again, in case something turned them on during the first
// shot. Traffic and the chase camera are not touched and stay as the first step left them.
void LevelVideoManager::Video2Activate() {
    show(GeneralCanvas, "GeneralCanvas", false);
    show(DRVUi, "DRVUi", false);
    show(UICanvas, "UICanvas", false);
    show(Video1, "Video1", false);
    show(Video2, "Video2", true);
    show(Video3, "Video3", false);
    invoke("Video3Activate", kSecondShotLength);
}

// Everything the first step hid is switched back on. No further step is scheduled, so `Video3`
// stays on as far as this component is concerned.
void LevelVideoManager::Video3Activate() {
    show(DRVUi, "DRVUi", true);
    show(UICanvas, "UICanvas", true);
    show(GeneralCanvas, "GeneralCanvas", true);
    show(trafficSpawner, "trafficSpawner", true);
    show(DrvCarCamera, "DrvCarCamera", true);
    show(Video1, "Video1", false);
    show(Video2, "Video2", false);
    show(Video3, "Video3", true);
}

} // namespace ll
