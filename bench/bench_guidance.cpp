// What showing the way costs a frame: the minimap's way to the goal (kept up to date, searched
// again when the goal changes or the vehicle leaves it) and the pointer to the goal, with their
// painting, on the first level as the autopilot drives it to the crash and back to the hospital.
//
// The minimap's and the pointer's own frame steps are switched off and run here instead, timed
// one by one (in the thread's processor time), so every search the drive needs is in the
// figures. Prints per frame the mean and the worst of the upkeep (way and pointer), of the
// painting (the whole minimap, its streets included, and the pointer) and of one search across
// the city.
// Goal: way and pointer, upkeep and painting of the way and the pointer, under 0.1 ms a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "bench/level_play.h"
#include "platform/host/log.h"
#include "platform/minimap/minimap.h"
#include "platform/minimap/target_pointer.h"
#include "platform/engine/engine.h"
#include "platform/render/ui_painter.h"
#include "platform/traffic/road_network.h"

namespace {

using namespace ll;

constexpr int kFrames = 150 * 60;   // the drive there and back takes about 75 s of it

// The time this thread has run, in microseconds: on a busy machine the figures stay the cost of
// the work rather than of waiting for a processor.
double threadUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

bool setUp(std::string& error) { return bench::prepareLevelPlay("lifeline-bench-guidance", error); }

void BM_GuidanceFrame(benchmark::State& state) {
    std::string error;
    if (!setUp(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double upkeep = 0.0, upkeepWorst = 0.0, paint = 0.0, paintWorst = 0.0, routeTriangles = 0.0;
    long frames = 0;
    int searches = 0;
    for (auto _ : state) {
        Engine::resetForRun();
        if (!loadLevel(0, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        levelFrame();
        Minimap* map = findObjectOfType<Minimap>(true);
        TargetPointer* pointer = findObjectOfType<TargetPointer>(true);
        if (!map || !pointer || !startAutopilot(error)) {
            state.SkipWithError(map && pointer ? error.c_str() : "the gameplay scene has no minimap or pointer");
            return;
        }
        map->setEnabled(false);
        pointer->setEnabled(false);
        const Rect mapRect{22.0f, 210.0f, 190.0f, 190.0f}, screen{0.0f, 0.0f, 1280.0f, 720.0f};
        UiPainter painter;
        const int before = map->routeSearches();
        for (int i = 0; i < kFrames; ++i) {
            levelFrame();
            const double t0 = threadUs();
            map->updateRoute();
            pointer->lateUpdate();
            const double u = threadUs() - t0;
            painter.begin(1280, 720);
            const double t1 = threadUs();
            map->paintUi(painter, mapRect, 1.0f);
            pointer->paintUi(painter, screen, 1.0f);
            const double p = threadUs() - t1;
            upkeep += u;
            paint += p;
            upkeepWorst = std::max(upkeepWorst, u);
            paintWorst = std::max(paintWorst, p);
            routeTriangles += static_cast<double>(painter.triangleCount());
            ++frames;
        }
        searches += map->routeSearches() - before;
    }
    state.counters["upkeep_us"] = upkeep / static_cast<double>(frames);
    state.counters["upkeep_worst_us"] = upkeepWorst;
    state.counters["paint_us"] = paint / static_cast<double>(frames);
    state.counters["paint_worst_us"] = paintWorst;
    state.counters["frame_us"] = (upkeep + paint) / static_cast<double>(frames);
    state.counters["searches"] = searches;
    state.counters["triangles"] = routeTriangles / static_cast<double>(frames);
}
BENCHMARK(BM_GuidanceFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// One search of the way across the whole city: the fire station to the top of the hill road.
void BM_GuidanceSearch(benchmark::State& state) {
    std::string error;
    if (!setUp(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine::resetForRun();
    if (!loadLevel(7, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    RoadNetwork* net = findObjectOfType<RoadNetwork>(true);
    if (!net) {
        state.SkipWithError("the gameplay scene has no road network");
        return;
    }
    const Vec3 from(-62.0f, 0.5f, -2.0f), to(384.0f, 20.0f, 364.0f);
    size_t points = 0;
    for (auto _ : state) {
        RoadNetwork::Way w = net->wayBetween(from, to, Vec3(1.0f, 0.0f, 0.0f));
        points = w.points.size();
        benchmark::DoNotOptimize(w);
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_GuidanceSearch)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
