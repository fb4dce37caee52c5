#pragma once
// Axes: the virtual axes "Horizontal" and "Vertical", each within [-1, 1], fed by the keyboard,
// the gamepad's left stick and on-screen joysticks.
//
// Keyboard: A/D and Left/Right move "Horizontal", W/S and Up/Down move "Vertical". A key eases
// its axis towards full at kKeySensitivity per second; released, the axis falls back to 0 at
// kKeyGravity per second; pressing the other way starts again from 0.
//
// Of the sources, the one furthest from 0 gives the value. A value held by a scenario
// (`axis NAME VALUE`) replaces them all until another value is held.
#include <string>
#include <string_view>

namespace ll {

class Axes {
public:
    static constexpr const char* kHorizontal = "Horizontal";
    static constexpr const char* kVertical = "Vertical";
    static constexpr float kKeySensitivity = 3.0f;
    static constexpr float kKeyGravity = 3.0f;

    // "Horizontal" and "Vertical".
    static bool isKnown(std::string_view name);
    // The axis now; 0 for an unknown name.
    static float get(std::string_view name);

    // Holds the axis at `value` (clamped to [-1, 1]) until set again or released. False for an
    // unknown name or a value that is not a number.
    static bool hold(std::string_view name, float value);
    static void release(std::string_view name);
    static bool isHeld(std::string_view name);

    // An on-screen stick's value for this frame; `owner` identifies the stick.
    static void setStick(const void* owner, std::string_view name, float value);
    // The stick is gone or let go.
    static void clearStick(const void* owner);

    // One input frame of `seconds` real time: moves the keyboard's part.
    static void step(float seconds);
    // Nothing held, keyboard part at 0, no sticks (new scenario).
    static void reset();
};

} // namespace ll
