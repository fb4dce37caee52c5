// Canvas scaling and anchored layout at the screen shapes of phones and tablets.
#include <cmath>

#include "tests/unit/platform/ui/ui_test_support.h"

namespace ll::test {
namespace {

// A corner button 200x80 reference pixels, 20 in from the bottom-right corner, a full-width top
// bar 100 high, and a label without a RectTransform inside the button.
const char* kLayout = R"({"objects":[
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"TopBar","components":[
       {"type":"RectTransform","anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"sizeDelta":[0,100]},
       {"type":"Image"}]},
    {"name":"Corner","components":[
       {"type":"RectTransform","anchorMin":[1,0],"anchorMax":[1,0],"pivot":[1,0],
        "anchoredPosition":[-20,20],"sizeDelta":[200,80]},
       {"type":"Image"},{"type":"Button"}],
     "children":[{"name":"Label","components":[{"type":"TextLabel","text":"Go"}]}]}
  ]},
  {"name":"World","components":[{"type":"RectTransform"}]}
]})";

class LayoutTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(loadScene("layout.json", kLayout), "");
    }
};

TEST_F(LayoutTest, ScaleFollowsWidthAndHeightHalfAndHalf) {
    struct Case { int w, h; float scale; };
    const Case cases[] = {
        {1280, 720, 1.0f},
        {2560, 1440, 2.0f},
        {1560, 720, std::sqrt(1560.0f / 1280.0f)},               // 19.5:9: wider, same height
        {1024, 768, std::sqrt((1024.0f / 1280.0f) * (768.0f / 720.0f))},   // 4:3
    };
    Canvas* canvas = at("/Canvas").getComponent<Canvas>();
    for (const Case& c : cases) {
        Screen::setSize(c.w, c.h);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << c.w << "x" << c.h;
        const Vec2 size = canvas->size();
        EXPECT_NEAR(size.x * c.scale, static_cast<float>(c.w), 1e-2f);
        EXPECT_NEAR(size.y * c.scale, static_cast<float>(c.h), 1e-2f);
    }
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
}

TEST_F(LayoutTest, CornerButtonStaysInTheBottomRightCornerOnEveryScreen) {
    const int sizes[][2] = {{1280, 720}, {1560, 720}, {2340, 1080}, {1024, 768}, {2048, 1536}};
    RectTransform* corner = at("/Canvas/Corner").getComponent<RectTransform>();
    for (const auto& s : sizes) {
        Screen::setSize(s[0], s[1]);
        const float k = at("/Canvas").getComponent<Canvas>()->scaleFactor();
        const Rect r = corner->screenRect();
        SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]));
        // Screen y grows downwards: the bottom edge is 20 reference pixels above the screen's.
        EXPECT_NEAR(r.x + r.width, s[0] - 20.0f * k, 0.01f);
        EXPECT_NEAR(r.y + r.height, s[1] - 20.0f * k, 0.01f);
        EXPECT_NEAR(r.width, 200.0f * k, 0.01f);
        EXPECT_NEAR(r.height, 80.0f * k, 0.01f);
        // A tap inside the corner reaches the button, one just outside it does not.
        EXPECT_EQ(ui::raycast(r.center()), at("/Canvas/Corner"));
        EXPECT_EQ(ui::raycast({r.x - 2.0f, r.center().y}), SceneObject());
        EXPECT_EQ(ui::raycast({r.center().x, r.y + r.height + 2.0f}), SceneObject());
    }
}

TEST_F(LayoutTest, StretchedBarSpansTheTopAndChildrenWithoutRectTakeTheParentsRect) {
    Screen::setSize(1024, 768);
    const float k = at("/Canvas").getComponent<Canvas>()->scaleFactor();
    const Rect bar = at("/Canvas/TopBar").getComponent<RectTransform>()->screenRect();
    EXPECT_NEAR(bar.x, 0.0f, 1e-3f);
    EXPECT_NEAR(bar.y, 0.0f, 1e-3f);
    EXPECT_NEAR(bar.width, 1024.0f, 1e-2f);
    EXPECT_NEAR(bar.height, 100.0f * k, 1e-2f);

    auto label = ui::screenRectOf(at("/Canvas/Corner/Label"));
    ASSERT_TRUE(label.has_value());
    EXPECT_EQ(*label, at("/Canvas/Corner").getComponent<RectTransform>()->screenRect());
    // The label is no raycast target: a tap on it goes to the button it sits on.
    EXPECT_EQ(ui::hitTest(label->center()), at("/Canvas/Corner"));

    // A canvas covers the screen; an object outside any canvas has no screen rectangle.
    EXPECT_EQ(*ui::screenRectOf(at("/Canvas")), (Rect{0, 0, 1024, 768}));
    EXPECT_FALSE(ui::screenRectOf(at("/World")).has_value());
    EXPECT_EQ(at("/World").getComponent<RectTransform>()->screenRect(), Rect{});
}

TEST_F(LayoutTest, DrawListIsBackToFrontAndSkipsHiddenObjects) {
    auto names = [] {
        std::vector<std::string> n;
        for (const auto& e : ui::drawList()) n.push_back(e.object.name());
        return n;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Canvas", "TopBar", "Corner", "Label"}));
    at("/Canvas/Corner").setActive(false);
    EXPECT_EQ(names(), (std::vector<std::string>{"Canvas", "TopBar"}));
}

TEST(CanvasOrder, HigherSortOrderIsOnTopThenLaterInTheHierarchy) {
    const char* full = R"({"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},{"type":"Button"})";
    const std::string text = std::string(R"({"objects":[
      {"name":"Overlay","components":[{"type":"Canvas","sortOrder":1}],"children":[{"name":"A","components":[)") + full + R"(]}]},
      {"name":"Hud","components":[{"type":"Canvas"}],"children":[{"name":"B","components":[)" + full + R"(]}]},
      {"name":"Menu","components":[{"type":"Canvas"}],"children":[{"name":"C","components":[)" + full + R"(]},
        {"name":"Inner","components":[{"type":"Canvas","sortOrder":5}],"children":[{"name":"D","active":false,"components":[)" + full + R"(]}]}]}
    ]})";
    registerPlatformTypes();
    Log::setEcho(false);
    World::instance().reset();
    const std::string path = tempFile("canvases.json", text);
    std::string err;
    ASSERT_TRUE(SceneManager::loadSceneFileNow(path, "Canvases", 1, err)) << err;
    auto top = [] { return ui::raycast({640, 360}).name(); };
    EXPECT_EQ(top(), "A");
    World::instance().findPath("/Overlay").getComponent<Canvas>()->sortOrder = -1;
    EXPECT_EQ(top(), "C");
    // A canvas inside another draws with the outer one, in hierarchy order.
    World::instance().findPath("/Menu/Inner/D").setActive(true);
    EXPECT_EQ(top(), "D");
    // With the outer canvas switched off, the inner one stands alone with its own order.
    World::instance().findPath("/Menu").getComponent<Canvas>()->setEnabled(false);
    World::instance().findPath("/Overlay").getComponent<Canvas>()->sortOrder = 1;
    EXPECT_EQ(top(), "D");
    World::instance().findPath("/Menu").setActive(false);
    EXPECT_EQ(top(), "A");
    World::instance().findPath("/Overlay").setActive(false);
    EXPECT_EQ(top(), "B");
    World::instance().findPath("/Hud").setActive(false);
    EXPECT_FALSE(ui::raycast({640, 360}));
    World::instance().reset();
    EXPECT_TRUE(ui::activeCanvases().empty());
    Log::setEcho(true);
}

} // namespace
} // namespace ll::test
