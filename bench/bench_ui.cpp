// Cost of the UI's per-press and per-frame work in a gameplay-sized world: hit testing a press,
// building the renderer's draw list, a full tap through the dispatch, and one animator frame.
//
// The world holds `range(0)` plain 3D objects (the city) beside one canvas of panels with
// buttons, images and labels, about the size of the gameplay scene's HUD and menus.
#include <benchmark/benchmark.h>

#include "platform/core/world.h"
#include "platform/host/log.h"
#include "platform/input/input.h"
#include "platform/platform_types.h"
#include "platform/ui/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_events.h"

namespace {

using namespace ll;

constexpr int kPanels = 8;
constexpr int kButtonsPerPanel = 24;

void anchor(RectTransform* rt, Vec2 pos, Vec2 size) {
    rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(0.0f);
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
}

// Returns a point on the last button of the last panel (the deepest hit).
Vec2 buildWorld(int cityObjects) {
    Log::setEcho(false);
    registerPlatformTypes();
    World& w = World::instance();
    w.reset();
    for (int i = 0; i < cityObjects; ++i) {
        SceneObject block = w.createObject("Block" + std::to_string(i / 10));
        (void)block;
    }
    SceneObject canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();
    for (int p = 0; p < kPanels; ++p) {
        SceneObject panel = w.createObject("Panel" + std::to_string(p), canvas);
        auto* prt = panel.addComponent<RectTransform>();
        prt->anchorMin = Vec2(0.0f);
        prt->anchorMax = Vec2(1.0f);
        prt->sizeDelta = Vec2(0.0f);
        panel.addComponent<Image>()->raycastTarget = false;
        for (int b = 0; b < kButtonsPerPanel; ++b) {
            SceneObject btn = w.createObject("Button" + std::to_string(b), panel);
            anchor(btn.addComponent<RectTransform>(), Vec2(10.0f + 50.0f * (b % 24), 10.0f + 60.0f * p), Vec2(45.0f, 50.0f));
            btn.addComponent<Image>();
            btn.addComponent<Button>();
            SceneObject label = w.createObject("Label", btn);
            label.addComponent<TextLabel>()->setText("Level " + std::to_string(b));
        }
    }
    World::instance().runStarts();
    // Last button of the last panel: x 10 + 50*23, bottom 10 + 60*7 in a 720-high canvas.
    return {10.0f + 50.0f * 23 + 20.0f, 720.0f - (10.0f + 60.0f * (kPanels - 1)) - 25.0f};
}

void BM_HitTest(benchmark::State& state) {
    const Vec2 p = buildWorld(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ui::raycast(p));
    World::instance().reset();
}
BENCHMARK(BM_HitTest)->Arg(0)->Arg(2000)->Arg(10000);

void BM_DrawList(benchmark::State& state) {
    buildWorld(static_cast<int>(state.range(0)));
    size_t n = 0;
    for (auto _ : state) n = ui::drawList().size();
    state.counters["widgets"] = static_cast<double>(n);
    World::instance().reset();
}
BENCHMARK(BM_DrawList)->Arg(0)->Arg(2000)->Arg(10000);

void BM_TapThroughDispatch(benchmark::State& state) {
    const Vec2 p = buildWorld(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Input::pointerDown(1, p);
        Input::pointerUp(1, p);
        ui::dispatchPointerEvents();
    }
    Input::reset();
    World::instance().reset();
}
BENCHMARK(BM_TapThroughDispatch)->Arg(2000);

void BM_AnimatorFrame(benchmark::State& state) {
    buildWorld(0);
    SceneObject panel = World::instance().findPath("/Canvas/Panel0");
    auto* a = panel.addComponent<Animator>();
    AnimatorState s;
    s.name = "Slide";
    s.clip.length = 1.0f;
    s.clip.loop = true;
    const TypeInfo* rt = TypeRegistry::instance().find("RectTransform");
    const TypeInfo* img = TypeRegistry::instance().find("Image");
    AnimationTrack slide;
    slide.target = panel;
    slide.property = "RectTransform.anchoredPosition";
    slide.type = rt;
    slide.field = rt->field("anchoredPosition");
    slide.dims = 2;
    slide.keys = {{0.0f, Vec4(0, -300, 0, 0)}, {1.0f, Vec4(0, 0, 0, 0)}};
    AnimationTrack fade = slide;
    fade.property = "Image.color.a";
    fade.type = img;
    fade.field = img->field("color");
    fade.element = 3;
    fade.dims = 1;
    fade.keys = {{0.0f, Vec4(0.0f)}, {0.5f, Vec4(1.0f)}};
    s.clip.tracks = {slide, fade};
    a->states.items.push_back(s);
    a->play("Slide");
    for (auto _ : state) a->advance(1.0f / 60.0f);
    World::instance().reset();
}
BENCHMARK(BM_AnimatorFrame);

} // namespace

BENCHMARK_MAIN();
