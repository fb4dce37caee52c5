/*
 * Holds the view size and safe insets as shared static state that UI layout reads. setSize stores
 * a size directly, while requestSize hands it to the resize hook when one is set and stores
 * nothing itself. Insets come from the last report, or else from an estimate based on the screen's
 * shape.
 */
#include "platform/ui/screen.h"

#include <algorithm>
#include <optional>

#include "platform/host/host.h"

namespace ll {

int Screen::width_ = Screen::kDefaultWidth;
int Screen::height_ = Screen::kDefaultHeight;

namespace {
struct ScreenState {
    int defaultWidth = Screen::kDefaultWidth;
    int defaultHeight = Screen::kDefaultHeight;
    std::optional<SafeInsets> reported;
    Screen::ResizeHook resize;
};
ScreenState& state() {
    static ScreenState s;
    return s;
}
// Long side over short side, so it is at least 1 and the same in portrait and landscape.
float aspect() {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return std::max(w, h) / std::min(w, h);
}
} // namespace

void Screen::setSize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

// Applies the size directly, bypassing the resize hook; a later reset() does go through it.
void Screen::setDefaultSize(int width, int height) {
    state().defaultWidth = std::max(1, width);
    state().defaultHeight = std::max(1, height);
    setSize(width, height);
}

void Screen::reset() {
    requestSize(state().defaultWidth, state().defaultHeight);
    clearSafeInsets();
}

void Screen::requestSize(int width, int height) {
    if (state().resize) state().resize(std::max(1, width), std::max(1, height));
    else setSize(width, height);
}

void Screen::setResizeHook(ResizeHook hook) { state().resize = std::move(hook); }

void Screen::setSafeInsets(const SafeInsets& insets) {
    state().reported = SafeInsets{std::max(0.0f, insets.left), std::max(0.0f, insets.top),
                                  std::max(0.0f, insets.right), std::max(0.0f, insets.bottom)};
}

void Screen::clearSafeInsets() { state().reported.reset(); }

// A report wins even when its insets are all zero; clearSafeInsets brings the estimate back.
SafeInsets Screen::safeInsets() {
    if (state().reported) return *state().reported;
    if (!isPhone() || aspect() < kNotchedAspect) return {};
    const float mm = phonePixelsPerMm();
    const float side = kNotchInsetMm * mm, bottom = kHomeIndicatorMm * mm;
    // Landscape: the notch at a short edge of the phone, the left or right of the view.
    if (width_ >= height_) return {side, 0.0f, side, bottom};
    // Portrait: the notch is at the top, so only one side inset is needed.
    return {0.0f, side, 0.0f, bottom};
}

bool Screen::isPhone() { return Host::isMobile() && aspect() > kPhoneAspect; }

// Takes every phone's short side to be the same physical length, so the result is an estimate.
float Screen::phonePixelsPerMm() {
    return static_cast<float>(std::min(width_, height_)) / kPhoneShortSideMm;
}

} // namespace ll
