// How the helicopter of the game's own rig flies under the scene's tuning: a player holding Down
// after a full climb stops climbing at once, comes down from 60 m in good time, and cannot climb
// out of the world. Prints the figures it measures.
#include <algorithm>
#include <cstdio>
#include <string>

#include "game/level/PlayerPositionManager.h"
#include "tests/unit/game/controls/helicopter_test_support.h"

namespace ll::test {
namespace {

constexpr float kStep = 0.02f;

class HelicopterFlightTest : public HelicopterContext {
protected:
    void SetUp() override {
        HelicopterContext::SetUp();
        PlayerPositionManager::currentLevel = 2;   // a helicopter level: the set-up keeps the helicopter
        ASSERT_EQ(loadTestScene("DriveTest", 5), "");
        frames(2, kStep);
        heli = World::instance().findPath("/PlayerHolder/HelicopterRig").getComponent<HelicopterController>();
        ASSERT_NE(heli, nullptr);
        body = heli->HelicopterModel.get();
        ASSERT_NE(body, nullptr);
        buttons = HeliControlsMobile::instance.get();
        ASSERT_NE(buttons, nullptr);
    }
    void TearDown() override {
        PlayerPositionManager::currentLevel = 0;
        HelicopterContext::TearDown();
    }
    float height() const { return body->object().position().y; }
    float climb() const { return body->velocity().y; }

    // Holds Up from the ground until the engine is at full force and the helicopter is climbing
    // steadily past 40 m (false when it never gets there).
    bool fullClimb() {
        buttons->isUpButton = true;
        for (int i = 0; i < 60 * 50; ++i) {
            steps(1);
            if (heli->EngineForce() >= HelicopterController::kMaxEngineForce && height() > 40.0f) break;
        }
        buttons->isUpButton = false;
        return height() > 40.0f;
    }
    // Seconds of Down held until the climb has stopped.
    float secondsToStopClimbing() {
        buttons->isDownButton = true;
        int n = 0;
        while (climb() > 0.0f && n < 20 * 50) {
            steps(1);
            ++n;
        }
        buttons->isDownButton = false;
        return n * kStep;
    }

};

TEST_F(HelicopterFlightTest, DownHeldAfterAFullClimbStopsTheClimbWithinTwoSeconds) {
    // The phone reads the buttons twice a step, so Down bites twice as fast there.
    for (const char* platform : {"Desktop", "Android"}) {
        SCOPED_TRACE(platform);
        Host::setPlatform(platform);
        body->teleport(Vec3(0.0f, 0.2f, 0.0f));
        body->setVelocity(Vec3(0.0f));
        heli->EngineForce(0.0f);
        steps(25);
        ASSERT_TRUE(fullClimb()) << "height " << height();
        const float rate = climb();
        const float seconds = secondsToStopClimbing();
        std::printf("[flight %s] climbing at %.1f m/s at full engine force; Down held stops the climb in %.2f s\n",
                    platform, rate, seconds);
        EXPECT_GT(rate, 3.0f) << "a full climb should still climb briskly";
        EXPECT_LE(seconds, 2.0f);
    }
}

TEST_F(HelicopterFlightTest, DescentFrom60MetresWithDownHeldTakesAtMostTwelveSeconds) {
    // Hovering at 60 m, then Down held until the skids touch the ground.
    steps(10);
    heli->IsOnGround = false;
    body->teleport(Vec3(0.0f, 60.0f, 0.0f));
    body->setVelocity(Vec3(0.0f));
    heli->EngineForce(heli->gravityAt(60.0f));
    buttons->isDownButton = true;
    int n = 0;
    float landing = 0.0f;
    while (!heli->IsOnGround && n < 60 * 50) {
        landing = body->velocity().y;
        steps(1);
        ++n;
    }
    std::printf("[flight] 60 m to the ground with Down held: %.2f s, touching down at %.1f m/s\n", n * kStep, -landing);
    EXPECT_TRUE(heli->IsOnGround);
    EXPECT_LE(n * kStep, 12.0f);
}

TEST_F(HelicopterFlightTest, FullEngineForceCannotClimbPastTheCeiling) {
    // Up held for a minute and a half: the thin air holds the helicopter under its ceiling, where
    // the world's horizon is built to be seen from.
    buttons->isUpButton = true;
    float highest = 0.0f;
    for (int i = 0; i < 90 * 50; ++i) {
        steps(1);
        highest = std::max(highest, height());
    }
    std::printf("[flight] Up held 90 s: highest %.1f m, still climbing at %.2f m/s\n", highest, climb());
    EXPECT_GT(highest, 60.0f) << "the helicopter should reach the heights of the levels";
    EXPECT_LE(highest, heli->ceilingHeight + 2.0f);
    EXPECT_NEAR(climb(), 0.0f, 0.2f);
}

} // namespace
} // namespace ll::test
