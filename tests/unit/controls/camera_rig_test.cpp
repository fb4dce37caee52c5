// The camera rigs: the view switcher and its middle-button cycle, the drag pan, the follow camera.
#include <cmath>

#include "game/controls/CameraController.h"
#include "game/controls/CameraDragMove.h"
#include "game/controls/FollowTargetCamera.h"
#include "game/game_types.h"
#include "platform/input/input.h"
#include "platform/platform_types.h"
#include "platform/render/camera.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_events.h"
#include "tests/unit/core/test_world.h"

namespace ll::test {
namespace {

// Input, screen and UI state are static and outlive a test, so they are reset around each one to
// keep a held button or pointer from reaching the next.
class CameraRigTest : public WorldTest {
protected:
    // The base class sets up first and is torn down last, so the world is there for everything
    // this fixture does in between.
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
    // An empty tag is not set at all, which leaves the object out of any search by tag.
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
    // The three mounted cameras can be found by their tags, while the chase camera has none and is
    // handed over directly. All four start switched on, and that is how the tests tell whether the
    // lookup has run yet.
    void SetUp() override {
        CameraRigTest::SetUp();
        left = cameraObject("Left", "Camera1");
        right = cameraObject("Right", "Camera2");
        front = cameraObject("Front", "Camera3");
        chase = cameraObject("Chase");
        views = World::instance().createObject("Views").addComponent<CameraController>();
        views->DrvCamera = chase;
    }
    // Which of the four views is on: "left", "right", "front", "chase", or a list when several are.
    std::string showing() const {
        // The names are joined in a fixed order, left, right, front, chase, whatever order the
        // views were switched in. The expected strings, such as `left+right+front+chase`, depend
        // on it.
        std::string s;
        for (auto [o, n] : {std::pair{left, "left"}, {right, "right"}, {front, "front"}, {chase, "chase"}})
            if (o.activeSelf()) s += (s.empty() ? "" : "+") + std::string(n);
        return s.empty() ? "none" : s;
    }
    SceneObject left, right, front, chase;
    CameraController* views = nullptr;
};

// The counter runs from 1 to 4 and starts over: the fifth press shows the chase camera again and
// leaves `press` at 1, not 5. No frame runs here, so the first press has to find the cameras
// itself in order to switch them off.
TEST_F(ViewSwitchTest, MiddleButtonCyclesChaseLeftFrontRight) {
    const char* expected[] = {"chase", "left", "front", "right", "chase", "left", "front", "right", "chase", "left"};
    const int pressAfter[] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2};
    for (int i = 0; i < 10; ++i) {
        views->MiddlePressed();
        EXPECT_EQ(showing(), expected[i]) << "press " << i + 1;
        EXPECT_EQ(views->press, pressAfter[i]) << "press " << i + 1;
    }
}

// After the first frame come 100 frames, 1.67 s, which is too early, then 25 more, which makes 125
// frames or about 2.08 s and passes the two seconds.
TEST_F(ViewSwitchTest, LookupRunsTwoSecondsAfterTheFirstFrameAndShowsTheChaseCamera) {
    frames(1);
    EXPECT_EQ(showing(), "left+right+front+chase");
    frames(100);   // 1.67 s
    EXPECT_EQ(showing(), "left+right+front+chase");
    frames(25);
    EXPECT_EQ(showing(), "chase");
    EXPECT_EQ(views->leftCamera, left);
    EXPECT_EQ(views->rightCamera, right);
    EXPECT_EQ(views->frontCamera, front);
}

// No frame runs before the switch, so the scheduled lookup cannot have helped. `frontCamera` is
// checked for each direction, since one early lookup has to fill in all the cameras and not just
// the one asked for.
TEST_F(ViewSwitchTest, ASwitchBeforeTheLookupFindsTheCamerasFirst) {
    for (auto [op, want] : {std::pair{&CameraController::RightCameraActive, "right"},
                            {&CameraController::UpCameraActive, "front"}, {&CameraController::DownCameraActive, "chase"},
                            {&CameraController::LeftCameraActive, "left"}}) {
        // Each direction needs a fresh world, because the previous switch has left cameras off and
        // the lookup done. `SetUp` also points `left`, `right`, `front` and `chase` at the new
        // objects, which `showing` reads.
        World::instance().reset();
        SetUp();
        (views->*op)();
        EXPECT_EQ(showing(), want);
        EXPECT_EQ(views->frontCamera, front);
    }
}

// 131 frames are about 2.18 s, so the scheduled lookup has run by then and brought back the chase
// view. Were it to replace the known cameras with the result of a search that misses the inactive
// ones, the last switch would have no left camera to show.
TEST_F(ViewSwitchTest, TheScheduledLookupKeepsCamerasItFoundBefore) {
    frames(1);
    views->RightCameraActive();      // early lookup, then the right view
    frames(130);                     // the scheduled lookup: the other views are off by now
    EXPECT_EQ(showing(), "chase");
    views->LeftCameraActive();
    EXPECT_EQ(showing(), "left") << "the left camera is still known";
}

TEST_F(ViewSwitchTest, WithoutMountedCamerasTheViewStays) {
    for (SceneObject o : {left, right, front}) o.destroy();
    frames(1);
    views->LeftCameraActive();
    EXPECT_EQ(showing(), "chase") << "no mounted camera: the chase camera keeps the view";
    // The first press asks for the chase camera, the second for the left one, which is gone. The
    // second is the real test: the chase camera must not be switched off for a view that does not
    // exist.
    views->MiddlePressed();
    views->MiddlePressed();
    EXPECT_EQ(showing(), "chase");
}

// --- CameraDragMove -------------------------------------------------------------------------

class DragPanTest : public CameraRigTest {
protected:
    void SetUp() override {
        CameraRigTest::SetUp();
        cam = cameraObject("Cam");
        drag = cam.addComponent<CameraDragMove>();
        frames(1);
    }
    SceneObject cam;
    CameraDragMove* drag = nullptr;
};

TEST_F(DragPanTest, HoldingADragMovesByTheSameStepEveryFrame) {
    struct Case {
        float fromX, toX;   // screen pixels of 1280
        float startX;       // world X of the camera
        float perFrame;     // world units per frame
    };
    const Case cases[] = {
        {640, 768, 0, 0.2f},      // 10 % of the screen to the right
        {640, 512, 0, -0.2f},     // and to the left
        {640, 640 + 320, 0, 0.5f},
        {640, 768, 10, 0.0f},     // at the right limit: no further right
        {640, 512, 10, -0.2f},    // but left is fine
        {640, 512, -10, 0.0f},    // at the left limit: no further left
        {640, 768, -10, 0.2f},
        {640, 768, 9.9f, 0.2f},   // the limit is tested before the step: it can end past it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromX << " -> " << c.toX << " from x " << c.startX);
        Input::reset();
        cam.setPosition(Vec3(c.startX, 3.0f, -5.0f));
        Input::pointerDown(0, Vec2(c.fromX, 300));
        frames(1);
        EXPECT_FLOAT_EQ(cam.position().x, c.startX) << "nothing moves on the frame of the press";
        Input::pointerMove(0, Vec2(c.toX, 300));
        frames(1);
        EXPECT_NEAR(cam.position().x, c.startX + c.perFrame, 1e-4f);
        // The pointer rests during this frame, so a step measured from the previous frame would be
        // zero. The same step again shows that the distance from the press counts.
        frames(1);
        // From 9.9 the first step ends at 10.1, past the limit, so a second equal step is not to
        // be expected and the remaining checks do not apply.
        if (c.startX == 9.9f) continue;
        EXPECT_NEAR(cam.position().x, c.startX + 2 * c.perFrame, 1e-4f) << "measured from the press, not the last frame";
        EXPECT_FLOAT_EQ(cam.position().y, 3.0f);
        Input::pointerUp(0, Vec2(c.toX, 300));
        frames(1);
        // Taken after the frame of the release, so the test makes no demand on that frame, only on
        // the two that follow.
        const float after = cam.position().x;
        frames(2);
        EXPECT_FLOAT_EQ(cam.position().x, after) << "nothing held, nothing moves";
    }
}

// All three events arrive before a frame runs. The 260 pixels would be worth about 0.41 units per
// frame if the drag were still taken as held.
TEST_F(DragPanTest, APressAndReleaseInOneFrameMovesNothing) {
    Input::pointerDown(0, Vec2(640, 300));
    Input::pointerMove(0, Vec2(900, 300));
    Input::pointerUp(0, Vec2(900, 300));
    frames(3);
    EXPECT_FLOAT_EQ(cam.position().x, 0.0f);
}

TEST_F(DragPanTest, DraggingSwitchedOffComesOnInTheOuterFifthsOnly) {
    drag->cameraDragging = false;
    struct Case {
        float x;
        bool switchesOn;
    };
    // 0.2 × 1280 = 256 and 1280 - 256 = 1024, both strict.
    for (const Case& c : {Case{640, false}, Case{256, false}, Case{1024, false}, Case{255, true}, Case{1025, true}}) {
        // Cleared for each case, because dragging stays on once it has come on and would hide the
        // result of the next position.
        drag->cameraDragging = false;
        Input::reset();
        Input::pointerDown(0, Vec2(c.x, 300));
        frames(1);
        EXPECT_EQ(drag->cameraDragging, c.switchesOn) << "x " << c.x;
        Input::pointerUp(0, Vec2(c.x, 300));
        frames(1);
        EXPECT_EQ(drag->cameraDragging, c.switchesOn) << "once on it stays on";
    }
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
    // One frame of 0.02 s is meant to run exactly one fixed step, so that the tests can count
    // steps by counting frames.
    void fixedSteps(int n) {
        for (int i = 0; i < n; ++i) frames(1, 0.02f);
    }
    SceneObject target;
    FollowTargetCamera* follow = nullptr;
};

// The camera starts at 0 with the target resting at 10: the first step covers 1.0, the second a
// tenth of the remaining 9, which makes 1.9.
TEST_F(FollowTest, EachStepClosesATenthOfTheDistance) {
    target.setPosition(Vec3(10.0f, 0.0f, 0.0f));
    fixedSteps(1);
    EXPECT_NEAR(follow->object().position().x, 1.0f, 1e-5f);
    fixedSteps(1);
    EXPECT_NEAR(follow->object().position().x, 1.9f, 1e-5f);
}

// Pitch and bank of the target are dropped and its heading kept. Looking straight up or down
// leaves no horizontal direction, so world forward is used, and the 70 degrees of yaw in the third
// case have no effect.
TEST_F(FollowTest, StaysLevelAlongTheTargetsHeading) {
    struct Case {
        Vec3 targetEuler;
        Vec3 heading;
    };
    const Case cases[] = {
        {{30, 90, 0}, {1, 0, 0}},     // nose down, heading +X
        {{-45, 180, 20}, {0, 0, -1}},  // nose up and banked, heading -Z
        {{90, 70, 0}, {0, 0, 1}},      // straight down: world forward
        {{-90, 0, 0}, {0, 0, 1}},      // straight up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.targetEuler.x << ", " << c.targetEuler.y);
        // Without this a case would start from the direction reached in the one before.
        follow->object().setRotation(Quat(1, 0, 0, 0));
        target.setRotation(quatFromEulerDegrees(c.targetEuler));
        EXPECT_NEAR(glm::length(FollowTargetCamera::levelHeading(target.rotation()) - c.heading), 0.0f, 1e-4f);
        // The heading is tested directly above; these 200 steps, 4 s, let the gradual turn settle,
        // hence the wider tolerance below.
        fixedSteps(200);
        const Vec3 f = follow->object().forward();
        EXPECT_NEAR(glm::length(f - c.heading), 0.0f, 1e-3f);
        EXPECT_NEAR(follow->object().up().y, 1.0f, 1e-3f) << "never tilts";
    }
}

// With time running, ten steps would bring the camera to about 6.5. The scale is static, so it is
// set back to 1 for the tests that follow, and the check is an `EXPECT` so that a failure still
// reaches that line.
TEST_F(FollowTest, FrozenTimeHoldsTheCamera) {
    target.setPosition(Vec3(10.0f, 0.0f, 0.0f));
    Time::setTimeScale(0.0f);
    fixedSteps(10);
    EXPECT_FLOAT_EQ(follow->object().position().x, 0.0f);
    Time::setTimeScale(1.0f);
}

} // namespace
} // namespace ll::test
