// What the UI looks like: panels in their colour and place, buttons by state, sprites, filled
// images, text, and the overlay on top. Checked on the painter's triangles with a software
// rasteriser, so no GL is needed.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/render/font.h"
#include "platform/render/ui_custom_paint.h"
#include "platform/render/ui_renderer.h"
#include "tests/unit/platform/render/render_test_support.h"
#include "tests/unit/platform/ui/ui_test_support.h"

namespace ll::test {
namespace {

class UiPaintTest : public UiTest {
protected:
    void TearDown() override {
        UiRenderer::setOverlayDrawer({});
        UiTest::TearDown();
    }
    UiPainter painted() {
        UiPainter p;
        p.begin(Screen::width(), Screen::height());
        UiRenderer::paint(p);
        return p;
    }
    static Vec4 colorAt(const UiPainter& p, float x, float y) { return paintedColorAt(p, x, y); }
};

// A 1280x720 canvas: a red panel at the left, a button in it, a label, a star and a fill bar.
const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Panel", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5], "sizeDelta": [400, 0]},
      {"type": "Image", "color": [0.8, 0.1, 0.1, 1]}],
     "children": [
      {"name": "Go", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, -200], "sizeDelta": [200, 80]},
        {"type": "Image", "color": [0.2, 0.6, 1.0, 1]}, {"type": "Button"}],
       "children": [
        {"name": "Label", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Image", "color": [1, 1, 1, 1], "sprite": "check"}]}]}]},
    {"name": "Star", "components": [
      {"type": "RectTransform", "anchoredPosition": [300, 200], "sizeDelta": [100, 100]},
      {"type": "Image", "color": [1, 0.85, 0.1, 1], "sprite": "star"}]},
    {"name": "Bar", "components": [
      {"type": "RectTransform", "anchoredPosition": [300, -200], "sizeDelta": [200, 40]},
      {"type": "Image", "color": [0, 1, 0, 1], "fillAmount": 0.25, "fields": {"type": "Filled"}}]},
    {"name": "Odd", "components": [
      {"type": "RectTransform", "anchoredPosition": [-100, 250], "sizeDelta": [40, 40]},
      {"type": "Image", "color": [0, 0, 1, 1], "sprite": "squircle"}]},
    {"name": "Title", "components": [
      {"type": "RectTransform", "anchoredPosition": [300, 0], "sizeDelta": [400, 100]},
      {"type": "TextLabel", "fontSize": 40, "color": [1, 1, 1, 1]}]}
  ]}]})";

TEST_F(UiPaintTest, PanelsAndButtonsDrawInTheirPlaceAndState) {
    ASSERT_EQ(loadScene("ui_paint.json", kScene), "");
    UiPainter p = painted();
    // The panel covers the left 400 pixels, top to bottom; the right side stays clear.
    EXPECT_TRUE(near(colorAt(p, 50, 50), {0.8f, 0.1f, 0.1f, 1}));
    EXPECT_TRUE(near(colorAt(p, 399, 700), {0.8f, 0.1f, 0.1f, 1}));
    EXPECT_TRUE(near(colorAt(p, 420, 100), {0, 0, 0, 1}));
    // The button sits in the panel's centre, 200 px below the middle (560 px from the top).
    const Vec4 normal = colorAt(p, 120, 560);
    EXPECT_TRUE(near(normal, {0.2f, 0.6f, 1.0f, 1})) << normal.r << " " << normal.g << " " << normal.b;
    // Pressed: darker by the pressed tint.
    Button* go = at("/Canvas/Panel/Go").getComponent<Button>();
    ui::pressButton(go->object());
    const Vec4 pressed = colorAt(painted(), 120, 560);
    EXPECT_TRUE(near(pressed, Vec4(0.2f, 0.6f, 1.0f, 1) * go->pressedColor)) << pressed.g;
    ui::releaseButton(go->object());
    // Not interactable: the button and its icon are greyed and see-through.
    go->interactable = false;
    UiPainter grey = painted();
    const Vec4 d = go->disabledColor;
    const Vec4 want = Vec4(Vec3(0.2f, 0.6f, 1.0f) * Vec3(d) * d.a + Vec3(0.8f, 0.1f, 0.1f) * (1 - d.a), 1);
    EXPECT_TRUE(near(colorAt(grey, 120, 560), want, 0.03f));
    // The check icon's long stroke crosses (208, 560); it is greyed the same way.
    EXPECT_TRUE(near(colorAt(p, 208, 560), {1, 1, 1, 1}));
    EXPECT_LT(colorAt(grey, 208, 560).r, 0.9f);
}

TEST_F(UiPaintTest, SpritesFillsAndUnknownSprites) {
    ASSERT_EQ(loadScene("ui_paint.json", kScene), "");
    // The scene file made the bar Filled (through "fields": "type" names the component there).
    ASSERT_EQ(at("/Canvas/Bar").getComponent<Image>()->type, ImageType::Filled);
    UiPainter p = painted();
    // Star centred at (940, 160), 100 px: gold at its heart and its top point, empty between points.
    EXPECT_TRUE(near(colorAt(p, 940, 165), {1, 0.85f, 0.1f, 1}));
    EXPECT_TRUE(near(colorAt(p, 940, 122), {1, 0.85f, 0.1f, 1}));
    EXPECT_TRUE(near(colorAt(p, 900, 118), {0, 0, 0, 1}));
    EXPECT_TRUE(near(colorAt(p, 940, 205), {0, 0, 0, 1}));
    // The bar shows its first quarter only: x 840..890 of 840..1040.
    EXPECT_TRUE(near(colorAt(p, 845, 560), {0, 1, 0, 1}));
    EXPECT_TRUE(near(colorAt(p, 885, 560), {0, 1, 0, 1}));
    EXPECT_TRUE(near(colorAt(p, 900, 560), {0, 0, 0, 1}));
    // An unknown sprite is drawn as its rectangle and reported once.
    EXPECT_TRUE(near(colorAt(p, 540, 110), {0, 0, 1, 1}));
    EXPECT_TRUE(logged("no sprite named \"squircle\""));
    Log::clearCaptured();
    painted();
    EXPECT_FALSE(logged("squircle"));
}

TEST_F(UiPaintTest, EveryBuiltInSpriteDrawsInsideItsRectangle) {
    const auto& names = UiPainter::builtInSprites();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        UiPainter p;
        p.begin(400, 400);
        const Rect r{100, 100, 200, 200};
        ASSERT_TRUE(p.sprite(name, r, {1, 1, 1, 1}, 1.0f));
        ASSERT_FALSE(p.vertices().empty());
        const float slack = 9.0f;   // a panel's drop shadow reaches a few pixels out
        for (const UiVertex& v : p.vertices()) {
            ASSERT_GE(v.x, r.x - slack);
            ASSERT_LE(v.x, r.x + r.width + slack);
            ASSERT_GE(v.y, r.y - slack);
            ASSERT_LE(v.y, r.y + r.height + slack);
        }
    }
    UiPainter p;
    p.begin(10, 10);
    EXPECT_FALSE(p.sprite("nonesuch", {0, 0, 5, 5}, {1, 1, 1, 1}));
    EXPECT_TRUE(p.vertices().empty());
}

// Before the draw, what cannot reach a pixel goes: shapes beyond the screen or their clip go, and
// what reaches past the edge of either is cut a pixel beyond it. The picture stays the same pixel
// for pixel (the soft edges included), and the shapes keep their order.
TEST(UiPainterHidden, LeftOutOrCutAtTheScreenAndTheirClip) {
    UiPainter p;
    p.begin(100, 50);
    p.rect({10, 10, 20, 20}, {1, 0, 0, 1});      // on screen: kept as it is
    p.rect({120, 10, 20, 20}, {0, 1, 0, 1});     // right of the screen
    p.rect({10, -40, 20, 20}, {0, 1, 0, 1});     // above it
    p.line({90, 20}, {400, 20}, 20, {0, 0, 1, 1});  // runs far off the right edge
    p.pushClip({0, 0, 40, 40});
    p.rect({50, 10, 20, 20}, {0, 1, 0, 1});      // on screen, beyond its clip
    p.line({-300, 27}, {30, 27}, 15, {1, 1, 0, 1});  // from far left into the clip
    p.popClip();
    const UiPainter before = p;
    p.trimHidden();

    // Every corner kept lies within a pixel of the screen and of its clip.
    for (const UiVertex& v : p.vertices()) {
        EXPECT_GE(v.x, std::max(v.clip[0], 0.0f) - 1.001f);
        EXPECT_LE(v.x, std::min(v.clip[2], 100.0f) + 1.001f);
        EXPECT_GE(v.y, std::max(v.clip[1], 0.0f) - 1.001f);
        EXPECT_LE(v.y, std::min(v.clip[3], 50.0f) + 1.001f);
    }
    // The untouched square first, unchanged; then the cut shapes, blue before yellow.
    ASSERT_GE(p.vertices().size(), 6u + 2u * 3u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(std::memcmp(&p.vertices()[i], &before.vertices()[i], sizeof(UiVertex)), 0) << i;
    EXPECT_EQ(p.vertices()[6].color[2], 255);
    EXPECT_EQ(p.vertices().back().color[0], 255);
    EXPECT_FLOAT_EQ(p.vertices().back().clip[2], 40.0f);

    // Pixel for pixel the same picture, soft edges included.
    for (int y = 0; y < 50; y += 3)
        for (int x = 0; x < 100; x += 3) {
            const Vec4 a = paintedColorAt(before, static_cast<float>(x), static_cast<float>(y));
            const Vec4 b = paintedColorAt(p, static_cast<float>(x), static_cast<float>(y));
            EXPECT_TRUE(near(a, b, 0.01f)) << x << "," << y;
        }
    p.begin(100, 50);
    p.trimHidden();
    EXPECT_TRUE(p.vertices().empty());
}

// The triangles reach the driver indexed, every distinct corner once: the same triangles in the
// same order, with far fewer corners to shade for soft-edged shapes.
TEST(UiPainterWeld, SameTrianglesFewerCorners) {
    UiPainter p;
    p.begin(400, 400);
    p.roundedRect({10, 10, 120, 60}, 12, {0.2f, 0.4f, 0.9f, 1});
    p.sprite("star", {150, 10, 100, 100}, {1, 0.8f, 0.1f, 1});
    p.rect({10, 200, 50, 50}, {1, 0, 0, 1});
    p.rect({10, 200, 50, 50}, {1, 0, 0, 1});   // the same square twice: both drawn
    std::vector<UiVertex> corners;
    std::vector<uint32_t> indices;
    p.weld(corners, indices);
    ASSERT_EQ(indices.size(), p.vertices().size());
    for (size_t i = 0; i < indices.size(); ++i) {
        ASSERT_LT(indices[i], corners.size());
        EXPECT_EQ(std::memcmp(&corners[indices[i]], &p.vertices()[i], sizeof(UiVertex)), 0) << i;
    }
    for (size_t i = 0; i < corners.size(); ++i)
        for (size_t j = i + 1; j < corners.size(); ++j) ASSERT_NE(std::memcmp(&corners[i], &corners[j], sizeof(UiVertex)), 0);
    EXPECT_LT(corners.size() * 2, p.vertices().size());
    p.begin(10, 10);
    p.weld(corners, indices);
    EXPECT_TRUE(corners.empty());
    EXPECT_TRUE(indices.empty());
}

// Rounded rectangles and circles are outlined per pixel: the corner outside the rounding shows
// what lies below, the edge is soft over a pixel, inside is the colour.
TEST(UiPainterShapes, RoundedBoxesAndCirclesHaveTheirOutline) {
    UiPainter p;
    p.begin(200, 200);
    p.roundedRect({20, 20, 100, 60}, 20, {1, 0, 0, 1});
    p.circle({160, 150}, 30, {0, 1, 0, 1});
    const Vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), black(0, 0, 0, 1);
    EXPECT_TRUE(near(paintedColorAt(p, 70, 50), red));
    EXPECT_TRUE(near(paintedColorAt(p, 20, 50), red));        // on the straight left edge, inside
    EXPECT_TRUE(near(paintedColorAt(p, 21, 21), black));      // the corner cut off by the rounding
    EXPECT_TRUE(near(paintedColorAt(p, 27, 27), red));        // inside the corner's arc
    EXPECT_TRUE(near(paintedColorAt(p, 70, 81), black));      // below it
    const Vec4 edge = paintedColorAt(p, 119.5f, 50);   // sampled at x 120, right on the edge
    EXPECT_NEAR(edge.r, 0.5f, 0.1f);
    EXPECT_TRUE(near(paintedColorAt(p, 160, 150), green));
    EXPECT_TRUE(near(paintedColorAt(p, 160, 122), green));
    EXPECT_TRUE(near(paintedColorAt(p, 160, 118), black));
    EXPECT_TRUE(near(paintedColorAt(p, 137, 127), black));    // the square's corner, outside the circle
    // One quad each.
    EXPECT_EQ(p.triangleCount(), 4u);
}

TEST_F(UiPaintTest, TextIsLaidOutInsideItsLabelAndTheOverlayComesLast) {
    ASSERT_EQ(loadScene("ui_paint.json", kScene), "");
    TextLabel* title = at("/Canvas/Title").getComponent<TextLabel>();
    title->setText("Rescue on Harbour Road");
    UiRenderer::setOverlayDrawer([](UiPainter& p) { p.rect({0, 0, 1280, 30}, {1, 0, 1, 1}); });
    UiPainter p = painted();
    // Glyph quads lie inside the title's rectangle (x 740..1140, y 310..410), wrapped to it.
    size_t glyphVerts = 0;
    for (const UiVertex& v : p.vertices())
        if (v.mode > 0.5f && v.mode < 1.5f) {
            ++glyphVerts;
            EXPECT_GE(v.x, 738.0f);
            EXPECT_LE(v.x, 1142.0f);
            EXPECT_GE(v.y, 300.0f);
            EXPECT_LE(v.y, 420.0f);
        }
    EXPECT_GE(glyphVerts, 6u * 18u);   // one quad per visible letter
    // The overlay is painted over everything else.
    EXPECT_TRUE(near(colorAt(p, 50, 10), {1, 0, 1, 1}));
    EXPECT_EQ(p.vertices().back().color[0], 255);
    EXPECT_EQ(p.vertices().back().color[1], 0);
}

// Paints a bar through its whole rectangle and well beyond (which must be clipped away).
class BarPainter : public Component, public UiCustomPaint {
    LL_COMPONENT(BarPainter)
public:
    static void reflect(TypeBuilder<BarPainter>&) {}
    Rect seen;
    void paintUi(UiPainter& p, const Rect& r, float) override {
        seen = r;
        p.rect({r.x - 50, r.y + r.height * 0.5f - 5, r.width + 100, 10}, {1, 1, 0, 1});
    }
};

TEST_F(UiPaintTest, CustomPaintersPaintInsideTheirRectangle) {
    TypeRegistry::instance().add<BarPainter>();
    ASSERT_EQ(loadScene("ui_paint.json", kScene), "");
    SceneObject star = at("/Canvas/Star");
    auto* bar = star.addComponent<BarPainter>();
    UiPainter p = painted();
    EXPECT_EQ(bar->seen, *ui::screenRectOf(star));
    EXPECT_TRUE(near(colorAt(p, 940, 160), {1, 1, 0, 1}));   // over the star
    EXPECT_TRUE(near(colorAt(p, 880, 160), {0, 0, 0, 1}));   // cut off outside the rectangle
    star.setActive(false);
    EXPECT_TRUE(near(colorAt(painted(), 940, 160), {0, 0, 0, 1}));
}

TEST(Font, MeasuresWrapsAndDecodes) {
    Font* f = Font::get("");
    ASSERT_NE(f, nullptr);
    Font* bold = Font::get("bold");
    ASSERT_NE(bold, nullptr);
    EXPECT_NE(f, bold);
    EXPECT_GT(bold->measure("Level complete", 30), f->measure("Level complete", 30));
    const float w = f->measure("Level", 20);
    EXPECT_NEAR(f->measure("Level", 40), 2 * w, 0.01f);
    EXPECT_GT(w, 20.0f);
    // Wrapping keeps words whole and drops the breaking space.
    const std::string text = "Drive the rescue truck to the wreck";
    const auto lines = f->layout(text, 20, f->measure("Drive the rescue", 20) + 1);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(text.substr(lines[0].begin, lines[0].end - lines[0].begin), "Drive the rescue");
    for (const auto& l : lines) EXPECT_LE(l.width, f->measure("Drive the rescue", 20) + 1.01f);
    const auto split = f->layout("one\ntwo\n\nthree", 20, 0);
    ASSERT_EQ(split.size(), 4u);
    EXPECT_EQ(split[2].begin, split[2].end);
    // A word wider than the line stands alone rather than vanishing.
    const auto narrow = f->layout("Ambulance", 20, 10);
    ASSERT_EQ(narrow.size(), 1u);
    EXPECT_EQ(narrow[0].end, 9u);
    // UTF-8, including a broken sequence.
    const std::string s = "\xC3\xA9\xE2\x82\xAC\xC3";
    size_t i = 0;
    EXPECT_EQ(decodeUtf8(s, i), 0xE9u);
    EXPECT_EQ(decodeUtf8(s, i), 0x20ACu);
    EXPECT_EQ(decodeUtf8(s, i), 0xFFFDu);
    EXPECT_EQ(i, s.size());
    EXPECT_TRUE(f->glyph(0xE9).present);
    EXPECT_GT(f->glyph('A').u1, f->glyph('A').u0);
}

TEST(Font, UnknownFontFallsBackToTheRegularOne) {
    Log::clearCaptured();
    EXPECT_EQ(Font::get("NoSuchFont.ttf"), Font::get(""));
    bool reported = false;
    for (const auto& l : Log::captured()) reported |= l.text.find("NoSuchFont.ttf") != std::string::npos;
    EXPECT_TRUE(reported);
}

} // namespace
} // namespace ll::test
