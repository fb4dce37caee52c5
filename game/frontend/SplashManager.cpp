/*
 * Waits through a delayed call made by name, so the string given to invoke must match the one
 * registered in reflect.
 */
#include "game/frontend/SplashManager.h"

#include "platform/core/scene_manager.h"

namespace ll {

void SplashManager::reflect(TypeBuilder<SplashManager>& t) {
    t.method("startGame", &SplashManager::startGame);
}

void SplashManager::start() { invoke("startGame", kSplashSeconds); }

void SplashManager::startGame() { SceneManager::loadScene(kMenuScene); }

} // namespace ll
