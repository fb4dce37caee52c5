// The layout check behind `expect layout`, and the safe area and expanding canvas it relies on.
#include <algorithm>

#include "platform/host/host.h"
#include "platform/scenario/layout_check.h"
#include "tests/unit/platform/ui/ui_test_support.h"

namespace ll::test {
namespace {

// Two buttons that overlap, a corner button anchored to the screen's edge, a small button, a text
// too long for its box, a text that fits, a half-off-screen image and one parked off screen, and
// a full-screen blocker (off) that would cover the overlapping pair.
const char* kScene = R"({"objects":[
  {"name":"Canvas","components":[{"type":"Canvas","scaleMode":"Expand"}],"children":[
    {"name":"A","components":[{"type":"RectTransform","anchoredPosition":[-100,0],"sizeDelta":[200,120]},
                              {"type":"Image","raycastTarget":true},{"type":"Button"}]},
    {"name":"B","components":[{"type":"RectTransform","anchoredPosition":[50,0],"sizeDelta":[200,120]},
                              {"type":"Image","raycastTarget":true},{"type":"Button"}]},
    {"name":"Corner","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[0,0],
                                    "anchoredPosition":[60,60],"sizeDelta":[110,110]},
                                   {"type":"Image","raycastTarget":true},{"type":"Button"}]},
    {"name":"Small","components":[{"type":"RectTransform","anchoredPosition":[450,250],"sizeDelta":[60,60]},
                                  {"type":"Image","raycastTarget":true},{"type":"Button"}]},
    {"name":"Long","components":[{"type":"RectTransform","anchoredPosition":[-400,250],"sizeDelta":[120,40]},
                                 {"type":"TextLabel","text":"Follow the marker to the crash","fontSize":28}]},
    {"name":"Fits","components":[{"type":"RectTransform","anchoredPosition":[-400,-250],"sizeDelta":[300,40]},
                                 {"type":"TextLabel","text":"Ready","fontSize":28}]},
    {"name":"HalfOff","components":[{"type":"RectTransform","anchorMin":[1,0.5],"anchorMax":[1,0.5],
                                     "sizeDelta":[100,100]},{"type":"Image"}]},
    {"name":"Parked","components":[{"type":"RectTransform","anchorMin":[0.5,0],"anchorMax":[0.5,0],
                                    "anchoredPosition":[0,-300],"sizeDelta":[300,100]},{"type":"Image"},{"type":"Button"}]},
    {"name":"Blocker","active":false,"components":[
       {"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},
       {"type":"Image","raycastTarget":true}]}
  ]}
]})";

class LayoutCheckTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(loadScene("layout_check.json", kScene), "");
    }
    void TearDown() override {
        Host::reset();
        Screen::clearSafeInsets();
        UiTest::TearDown();
    }
    // The faults naming `what`, joined.
    static std::vector<std::string> faultsAbout(const std::string& what) {
        std::vector<std::string> out;
        for (const std::string& f : layoutFaults())
            if (f.rfind(what, 0) == 0) out.push_back(f);
        return out;
    }
    static bool hasFault(const std::string& start, const std::string& part) {
        for (const std::string& f : faultsAbout(start))
            if (f.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(LayoutCheckTest, FindsEachKindOfFaultOnTheScreensWhereItHappens) {
    struct Case {
        const char* platform;
        int w, h;
        const char* object;
        const char* fault;
        bool expected;
    };
    const Case cases[] = {
        // Overlapping buttons and a text too long for its box are faults on every screen.
        {"Desktop", 1280, 720, "/Canvas/A", "overlaps /Canvas/B", true},
        {"Android", 2340, 1080, "/Canvas/A", "overlaps /Canvas/B", true},
        {"Desktop", 1280, 720, "/Canvas/Long", "does not fit its box", true},
        {"Desktop", 1024, 768, "/Canvas/Long", "does not fit its box", true},
        {"Desktop", 1280, 720, "/Canvas/Fits", "", false},
        // An image sticking out of the screen; one wholly outside is parked, not shown.
        {"Desktop", 1280, 720, "/Canvas/HalfOff", "leaves the screen", true},
        {"Desktop", 1280, 720, "/Canvas/Parked", "", false},
        // A button 60 reference pixels from the corner: in the notch of a 19.5:9 and a 20:9 phone,
        // clear on a 16:9 phone, a tablet and the desktop.
        {"Android", 2340, 1080, "/Canvas/Corner", "leaves the safe area", true},
        {"iOS", 2400, 1080, "/Canvas/Corner", "leaves the safe area", true},
        {"Android", 1280, 720, "/Canvas/Corner", "leaves the safe area", false},
        {"Android", 1024, 768, "/Canvas/Corner", "leaves the safe area", false},
        {"Desktop", 2340, 1080, "/Canvas/Corner", "leaves the safe area", false},
        // 60 reference pixels is under 9 mm on a phone (5.6 mm at 2340x1080), fine elsewhere.
        {"Android", 2340, 1080, "/Canvas/Small", "mm across, under 9 mm", true},
        {"Android", 800, 480, "/Canvas/Small", "mm across, under 9 mm", true},
        {"Android", 1024, 768, "/Canvas/Small", "mm across", false},
        {"Desktop", 2340, 1080, "/Canvas/Small", "mm across", false},
        // 110 reference pixels: over 9 mm on every phone shape.
        {"Android", 800, 480, "/Canvas/Corner", "mm across", false},
        {"Android", 2340, 1080, "/Canvas/A", "mm across", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Host::setPlatform(c.platform));
        Screen::setSize(c.w, c.h);
        SCOPED_TRACE(std::string(c.platform) + " " + std::to_string(c.w) + "x" + std::to_string(c.h) + " " +
                     c.object + " " + c.fault);
        if (c.expected) EXPECT_TRUE(hasFault(c.object, c.fault));
        else if (*c.fault) EXPECT_FALSE(hasFault(c.object, c.fault));
        else EXPECT_TRUE(faultsAbout(c.object).empty()) << faultsAbout(c.object)[0];
    }
}

TEST_F(LayoutCheckTest, ACleanLayoutHasNoFaultAndTheSafeAreaAnchorsInsideTheNotch) {
    ASSERT_TRUE(Host::setPlatform("Android"));
    Screen::setSize(2340, 1080);
    // Fix every fault of the fixture: move B clear, give the text room, widen the small button,
    // anchor the corner in the safe area, take the half-off image in.
    auto rt = [](const char* path) { return at(path).getComponent<RectTransform>(); };
    rt("/Canvas/B")->anchoredPosition = {150, 0};
    rt("/Canvas/Long")->sizeDelta = {460, 40};
    rt("/Canvas/Small")->sizeDelta = {104, 104};
    rt("/Canvas/HalfOff")->pivot = {1, 0.5f};
    RectTransform* corner = rt("/Canvas/Corner");
    corner->safeArea = true;
    const std::vector<std::string> faults = layoutFaults();
    EXPECT_TRUE(faults.empty()) << faults[0];

    // The corner button stands 60 reference pixels (90 screen pixels at scale 1.5) in from the
    // safe area's edges: 6 mm of notch and 3 mm of home indicator at 15.9 pixels per millimetre.
    const SafeInsets in = Screen::safeInsets();
    EXPECT_NEAR(in.left, 6.0f * 1080.0f / 68.0f, 0.01f);
    EXPECT_NEAR(in.right, in.left, 0.01f);
    EXPECT_NEAR(in.bottom, 3.0f * 1080.0f / 68.0f, 0.01f);
    EXPECT_EQ(in.top, 0.0f);
    const Rect r = corner->screenRect();
    EXPECT_NEAR(r.x, in.left + (60.0f - 55.0f) * 1.5f, 0.01f);
    EXPECT_NEAR(r.y + r.height, 1080.0f - in.bottom - (60.0f - 55.0f) * 1.5f, 0.01f);

    // Insets the host reports replace the default, and a press lands where the button is drawn.
    Screen::setSafeInsets({200, 0, 40, 10});
    const Rect moved = corner->screenRect();
    EXPECT_NEAR(moved.x, 200.0f + 5.0f * 1.5f, 0.01f);
    EXPECT_EQ(ui::raycast(moved.center()), at("/Canvas/Corner"));
    Screen::clearSafeInsets();
    EXPECT_EQ(Screen::safeInsets(), in);
}

TEST_F(LayoutCheckTest, ButtonsUnderAFullScreenPanelAreOutOfPlay) {
    at("/Canvas/Blocker").setActive(true);
    EXPECT_FALSE(hasFault("/Canvas/A", "overlaps"));
    at("/Canvas/Blocker").setActive(false);
    EXPECT_TRUE(hasFault("/Canvas/A", "overlaps /Canvas/B"));
    // The check can be kept to one subtree.
    const std::vector<std::string> onlyB = layoutFaults(at("/Canvas/B"));
    EXPECT_TRUE(std::none_of(onlyB.begin(), onlyB.end(), [](const std::string& f) { return f.find("Long") != std::string::npos; }));
}

TEST_F(LayoutCheckTest, ExpandingCanvasAlwaysHoldsTheWholeReferenceLayout) {
    Canvas* canvas = at("/Canvas").getComponent<Canvas>();
    struct Case { int w, h; float scale, refW, refH; };
    const Case cases[] = {
        {1280, 720, 1.0f, 1280, 720},
        {2340, 1080, 1.5f, 1560, 720},     // 19.5:9: room at the sides
        {2400, 1080, 1.5f, 1600, 720},     // 20:9
        {1024, 768, 0.8f, 1280, 960},      // 4:3: room above and below
        {800, 480, 0.625f, 1280, 768},
    };
    for (const Case& c : cases) {
        Screen::setSize(c.w, c.h);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << c.w << "x" << c.h;
        EXPECT_NEAR(canvas->size().x, c.refW, 0.05f);
        EXPECT_NEAR(canvas->size().y, c.refH, 0.05f);
    }
}

} // namespace
} // namespace ll::test
