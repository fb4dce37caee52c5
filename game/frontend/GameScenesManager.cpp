/*
 * Shows one of four menu panels and hides the other three, chosen on the first frame by
 * GameManager::Scene and later by calls to the public methods. start routes, records the frame
 * number and then requests the banner. That number lets reapplyRoute repeat the choice during the
 * same frame without a second banner request.
 */
#include "game/frontend/GameScenesManager.h"

#include "game/ads/AdmobScript.h"
#include "game/frontend/MenuPanels.h"
#include "game/level/GameManager.h"
#include "platform/time/time.h"

namespace ll {

void GameScenesManager::reflect(TypeBuilder<GameScenesManager>& t) {
    t.field("StartMenuScene", &GameScenesManager::StartMenuScene)
        .field("ShopScene", &GameScenesManager::ShopScene)
        .field("levelSelectionScene", &GameScenesManager::levelSelectionScene)
        .field("loadingScene", &GameScenesManager::loadingScene)
        .method("Idle", &GameScenesManager::Idle)
        .method("goToLoading", &GameScenesManager::goToLoading)
        .method("goToLevelSelection", &GameScenesManager::goToLevelSelection)
        .method("goToShop", &GameScenesManager::goToShop);
}

void GameScenesManager::start() {
    route(GameManager::Scene);
    // Recorded even when the code routes nowhere; reapplyRoute then still gets past its frame
    // check but returns false from route.
    routedFrame_ = Time::frameCount();
    AdmobScript::Instance()->AdmobBannerBigBanner();
}

bool GameScenesManager::route(int32_t code) {
    // One test after the other on the current value; a code matches at most one of them.
    if (code == 0) {
        Idle();
        return true;
    }
    if (code == 1) {
        goToLoading();
        return true;
    }
    if (code == 2) {
        goToLevelSelection();
        return true;
    }
    return false;
}

bool GameScenesManager::reapplyRoute() {
    // The first test covers a call before start, when the field is still -1. After routing in
    // frame 12, a call in frame 12 routes again and one in frame 13 returns false.
    if (routedFrame_ < 0 || routedFrame_ != Time::frameCount()) return false;
    // GameManager::Scene is read afresh, so a change made since start would be followed.
    return route(GameManager::Scene);
}

void GameScenesManager::Idle() {
    MenuPanels::setActive(*this, StartMenuScene, "StartMenuScene", true);
    MenuPanels::setActive(*this, ShopScene, "ShopScene", false);
    MenuPanels::setActive(*this, levelSelectionScene, "levelSelectionScene", false);
    MenuPanels::setActive(*this, loadingScene, "loadingScene", false);
}

void GameScenesManager::goToLoading() {
    MenuPanels::setActive(*this, loadingScene, "loadingScene", true);
    MenuPanels::setActive(*this, StartMenuScene, "StartMenuScene", false);
    MenuPanels::setActive(*this, ShopScene, "ShopScene", false);
    MenuPanels::setActive(*this, levelSelectionScene, "levelSelectionScene", false);
}

void GameScenesManager::goToLevelSelection() {
    MenuPanels::setActive(*this, levelSelectionScene, "levelSelectionScene", true);
    MenuPanels::setActive(*this, StartMenuScene, "StartMenuScene", false);
    MenuPanels::setActive(*this, ShopScene, "ShopScene", false);
    MenuPanels::setActive(*this, loadingScene, "loadingScene", false);
}

// No return code leads here, as route handles only 0, 1 and 2, so reapplyRoute never brings the
// shop back.
void GameScenesManager::goToShop() {
    MenuPanels::setActive(*this, ShopScene, "ShopScene", true);
    MenuPanels::setActive(*this, StartMenuScene, "StartMenuScene", false);
    MenuPanels::setActive(*this, levelSelectionScene, "levelSelectionScene", false);
    MenuPanels::setActive(*this, loadingScene, "loadingScene", false);
}

} // namespace ll
