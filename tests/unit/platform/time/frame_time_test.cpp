// A slow device runs the game slower instead of piling up catch-up physics steps: every frame
// counts as 50 ms at most, and the few steps that fit run; a backlog is never carried over.
#include <limits>

#include "tests/support/test_context.h"

namespace ll::test {
namespace {

class FrameTimeTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        make("R");
        frames(1, 0.0f);
        journal().clear();
    }
    // Fixed steps of the last frame, counted from the recorder's own journal as well.
    static int fixedInJournal() {
        int n = 0;
        for (const auto& l : journal()) n += l == "R.fixed";
        journal().clear();
        return n;
    }
};

TEST_F(FrameTimeTest, SlowFramesInARowEachRunAFewStepsAndTheGameRunsSlower) {
    int total = 0;
    for (float seconds : {0.3f, 1.0f, 0.051f, 2.5f, 0.2f, 0.08f, 0.3f, 0.3f, 5.0f, 0.3f}) {
        const double before = Time::time();
        FrameLoop::frame(seconds);
        EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), Time::kMaxFrameTime) << "a frame of " << seconds << " s";
        EXPECT_NEAR(Time::time() - before, Time::kMaxFrameTime, 1e-6);
        EXPECT_LE(FrameLoop::lastFixedSteps(), 3) << "a frame of " << seconds << " s";
        EXPECT_EQ(fixedInJournal(), FrameLoop::lastFixedSteps());
        total += FrameLoop::lastFixedSteps();
    }
    // Ten frames of 50 ms are half a second of play: 25 steps, the remainders carried.
    EXPECT_EQ(total, 25);
    // Back to a normal pace: one step or none per 60th of a second.
    for (int i = 0; i < 30; ++i) {
        FrameLoop::frame(1.0f / 60.0f);
        EXPECT_LE(FrameLoop::lastFixedSteps(), 1);
    }
}

TEST_F(FrameTimeTest, AFastTimeScaleIsCappedAndItsBacklogDropped) {
    Time::setTimeScale(20.0f);
    FrameLoop::frame(1.0f);
    // 50 ms at twenty times is a second of play, far more than one frame may step.
    EXPECT_EQ(FrameLoop::lastFixedSteps(), 10);
    Time::setTimeScale(1.0f);
    FrameLoop::frame(1.0f / 60.0f);
    EXPECT_LE(FrameLoop::lastFixedSteps(), 1);
}

TEST_F(FrameTimeTest, ElapsedTimeThatCannotBeMeasuredRunsNoStep) {
    for (float seconds : {-1.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::infinity()}) {
        const double before = Time::unscaledTime();
        FrameLoop::frame(seconds);
        EXPECT_EQ(FrameLoop::lastFixedSteps(), 0) << seconds;
        EXPECT_EQ(Time::unscaledTime(), before) << seconds;
        EXPECT_EQ(fixedInJournal(), 0);
    }
}

} // namespace
} // namespace ll::test
