#pragma once
// The size of the game's view in pixels; the app sets it when the window opens or is resized.
//
// The safe area is the part of the screen that a phone's notch, camera cut-out, rounded corners
// and home indicator leave whole. SDL has no way to ask for it, so the host says it: the web page
// passes the browser's safe-area insets through setSafeInsets (platform/host/web), a scenario
// through its `safearea` command. Until one does, a phone (Android or iOS) with a notched shape,
// 2:1 or wider, takes kNotchInsetMm at either long edge (the notch is on the left or the right,
// whichever way the phone is turned) and kHomeIndicatorMm at the bottom; other screens are safe
// to their edges.
//
// Physical sizes: a phone's shorter side is taken as kPhoneShortSideMm (a 6.4-inch 19.5:9 phone),
// whatever its pixels, so a 2340x1080 phone has 15.9 pixels per millimetre and an 800x480 one 7.1.
#include <functional>

namespace ll {

// Insets from the screen's edges, in screen pixels.
struct SafeInsets {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    bool operator==(const SafeInsets&) const = default;
};

class Screen {
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;
    static constexpr float kPhoneShortSideMm = 68.0f;
    static constexpr float kNotchInsetMm = 6.0f;
    static constexpr float kHomeIndicatorMm = 3.0f;
    // Wider than this (width / height, either way round) is a phone's shape; up to it a tablet's.
    static constexpr float kPhoneAspect = 1.62f;
    static constexpr float kNotchedAspect = 2.0f;

    static int width() { return width_; }
    static int height() { return height_; }
    // Sizes below one pixel are taken as one pixel.
    static void setSize(int width, int height);
    // The size a reset returns to (the command line's --size; 1280x720 without it). Sets the size too.
    static void setDefaultSize(int width, int height);
    // Back to the default size and the platform's own safe area (new run).
    static void reset();

    // Asks for another size: the window resizes itself when one is open (installed by the app),
    // otherwise the logical size changes at once.
    static void requestSize(int width, int height);
    using ResizeHook = std::function<void(int width, int height)>;
    static void setResizeHook(ResizeHook hook);

    // The safe area the host reports, in screen pixels (negative values are taken as 0).
    static void setSafeInsets(const SafeInsets& insets);
    // Back to the platform's default safe area.
    static void clearSafeInsets();
    // The reported insets, or the default for the platform and the screen's shape.
    static SafeInsets safeInsets();

    // Whether the game runs on a phone: a phone platform and a phone's shape.
    static bool isPhone();
    // Pixels per millimetre of a phone's screen (kPhoneShortSideMm across its shorter side).
    static float phonePixelsPerMm();

private:
    static int width_;
    static int height_;
};

} // namespace ll
