#pragma once
// Gamepad: the first connected game controller. In a windowed run the input step reads it through
// SDL every frame (controllers plugged in while the game runs are picked up); headless runs and
// tests feed it directly.
#include <string_view>

namespace ll {

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
enum class GamepadButton { A, B, X, Y, LeftShoulder, RightShoulder, Back, Start, Count };

class Gamepad {
public:
    // Sticks within [-1, 1] (x to the right, y up), triggers within [0, 1]; a stick inside its
    // dead zone reads 0.
    static float axis(GamepadAxis a);
    static bool button(GamepadButton b);
    static bool connected();

    // Feed (tests, scenario stand-ins): values are clamped to their ranges.
    static void setAxis(GamepadAxis a, float value);
    static void setButton(GamepadButton b, bool held);
    static void setConnected(bool connected);

    // Polls the SDL controller when SDL's video is running (a windowed run); otherwise keeps the
    // fed values. Installed as an input frame step.
    static void poll();
    // Everything released, no controller (new scenario).
    static void reset();

    static constexpr float kStickDeadZone = 0.15f;
};

} // namespace ll
