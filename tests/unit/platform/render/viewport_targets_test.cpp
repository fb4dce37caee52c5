// Where a partial-viewport camera's picture lands in the view it is drawn over: rounded to whole
// pixels, kept inside the view, nothing for a viewport outside it.
#include <gtest/gtest.h>

#include "platform/render/viewport_targets.h"

namespace ll {
namespace {

// Feeds viewportPixels a table of fractional viewports and view sizes, then compares the returned
// rectangle field by field, and its empty() answer, with expected values. Fractions are scaled by
// the view and rounded, so 0.78 of 1280 is 998.4 and becomes 998. A rectangle with either side at
// zero counts as empty.
TEST(ViewportPixels, FractionsBecomeWholePixelsInsideTheView) {
    const struct {
        const char* what;
        Vec4 viewport;
        int width, height;
        PixelRect expected;
        bool empty;
    } cases[] = {
        {"the whole view", {0.0f, 0.0f, 1.0f, 1.0f}, 1280, 720, {0, 0, 1280, 720}, false},
        {"a minimap at the top right", {0.78f, 0.7f, 0.2f, 0.27f}, 1280, 720, {998, 504, 256, 194}, false},
        {"rounded to the nearest pixel", {0.1f, 0.1f, 0.333f, 0.5f}, 101, 11, {10, 1, 34, 6}, false},
        {"reaching past the right and top edges", {0.9f, 0.8f, 0.5f, 0.5f}, 100, 100, {90, 80, 10, 20}, false},
        {"negative fractions clamped to the edge", {-0.5f, -0.2f, 0.25f, 0.25f}, 200, 100, {0, 0, 50, 25}, false},
        {"sizes over one clamped to the view", {0.0f, 0.0f, 3.0f, 2.0f}, 64, 32, {0, 0, 64, 32}, false},
        {"starting at the right edge", {1.0f, 0.0f, 0.3f, 1.0f}, 100, 100, {100, 0, 0, 100}, true},
        {"of no height", {0.2f, 0.2f, 0.5f, 0.0f}, 100, 100, {20, 20, 50, 0}, true},
    };
    for (const auto& c : cases) {
        // A negative origin moves to 0 without shrinking the size (0.25 of 200 stays 50), while a
        // far edge past the view cuts it: from 90, a width of 50 becomes 10.
        const PixelRect r = viewportPixels(c.viewport, c.width, c.height);
        EXPECT_EQ(r.x, c.expected.x) << c.what;
        EXPECT_EQ(r.y, c.expected.y) << c.what;
        EXPECT_EQ(r.width, c.expected.width) << c.what;
        EXPECT_EQ(r.height, c.expected.height) << c.what;
        EXPECT_EQ(r.empty(), c.empty) << c.what;
    }
}

} // namespace
} // namespace ll
