/*
 * Merges keyboard, gamepad stick and on-screen sticks into one value for each of two axes. step
 * eases the keyboard part from the keys Input reports as held, setStick stores on-screen values,
 * and get combines them with the gamepad at the moment of asking. A held value bypasses the
 * sources, though step goes on moving the keyboard part beneath it.
 */
#include "platform/input/axes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/input/gamepad.h"
#include "platform/input/input.h"

namespace ll {
namespace {

struct Axis {
    std::string name;
    const char* positiveKeys[2];
    const char* negativeKeys[2];
    GamepadAxis stick;
    float keyboard = 0.0f;
    bool held = false;
    float heldValue = 0.0f;
};

// One entry per owner and axis. The owner pointer is compared, never dereferenced.
struct StickValue {
    const void* owner;
    int axis;
    float value;
};

struct State {
    Axis axes[2] = {
        {Axes::kHorizontal, {"D", "Right"}, {"A", "Left"}, GamepadAxis::LeftX},
        {Axes::kVertical, {"W", "Up"}, {"S", "Down"}, GamepadAxis::LeftY},
    };
    std::vector<StickValue> sticks;
};

State& state() {
    static State s;
    return s;
}

Axis* find(std::string_view name) {
    for (Axis& a : state().axes)
        if (a.name == name) return &a;
    return nullptr;
}

int indexOf(std::string_view name) {
    for (int i = 0; i < 2; ++i)
        if (state().axes[i].name == name) return i;
    return -1;
}

bool anyKey(const char* const (&keys)[2]) { return Input::key(keys[0]) || Input::key(keys[1]); }

// On equal distance the first argument wins, so earlier sources take precedence.
float furthest(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

} // namespace

bool Axes::isKnown(std::string_view name) { return find(name) != nullptr; }

float Axes::get(std::string_view name) {
    const int i = indexOf(name);
    if (i < 0) return 0.0f;
    const Axis& a = state().axes[i];
    if (a.held) return a.heldValue;
    float v = furthest(a.keyboard, Gamepad::axis(a.stick));
    // With keyboard 0.4, gamepad -0.7 and a stick at 0.7, the gamepad beats the keyboard and the
    // tie leaves -0.7.
    for (const StickValue& s : state().sticks)
        if (s.axis == i) v = furthest(v, s.value);
    return std::clamp(v, -1.0f, 1.0f);
}

bool Axes::hold(std::string_view name, float value) {
    Axis* a = find(name);
    // Finiteness is tested first because clamp would let a NaN through.
    if (!a || !std::isfinite(value)) return false;
    a->held = true;
    a->heldValue = std::clamp(value, -1.0f, 1.0f);
    return true;
}

void Axes::release(std::string_view name) {
    if (Axis* a = find(name)) a->held = false;
}

bool Axes::isHeld(std::string_view name) {
    const Axis* a = find(name);
    return a && a->held;
}

void Axes::setStick(const void* owner, std::string_view name, float value) {
    const int i = indexOf(name);
    if (i < 0 || !owner) return;
    const float v = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    for (StickValue& s : state().sticks)
        if (s.owner == owner && s.axis == i) {
            s.value = v;
            return;
        }
    state().sticks.push_back({owner, i, v});
}

void Axes::clearStick(const void* owner) {
    std::erase_if(state().sticks, [owner](const StickValue& s) { return s.owner == owner; });
}

void Axes::step(float seconds) {
    const float dt = std::max(0.0f, seconds);
    for (Axis& a : state().axes) {
        const bool pos = anyKey(a.positiveKeys);
        const bool neg = anyKey(a.negativeKeys);
        // Opposite keys held together cancel to 0, so the axis falls back as if both were
        // released.
        const float target = (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
        if (target == 0.0f) {
            const float fall = kKeyGravity * dt;
            // Stops at 0 instead of overshooting: with dt 0.1 the fall is 0.3, so 0.5 becomes 0.2
            // and 0.2 becomes 0.
            a.keyboard = std::fabs(a.keyboard) <= fall ? 0.0f : a.keyboard - std::copysign(fall, a.keyboard);
        } else {
            if (a.keyboard * target < 0.0f) a.keyboard = 0.0f;   // turned round: start from the middle
            // At 3 per second, full deflection from the middle takes a third of a second.
            a.keyboard = std::clamp(a.keyboard + target * kKeySensitivity * dt, -1.0f, 1.0f);
        }
    }
}

void Axes::reset() {
    for (Axis& a : state().axes) {
        a.keyboard = 0.0f;
        a.held = false;
        a.heldValue = 0.0f;
    }
    state().sticks.clear();
}

} // namespace ll
