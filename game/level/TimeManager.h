#pragma once
// TimeManager: the level's countdown. One per gameplay scene.
//
// On creation the remaining time takes the running level's limit from the catalogue. Every frame
// while the countdown is not paused the remaining time loses the frame's scaled duration and the
// display shows it as hours:minutes:seconds; the frame on which it first reaches zero raises time's
// up on the flow controller once, shows "Time's UP" and pauses the countdown. The countdown keeps
// running behind the complete and failed panels; the flow controller pauses it for the objective
// and the pause panel. A level already completed, or one the player is leaving, only stops at
// 00:00:00: its time cannot run out any more. A countdown frame allocates nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/level/PellionStudio.h"
#include "platform/core/reflection.h"

namespace ll {

class GameManager;
class TextLabel;

class TimeManager : public Component {
    LL_COMPONENT(TimeManager)
public:
    // --- process-wide values ------------------------------------------------------------------
    // The countdown is paused.
    static bool isTimerPaused;
    // Remaining time of the running level, in seconds.
    static float maxTime;

    static constexpr const char* kTimesUpText = "Time's UP";

    // --- designer fields -------------------------------------------------------------------------
    PellionRef mPellion;
    Ref<GameManager> mGameManager;
    Ref<TextLabel> timeText;

    static void reflect(TypeBuilder<TimeManager>& t);

    // Creation: the remaining time becomes the running level's limit (unchanged without one).
    void awake() override;
    // The countdown step.
    void update() override;

    // Display text for a number of seconds: rounded to the millisecond, then whole hours, minutes
    // and seconds as "HH:MM:SS" (hours are not folded into days; no time left shows 00:00:00).
    static std::string timeFormater(float time);
    // The same text written into `out` (at least kFormatBuffer bytes) with no allocation; returns
    // its length.
    static constexpr std::size_t kFormatBuffer = 32;
    static std::size_t formatTime(float time, char* out);

    // Stars for the time left: 3 above half the level's limit, 2 above 20 seconds, else 1.
    int givingStars() const;
    // The rating rule on its own (both comparisons strict).
    static int starsFor(float remaining, float limit);

    // Adds an amount (negative too) to the cash total and stores it.
    void updatePlayerCash(int cashEarnd);

private:
    // The time the countdown started from in this scene: the limit of a level the catalogue has
    // no entry for.
    float startTime_ = 0.0f;
    // The display text, kept so that a frame reuses its storage.
    std::string display_;
};

} // namespace ll
