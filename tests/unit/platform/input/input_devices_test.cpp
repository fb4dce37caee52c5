// Virtual axes, the on-screen joystick, device tilt and the driving controls that read them.
#include <cmath>

#include "platform/input/axes.h"
#include "platform/input/gamepad.h"
#include "platform/input/input.h"
#include "platform/ui/joystick.h"
#include "platform/input/tilt.h"
#include "platform/platform_types.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_events.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_settings.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

// Drives simulated keys, pointers, gamepad and tilt readings through real frames and checks what
// comes out as axis values and driving input. A test sets a device state, runs frames() so that
// the components pick it up, then reads Axes, Tilt or DrivingControls. Widgets are laid out on a
// 1280x720 canvas measured from the bottom-left, while pointers count from the top-left, so
// pointer positions pass through screen(). The expected numbers assume 60 frames per second.
class InputDevicesTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Types are registered and the UI set up before the canvas is made, since the widgets are
        // built from those component types.
        registerPlatformTypes();
        Screen::reset();
        ui::initUi();
        canvas = World::instance().createObject("Canvas");
        canvas.addComponent<Canvas>();
    }
    void TearDown() override { WorldTest::TearDown(); }
    // A widget on the 1280x720 canvas: `pos` its centre in reference pixels from the bottom-left.
    SceneObject widget(const std::string& name, Vec2 pos, Vec2 size, SceneObject parent = {}, bool button = false) {
        SceneObject o = World::instance().createObject(name, parent ? parent : canvas);
        auto* rt = o.addComponent<RectTransform>();
        // A top-level widget is anchored to the canvas corner, a child to the middle of its
        // parent. For a child, pos is therefore an offset from the parent's centre: (-90, 0)
        // inside a group centred on (200, 100) lands on (110, 100).
        rt->anchorMin = rt->anchorMax = parent ? Vec2(0.5f) : Vec2(0.0f);
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        o.addComponent<Image>();
        if (button) o.addComponent<Button>();
        return o;
    }
    // Reference pixels (bottom-left origin) to screen pixels (top-left origin) on 1280x720.
    static Vec2 screen(Vec2 p) { return Vec2(p.x, 720.0f - p.y); }
    SceneObject canvas;
};

// --- virtual axes -----------------------------------------------------------------------------

TEST_F(InputDevicesTest, KeysEaseTheAxesInAndOut) {
    Input::setKey("D", true);
    frames(6);   // 0.1 s at 3 per second
    EXPECT_NEAR(Axes::get("Horizontal"), 0.3f, 0.02f);
    // Full travel from 0 takes a third of a second, or 20 frames, so 36 frames in total reach 1
    // and must stay there.
    frames(30);
    EXPECT_FLOAT_EQ(Axes::get("Horizontal"), 1.0f);
    Input::setKey("D", false);
    Input::setKey("Left", true);
    // A single frame moves the axis by 3 / 60 = 0.05. Easing down from 1 would give 0.95, so a
    // negative value after one frame means the axis jumped to 0 first.
    frames(1);
    EXPECT_LT(Axes::get("Horizontal"), 0.0f) << "turning round starts from the middle";
    Input::setKey("Left", false);
    frames(60);
    EXPECT_FLOAT_EQ(Axes::get("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(Axes::get("Vertical"), 0.0f);
    EXPECT_FLOAT_EQ(Axes::get("Sideways"), 0.0f) << "unknown axes read 0";
}

TEST_F(InputDevicesTest, AHeldAxisReplacesEverySourceUntilReleased) {
    Input::setKey("W", true);
    frames(60);
    ASSERT_FLOAT_EQ(Axes::get("Vertical"), 1.0f);
    EXPECT_TRUE(Axes::hold("Vertical", -0.25f));
    EXPECT_FLOAT_EQ(Axes::get("Vertical"), -0.25f);
    frames(10);
    // W is still down during these frames, yet it must not pull the held value back up.
    EXPECT_FLOAT_EQ(Axes::get("Vertical"), -0.25f);
    EXPECT_TRUE(Axes::hold("Vertical", 7.0f));
    EXPECT_FLOAT_EQ(Axes::get("Vertical"), 1.0f) << "kept within [-1, 1]";
    // A value that is not a number and an unknown axis are both refused, and the refusal is
    // reported by the return value.
    EXPECT_FALSE(Axes::hold("Vertical", NAN));
    EXPECT_FALSE(Axes::hold("Throttle", 0.5f));
    Axes::release("Vertical");
    // The key was never released, so the axis goes straight back to what the key gives.
    EXPECT_FLOAT_EQ(Axes::get("Vertical"), 1.0f);
}

TEST_F(InputDevicesTest, TheSourceFurthestFromTheMiddleWins) {
    Gamepad::setAxis(GamepadAxis::LeftX, -0.6f);
    const float pad = Gamepad::axis(GamepadAxis::LeftX);
    // Past the dead zone the travel is stretched so that it begins at 0 and still ends at 1, and
    // the sign is kept.
    EXPECT_NEAR(pad, -(0.6f - Gamepad::kStickDeadZone) / (1.0f - Gamepad::kStickDeadZone), 1e-5f);
    // The first argument identifies who is pushing the axis. clearStick takes the same pointer to
    // withdraw that contribution.
    Axes::setStick(this, "Horizontal", 0.3f);
    // The distance from 0 decides, not the larger number: the pad's negative value beats +0.3, and
    // then loses to +0.9.
    EXPECT_FLOAT_EQ(Axes::get("Horizontal"), pad);
    Axes::setStick(this, "Horizontal", 0.9f);
    EXPECT_FLOAT_EQ(Axes::get("Horizontal"), 0.9f);
    Axes::clearStick(this);
    EXPECT_FLOAT_EQ(Axes::get("Horizontal"), pad);
    Gamepad::setAxis(GamepadAxis::LeftX, 0.1f);
    EXPECT_FLOAT_EQ(Gamepad::axis(GamepadAxis::LeftX), 0.0f) << "inside the dead zone";
}

// --- joystick ---------------------------------------------------------------------------------

TEST_F(InputDevicesTest, JoystickDragsWithinItsCircle) {
    SceneObject base = widget("Stick", Vec2(200, 200), Vec2(200, 200));
    // The knob is a child of the base, so its anchored position is its offset from the stick's
    // centre and is (0, 0) at rest.
    SceneObject knob = widget("Knob", Vec2(0, 0), Vec2(60, 60), base);
    auto* stick = base.addComponent<Joystick>();
    stick->knob = knob;
    frames(1);
    struct Case {
        Vec2 to;       // reference pixels
        Vec2 value;
    };
    // The base is 200 wide, so 100 pixels are full travel: 250 lies 50 from the centre and gives
    // 0.5. The corner (300, 300) is (1, 1), of length 1.414, and is scaled back to length 1. (202,
    // 201) is only about 0.022 from the middle and reads as 0.
    const Case cases[] = {
        {{250, 200}, {0.5f, 0.0f}},
        {{200, 100}, {0.0f, -1.0f}},
        {{400, 200}, {1.0f, 0.0f}},              // beyond the edge: full travel
        {{300, 300}, {0.70711f, 0.70711f}},      // kept within the unit circle
        {{202, 201}, {0.0f, 0.0f}},              // inside the dead zone
    };
    // The drag has to begin on the stick. The moves in the loop then belong to the same finger,
    // number 1.
    Input::pointerDown(1, screen(Vec2(200, 200)));
    frames(1);
    ASSERT_TRUE(stick->dragging);
    for (const Case& c : cases) {
        Input::pointerMove(1, screen(c.to));
        frames(1);
        EXPECT_NEAR(stick->value.x, c.value.x, 1e-4f) << c.to.x << ", " << c.to.y;
        EXPECT_NEAR(stick->value.y, c.value.y, 1e-4f) << c.to.x << ", " << c.to.y;
        EXPECT_NEAR(Axes::get("Horizontal"), c.value.x, 1e-4f);
        EXPECT_NEAR(Axes::get("Vertical"), c.value.y, 1e-4f);
        // The knob follows the limited value and not the finger: at (400, 200) it stops 100 pixels
        // from the centre.
        EXPECT_NEAR(glm::length(knob.getComponent<RectTransform>()->anchoredPosition - c.value * 100.0f), 0.0f, 1e-2f);
    }
    Input::pointerUp(1, screen(Vec2(300, 300)));
    frames(1);
    EXPECT_FALSE(stick->dragging);
    EXPECT_EQ(stick->value, Vec2(0.0f));
    EXPECT_FLOAT_EQ(Axes::get("Horizontal"), 0.0f);
    EXPECT_EQ(knob.getComponent<RectTransform>()->anchoredPosition, Vec2(0.0f));
}

TEST_F(InputDevicesTest, JoystickIgnoresFingersThatStartOutsideAndLetsGoWhenHidden) {
    SceneObject base = widget("Stick", Vec2(200, 200), Vec2(200, 200));
    auto* stick = base.addComponent<Joystick>();
    frames(1);
    Input::pointerDown(1, screen(Vec2(320, 200)));   // in the rectangle's corner region, outside the circle
    frames(1);
    // Moving onto the stick later does not count, since the place where the finger went down
    // decides.
    Input::pointerMove(1, screen(Vec2(250, 200)));
    frames(1);
    EXPECT_FALSE(stick->dragging);
    Input::pointerUp(1, screen(Vec2(250, 200)));
    Input::pointerDown(2, screen(Vec2(200, 200)));
    frames(1);
    Input::pointerMove(2, screen(Vec2(300, 200)));
    frames(1);
    ASSERT_FLOAT_EQ(Axes::get("Horizontal"), 1.0f);
    base.setActive(false);
    // Read without running a frame first, so the axis has to be cleared by the deactivation
    // itself.
    EXPECT_FLOAT_EQ(Axes::get("Horizontal"), 0.0f) << "a hidden stick lets go";
}

// --- tilt -------------------------------------------------------------------------------------

TEST_F(InputDevicesTest, TiltReadingAndRoll) {
    struct Case {
        Vec3 reading;
        float roll;
    };
    // The roll comes from x and y alone. In the last row atan(0.7071 / 0.5) is 54.7356 degrees,
    // while counting z as well would give 45. Lying flat, x and y are both 0 and the roll is 0.
    const Case cases[] = {{{0, -1, 0}, 0}, {{0.5f, -0.866025f, 0}, 30}, {{-0.5f, -0.866025f, 0}, -30},
                          {{0, 0, -1}, 0}, {{0.7071f, -0.5f, -0.5f}, 54.7356f}};
    for (const Case& c : cases) {
        Tilt::hold(c.reading);
        EXPECT_EQ(Tilt::acceleration(), c.reading);
        EXPECT_NEAR(Tilt::rollDegrees(), c.roll, 1e-3f);
    }
    // Components that are not finite become 0 one by one, and the valid y is kept.
    Tilt::hold(Vec3(NAN, -1.0f, INFINITY));
    EXPECT_EQ(Tilt::acceleration(), Vec3(0.0f, -1.0f, 0.0f));
}

TEST_F(InputDevicesTest, DesktopStandInTurnsWithTheKeys) {
    ASSERT_FALSE(Tilt::hasSensor());
    EXPECT_NEAR(Tilt::rollDegrees(), 0.0f, 1e-4f);
    Input::setKey("E", true);
    frames(6);   // 120 degrees per second
    // 0.1 s at 120 degrees per second is 12. One frame is worth 2 degrees, so the tolerance allows
    // for a frame more or less.
    EXPECT_NEAR(Tilt::rollDegrees(), 12.0f, 2.5f);
    frames(60);
    EXPECT_NEAR(Tilt::rollDegrees(), Tilt::kStandInMaxDegrees, 0.01f);
    Input::setKey("E", false);
    Input::setKey("Q", true);
    // Two seconds are 240 degrees of travel, enough to cross from one limit to the other.
    frames(120);
    EXPECT_NEAR(Tilt::rollDegrees(), -Tilt::kStandInMaxDegrees, 0.01f);
    Tilt::hold(Vec3(0.0f, -1.0f, 0.0f));
    EXPECT_NEAR(Tilt::rollDegrees(), 0.0f, 1e-4f) << "a held reading wins over the stand-in";
}

// --- driving controls -------------------------------------------------------------------------

class DrivingControlsTest : public InputDevicesTest {
protected:
    void SetUp() override {
        InputDevicesTest::SetUp();
        SceneObject o = canvas;
        // The controls sit on the canvas itself, so hiding the canvas also switches them off,
        // which the last test relies on.
        controls = o.addComponent<DrivingControls>();
        controls->gasButton = widget("Gas", Vec2(1180, 120), Vec2(120, 120), {}, true);
        controls->brakeButton = widget("Brake", Vec2(1040, 100), Vec2(100, 100), {}, true);
        controls->handbrakeButton = widget("Handbrake", Vec2(1040, 220), Vec2(100, 60), {}, true);
        controls->buttonsGroup = widget("Buttons", Vec2(200, 100), Vec2(360, 150));
        controls->leftButton = widget("Left", Vec2(-90, 0), Vec2(140, 140), controls->buttonsGroup, true);
        controls->rightButton = widget("Right", Vec2(90, 0), Vec2(140, 140), controls->buttonsGroup, true);
        controls->wheelGroup = widget("Wheel", Vec2(200, 200), Vec2(260, 260));
        controls->steeringWheel = widget("SteeringWheel", Vec2(0, 0), Vec2(260, 260), controls->wheelGroup);
        controls->wheelMarker = widget("Marker", Vec2(0, 104), Vec2(30, 30), controls->steeringWheel);
        controls->tiltGroup = widget("Tilt", Vec2(200, 100), Vec2(260, 90));
        // One frame lets the controls settle on a scheme before a test looks at them.
        frames(1);
    }
    std::string shownGroups() const {
        std::string s;
        // Visible groups are joined with "+", so two shown at once read as "buttons+wheel" and
        // match none of the expected names.
        for (auto [o, n] : {std::pair{controls->buttonsGroup, "buttons"}, {controls->wheelGroup, "wheel"},
                            {controls->tiltGroup, "tilt"}})
            if (o.activeSelf()) s += (s.empty() ? "" : "+") + std::string(n);
        return s;
    }
    DrivingControls* controls = nullptr;
};

TEST_F(DrivingControlsTest, SchemeFlagsPickTheShownGroupEveryFrame) {
    struct Case {
        bool wheel, tilt;
        const char* shown;
    };
    // The order matters: buttons come back after tilt to show that the choice is not made once and
    // kept. In the last row both flags are set and the wheel wins.
    for (const Case& c : {Case{false, false, "buttons"}, Case{true, false, "wheel"}, Case{false, true, "tilt"},
                          Case{false, false, "buttons"}, Case{true, true, "wheel"}}) {
        VehicleSettings::useSteeringWheel = c.wheel;
        VehicleSettings::useTilt = c.tilt;
        frames(1);
        EXPECT_EQ(shownGroups(), c.shown);
        EXPECT_EQ(controls->scheme, std::string(c.shown));
    }
}

TEST_F(DrivingControlsTest, ButtonsSchemeSteersWithTheLeftAndRightButtons) {
    ui::pressButton(controls->gasButton);
    ui::pressButton(controls->rightButton);
    frames(1);
    DrivingInput in = DrivingControls::read();
    EXPECT_FLOAT_EQ(in.throttle, 1.0f);
    EXPECT_FLOAT_EQ(in.steer, 1.0f);
    ui::pressButton(controls->leftButton);
    frames(1);
    EXPECT_FLOAT_EQ(DrivingControls::read().steer, 0.0f) << "both held cancel out";
    ui::releaseButton(controls->rightButton);
    ui::releaseButton(controls->gasButton);
    ui::pressButton(controls->brakeButton);
    ui::pressButton(controls->handbrakeButton);
    frames(1);
    in = DrivingControls::read();
    EXPECT_FLOAT_EQ(in.steer, -1.0f);
    EXPECT_FLOAT_EQ(in.throttle, 0.0f);
    EXPECT_FLOAT_EQ(in.brake, 1.0f);
    EXPECT_TRUE(in.handbrake);
    // In the wheel scheme the steering buttons are hidden and steer no more.
    VehicleSettings::useSteeringWheel = true;
    frames(2);
    // The left button was never released, so the 0 comes from its group being hidden.
    EXPECT_FLOAT_EQ(DrivingControls::read().steer, 0.0f);
}

TEST_F(DrivingControlsTest, WheelValueHasADeadZoneAndACurve) {
    struct Case {
        float degrees, value;
    };
    // Full lock at 180; dead zone 0.1; past it ((|v| - 0.1) / 0.9) ^ 1.5.
    const Case cases[] = {{0, 0}, {17, 0}, {-18, 0}, {180, 1}, {-180, -1}, {270, 1},
                          {99, std::pow(0.45f / 0.9f, 1.5f)}, {-99, -std::pow(0.45f / 0.9f, 1.5f)}};
    // 17 / 180 is 0.094 and 18 / 180 is exactly 0.1, so both still give 0. 99 / 180 is 0.55, which
    // becomes (0.45 / 0.9) ^ 1.5, about 0.354. 270 is beyond full lock and stays at 1.
    for (const Case& c : cases) EXPECT_NEAR(controls->wheelValue(c.degrees), c.value, 1e-5f) << c.degrees;
}

TEST_F(DrivingControlsTest, AFingerTurnsTheWheelRoundItsCentreAndLettingGoReturnsIt) {
    VehicleSettings::useSteeringWheel = true;
    frames(1);
    const Vec2 centre(200, 200);
    // The wheel turns by how far the finger moves round the centre, so touching the rim at the top
    // does not turn it yet.
    Input::pointerDown(3, screen(centre + Vec2(0, 100)));   // top of the wheel
    frames(1);
    Input::pointerMove(3, screen(centre + Vec2(100, 0)));   // a quarter turn clockwise
    frames(1);
    EXPECT_NEAR(controls->wheelAngle, 90.0f, 0.01f);
    EXPECT_NEAR(controls->steer, controls->wheelValue(90.0f), 1e-5f);
    EXPECT_GT(controls->steer, 0.0f);
    Input::pointerMove(3, screen(centre + Vec2(0, -100)));   // on round to the bottom
    frames(1);
    Input::pointerMove(3, screen(centre + Vec2(-100, 0)));   // and further: stops at full lock
    frames(1);
    // The turn is added up from move to move, 90 + 90 + 90, and stopped at 180. Measured from the
    // starting point alone, the left side would look like -90.
    EXPECT_FLOAT_EQ(controls->wheelAngle, 180.0f);
    EXPECT_FLOAT_EQ(controls->steer, 1.0f);
    const Vec2 marker = controls->wheelMarker.getComponent<RectTransform>()->anchoredPosition;
    // The mark starts at (0, 104) above the centre, and half a turn carries it to (0, -104).
    EXPECT_NEAR(marker.y, -104.0f, 0.01f) << "the rim mark shows the turn";
    Input::pointerUp(3, screen(centre + Vec2(-100, 0)));
    // 180 degrees at 400 per second take 0.45 s, which is 27 frames.
    frames(27);   // 400 degrees per second
    EXPECT_NEAR(controls->wheelAngle, 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(controls->steer, 0.0f);
}

TEST_F(DrivingControlsTest, TiltSchemeSteersWithTheRollOfTheDevice) {
    VehicleSettings::useTilt = true;
    struct Case {
        float roll, steer;
    };
    // Full lock at 30 degrees, dead zone 5 %.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{15, (0.5f - 0.05f) / 0.95f}, Case{-30, -1}, Case{60, 1}}) {
        const float r = c.roll * 0.0174532925f;
        // Gravity as a device rolled by r would read it: (0, -1, 0) upright, with x growing as it
        // leans to the positive side.
        Tilt::hold(Vec3(std::sin(r), -std::cos(r), 0.0f));
        frames(1);
        // 15 degrees are half of full lock, so (0.5 - 0.05) / 0.95 gives about 0.474. 1 degree is
        // 0.033 and stays in the dead zone, and 60 is limited to 1.
        EXPECT_NEAR(DrivingControls::read().steer, c.steer, 1e-4f) << c.roll;
    }
}

TEST_F(DrivingControlsTest, KeyboardAndGamepadDriveWhateverTheScheme) {
    VehicleSettings::useTilt = true;
    Input::setKey("W", true);
    Input::setKey("A", true);
    Input::setKey("Space", true);
    frames(1);
    DrivingInput in = DrivingControls::read();
    EXPECT_FLOAT_EQ(in.throttle, 1.0f);
    EXPECT_FLOAT_EQ(in.steer, -1.0f);
    EXPECT_TRUE(in.handbrake);
    // Lets go of the keys, so the values read next can only come from the gamepad.
    Input::reset();
    Gamepad::setAxis(GamepadAxis::LeftTrigger, 0.4f);
    Gamepad::setAxis(GamepadAxis::LeftX, 1.0f);
    frames(1);
    in = DrivingControls::read();
    // The trigger passes through unchanged, without the stretching that the stick gets.
    EXPECT_FLOAT_EQ(in.brake, 0.4f);
    EXPECT_FLOAT_EQ(in.steer, 1.0f);
    // Switched off (a cutscene hides the canvas), the controls ask for nothing.
    canvas.setActive(false);
    in = DrivingControls::read();
    // The trigger and stick are still pushed at this point, so the zeros come from the controls
    // being inactive and not from idle devices.
    EXPECT_FLOAT_EQ(in.brake, 0.0f);
    EXPECT_FLOAT_EQ(in.steer, 0.0f);
    EXPECT_EQ(DrivingControls::current(), nullptr);
}

} // namespace
} // namespace ll::test
