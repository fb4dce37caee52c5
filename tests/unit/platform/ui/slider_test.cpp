// Sliders: the value stays in range, the fill follows it.
#include <cmath>
#include <limits>

#include "tests/unit/platform/ui/ui_test_support.h"

namespace ll::test {
namespace {

// Checks how a slider stores its value and sizes its fill. The two sliders below are loaded from
// this JSON for each test by SetUp, then looked up by path, changed with setValue and read back.
// The Loading bar is 400 wide and keeps the 0 to 1 range, so an expected fill width is 400 times
// the value. Volume starts out of range on purpose, so loading has to clamp too.
const char* kSliders = R"({"objects":[
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"Loading","components":[
       {"type":"RectTransform","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"sizeDelta":[400,20]},
       {"type":"Slider","value":0.25,"fillRect":"/Canvas/Loading/Fill"}],
     "children":[{"name":"Fill","components":[
       {"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},{"type":"Image"}]}]},
    {"name":"Volume","components":[{"type":"Slider","minValue":-10,"maxValue":10,"value":99}]}
  ]}
]})";

class SliderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(loadScene("sliders.json", kSliders), "");
    }
};

TEST_F(SliderTest, ValueIsClampedToTheRange) {
    Slider* loading = at("/Canvas/Loading").getComponent<Slider>();
    Slider* volume = at("/Canvas/Volume").getComponent<Slider>();
    EXPECT_FLOAT_EQ(loading->value(), 0.25f);
    EXPECT_FLOAT_EQ(volume->value(), 10.0f);   // the designer's 99 is out of range
    struct Case { float set, expect; };
    for (const Case c : {Case{0.5f, 0.5f}, Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}, Case{1.0f, 1.0f},
                         Case{std::numeric_limits<float>::infinity(), 1.0f}}) {
        loading->setValue(c.set);
        EXPECT_FLOAT_EQ(loading->value(), c.expect) << c.set;
    }
    // The range runs from -10 to 10, so 5 lies (5 + 10) / 20 = 0.75 of the way along it.
    volume->setValue(-25.0f);
    EXPECT_FLOAT_EQ(volume->value(), -10.0f);
    volume->setValue(5.0f);
    EXPECT_FLOAT_EQ(volume->normalizedValue(), 0.75f);

    // The loop left the value at 1, so 0.4 shows that NaN keeps the last good value and not a
    // limit.
    loading->setValue(0.4f);
    loading->setValue(std::nanf(""));
    EXPECT_FLOAT_EQ(loading->value(), 0.4f);
    EXPECT_TRUE(logged("Slider on /Canvas/Loading: refused a value that is not a number"));
}

TEST_F(SliderTest, FillCoversTheValuesShareOfTheBar) {
    Slider* loading = at("/Canvas/Loading").getComponent<Slider>();
    const Rect bar = at("/Canvas/Loading").getComponent<RectTransform>()->screenRect();
    // Looks the rect up anew on each call, so every check sees the layout after the latest
    // setValue.
    auto fill = [&] { return at("/Canvas/Loading/Fill").getComponent<RectTransform>()->screenRect(); };
    EXPECT_NEAR(fill().width, 100.0f, 1e-3f);   // set up from the scene's value on creation
    loading->setValue(0.9f);
    EXPECT_NEAR(fill().x, bar.x, 1e-3f);
    EXPECT_NEAR(fill().width, 360.0f, 1e-3f);
    EXPECT_NEAR(fill().height, bar.height, 1e-3f);
    // Clamped to 1, so the fill ends at the bar's 400 and not at 1200.
    loading->setValue(3.0f);
    EXPECT_NEAR(fill().width, 400.0f, 1e-3f);
}

} // namespace
} // namespace ll::test
