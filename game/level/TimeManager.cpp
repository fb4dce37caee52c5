/*
 * Counts a level's time down in the static maxTime and turns what is left into clock text and a
 * star rating. awake loads the running level's limit; each unpaused update then takes off the
 * frame's time, redraws the label through formatTime and, at zero, turns to the GameManager and
 * pauses itself. Both statics are public, so other code can read or pause the clock without
 * holding the component. Paying out cash is independent of the clock.
 */
#include "game/level/TimeManager.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "game/level/GameManager.h"
#include "game/level/PlayerPositionManager.h"
#include "game/progress/ProgressKeys.h"
#include "platform/core/process_value.h"
#include "platform/scenario/scenario_api.h"
#include "platform/store/progress_store.h"
#include "platform/time/time.h"
#include "platform/ui/text_label.h"

namespace ll {

// Starts paused: update does nothing until other code clears this, and awake leaves it alone.
bool TimeManager::isTimerPaused = processValue(TimeManager::isTimerPaused, true);
float TimeManager::maxTime = processValue(TimeManager::maxTime, 120.0f);

void TimeManager::reflect(TypeBuilder<TimeManager>& t) {
    t.global("isTimerPaused", &TimeManager::isTimerPaused)
        .global("maxTime", &TimeManager::maxTime)
        .field("mPellion", &TimeManager::mPellion)
        .field("mGameManager", &TimeManager::mGameManager)
        .field("timeText", &TimeManager::timeText)
        .property<int>("stars", [](const TimeManager& m) { return m.givingStars(); })
        .method("updatePlayerCash", &TimeManager::updatePlayerCash);
}

void TimeManager::awake() {
    if (!mPellion) {
        reportMissing("mPellion");
    } else if (const int32_t* limit = mPellion->timeOf(PlayerPositionManager::currentLevel)) {
        maxTime = static_cast<float>(*limit);
    }
    // Taken after the lookup, so it holds the catalogue limit when there is one and otherwise
    // whatever maxTime already held.
    startTime_ = maxTime;
    display_.reserve(kFormatBuffer);
}

void TimeManager::update() {
    if (isTimerPaused) return;
    maxTime -= Time::deltaTime();
    TextLabel* label = timeText.get();
    if (label) {
        char buffer[kFormatBuffer];
        display_.assign(buffer, formatTime(maxTime, buffer));
        label->setText(display_);
    }
    if (maxTime <= 0.0f) {
        GameManager* game = mGameManager.get();
        if (game && !game->timeCanRunOut()) {
            // The run ended otherwise (completed, or the player is leaving): the clock stops at
            // 00:00:00 and nothing is raised.
            isTimerPaused = true;
            return;
        }
        if (game)
            game->timesUpNow();
        else
            reportMissing("mGameManager");
        if (label) {
            display_.assign(kTimesUpText);
            label->setText(display_);
        }
        isTimerPaused = true;
    }
}

std::size_t TimeManager::formatTime(float time, char* out) {
    // Whole milliseconds, half away from zero; no time left (or not a number) is zero.
    double ms = std::floor(static_cast<double>(time) * 1000.0 + 0.5);
    // Written as a negation so that NaN, for which "greater than" is false, also becomes zero.
    if (!(ms > 0.0)) ms = 0.0;
    if (ms > 9.0e15) ms = 9.0e15;   // beyond any level; keeps the arithmetic exact
    // Drops the part-second: 59.9 s shows 00:00:59, and 0.4 s already shows 00:00:00 while update
    // still counts.
    const int64_t total = static_cast<int64_t>(ms) / 1000;
    const int64_t hours = total / 3600;
    const int minutes = static_cast<int>((total / 60) % 60);
    const int seconds = static_cast<int>(total % 60);
    const int n = std::snprintf(out, kFormatBuffer, "%02" PRId64 ":%02d:%02d", hours, minutes, seconds);
    return n < 0 ? 0 : static_cast<std::size_t>(n);
}

std::string TimeManager::timeFormater(float time) {
    char buffer[kFormatBuffer];
    return std::string(buffer, formatTime(time, buffer));
}

int TimeManager::starsFor(float remaining, float limit) {
    // With a limit of 120, 60 s left gives 2 stars and 61 s gives 3. With a limit of 40 or less,
    // anything above 20 s is also above half, so 2 never comes out.
    if (remaining > 0.5f * limit) return 3;
    if (remaining > 20.0f) return 2;
    return 1;
}

int TimeManager::givingStars() const {
    // Looked up again because maxTime has been run down by now and no longer tells the limit.
    const int32_t* limit = mPellion ? mPellion->timeOf(PlayerPositionManager::currentLevel) : nullptr;
    return starsFor(maxTime, limit ? static_cast<float>(*limit) : startTime_);
}

void TimeManager::updatePlayerCash(int cashEarnd) {
    GameManager::PLAYER_CASH = GameManager::addCash(GameManager::PLAYER_CASH, cashEarnd);
    ProgressStore::instance().setInt(ProgressKeys::playerCash, GameManager::PLAYER_CASH);
}

} // namespace ll
