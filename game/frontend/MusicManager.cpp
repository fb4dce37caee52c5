/*
 * Lets a single menu music object live across scene loads, settling ownership through a shared
 * reference on the first frame and checking the current scene on later updates.
 */
#include "game/frontend/MusicManager.h"

#include "platform/core/process_value.h"
#include "platform/core/scene_manager.h"
#include "platform/scenario/scenario_api.h"

namespace ll {

Ref<MusicManager> MusicManager::instance = processValue(MusicManager::instance, {});

void MusicManager::reflect(TypeBuilder<MusicManager>& t) {
    t.global("instance", &MusicManager::instance);
}

void MusicManager::leave() {
    leaving_ = true;
    object().destroy();
}

void MusicManager::start() {
    // Leaving does not touch the instance, so the older music keeps its place.
    if (instance && instance.get() != this) {
        leave();
        return;
    }
    instance = this;
}

void MusicManager::update() {
    if (leaving_) return;   // going at the end of this frame: nothing to keep
    if (SceneManager::activeBuildIndex() > kLastMenuBuildIndex)
        leave();
    else
        object().dontDestroyOnLoad();
}

} // namespace ll
