// The crash shake of the main view: a kick jolts the view at once and dies away in real time;
// a weaker kick during a shake changes nothing, a stronger one takes over.
#include <gtest/gtest.h>

#include "platform/render/camera_shake.h"
#include "platform/time/time.h"

namespace ll::test {
namespace {

class CameraShakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::reset();
        CameraShake::reset();
    }
    void TearDown() override {
        CameraShake::reset();
        Time::reset();
    }
    static void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i) Time::beginFrame(1.0f / 60.0f);
    }
    static float moved(const glm::mat4& a, const glm::mat4& b) {
        float d = 0.0f;
        for (int c = 0; c < 4; ++c) d += glm::length(a[c] - b[c]);
        return d;
    }
};

TEST_F(CameraShakeTest, AKickJoltsTheViewAndDiesAwayWithinASecond) {
    const glm::mat4 view = glm::translate(glm::mat4(1.0f), Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(CameraShake::apply(view), view);
    CameraShake::kick(1.0f);
    seconds(0.05f);
    EXPECT_GT(CameraShake::amount(), 0.5f);
    EXPECT_GT(moved(CameraShake::apply(view), view), 0.001f);
    seconds(1.0f);
    EXPECT_EQ(CameraShake::amount(), 0.0f);
    EXPECT_EQ(CameraShake::apply(view), view);
}

TEST_F(CameraShakeTest, OnlyAStrongerKickTakesOver) {
    CameraShake::kick(0.8f);
    seconds(0.1f);
    const float left = CameraShake::amount();
    CameraShake::kick(0.2f);
    EXPECT_FLOAT_EQ(CameraShake::amount(), left);
    CameraShake::kick(0.9f);
    EXPECT_FLOAT_EQ(CameraShake::amount(), 0.9f);
    CameraShake::kick(7.0f);   // beyond full strength counts as full
    EXPECT_FLOAT_EQ(CameraShake::amount(), 1.0f);
}

TEST_F(CameraShakeTest, ALightKnockMovesThePictureFarLessThanACrash) {
    const glm::mat4 view(1.0f);
    float light = 0.0f, hard = 0.0f;
    CameraShake::kick(0.2f);
    for (int i = 0; i < 6; ++i) {
        Time::beginFrame(1.0f / 60.0f);
        light = std::max(light, moved(CameraShake::apply(view), view));
    }
    CameraShake::reset();
    CameraShake::kick(1.0f);
    for (int i = 0; i < 6; ++i) {
        Time::beginFrame(1.0f / 60.0f);
        hard = std::max(hard, moved(CameraShake::apply(view), view));
    }
    EXPECT_GT(hard, 5.0f * light);
}

} // namespace
} // namespace ll::test
