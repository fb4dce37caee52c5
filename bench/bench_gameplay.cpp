// The gameplay scene at full size, headless: the whole city, the traffic (24 cars, 36 people
// round the player), the level's cutscenes and the vehicle driven by the autopilot, for 180 s of
// play at 60 frames a second.
//
// Prints the mean and the worst frame and how many times faster than real time the level plays.
// Goal: 180 s of play in under 2 s of real time (90 times real time), no frame over 5 ms: the
// frame after the load (the level's components start and the traffic is built), the first frame
// of play and every one after. The load itself is the loading screen's one-time work (reading and
// building the scene, synthesising its sounds): it is reported as load_ms, not as a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/level_play.h"
#include "platform/core/world.h"
#include "platform/host/log.h"
#include "platform/traffic/traffic_spawner.h"

namespace {

using namespace ll;
using Clock = std::chrono::steady_clock;

constexpr int kFrames = 180 * 60;

bool setUp(std::string& error) {
    static bool done = false, ok = false;
    static std::string why;
    if (done) {
        error = why;
        return ok;
    }
    done = true;
    if (!bench::prepareLevelPlay("lifeline-bench", why)) {
        error = why;
        return false;
    }
    ok = true;
    return true;
}

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Loads the level, runs the frame that shows its objective, dismisses the objective as a finger
// would and hands the vehicle to the autopilot. Gives the time of the load and of that frame.
// False with `error` when the scene cannot be played.
bool startLevel(int level, double& loadMs, double& afterLoadMs, std::string& error) {
    const auto t0 = Clock::now();
    if (!loadLevel(level, error)) return false;
    loadMs = msSince(t0);
    const auto t1 = Clock::now();
    levelFrame();
    afterLoadMs = msSince(t1);
    return startAutopilot(error) != nullptr;
}

void BM_GameplayLevel(benchmark::State& state) {
    std::string error;
    if (!setUp(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int level = static_cast<int>(state.range(0));
    double totalSeconds = 0.0, worst = 0.0, first = 0.0, worstAfterFirst = 0.0, load = 0.0, afterLoad = 0.0;
    long frames = 0;
    int cars = 0, people = 0;
    for (auto _ : state) {
        double loadMs = 0.0, afterLoadMs = 0.0;
        if (!startLevel(level, loadMs, afterLoadMs, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        load = std::max(load, loadMs);
        afterLoad = std::max(afterLoad, afterLoadMs);
        worst = std::max(worst, afterLoadMs);
        const auto begin = Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            const auto t0 = Clock::now();
            levelFrame();
            const double ms = msSince(t0);
            worst = std::max(worst, ms);
            if (i == 0) first = std::max(first, ms);
            else worstAfterFirst = std::max(worstAfterFirst, ms);
            if (i == kFrames / 2)
                if (const TrafficSpawner* t = findObjectOfType<TrafficSpawner>()) {
                    cars = static_cast<int>(t->cars().size());
                    people = static_cast<int>(t->pedestrians().size());
                }
        }
        totalSeconds += std::chrono::duration<double>(Clock::now() - begin).count();
        frames += kFrames;
    }
    const double mean = totalSeconds * 1000.0 / static_cast<double>(frames);
    state.counters["mean_ms"] = mean;
    // Every frame the player sees, from the one after the load on.
    state.counters["worst_ms"] = worst;
    // The loading screen's share (not a frame): the first level of the process also reads and
    // parses the scene file and synthesises the level's sounds; later ones reuse both.
    state.counters["load_ms"] = load;
    // The frame after the load starts the level's components: the traffic and the physics of
    // the whole city are built there.
    state.counters["after_load_ms"] = afterLoad;
    // The first frame of play, after the objective is dismissed.
    state.counters["first_ms"] = first;
    state.counters["worst_later_ms"] = worstAfterFirst;
    state.counters["x_realtime"] = (kAutoplayFrameSeconds * 1000.0) / mean;
    state.counters["s_per_180s"] = mean * kFrames / 1000.0;
    state.counters["cars"] = cars;
    state.counters["people"] = people;
}
// 0: the downtown truck run; 7: the long hill road; 2: the helicopter over the lake.
BENCHMARK(BM_GameplayLevel)->Arg(0)->Arg(7)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
