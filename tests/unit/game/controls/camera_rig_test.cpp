// The camera rigs: the view switcher and its middle-button cycle, the follow camera.
#include <cmath>

#include "game/controls/CameraController.h"
#include "game/controls/FollowTargetCamera.h"
#include "game/game_types.h"
#include "platform/input/input.h"
#include "platform/platform_types.h"
#include "platform/render/camera.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_events.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

// Registers the platform and game types and starts screen, input and interface afresh, as these
// are shared by the whole process and would carry over from one test to the next.
class CameraRigTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        registerPlatformTypes();
        registerGameTypes();
        Screen::reset();
        Input::reset();
        ui::resetUi();
        ui::initUi();
    }
    void TearDown() override {
        Input::reset();
        ui::resetUi();
        WorldTest::TearDown();
    }
    // An empty tag leaves the object's tag alone. Such a camera cannot be found by tag and must be
    // handed to the rig directly.
    static SceneObject cameraObject(const std::string& name, const std::string& tag = "") {
        SceneObject o = World::instance().createObject(name);
        if (!tag.empty()) o.setTag(tag);
        o.addComponent<Camera>();
        return o;
    }
};

// --- CameraController -----------------------------------------------------------------------

class ViewSwitchTest : public CameraRigTest {
protected:
    void SetUp() override {
        CameraRigTest::SetUp();
        left = cameraObject("Left", "Camera1");
        right = cameraObject("Right", "Camera2");
        front = cameraObject("Front", "Camera3");
        chase = cameraObject("Chase");
        views = World::instance().createObject("Views").addComponent<CameraController>();
        // The chase camera has no tag and is assigned here; the three mounted ones are left for
        // the controller to find.
        views->DrvCamera = chase;
    }
    // Which of the four views is on: "left", "right", "front", "chase", or a list when several are.
    std::string showing() const {
        // Names are joined in the fixed order of this list, not in the order of switching, so
        // tests can compare one exact text, such as "left+right+front+chase" before the lookup.
        std::string s;
        for (auto [o, n] : {std::pair{left, "left"}, {right, "right"}, {front, "front"}, {chase, "chase"}})
            if (o.activeSelf()) s += (s.empty() ? "" : "+") + std::string(n);
        return s.empty() ? "none" : s;
    }
    SceneObject left, right, front, chase;
    CameraController* views = nullptr;
};

TEST_F(ViewSwitchTest, MiddleButtonCyclesChaseLeftFrontRight) {
    const char* expected[] = {"chase", "left", "front", "right", "chase", "left", "front", "right", "chase", "left"};
    // The counter runs from 1 to 4 and starts over: the fifth press gives 1 again, not 5. Ten
    // presses go round twice and two steps further.
    const int pressAfter[] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2};
    for (int i = 0; i < 10; ++i) {
        views->MiddlePressed();
        EXPECT_EQ(showing(), expected[i]) << "press " << i + 1;
        EXPECT_EQ(views->press, pressAfter[i]) << "press " << i + 1;
    }
}

TEST_F(ViewSwitchTest, LookupRunsTwoSecondsAfterTheFirstFrameAndShowsTheChaseCamera) {
    frames(1);
    EXPECT_EQ(showing(), "left+right+front+chase");
    frames(100);   // 1.67 s
    EXPECT_EQ(showing(), "left+right+front+chase");
    // Frames last a sixtieth of a second. The 101 so far make about 1.68 s, and these 25 bring it
    // to 2.1 s, just past the lookup.
    frames(25);
    EXPECT_EQ(showing(), "chase");
    EXPECT_EQ(views->leftCamera, left);
    EXPECT_EQ(views->rightCamera, right);
    EXPECT_EQ(views->frontCamera, front);
}

TEST_F(ViewSwitchTest, ASwitchBeforeTheLookupFindsTheCamerasFirst) {
    for (auto [op, want] : {std::pair{&CameraController::RightCameraActive, "right"},
                            {&CameraController::UpCameraActive, "front"}, {&CameraController::DownCameraActive, "chase"},
                            {&CameraController::LeftCameraActive, "left"}}) {
        // Each operation needs a controller that has not looked for its cameras yet, so the world
        // is emptied and SetUp builds all the objects again.
        World::instance().reset();
        SetUp();
        (views->*op)();
        EXPECT_EQ(showing(), want);
        // The lookup finds all the cameras, including those that this switch does not show.
        EXPECT_EQ(views->frontCamera, front);
    }
}

TEST_F(ViewSwitchTest, TheScheduledLookupKeepsCamerasItFoundBefore) {
    frames(1);
    views->RightCameraActive();      // early lookup, then the right view
    // With the first frame this makes about 2.18 s, enough for the scheduled lookup. It also
    // returns the view to the chase camera.
    frames(130);                     // the scheduled lookup: the other views are off by now
    EXPECT_EQ(showing(), "chase");
    views->LeftCameraActive();
    EXPECT_EQ(showing(), "left") << "the left camera is still known";
}

TEST_F(ViewSwitchTest, WithoutMountedCamerasTheViewStays) {
    for (SceneObject o : {left, right, front}) o.destroy();
    // Destroyed objects stay until the end of the frame, so one has to pass before the cameras are
    // really missing.
    frames(1);
    views->LeftCameraActive();
    EXPECT_EQ(showing(), "chase") << "no mounted camera: the chase camera keeps the view";
    views->MiddlePressed();
    // The chase view comes once in four presses, so at least one of two presses in a row asks for
    // a mounted camera that is not there.
    views->MiddlePressed();
    EXPECT_EQ(showing(), "chase");
}

// --- FollowTargetCamera ---------------------------------------------------------------------

class FollowTest : public CameraRigTest {
protected:
    void SetUp() override {
        CameraRigTest::SetUp();
        target = World::instance().createObject("Anchor");
        follow = cameraObject("Follow").addComponent<FollowTargetCamera>();
        follow->Target = target;
    }
    void fixedSteps(int n) {
        // A frame as long as one fixed step, so that n frames advance the camera n steps.
        for (int i = 0; i < n; ++i) frames(1, 0.02f);
    }
    SceneObject target;
    FollowTargetCamera* follow = nullptr;
};

TEST_F(FollowTest, EachStepClosesATenthOfTheDistance) {
    target.setPosition(Vec3(10.0f, 0.0f, 0.0f));
    // From 0 towards 10 the first step covers a tenth of 10 and reaches 1. The second covers a
    // tenth of the remaining 9 and reaches 1.9.
    fixedSteps(1);
    EXPECT_NEAR(follow->object().position().x, 1.0f, 1e-5f);
    fixedSteps(1);
    EXPECT_NEAR(follow->object().position().x, 1.9f, 1e-5f);
}

TEST_F(FollowTest, StaysLevelAlongTheTargetsHeading) {
    struct Case {
        Vec3 targetEuler;
        Vec3 heading;
    };
    // When the target points straight up or down, its forward direction has no level part to
    // follow. World forward then takes its place.
    const Case cases[] = {
        {{30, 90, 0}, {1, 0, 0}},     // nose down, heading +X
        {{-45, 180, 20}, {0, 0, -1}},  // nose up and banked, heading -Z
        {{90, 70, 0}, {0, 0, 1}},      // straight down: world forward
        {{-90, 0, 0}, {0, 0, 1}},      // straight up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.targetEuler.x << ", " << c.targetEuler.y);
        // Puts the camera back to no rotation, so that no case profits from where the previous one
        // ended.
        follow->object().setRotation(Quat(1, 0, 0, 0));
        target.setRotation(quatFromEulerDegrees(c.targetEuler));
        EXPECT_NEAR(glm::length(FollowTargetCamera::levelHeading(target.rotation()) - c.heading), 0.0f, 1e-4f);
        // The heading is checked by itself above; the camera approaches it step by step and needs
        // time to settle within the tolerance.
        fixedSteps(200);
        const Vec3 f = follow->object().forward();
        EXPECT_NEAR(glm::length(f - c.heading), 0.0f, 1e-3f);
        EXPECT_NEAR(follow->object().up().y, 1.0f, 1e-3f) << "never tilts";
    }
}

TEST_F(FollowTest, FrozenTimeHoldsTheCamera) {
    target.setPosition(Vec3(10.0f, 0.0f, 0.0f));
    // The time scale is global, so it is set back at the end. The check in between is an EXPECT,
    // which does not leave the test early and skip that.
    Time::setTimeScale(0.0f);
    fixedSteps(10);
    EXPECT_FLOAT_EQ(follow->object().position().x, 0.0f);
    Time::setTimeScale(1.0f);
}

} // namespace
} // namespace ll::test
