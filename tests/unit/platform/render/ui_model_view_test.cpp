// A 3D model shown in a UI rectangle: its camera's viewport follows the rectangle on every
// screen shape, the model turns at its speed, and a camera with nowhere to show draws nothing.
#include "platform/render/camera.h"
#include "platform/render/ui_model_view.h"
#include "tests/unit/platform/ui/ui_test_support.h"

namespace ll::test {
namespace {

// A 400x200 stage 100 reference pixels left of the middle, on an expanding canvas; the model and
// the camera that shows it in the stage.
const char* kScene = R"({"objects":[
  {"name":"Canvas","components":[{"type":"Canvas","scaleMode":"Expand"}],"children":[
    {"name":"Stage","components":[{"type":"RectTransform","anchoredPosition":[-100,0],"sizeDelta":[400,200]}]}
  ]},
  {"name":"Model","components":[]},
  {"name":"ModelCamera","components":[{"type":"Camera","clearDepthOnly":true},
    {"type":"UiModelView","frame":"/Canvas/Stage","model":"/Model","turnSpeed":30}]}
]})";

class UiModelViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(loadScene("model_view.json", kScene), "");
    }
    static Camera* camera() { return at("/ModelCamera").getComponent<Camera>(); }
};

TEST_F(UiModelViewTest, ViewportIsTheStagesRectangleOnEveryScreen) {
    struct Case { int w, h; };
    for (const Case c : {Case{1280, 720}, Case{2340, 1080}, Case{1024, 768}, Case{800, 480}}) {
        Screen::setSize(c.w, c.h);
        frames(1);
        const Rect r = at("/Canvas/Stage").getComponent<RectTransform>()->screenRect();
        const Vec4 vp = camera()->viewport;
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_NEAR(vp.x * c.w, r.x, 0.01f);
        EXPECT_NEAR(vp.z * c.w, r.width, 0.01f);
        EXPECT_NEAR(vp.w * c.h, r.height, 0.01f);
        // Viewports count from the bottom; the stage sits in the middle of the height.
        EXPECT_NEAR((vp.y + vp.w * 0.5f) * c.h, c.h * 0.5f, 0.01f);
        // A partial view: never the main camera, whatever the stage's size.
        EXPECT_EQ(Camera::current(), nullptr);
    }
    // The stage gone, the camera shows nothing rather than a stale rectangle.
    at("/Canvas/Stage").destroy();
    frames(2);
    EXPECT_EQ(camera()->viewport, Vec4(0.0f));
}

TEST_F(UiModelViewTest, ModelTurnsAtItsSpeedInScaledTime) {
    frames(60);
    EXPECT_NEAR(at("/Model").eulerAngles().y, 30.0f, 0.6f);
    Time::setTimeScale(0.0f);
    frames(30);
    EXPECT_NEAR(at("/Model").eulerAngles().y, 30.0f, 0.6f);
    Time::setTimeScale(1.0f);
}

} // namespace
} // namespace ll::test
