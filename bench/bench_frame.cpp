// Cost of one frame of the engine with nothing to do in it: the frame loop, the start queue, the
// step lists, the delayed calls and routines and the end of frame, over a populated world.
//
// Goal: under 20 us per frame with 1,000 components (empty update) on 10,000 objects.
#include <benchmark/benchmark.h>

#include "platform/core/reflection.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/host/log.h"
#include "platform/time/frame_loop.h"
#include "platform/time/routine.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"

namespace {

using namespace ll;

// An update that does nothing: the cost measured is the engine's, not the component's.
class IdleUpdate : public Component {
    LL_COMPONENT(IdleUpdate)
public:
    static void reflect(TypeBuilder<IdleUpdate>&) {}
    void update() override { benchmark::ClobberMemory(); }
};

// All three repeated steps, each empty.
class IdleAllSteps : public Component {
    LL_COMPONENT(IdleAllSteps)
public:
    static void reflect(TypeBuilder<IdleAllSteps>&) {}
    void fixedUpdate() override { benchmark::ClobberMemory(); }
    void update() override { benchmark::ClobberMemory(); }
    void lateUpdate() override { benchmark::ClobberMemory(); }
};

void freshWorld() { Engine::resetForRun(); }

// 100 roots of 99 children: 10,000 objects. Every `every`-th object gets a component.
template <class C>
void populate(int withComponents) {
    World& w = World::instance();
    const int every = withComponents > 0 ? 10000 / withComponents : 0;
    int n = 0;
    for (int r = 0; r < 100; ++r) {
        SceneObject root = w.createObject("R" + std::to_string(r));
        if (every && n++ % every == 0) root.addComponent<C>();
        for (int c = 0; c < 99; ++c) {
            SceneObject child = w.createObject("C" + std::to_string(c), root);
            if (every && n++ % every == 0) child.addComponent<C>();
        }
    }
}

template <class C>
void BM_Frame(benchmark::State& state) {
    freshWorld();
    TypeRegistry::instance().add<C>();
    const int components = static_cast<int>(state.range(0));
    populate<C>(components);
    FrameLoop::frame(1.0f / 60.0f);   // first steps out of the way
    for (auto _ : state) FrameLoop::frame(1.0f / 60.0f);
    state.counters["objects"] = static_cast<double>(World::instance().liveObjects());
    state.counters["components"] = static_cast<double>(World::instance().liveComponents());
    state.counters["fixed_steps_per_frame"] = 50.0 / 60.0;
    freshWorld();
}

BENCHMARK_TEMPLATE(BM_Frame, IdleUpdate)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond)->ArgName("components");
BENCHMARK_TEMPLATE(BM_Frame, IdleAllSteps)->Arg(1000)->Unit(benchmark::kMicrosecond)->ArgName("components");
BENCHMARK_TEMPLATE(BM_Frame, IdleUpdate)->Arg(10000)->Unit(benchmark::kMicrosecond)->ArgName("components");

} // namespace

int main(int argc, char** argv) {
    ll::Log::setEcho(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
