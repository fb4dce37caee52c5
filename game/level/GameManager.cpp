/*
 * Controls one run of a level from the objective panel to the return to the menu scene. awake
 * resets the panels and flags, start loads the cash and freezes the world behind the objective,
 * and hideObjective lets play begin. Pausing, running out of time, failing and completing each
 * swap the ad banner and open a panel; all but completing also slow the world through the global
 * time scale. Completion gathers its progress values in one batch. The leaving methods record in
 * Scene how the run ended, then load the menu scene.
 */
#include "game/level/GameManager.h"

#include <limits>

#include "game/ads/AdmobScript.h"
#include "game/level/PlayerPositionManager.h"
#include "game/level/TimeManager.h"
#include "game/progress/ProgressKeys.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/process_value.h"
#include "platform/core/scene_manager.h"
#include "platform/host/log.h"
#include "platform/render/quality.h"
#include "platform/scenario/scenario_api.h"
#include "platform/store/progress_store.h"
#include "platform/time/time.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"

namespace ll {

// Tells how the level was left: restartGame writes 1, nextLevel 2 and backToMain 0, each before
// the menu scene is loaded. It is static, so it doesn't go away with this component.
int32_t GameManager::Scene = processValue(GameManager::Scene, 0);
// Running cash total. start overwrites it with the stored amount, so rewards are added to what the
// player had saved.
int32_t GameManager::PLAYER_CASH = processValue(GameManager::PLAYER_CASH, 0);

namespace {

// The ad facade (never null: a stand-in answers before the first facade exists).
AdmobScript& facade() { return *AdmobScript::Instance(); }

} // namespace

// Adds in 64 bits and clamps to the 32-bit range, because signed overflow in 32 bits is undefined.
// For example, 2147483600 + 100 gives 2147483700, which is above the limit, so the result is
// 2147483647. A negative amount is clamped at the lower end in the same way.
int32_t GameManager::addCash(int32_t cash, int32_t amount) {
    const int64_t sum = static_cast<int64_t>(cash) + static_cast<int64_t>(amount);
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

void GameManager::reflect(TypeBuilder<GameManager>& t) {
    // LoadedScene is also scheduled by its name, in nextLevel and backToMain, so a rename has to
    // cover those strings too.
    t.global("Scene", &GameManager::Scene)
        .global("PLAYER_CASH", &GameManager::PLAYER_CASH)
        .field("pauseMenu", &GameManager::pauseMenu)
        .field("levelFailedMenu", &GameManager::levelFailedMenu)
        .field("levelCompleteMenu", &GameManager::levelCompleteMenu)
        .field("timesUp", &GameManager::timesUp)
        .field("objectiveMenu", &GameManager::objectiveMenu)
        .field("objText", &GameManager::objText)
        .field("mPellion", &GameManager::mPellion)
        .field("mAudioSource", &GameManager::mAudioSource)
        .field("bgMusic", &GameManager::bgMusic)
        .field("animatedLoading", &GameManager::animatedLoading)
        .field("onStars", &GameManager::onStars)
        .field("cashEarn", &GameManager::cashEarn)
        .field("mTimeManager", &GameManager::mTimeManager)
        .field("SettingManu", &GameManager::SettingManu)
        .field("backgroundMusic", &GameManager::backgroundMusic)
        .field("MusicOnBtn", &GameManager::MusicOnBtn)
        .field("MusicOffBtn", &GameManager::MusicOffBtn)
        .field("SoundOnBtn", &GameManager::SoundOnBtn)
        .field("SoundOffBtn", &GameManager::SoundOffBtn)
        .field("Low", &GameManager::Low)
        .field("Medium", &GameManager::Medium)
        .field("High", &GameManager::High)
        .state("isPlayerReached", &GameManager::isPlayerReached)
        .state("starsRecieved", &GameManager::starsRecieved)
        .state("isLeaving", &GameManager::isLeaving)
        .method("objectiveSetter", &GameManager::objectiveSetter)
        .method("showObjectives", &GameManager::showObjectives)
        .method("readForGame", &GameManager::readForGame)
        .method("hideObjective", &GameManager::hideObjective)
        .method("pauseGame", &GameManager::pauseGame)
        .method("resumeGame", &GameManager::resumeGame)
        .method("restartGame", &GameManager::restartGame)
        .method("timesUpNow", &GameManager::timesUpNow)
        .method("levelFailed", &GameManager::levelFailed)
        .method("oppnentWon", &GameManager::oppnentWon)
        .method("hideOnStars", &GameManager::hideOnStars)
        .method("unlockLevels", &GameManager::unlockLevels)
        .method("levelComplete", &GameManager::levelComplete)
        .method("cashEarned", &GameManager::cashEarned)
        .method("showOnStars", &GameManager::showOnStars)
        .method("savingStartToPrefs", &GameManager::savingStartToPrefs)
        .method("nextLevel", &GameManager::nextLevel)
        .method("backToMain", &GameManager::backToMain)
        .method("LoadedScene", &GameManager::LoadedScene)
        .method("Setting", &GameManager::Setting)
        .method("SettingBackBtn", &GameManager::SettingBackBtn)
        .method("SettingMusicOn", &GameManager::SettingMusicOn)
        .method("SettingMusicOff", &GameManager::SettingMusicOff)
        .method("SettingSoundOn", &GameManager::SettingSoundOn)
        .method("SettingSoundOff", &GameManager::SettingSoundOff)
        .method("SoundOn", &GameManager::SoundOn)
        .method("SoundOff", &GameManager::SoundOff)
        .method("LowQuality", &GameManager::LowQuality)
        .method("MediumQuality", &GameManager::MediumQuality)
        .method("HighQuality", &GameManager::HighQuality);
}

// --- helpers ---------------------------------------------------------------------------------------

void GameManager::show(SceneObject o, const char* field, bool active) {
    // An unassigned panel is reported under its field name and skipped, so the caller's remaining
    // steps still run.
    if (!o) {
        reportMissing(field);
        return;
    }
    o.setActive(active);
}

void GameManager::tint(SceneObject o, const char* field, const Vec4& color) {
    // An empty object and an object without an Image both end up as null here and share one error
    // message.
    Image* image = o ? o.getComponent<Image>() : nullptr;
    if (!image) {
        Log::error("GameManager on " + object().path() + ": " + field + " has no Image");
        return;
    }
    image->setColor(color);
}

// --- start of the level ------------------------------------------------------------------------------

void GameManager::awake() {
    // The time scale is global and the pause and fail panels lower it, so a new run can't rely on
    // it being 1.
    Time::setTimeScale(1.0f);
    show(pauseMenu, "pauseMenu", false);
    show(levelFailedMenu, "levelFailedMenu", false);
    show(levelCompleteMenu, "levelCompleteMenu", false);
    show(objectiveMenu, "objectiveMenu", false);
    show(timesUp, "timesUp", false);
    isPlayerReached = false;
    isLeaving = false;
    // Fills in the text now, so it is ready when start opens the objective panel.
    objectiveSetter(PlayerPositionManager::currentLevel);
}

void GameManager::start() {
    // Has to happen before any reward is paid: cashEarned adds to PLAYER_CASH and stores the
    // result, so a stale total would overwrite the saved one.
    PLAYER_CASH = ProgressStore::instance().getInt(ProgressKeys::playerCash);
    hideOnStars();
    showObjectives();
    if (AudioSource* music = mAudioSource.get()) {
        music->setClip(bgMusic);
        music->play();
    } else {
        reportMissing("mAudioSource");
    }
}

void GameManager::objectiveSetter(int number) {
    // Levels are numbered 0 to 9; for any other number the label keeps its text.
    if (number < 0 || number > 9) return;
    if (!mPellion) {
        reportMissing("mPellion");
        return;
    }
    const std::string* objective = mPellion->objectiveOf(number);
    if (!objective) return;   // the designer's text stays
    if (TextLabel* label = objText.get())
        label->setText(*objective);
    else
        reportMissing("objText");
}

void GameManager::showObjectives() {
    // At scale 0 scaled time stands still, so the world waits behind the panel until hideObjective
    // sets the scale back to 1.
    Time::setTimeScale(0.0f);
    show(objectiveMenu, "objectiveMenu", true);
    TimeManager::isTimerPaused = true;
}

// --- play ------------------------------------------------------------------------------------------

void GameManager::readForGame() {
    Time::setTimeScale(1.0f);
    // The banner on screen is hidden before another is requested; the same pair of calls, in this
    // order, recurs wherever the banner changes.
    facade().Hidebanner();
    facade().AdmobBannerTopCenter();
    hideObjective();
}

// Undoes showObjectives completely, including the time scale, so it can start play on its own as
// well as through readForGame.
void GameManager::hideObjective() {
    show(objectiveMenu, "objectiveMenu", false);
    Time::setTimeScale(1.0f);
    TimeManager::isTimerPaused = false;
}

void GameManager::pauseGame() {
    facade().Hidebanner();
    facade().AdmobBannerBigBanner();
    show(pauseMenu, "pauseMenu", true);
    // Slowed, not frozen: at 0.1 ten real seconds pass as one scaled second, so delays in scaled
    // time still run out, only later. The timer has its own flag, set next.
    Time::setTimeScale(0.1f);
    TimeManager::isTimerPaused = true;
}

// Reverses pauseGame: normal speed, timer released, small banner back and panel closed.
void GameManager::resumeGame() {
    Time::setTimeScale(1.0f);
    TimeManager::isTimerPaused = false;
    facade().Hidebanner();
    facade().AdmobBannerTopCenter();
    show(pauseMenu, "pauseMenu", false);
}

// --- end of the run --------------------------------------------------------------------------------

void GameManager::timesUpNow() {
    // Asked first, so a refused time-out shows no ad and no panel and leaves the speed alone.
    if (!timeCanRunOut()) return;
    facade().Hidebanner();
    facade().AdmobBannerBigBanner();
    facade().showFailAdd();
    show(timesUp, "timesUp", true);
    Time::setTimeScale(0.1f);
}

void GameManager::levelFailed() {
    facade().Hidebanner();
    facade().AdmobBannerBigBanner();
    facade().showFailAdd();
    show(levelFailedMenu, "levelFailedMenu", true);
    Time::setTimeScale(0.1f);
}

void GameManager::oppnentWon() {
    // Once the player has completed the level, the opponent's finish no longer changes the speed.
    if (!isPlayerReached) Time::setTimeScale(0.3f);
}

// Puts out every star icon at the start, so showOnStars only has to light the earned ones. An
// empty slot is reported with its index and the rest are still handled.
void GameManager::hideOnStars() {
    for (size_t i = 0; i < onStars.size(); ++i) {
        if (onStars[i])
            onStars[i].setActive(false);
        else
            reportMissing("onStars[" + std::to_string(i) + "]");
    }
}

void GameManager::unlockLevels(int number) {
    // Stores the unlock for the level after the given one: finishing level 3 writes 1 under the
    // key of level 4. Level 9 is the last and has no successor, hence the limit of 8.
    if (number < 0 || number > 8) return;
    storeInt(ProgressKeys::unlockKeyOfLevel(number + 1), 1);
}

// --- completion ------------------------------------------------------------------------------------

void GameManager::levelComplete() {
    // One completion, one payment per run: driving out of the bay and in again changes nothing.
    if (isPlayerReached) return;
    facade().Hidebanner();
    facade().AdmobBannerBigBanner();
    facade().showSuccessAdd();
    show(levelCompleteMenu, "levelCompleteMenu", true);
    const int level = PlayerPositionManager::currentLevel;
    // Cash, stars and unlock are stored together: a game killed between them must not keep the
    // money and lose the next level, or the other way round.
    ProgressStore::Batch completion;
    // From here on storeInt collects into the local batch instead of writing. The pointer must be
    // cleared before this method ends, so any return added in between would leave it pointing at a
    // dead object.
    completion_ = &completion;
    cashEarned(level);
    isPlayerReached = true;
    if (TimeManager* timer = mTimeManager.get()) {
        // Must be set before the two calls below: showOnStars lights this many icons and
        // savingStartToPrefs stores the field itself.
        starsRecieved = timer->givingStars();
    } else {
        reportMissing("mTimeManager");
        starsRecieved = 1;   // a completed level earns at least one star
    }
    showOnStars(starsRecieved);
    savingStartToPrefs(level);
    unlockLevels(level);
    // Back to direct writes before the batch is committed as a whole.
    completion_ = nullptr;
    ProgressStore::instance().write(completion);
}

// Lets the same helpers serve both cases: unlockLevels joins the batch when called from
// levelComplete, but writes straight to the store when called from nextLevel.
void GameManager::storeInt(std::string_view key, int32_t value) {
    if (completion_)
        completion_->setInt(key, value);
    else
        ProgressStore::instance().setInt(key, value);
}

void GameManager::cashEarned(int number) {
    // The number also indexes kLevelRewards, so it has to be checked before the lookup.
    if (number < 0 || number > 9) return;
    PLAYER_CASH = addCash(PLAYER_CASH, kLevelRewards[static_cast<size_t>(number)]);
    if (TextLabel* label = cashEarn.get()) {
        std::string line(cashLabelOf(number));
        // Shows the new total, not the reward: with 500 saved and a reward of 200, the label ends
        // in 700.
        line += std::to_string(PLAYER_CASH);
        label->setText(line);
    } else {
        reportMissing("cashEarn");
    }
    storeInt(ProgressKeys::playerCash, PLAYER_CASH);
}

void GameManager::showOnStars(int number) {
    for (int i = 0; i < number; ++i) {
        // If 3 stars are earned but only 2 icons are assigned, both are lit, then the shortage is
        // logged and the loop stops before reading past the list. A count of 0 lights none.
        if (i >= static_cast<int>(onStars.size())) {
            Log::error("GameManager on " + object().path() + ": onStars holds " + std::to_string(onStars.size()) +
                       " star icons, " + std::to_string(number) + " asked for");
            return;
        }
        show(onStars[static_cast<size_t>(i)], "onStars", true);
    }
}

// The parameter is the level, not the star count; the count comes from starsRecieved, which must
// already be set.
void GameManager::savingStartToPrefs(int number) {
    if (number < 0 || number > 9) return;
    storeInt(ProgressKeys::starKeyOfLevel(number), starsRecieved);
}

// --- leaving ---------------------------------------------------------------------------------------

void GameManager::restartGame() {
    // Goes through the menu scene like the other exits, but loads it at once, without the loading
    // animation or the delay.
    isLeaving = true;
    Scene = 1;
    facade().showMidScene1Add();
    facade().Hidebanner();
    SceneManager::loadScene(kMenuScene);
}

void GameManager::nextLevel() {
    isLeaving = true;
    Scene = 2;
    // Invoke delays run in scaled seconds, so at a leftover scale of 0.1 the wait for LoadedScene
    // would take ten times as long.
    Time::setTimeScale(1.0f);
    facade().showMidScene2Add();
    // Must come before the increment: after level 4 this unlocks level 5 and then moves on to 5.
    // The other way round it would unlock level 6.
    unlockLevels(PlayerPositionManager::currentLevel);
    // The level selection sets the number again, so the last level's successor (10) is harmless;
    // only the top of the range is kept from wrapping.
    if (PlayerPositionManager::currentLevel < std::numeric_limits<int32_t>::max()) ++PlayerPositionManager::currentLevel;
    show(levelCompleteMenu, "levelCompleteMenu", false);
    show(animatedLoading, "animatedLoading", true);
    invoke("LoadedScene", kLeaveDelay);
}

void GameManager::backToMain() {
    isLeaving = true;
    // Needed for the delay below, as in nextLevel, since this can be called from a slowed panel.
    Time::setTimeScale(1.0f);
    Scene = 0;
    facade().showMainMenuAdd();
    show(animatedLoading, "animatedLoading", true);
    invoke("LoadedScene", kLeaveDelay);
}

// Runs after the leave delay, so the banner stays up during the loading animation and goes just
// before the scene changes.
void GameManager::LoadedScene() {
    facade().Hidebanner();
    SceneManager::loadScene(kMenuScene);
}

// --- settings panel --------------------------------------------------------------------------------

void GameManager::Setting() { show(SettingManu, "SettingManu", true); }

void GameManager::SettingBackBtn() { show(SettingManu, "SettingManu", false); }

// Music is turned on and off by switching the backgroundMusic object itself; the two buttons swap
// along with it.
void GameManager::SettingMusicOn() {
    show(backgroundMusic, "backgroundMusic", true);
    show(MusicOnBtn, "MusicOnBtn", true);
    show(MusicOffBtn, "MusicOffBtn", false);
}

void GameManager::SettingMusicOff() {
    show(backgroundMusic, "backgroundMusic", false);
    show(MusicOnBtn, "MusicOnBtn", false);
    show(MusicOffBtn, "MusicOffBtn", true);
}

// Only swaps the two buttons. The stored setting and the volume are changed by SoundOn and
// SoundOff.
void GameManager::SettingSoundOn() {
    show(SoundOnBtn, "SoundOnBtn", true);
    show(SoundOffBtn, "SoundOffBtn", false);
}

void GameManager::SettingSoundOff() {
    show(SoundOnBtn, "SoundOnBtn", false);
    show(SoundOffBtn, "SoundOffBtn", true);
}

void GameManager::SoundOn() {
    show(SoundOnBtn, "SoundOnBtn", false);
    show(SoundOffBtn, "SoundOffBtn", true);
    // The stored value keeps the choice, while the listener volume changes what is heard now; the
    // two have to agree. SoundOff writes 0 to both.
    ProgressStore::instance().setInt(ProgressKeys::SoundControll, 1);
    AudioListener::setVolume(1.0f);
}

void GameManager::SoundOff() {
    show(SoundOffBtn, "SoundOffBtn", false);
    show(SoundOnBtn, "SoundOnBtn", true);
    ProgressStore::instance().setInt(ProgressKeys::SoundControll, 0);
    AudioListener::setVolume(0.0f);
}

// Works as a pair with HighQuality: after either call exactly one of Low and High is shown,
// provided both fields are assigned.
void GameManager::LowQuality() {
    show(Low, "Low", true);
    show(High, "High", false);
    Quality::setLevel(Quality::kLow);
    Log::info("LOw Quality");
}

void GameManager::MediumQuality() {
    // The other two go back to white first, so that only the chosen button is left yellow.
    tint(Low, "Low", kWhite);
    tint(High, "High", kWhite);
    tint(Medium, "Medium", kYellow);
    Quality::setLevel(Quality::kMedium);
    Log::info("Medium Quality");
}

void GameManager::HighQuality() {
    show(Low, "Low", false);
    show(High, "High", true);
    Quality::setLevel(Quality::kHigh);
    Log::info("High Quality");
}

} // namespace ll
