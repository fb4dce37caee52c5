/*
 * Gathers touch, tilt, keyboard and gamepad input into one set of driving values that read() hands
 * out from the most recently enabled instance. Each update settles the scheme first, then moves
 * the on-screen wheel, then takes the on-screen values, and last lets keyboard and gamepad
 * override them where they ask for more. The wheel's angle and the finger holding it carry over
 * between updates; the other values are worked out afresh.
 */
#include "platform/vehicle/driving_controls.h"

#include <algorithm>
#include <cmath>

#include "platform/input/gamepad.h"
#include "platform/input/input.h"
#include "platform/input/tilt.h"
#include "platform/time/time.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/vehicle/vehicle_settings.h"

namespace ll {
namespace {

constexpr float kRadToDeg = 57.29577951308232f;

void show(SceneObject o, bool on) {
    // This runs on each update, so setActive() is called only on a real change.
    if (o && o.activeSelf() != on) o.setActive(on);
}

// On a tie the first value stays: right at 1 against left at -1 gives right.
float furthest(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

// A value from -1 to 1 with a dead zone, rescaled past it and bent by `curve`.
float shaped(float v, float deadZone, float curve) {
    v = std::clamp(v, -1.0f, 1.0f);
    // The cap at 0.99 keeps the divisor below from reaching zero.
    const float dz = std::clamp(deadZone, 0.0f, 0.99f);
    const float a = std::fabs(v);
    if (a <= dz) return 0.0f;
    // Rescaling makes the value start from 0 at the edge of the dead zone instead of jumping. With
    // a dead zone of 0.1 and a curve of 1.5, an input of 0.5 becomes 0.444 here and about 0.30
    // once bent.
    const float s = (a - dz) / (1.0f - dz);
    return std::copysign(std::pow(s, curve > 0.0f ? curve : 1.0f), v);
}

// The finger's angle round the wheel's centre, clockwise from straight up, in degrees.
float angleAround(Vec2 centre, Vec2 p) { return std::atan2(p.x - centre.x, -(p.y - centre.y)) * kRadToDeg; }

} // namespace

// In the order they were enabled, the current one last. The pointers are not owned: an entry stays
// until onDisable() takes it out.
std::vector<DrivingControls*> DrivingControls::active_;

void DrivingControls::reflect(TypeBuilder<DrivingControls>& t) {
    t.field("gasButton", &DrivingControls::gasButton)
        .field("brakeButton", &DrivingControls::brakeButton)
        .field("leftButton", &DrivingControls::leftButton)
        .field("rightButton", &DrivingControls::rightButton)
        .field("handbrakeButton", &DrivingControls::handbrakeButton)
        .field("buttonsGroup", &DrivingControls::buttonsGroup)
        .field("wheelGroup", &DrivingControls::wheelGroup)
        .field("tiltGroup", &DrivingControls::tiltGroup)
        .field("steeringWheel", &DrivingControls::steeringWheel)
        .field("wheelMarker", &DrivingControls::wheelMarker)
        .field("wheelMaxAngle", &DrivingControls::wheelMaxAngle)
        .field("wheelDeadZone", &DrivingControls::wheelDeadZone)
        .field("wheelCurve", &DrivingControls::wheelCurve)
        .field("wheelReturnSpeed", &DrivingControls::wheelReturnSpeed)
        .field("tiltMaxAngle", &DrivingControls::tiltMaxAngle)
        .field("tiltDeadZone", &DrivingControls::tiltDeadZone)
        .field("keyboard", &DrivingControls::keyboard)
        .state("steer", &DrivingControls::steer)
        .state("throttle", &DrivingControls::throttle)
        .state("brake", &DrivingControls::brake)
        .state("handbrake", &DrivingControls::handbrake)
        .state("wheelAngle", &DrivingControls::wheelAngle)
        .state("scheme", &DrivingControls::scheme);
}

void DrivingControls::onEnable() {
    // Erasing first keeps a single entry for each instance and moves it to the end.
    std::erase(active_, this);
    active_.push_back(this);
    showScheme();
}

void DrivingControls::onDisable() {
    std::erase(active_, this);
    steer = throttle = brake = 0.0f;
    handbrake = false;
    // Lets go of the wheel, so a finger must press it anew after the controls come back.
    wheelFinger_ = -1;
}

DrivingControls* DrivingControls::current() { return active_.empty() ? nullptr : active_.back(); }

DrivingInput DrivingControls::read() {
    const DrivingControls* c = current();
    return c ? c->input() : DrivingInput{};
}

bool DrivingControls::held(SceneObject button) {
    // A button in a hidden group counts as released, whatever its own pressed state.
    if (!button || !button.activeInHierarchy()) return false;
    const Button* b = button.getComponent<Button>();
    return b && b->isPressed();
}

float DrivingControls::wheelValue(float degrees) const {
    // A maximum of zero or less would divide by zero or flip the steering, so 1 degree stands in.
    const float full = wheelMaxAngle > 0.0f ? wheelMaxAngle : 1.0f;
    return shaped(degrees / full, wheelDeadZone, wheelCurve);
}

float DrivingControls::tiltValue(float degrees) const {
    const float full = tiltMaxAngle > 0.0f ? tiltMaxAngle : 1.0f;
    return shaped(degrees / full, tiltDeadZone, 1.0f);
}

void DrivingControls::showScheme() {
    const bool wheel = VehicleSettings::useSteeringWheel;
    // With both flags set the steering wheel wins.
    const bool tilt = VehicleSettings::useTilt && !wheel;
    scheme = wheel ? "wheel" : tilt ? "tilt" : "buttons";
    show(buttonsGroup, !wheel && !tilt);
    show(wheelGroup, wheel);
    show(tiltGroup, tilt);
}

void DrivingControls::turnWheel(float seconds) {
    // A hidden wheel has no rectangle, which leads to the returning branch below even if a finger
    // is still down.
    const std::optional<Rect> rect = steeringWheel && steeringWheel.activeInHierarchy() ? ui::screenRectOf(steeringWheel)
                                                                                          : std::nullopt;
    const Touch* finger = nullptr;
    for (const Touch& t : Input::touches())
        if (t.id == wheelFinger_ && t.held) finger = &t;
    // Forgetting a lifted finger here lets a new touch take the wheel in the same call.
    if (!finger) wheelFinger_ = -1;
    if (rect && rect->width > 0.0f && wheelFinger_ < 0) {
        const float radius = 0.5f * std::min(rect->width, rect->height);
        // Only a touch that begins inside the circle takes hold; one sliding in from elsewhere
        // does not.
        for (const Touch& t : Input::touches())
            if (t.began && t.held && glm::length(t.position - rect->center()) <= radius) {
                wheelFinger_ = t.id;
                finger = &t;
                // Turning is measured from where the finger landed, so the wheel does not jump to
                // it.
                lastFingerAngle_ = angleAround(rect->center(), t.position);
                break;
            }
    }
    if (finger && rect) {
        const float radius = 0.5f * std::min(rect->width, rect->height);
        // Near the centre the angle jumps about: the wheel waits for the finger to move out.
        if (glm::length(finger->position - rect->center()) > 0.15f * radius) {
            const float a = angleAround(rect->center(), finger->position);
            // Wrapped to the shorter way round: from 170 to -170 degrees the raw difference is
            // -340, which becomes 20.
            float delta = a - lastFingerAngle_;
            while (delta > 180.0f) delta -= 360.0f;
            while (delta < -180.0f) delta += 360.0f;
            // Stored even when the clamp below stops the wheel, so a finger that overshot full
            // lock turns it back as soon as it reverses.
            lastFingerAngle_ = a;
            wheelAngle = std::clamp(wheelAngle + delta, -wheelMaxAngle, wheelMaxAngle);
        }
    } else {
        // At 400 degrees per second a 0.02 s frame gives back 8 degrees; anything within that goes
        // straight to 0 rather than swinging past it.
        const float back = std::max(0.0f, wheelReturnSpeed) * seconds;
        wheelAngle = std::fabs(wheelAngle) <= back ? 0.0f : wheelAngle - std::copysign(back, wheelAngle);
    }
    if (wheelMarker)
        if (RectTransform* m = wheelMarker.getComponent<RectTransform>()) {
            const RectTransform* w = steeringWheel ? steeringWheel.getComponent<RectTransform>() : nullptr;
            const Vec2 size = w ? w->rectSize() : Vec2(0.0f);
            const float rim = 0.4f * std::min(size.x, size.y);
            // Zero is straight up, hence sine for x and cosine for y: at 90 degrees the mark sits
            // on the right of the rim.
            const float a = wheelAngle / kRadToDeg;
            m->anchoredPosition = Vec2(std::sin(a), std::cos(a)) * rim;
        }
}

void DrivingControls::update() {
    // Must come before the wheel and buttons are read, since both depend on which groups are
    // active.
    showScheme();
    const float seconds = Time::unscaledDeltaTime();
    turnWheel(seconds);

    throttle = held(gasButton) ? 1.0f : 0.0f;
    brake = held(brakeButton) ? 1.0f : 0.0f;
    handbrake = held(handbrakeButton);
    if (scheme == "wheel") {
        steer = wheelValue(wheelAngle);
    } else if (scheme == "tilt") {
        steer = tiltValue(Tilt::rollDegrees());
    } else {
        // Left and right held together cancel to 0.
        steer = (held(rightButton) ? 1.0f : 0.0f) - (held(leftButton) ? 1.0f : 0.0f);
    }

    if (!keyboard) return;
    const bool gasKey = Input::key("W") || Input::key("Up");
    const bool brakeKey = Input::key("S") || Input::key("Down");
    const float keySteer = ((Input::key("D") || Input::key("Right")) ? 1.0f : 0.0f) - ((Input::key("A") || Input::key("Left")) ? 1.0f : 0.0f);
    // The strongest source counts and they are not added: a held button with a half-pulled trigger
    // gives 1, not 1.5.
    throttle = std::max({throttle, gasKey ? 1.0f : 0.0f, Gamepad::axis(GamepadAxis::RightTrigger)});
    brake = std::max({brake, brakeKey ? 1.0f : 0.0f, Gamepad::axis(GamepadAxis::LeftTrigger)});
    // The value furthest from centre wins, whatever its sign: wheel 0.3, left key -1 and stick 0.5
    // give -1.
    steer = furthest(furthest(steer, keySteer), Gamepad::axis(GamepadAxis::LeftX));
    handbrake = handbrake || Input::key("Space") || Gamepad::button(GamepadButton::A);
}

} // namespace ll
