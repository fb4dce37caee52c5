#pragma once
// GameManager: runs one level of the gameplay scene, from the objective panel to the player
// leaving for the menu. One per gameplay scene.
//
// A level run: creation hides the five panels and writes the level's objective; the first frame
// loads the cash total, freezes the world (TimeScale 0) behind the objective panel and starts the
// music; `readForGame` starts play. The run ends in time's up (the timer calls `timesUpNow`),
// failure (the hazards call `levelFailed`) or completion (the destination calls `levelComplete`,
// which pays the cash, rates and stores the stars and unlocks the next level). The player leaves
// by `restartGame` (return code 1, menu loads at once), `nextLevel` (code 2) or `backToMain`
// (code 0); the last two show the loading overlay and load the menu 2.9 seconds later.
// A completed level stays completed: it is paid and rated once, and running out of time behind the
// complete panel, or while the menu loads, raises no time's up.
//
// TimeScale by moment: creation 1, objective 0, play 1, pause / time's up / failed 0.1, opponent
// won 0.3, complete unchanged, next level and back to main 1, restart unchanged.
//
// Every ad request goes through the ad facade, in the order the level's moments need it; the game
// never depends on whether an ad shows. The operations without callers in code are bound by name
// to buttons, animation events and the delayed call "LoadedScene".
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/level/PellionStudio.h"
#include "platform/core/reflection.h"
#include "platform/store/progress_store.h"

namespace ll {

class AudioSource;
class TextLabel;
class TimeManager;

class GameManager : public Component {
    LL_COMPONENT(GameManager)
public:
    // --- process-wide values ------------------------------------------------------------------
    // Return code to the menu: 0 main menu, 1 restart, 2 next level. Never reset after reading.
    static int32_t Scene;
    // The cash total of the process, a copy of the stored "playerCash"; every change is stored.
    static int32_t PLAYER_CASH;

    // The menu scene the level returns to.
    static constexpr const char* kMenuScene = "AllScenes";
    // Seconds between the loading overlay and the load of the menu.
    static constexpr float kLeaveDelay = 2.9f;

    // Cash paid for completing each level, by level number.
    static constexpr std::array<int32_t, 10> kLevelRewards = {1000, 2000, 3000, 4000, 5000,
                                                              6000, 7000, 8000, 10000, 12000};
    // Text before the new total on the complete panel's cash line, by level number.
    static constexpr std::string_view kCashEarnedLabel = "Cash Earned ";
    static constexpr std::string_view kTotalCashLabel = "Total Cash";
    static std::string_view cashLabelOf(int level) { return level >= 7 ? kTotalCashLabel : kCashEarnedLabel; }

    // Cash arithmetic: a 32-bit sum that stops at the range's ends instead of wrapping, so an
    // enormous amount can never turn a fortune into a debt (or the reverse).
    static int32_t addCash(int32_t cash, int32_t amount);

    // --- designer fields -------------------------------------------------------------------------
    SceneObject pauseMenu;
    SceneObject levelFailedMenu;
    SceneObject levelCompleteMenu;
    SceneObject timesUp;
    SceneObject objectiveMenu;
    Ref<TextLabel> objText;
    PellionRef mPellion;
    Ref<AudioSource> mAudioSource;
    std::string bgMusic;   // clip name
    SceneObject animatedLoading;
    std::vector<SceneObject> onStars;
    // Completion.
    Ref<TextLabel> cashEarn;
    Ref<TimeManager> mTimeManager;
    // Settings panel.
    SceneObject SettingManu;
    SceneObject backgroundMusic;
    SceneObject MusicOnBtn;
    SceneObject MusicOffBtn;
    SceneObject SoundOnBtn;
    SceneObject SoundOffBtn;
    SceneObject Low;
    SceneObject Medium;
    SceneObject High;

    // --- state set by code -----------------------------------------------------------------------
    // The level-complete sequence has run in this scene.
    bool isPlayerReached = false;
    // Rating of the last completion in this scene, 1 to 3; 0 until then.
    int32_t starsRecieved = 0;
    // The player has chosen to leave the level (restart, next level, main menu).
    bool isLeaving = false;

    // Whether running out of time still ends the run: not once the level is complete (a completed
    // level stays completed) nor once the player has chosen to leave it.
    bool timeCanRunOut() const { return !isPlayerReached && !isLeaving; }

    static void reflect(TypeBuilder<GameManager>& t);

    // Creation: TimeScale 1, the five panels hidden, the level's objective written.
    void awake() override;
    // First frame: cash loaded, stars hidden, objective panel over a frozen world, music on.
    void start() override;

    // Writes the objective of level `number` on the objective panel; other numbers change nothing.
    void objectiveSetter(int number);
    void showObjectives();
    // The objective panel's button: play begins.
    void readForGame();
    void hideObjective();
    void pauseGame();
    void resumeGame();
    void restartGame();
    // The timer ran out: the time's up panel, unless the run has already ended (timeCanRunOut).
    void timesUpNow();
    // A hazard was met (runs in full on every contact).
    void levelFailed();
    // Slow motion when an opponent arrives first, until the player has reached the goal.
    void oppnentWon();
    void hideOnStars();
    // Stores 1 under the unlock key of level number + 1 (for 0 to 8).
    void unlockLevels(int number);

    // The destination was reached: ads, panel, cash, stars, stored rating, next level unlocked.
    // Once per run of the level: a later arrival pays and rates nothing.
    void levelComplete();
    // Pays the reward of level `number` and shows the new total.
    void cashEarned(int number);
    // Lights the first `number` star icons.
    void showOnStars(int number);
    // Stores `starsRecieved` under the star key of level `number`.
    void savingStartToPrefs(int number);

    void nextLevel();
    void backToMain();
    // The delayed return to the menu scene.
    void LoadedScene();

    // Settings panel.
    void Setting();
    void SettingBackBtn();
    void SettingMusicOn();
    void SettingMusicOff();
    void SettingSoundOn();
    void SettingSoundOff();
    void SoundOn();
    void SoundOff();
    void LowQuality();
    void MediumQuality();
    void HighQuality();

    // Yellow marks the chosen quality button.
    static constexpr Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Vec4 kYellow{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};

private:
    // Activates or deactivates a designer object; an empty reference is reported, naming the field.
    void show(SceneObject o, const char* field, bool active);
    void tint(SceneObject o, const char* field, const Vec4& color);
    // Stores an integer now, or adds it to the completion being stored (levelComplete).
    void storeInt(std::string_view key, int32_t value);

    ProgressStore::Batch* completion_ = nullptr;
};

} // namespace ll
