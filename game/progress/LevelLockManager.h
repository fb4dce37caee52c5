#pragma once
// LevelLockManager: the level-selection panel. Ten level buttons: the first level is always open,
// each of the others is open when its stored unlock flag is not 0 (its lock overlay goes, the
// button stays pressable) and locked otherwise (overlay kept, button not interactable); each
// level lights as many star icons as its stored rating. The store is read once when the panel
// is created and applied on its first frame; every return from a level reloads the menu scene,
// so the screen always shows the latest progress.
#include <cstdint>
#include <vector>

#include "platform/core/reflection.h"

namespace ll {

class LevelLockManager : public Component {
    LL_COMPONENT(LevelLockManager)
public:
    // Scene the garage button loads.
    static constexpr const char* kShopScene = "shop";
    // Buttons of levels two to ten.
    static constexpr int kLockedLevelCount = 9;
    static constexpr const char* kStarsLogText = " This is we get from Prefs for stars";
    static constexpr const char* kLockedLogText = "value of num is now  ";

    // --- designer fields -------------------------------------------------------------------------
    // Lit star icons of each level, three per level, inactive as laid out.
    std::vector<SceneObject> OnStarsLevelOne, OnStarsLevelTwo, OnStarsLevelThree, OnStarsLevelFour,
        OnStarsLevelFive, OnStarsLevelSix, OnStarsLevelSeven, OnStarsLevelEight, OnStarsLevelNine,
        OnStarsLevelTen;
    // Buttons of levels two to ten (entry i: level number i + 1); child 1 of each is its lock.
    std::vector<SceneObject> buttons;
    SceneObject loadingScene;
    SceneObject levelSelectionScene;
    SceneObject StartMenuScene;

    static void reflect(TypeBuilder<LevelLockManager>& t);

    LevelLockManager();

    // Creation: reads the nine unlock flags, then the star ratings.
    void awake() override;
    // First frame: applies the locks, then lights the stars.
    void start() override;

    void gettingStarValues();
    void lockUnlock();
    void allLevelStars();
    // Lights the first `number` icons of `OnStarsArray` (none for 0 or less).
    void starRecieved(const std::vector<SceneObject>& OnStarsArray, int number);

    // A level button: `levelNumber` becomes the current level and the loading panel opens.
    void startLevel(int levelNumber);
    void backToMain();
    void backToShop();

private:
    // Stored star ratings.
    int32_t levelOneStars = 0, levelTwoStars = 0, levelThreeStars = 0, levelFourStars = 0, levelFiveStars = 0,
            levelSixStars = 0, levelSevenStars = 0, levelEightStars = 0, levelNineStars = 0, levelTenStars = 0;
    // Stored unlock flags, each named like its key.
    int32_t levelTwo = 0, levelThere = 0, levelFour = 0, levelFive = 0, levelSix = 0, levelSeven = 0,
            levelEight = 0, levelNine = 0, levelTen = 0;
    // The nine flags in level order; always nine entries.
    std::vector<int32_t> levelLocks;

    // The unlock fields in level order (level number 1 to 9).
    std::vector<int32_t*> unlockFields();
    std::vector<int32_t*> starFields();
    std::vector<const std::vector<SceneObject>*> starArrays() const;
};

} // namespace ll
