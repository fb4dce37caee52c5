/*
 * Browses the shop's vehicles and records the one chosen. The arrows move index around a ring and
 * pass it to both lists, so vehicle and description stay in step by position.
 */
#include "game/progress/SelectionManager.h"

#include "game/controls/TruckSwitchManager.h"
#include "game/frontend/MenuPanels.h"
#include "platform/core/scene_manager.h"
#include "platform/time/time.h"

namespace ll {

void SelectionManager::reflect(TypeBuilder<SelectionManager>& t) {
    t.field("vehicles", &SelectionManager::vehicles)
        .field("descriptions", &SelectionManager::descriptions)
        .field("ShopScene", &SelectionManager::ShopScene)
        .field("levelSelectionScene", &SelectionManager::levelSelectionScene)
        .state("index", &SelectionManager::index)
        .method("moveRight", &SelectionManager::moveRight)
        .method("moveLeft", &SelectionManager::moveLeft)
        .method("showAndHide", &SelectionManager::showAndHide)
        .method("changeDiscription", &SelectionManager::changeDiscription)
        .method("vehiclesSelection", &SelectionManager::vehiclesSelection)
        .method("backToMain", &SelectionManager::backToMain);
}

// Returns time to normal speed, whatever scale was in force before this screen.
void SelectionManager::awake() { Time::setTimeScale(1.0f); }

void SelectionManager::moveRight() {
    // Wraps at the end: with four positions, 2 goes to 3 and 3 goes to 0.
    index = index > kPositions - 2 ? 0 : index + 1;
    showAndHide(index);
    changeDiscription(index);
}

void SelectionManager::moveLeft() {
    index = index - 1 < 0 ? kPositions - 1 : index - 1;
    showAndHide(index);
    changeDiscription(index);
}

// A number that matches no entry hides the whole list.
void SelectionManager::showOnly(const std::vector<SceneObject>& entries, int number) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i]) entries[i].setActive(static_cast<int>(i) == number);
}

void SelectionManager::showAndHide(int number) { showOnly(vehicles, number); }
void SelectionManager::changeDiscription(int number) { showOnly(descriptions, number); }

// The choice is the caller's num, not index, so browsing alone does not change the selected truck.
// It is stored before level selection opens.
void SelectionManager::vehiclesSelection(int num) {
    TruckSwitchManager::SELECTED_TRUCK = num;
    MenuPanels::setActive(*this, levelSelectionScene, "levelSelectionScene", true);
    MenuPanels::setActive(*this, ShopScene, "ShopScene", false);
}

void SelectionManager::backToMain() { SceneManager::loadScene(kStartMenuScene); }

} // namespace ll
