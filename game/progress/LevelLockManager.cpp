/*
 * Shows the player's stored progress on the level-selection panel and handles its navigation.
 * Progress moves in two steps: awake copies the unlock flags and star ratings from the store into
 * named members, and start turns those members into locked or open buttons and lit icons. Small
 * helpers list the named members in level order, so that the loops can reach them by index. The
 * button handlers at the end record the chosen level, switch panels or load the shop scene.
 */
#include "game/progress/LevelLockManager.h"

#include <string>

#include "game/frontend/MenuPanels.h"
#include "game/level/PlayerPositionManager.h"
#include "game/progress/ProgressKeys.h"
#include "platform/core/scene_manager.h"
#include "platform/host/log.h"
#include "platform/store/progress_store.h"
#include "platform/ui/button.h"

namespace ll {

// The strings are what callers by name must use; the compiler does not check them against the
// members, so a renamed method needs its string considered too.
void LevelLockManager::reflect(TypeBuilder<LevelLockManager>& t) {
    t.field("OnStarsLevelOne", &LevelLockManager::OnStarsLevelOne)
        .field("OnStarsLevelTwo", &LevelLockManager::OnStarsLevelTwo)
        .field("OnStarsLevelThree", &LevelLockManager::OnStarsLevelThree)
        .field("OnStarsLevelFour", &LevelLockManager::OnStarsLevelFour)
        .field("OnStarsLevelFive", &LevelLockManager::OnStarsLevelFive)
        .field("OnStarsLevelSix", &LevelLockManager::OnStarsLevelSix)
        .field("OnStarsLevelSeven", &LevelLockManager::OnStarsLevelSeven)
        .field("OnStarsLevelEight", &LevelLockManager::OnStarsLevelEight)
        .field("OnStarsLevelNine", &LevelLockManager::OnStarsLevelNine)
        .field("OnStarsLevelTen", &LevelLockManager::OnStarsLevelTen)
        .field("buttons", &LevelLockManager::buttons)
        .field("loadingScene", &LevelLockManager::loadingScene)
        .field("levelSelectionScene", &LevelLockManager::levelSelectionScene)
        .field("StartMenuScene", &LevelLockManager::StartMenuScene)
        .state("levelOneStars", &LevelLockManager::levelOneStars)
        .state("levelTwoStars", &LevelLockManager::levelTwoStars)
        .state("levelThreeStars", &LevelLockManager::levelThreeStars)
        .state("levelFourStars", &LevelLockManager::levelFourStars)
        .state("levelFiveStars", &LevelLockManager::levelFiveStars)
        .state("levelSixStars", &LevelLockManager::levelSixStars)
        .state("levelSevenStars", &LevelLockManager::levelSevenStars)
        .state("levelEightStars", &LevelLockManager::levelEightStars)
        .state("levelNineStars", &LevelLockManager::levelNineStars)
        .state("levelTenStars", &LevelLockManager::levelTenStars)
        .state("levelTwo", &LevelLockManager::levelTwo)
        .state("levelThere", &LevelLockManager::levelThere)
        .state("levelFour", &LevelLockManager::levelFour)
        .state("levelFive", &LevelLockManager::levelFive)
        .state("levelSix", &LevelLockManager::levelSix)
        .state("levelSeven", &LevelLockManager::levelSeven)
        .state("levelEight", &LevelLockManager::levelEight)
        .state("levelNine", &LevelLockManager::levelNine)
        .state("levelTen", &LevelLockManager::levelTen)
        .state("levelLocks", &LevelLockManager::levelLocks)
        .method("gettingStarValues", &LevelLockManager::gettingStarValues)
        .method("lockUnlock", &LevelLockManager::lockUnlock)
        .method("allLevelStars", &LevelLockManager::allLevelStars)
        .method("startLevel", &LevelLockManager::startLevel)
        .method("backToMain", &LevelLockManager::backToMain)
        .method("backToShop", &LevelLockManager::backToShop);
}

// Sized here because start assigns by index and does not grow the vector.
LevelLockManager::LevelLockManager() : levelLocks(kLockedLevelCount, 0) {}

// Returns pointers to the members, so what awake writes through this list is what start reads
// back. Index 0 is the second level, because the first has no unlock flag.
std::vector<int32_t*> LevelLockManager::unlockFields() {
    return {&levelTwo, &levelThere, &levelFour, &levelFive, &levelSix, &levelSeven, &levelEight, &levelNine, &levelTen};
}

// Here index 0 is the first level, one off from unlockFields. The order must match starArrays,
// since allLevelStars pairs the two by index.
std::vector<int32_t*> LevelLockManager::starFields() {
    return {&levelOneStars,  &levelTwoStars,   &levelThreeStars, &levelFourStars, &levelFiveStars,
            &levelSixStars, &levelSevenStars, &levelEightStars, &levelNineStars, &levelTenStars};
}

std::vector<const std::vector<SceneObject>*> LevelLockManager::starArrays() const {
    return {&OnStarsLevelOne, &OnStarsLevelTwo,   &OnStarsLevelThree, &OnStarsLevelFour, &OnStarsLevelFive,
            &OnStarsLevelSix, &OnStarsLevelSeven, &OnStarsLevelEight, &OnStarsLevelNine, &OnStarsLevelTen};
}

void LevelLockManager::awake() {
    const ProgressStore& store = ProgressStore::instance();
    const auto fields = unlockFields();
    // Level number 1 to 9, in key order "levelTwo" ... "levelTen".
    for (int i = 0; i < kLockedLevelCount; ++i) *fields[i] = store.getInt(ProgressKeys::unlockKeyOfLevel(i + 1));
    gettingStarValues();
}

// Only refreshes the members. Icons change when allLevelStars runs afterwards.
void LevelLockManager::gettingStarValues() {
    const ProgressStore& store = ProgressStore::instance();
    const auto fields = starFields();
    *fields[0] = store.getInt(ProgressKeys::starKeyOfLevel(0));
    // The first level is read outside the loop so that its rating can be logged; the loop
    // therefore begins at 1.
    Log::info(std::to_string(*fields[0]) + kStarsLogText);
    for (int level = 1; level < ProgressKeys::levelCount; ++level)
        *fields[level] = store.getInt(ProgressKeys::starKeyOfLevel(level));
}

void LevelLockManager::start() {
    const auto fields = unlockFields();
    // Must come before lockUnlock, which looks only at levelLocks: the zeros from the constructor
    // would lock all nine buttons.
    for (int i = 0; i < kLockedLevelCount; ++i) levelLocks[i] = *fields[i];
    lockUnlock();
    allLevelStars();
}

// Entry i belongs to level number i + 1, so levelLocks[0] decides the button of the second level.
// A missing button or part is reported and the loop goes on with the next one.
void LevelLockManager::lockUnlock() {
    for (size_t i = 0; i < levelLocks.size(); ++i) {
        const std::string field = "buttons[" + std::to_string(i) + "]";
        // A buttons array shorter than levelLocks gives an empty object here, which ends in
        // reportMissing instead of a read past the end.
        SceneObject button = i < buttons.size() ? buttons[i] : SceneObject();
        if (levelLocks[i] != 0) {
            // Open: the lock overlay goes; the button stays pressable.
            SceneObject lock = button && button.childCount() > 1 ? button.child(1) : SceneObject();
            // The report tells the two failures apart: "buttons[3]" alone means no button, while
            // "buttons[3] lock overlay (child 1)" means the button has fewer than two children or
            // an empty second one.
            if (lock)
                lock.destroy();
            else
                reportMissing(field + (button ? " lock overlay (child 1)" : ""));
            continue;
        }
        // Non-zero entries have already continued above, so the value logged is 0.
        Log::info(kLockedLogText + std::to_string(levelLocks[i]));
        Button* widget = button ? button.getComponent<Button>() : nullptr;
        if (widget)
            widget->interactable = false;
        else
            reportMissing(field + (button ? " Button" : ""));
    }
}

void LevelLockManager::allLevelStars() {
    const auto arrays = starArrays();
    const auto fields = starFields();
    // Index 3, for example, lights OnStarsLevelFour by levelFourStars.
    for (int level = 0; level < ProgressKeys::levelCount; ++level) starRecieved(*arrays[level], *fields[level]);
}

// Icons are only switched on: a rating of 2 lights entries 0 and 1, and entry 2 keeps its laid-out
// state. Empty entries are skipped but still use up their place in the count.
void LevelLockManager::starRecieved(const std::vector<SceneObject>& OnStarsArray, int number) {
    // A rating above the icons laid out lights them all.
    for (int i = 0; i < number && i < static_cast<int>(OnStarsArray.size()); ++i)
        if (OnStarsArray[i]) OnStarsArray[i].setActive(true);
}

void LevelLockManager::startLevel(int levelNumber) {
    // TimeManager::awake looks up its time limit by this static, so it has to be set before the
    // level's components are created.
    PlayerPositionManager::currentLevel = levelNumber;
    MenuPanels::setActive(*this, loadingScene, "loadingScene", true);
    MenuPanels::setActive(*this, levelSelectionScene, "levelSelectionScene", false);
}

// Swaps panels within the loaded scene, so the stored progress is not read again here.
void LevelLockManager::backToMain() {
    MenuPanels::setActive(*this, levelSelectionScene, "levelSelectionScene", false);
    MenuPanels::setActive(*this, StartMenuScene, "StartMenuScene", true);
}

void LevelLockManager::backToShop() { SceneManager::loadScene(kShopScene); }

} // namespace ll
