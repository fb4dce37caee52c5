// The harness that plays a level to its end by autopilot: how it reports each way a level ends
// short of arriving (arrival itself is every level's autoplay test), and what it does without a
// level to play.
#include <string>

#include "game/autopilot/Autopilot.h"
#include "game/autopilot/level_autoplay.h"
#include "game/level/GameManager.h"
#include "game/level/TimeManager.h"
#include "platform/host/host.h"
#include "tests/unit/platform/physics/physics_test_support.h"

namespace ll::test {
namespace {

TEST(LevelAutoplayWithoutALevel, NothingStartsAndThePlayEndsAtOnce) {
    Engine::resetForRun();
    Log::setEcho(false);
    std::string error;
    EXPECT_EQ(startAutopilot(error), nullptr);
    EXPECT_EQ(error, "the objective panel has no button that starts the level");
    EXPECT_EQ(findObjectOfType<Autopilot>(), nullptr);   // no driver left behind
    double played = -1.0;
    EXPECT_EQ(playLevelToEnd(10.0, played), AutoplayEnd::NoGame);
    EXPECT_FLOAT_EQ(played, kAutoplayFrameSeconds);
    Engine::resetForRun();
    Log::setEcho(true);
}

class LevelAutoplayTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        Host::reset();
        SceneManager::buildList().add({5, {"Gameplay"}, contentFile("scenes/Gameplay.json")});
    }
    // The first level loaded, its objective dismissed and the autopilot at the wheel.
    void startLevel() {
        std::string error;
        ASSERT_TRUE(loadLevel(0, error)) << error;
        levelFrame();
        ASSERT_NE(startAutopilot(error), nullptr) << error;
        gm = findObjectOfType<GameManager>();
        ASSERT_NE(gm, nullptr);
    }
    void TearDown() override {
        SceneManager::buildList().clear();
        TimeManager::isTimerPaused = true;
        PhysicsTest::TearDown();
    }
    GameManager* gm = nullptr;
};

TEST_F(LevelAutoplayTest, TheClockRunningOutEndsThePlayAsTimesUp) {
    ASSERT_NO_FATAL_FAILURE(startLevel());
    EXPECT_FALSE(TimeManager::isTimerPaused);   // the start button set the clock going
    TimeManager::maxTime = 1.0f;
    double played = 0.0;
    EXPECT_EQ(playLevelToEnd(autoplayAllowance(), played), AutoplayEnd::TimesUp);
    EXPECT_NEAR(played, 1.0, 0.05);
    EXPECT_FALSE(gm->isPlayerReached);
}

TEST_F(LevelAutoplayTest, PlayStopsUnfinishedAtTheSecondsAllowed) {
    ASSERT_NO_FATAL_FAILURE(startLevel());
    double played = 0.0;
    int frames = 0;
    EXPECT_EQ(playLevelToEnd(2.0, played, [&](double) { ++frames; }), AutoplayEnd::Unfinished);
    EXPECT_EQ(frames, 120);
    EXPECT_NEAR(played, 2.0, 1e-4);
    // The autopilot drove meanwhile: it heads for the level's first goal.
    const Autopilot* pilot = findObjectOfType<Autopilot>();
    ASSERT_NE(pilot, nullptr);
    EXPECT_FALSE(pilot->goalName.empty());
    EXPECT_GT(pilot->replans, 0);
}

TEST_F(LevelAutoplayTest, TheGamesOwnEndingsAreToldApart) {
    const struct {
        const char* what;
        void (GameManager::*ending)();
        AutoplayEnd expected;
    } cases[] = {
        {"a hazard", &GameManager::levelFailed, AutoplayEnd::Failed},
        {"the destination reached", &GameManager::levelComplete, AutoplayEnd::Arrived},
        {"the clock run out", &GameManager::timesUpNow, AutoplayEnd::TimesUp},
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(startLevel()) << c.what;
        (gm->*c.ending)();
        double played = 0.0;
        EXPECT_EQ(playLevelToEnd(autoplayAllowance(), played), c.expected) << c.what;
        EXPECT_LT(played, 2.0) << c.what;
    }
}

} // namespace
} // namespace ll::test
