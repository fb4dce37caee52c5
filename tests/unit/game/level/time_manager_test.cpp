// The countdown's display text, the star rating and the cash arithmetic.
#include <cmath>
#include <limits>

#include "game/level/GameManager.h"
#include "game/level/PlayerPositionManager.h"
#include "game/level/TimeManager.h"
#include "game/progress/ProgressKeys.h"
#include "platform/store/progress_store.h"
#include "platform/ui/text_label.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

// The order of the two steps shows near a whole second: 59.9996 s rounds to 60000 ms and reads as
// one minute, while 59.9994 s rounds to 59999 ms and drops to 59 s. Negative times and NaN both
// read as zero.
TEST(TimeFormater, RoundsToTheMillisecondThenDropsTheFraction) {
    struct Case {
        float seconds;
        const char* text;
    };
    const Case cases[] = {
        {125.7f, "00:02:05"},
        {59.9996f, "00:01:00"},    // rounding to the millisecond comes first
        {59.9994f, "00:00:59"},
        {0.4f, "00:00:00"},
        {0.0f, "00:00:00"},
        {1.0f, "00:00:01"},
        {120.0f, "00:02:00"},
        {3661.0f, "01:01:01"},
        {7199.5f, "01:59:59"},
        {3599.9996f, "01:00:00"},
        {90000.0f, "25:00:00"},    // hours are not folded into days
        {360000.0f, "100:00:00"},
        {-0.0004f, "00:00:00"},
        {-0.4f, "00:00:00"},       // no time left is no time, never a negative display
        {-75.0f, "00:00:00"},
        {std::numeric_limits<float>::quiet_NaN(), "00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(TimeManager::timeFormater(c.seconds), c.text) << c.seconds;
    // An absurd time still gives a bounded text.
    const std::string huge = TimeManager::timeFormater(std::numeric_limits<float>::max());
    // Strictly less than the buffer size, which leaves room for the terminating null.
    EXPECT_LT(huge.size(), TimeManager::kFormatBuffer);
    EXPECT_EQ(huge.substr(huge.size() - 6), ":00:00");
}

// Three stars need more than half the limit left, two need more than 20 s, and anything else earns
// one. Both comparisons are strict, so exactly half or exactly 20 s falls to the lower rating.
TEST(GivingStars, StrictBoundariesOfTheRating) {
    struct Case {
        float remaining;
        float limit;
        int stars;
    };
    // The half-limit test comes first: 16 s of 30 is more than 15 and earns three stars although
    // it is under 20. With a limit of 41, 20.5 s is exactly half, so it misses three stars but
    // still passes 20 and earns two.
    const Case cases[] = {
        {120.0f, 120.0f, 3}, {61.0f, 120.0f, 3}, {60.001f, 120.0f, 3}, {60.0f, 120.0f, 2},
        {21.0f, 120.0f, 2},  {20.001f, 120.0f, 2}, {20.0f, 120.0f, 1}, {0.5f, 120.0f, 1},
        {0.0f, 120.0f, 1},   {-0.3f, 120.0f, 1},   // completed behind the time's up panel
        // At 40 seconds or less the two-star band is empty.
        {20.5f, 40.0f, 3},   {20.0f, 40.0f, 1},    {16.0f, 30.0f, 3}, {15.0f, 30.0f, 1},
        {20.5f, 41.0f, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeManager::starsFor(c.remaining, c.limit), c.stars) << c.remaining << " of " << c.limit;
}

// Sums that fit are exact, including kMax - 1000 + 1000, which lands on the maximum itself. One
// more would overflow and is held at the end of the range instead of wrapping to the other sign.
TEST(Cash, SumsStopAtTheEndsOfThe32BitRange) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        int32_t cash, amount, result;
    };
    const Case cases[] = {
        {500, 1000, 1500},           {0, -250, -250},       {kMax - 1000, 1000, kMax},
        {kMax - 999, 1000, kMax},    {kMax, 12000, kMax},   {kMax, kMax, kMax},
        {kMin + 5, -5, kMin},        {kMin, -1, kMin},      {kMin, kMin, kMin},
        {kMax, kMin, -1},            {kMax, -1, kMax - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(GameManager::addCash(c.cash, c.amount), c.result) << c.cash << " + " << c.amount;
}

// A scene with a timer on a catalogue built in memory, and a store of its own.
class TimerTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        TypeRegistry::instance().add<TimeManager>();
        TypeRegistry::instance().add<TextLabel>();
        ProgressStore::instance().open(::testing::TempDir() + "/timer_test.db");
        // The file sits in the shared temp folder and may hold keys from an earlier test or run.
        ProgressStore::instance().deleteAll();
        auto cat = std::make_shared<PellionStudio>();
        for (int i = 0; i < 10; ++i) {
            // Ten entries, 100 to 190 s: level 4 gets 140, and level 10 is the first without an
            // entry.
            cat->levelTimes.push_back(100 + 10 * i);
            cat->levelObjectives.push_back("Objective " + std::to_string(i));
        }
        catalogue_ = cat;
        // These statics are set here as well as in TearDown, so a test does not depend on what ran
        // before it.
        PlayerPositionManager::currentLevel = 0;
        TimeManager::maxTime = 120.0f;
        TimeManager::isTimerPaused = true;
        GameManager::PLAYER_CASH = 0;
    }
    void TearDown() override {
        PlayerPositionManager::currentLevel = 0;
        TimeManager::maxTime = 120.0f;
        TimeManager::isTimerPaused = true;
        GameManager::PLAYER_CASH = 0;
        ProgressStore::instance().close();
        WorldTest::TearDown();
    }
    // Creates the timer (its creation step runs at once).
    TimeManager* makeTimer(PellionRef cat) {
        SceneObject o = World::instance().createObject("Timer");
        label_ = o.addComponent<TextLabel>();
        // A marker text: as long as it is still there, the timer has not written to the label.
        label_->setText("designer text");
        auto* t = new TimeManager();   // fields first, then creation, as a scene load does
        // The parameter is the function's own copy, so moving from it leaves catalogue_ filled.
        t->mPellion = std::move(cat);
        t->timeText = label_;
        // Ownership of the raw pointer passes to the world here; the pointer handed back to the
        // test is only for access.
        return static_cast<TimeManager*>(
            World::instance().addComponent(o, std::unique_ptr<Component>(t), TypeRegistry::instance().get<TimeManager>()));
    }
    PellionRef catalogue_;
    // Not owned, and null until makeTimer() has run.
    TextLabel* label_ = nullptr;
};

// maxTime is both the level's limit at creation and the time left afterwards, so the timer has to
// remember the limit separately. Here it is 140: 70.5 s left is over half and earns three stars,
// 70 s is exactly half and earns two.
TEST_F(TimerTest, CreationTakesTheLevelsLimitAndStarsUseIt) {
    PlayerPositionManager::currentLevel = 4;
    TimeManager* t = makeTimer(catalogue_);
    EXPECT_FLOAT_EQ(TimeManager::maxTime, 140.0f);
    TimeManager::maxTime = 70.5f;
    EXPECT_EQ(t->givingStars(), 3);
    TimeManager::maxTime = 70.0f;
    EXPECT_EQ(t->givingStars(), 2);
}

// With no entry for level 10, the 90 s already in maxTime serves as the limit, and the rating
// turns at 45 s.
TEST_F(TimerTest, LevelWithoutEntryKeepsTheTimeLeftAndRatesAgainstIt) {
    TimeManager::maxTime = 90.0f;   // what a previous level left
    PlayerPositionManager::currentLevel = 10;
    TimeManager* t = makeTimer(catalogue_);
    EXPECT_FLOAT_EQ(TimeManager::maxTime, 90.0f);
    TimeManager::maxTime = 45.5f;
    EXPECT_EQ(t->givingStars(), 3);
    TimeManager::maxTime = 45.0f;
    EXPECT_EQ(t->givingStars(), 2);
}

TEST_F(TimerTest, PausedCountdownLeavesTheDesignersText) {
    makeTimer(catalogue_);
    frames(30);
    EXPECT_FLOAT_EQ(TimeManager::maxTime, 100.0f);
    EXPECT_EQ(label_->text(), "designer text");
    TimeManager::isTimerPaused = false;
    frames(60);
    // Sixty steps of 1/60 s may leave the float a hair under 99. Rounding to the millisecond
    // before dropping the fraction keeps the text at 1 min 39 s instead of 38.
    EXPECT_NEAR(TimeManager::maxTime, 99.0f, 1e-3);
    EXPECT_EQ(label_->text(), "00:01:39");
}

TEST_F(TimerTest, UpdatePlayerCashAddsAnyAmountAndStoresIt) {
    TimeManager* t = makeTimer(catalogue_);
    GameManager::PLAYER_CASH = 700;
    // Spending more than the player has is not refused: 700 - 1200 leaves a debt of 500.
    t->updatePlayerCash(-1200);
    EXPECT_EQ(GameManager::PLAYER_CASH, -500);
    // The fallback of 1 differs from the expected value, so a missing key cannot pass for a stored
    // one.
    EXPECT_EQ(ProgressStore::instance().getInt(ProgressKeys::playerCash, 1), -500);
    t->updatePlayerCash(std::numeric_limits<int32_t>::max());
    // The first addition gives the maximum less 500; this second one would overflow and is held at
    // the maximum.
    t->updatePlayerCash(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(GameManager::PLAYER_CASH, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(ProgressStore::instance().getInt(ProgressKeys::playerCash), std::numeric_limits<int32_t>::max());
    // Reaching the maximum does not make the balance stick: the next amount is subtracted as
    // usual.
    t->updatePlayerCash(-5);
    EXPECT_EQ(GameManager::PLAYER_CASH, std::numeric_limits<int32_t>::max() - 5);
}

} // namespace
} // namespace ll::test
