// The gameplay scene at full size, headless: the whole city, the traffic (24 cars, 36 people
// round the player), the level's cutscenes and the vehicle driven by the autopilot, for 180 s of
// play at 60 frames a second.
//
// Prints the mean and the worst frame and how many times faster than real time the level plays.
// Goal: 180 s of play in under 2 s of real time (90 times real time), no frame after the first
// over 5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "game/game_types.h"
#include "game/level/Autopilot.h"
#include "game/level/PlayerPositionManager.h"
#include "platform/ads/sandbox.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/host/log.h"
#include "platform/platform_types.h"
#include "platform/store/progress_store.h"
#include "platform/time/frame_loop.h"
#include "platform/traffic/traffic_spawner.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_events.h"

namespace {

using namespace ll;
using Clock = std::chrono::steady_clock;

constexpr int kFrames = 180 * 60;
constexpr float kFrame = 1.0f / 60.0f;

bool setUp(std::string& error) {
    static bool done = false, ok = false;
    static std::string why;
    if (done) {
        error = why;
        return ok;
    }
    done = true;
    registerPlatformTypes();
    registerGameTypes();
    Log::setEcho(false);
    if (!SceneManager::loadBuildList(why)) {
        error = why;
        return false;
    }
    char dir[] = "/tmp/lifeline-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        error = why = "no temporary folder for the progress store";
        return false;
    }
    ProgressStore::instance().open(std::string(dir) + "/progress.db");
    ui::initUi();
    Audio::init(true);
    ads::Sandbox::instance().setHeadless(true);
    ok = true;
    return true;
}

// Loads the level, dismisses the objective as a finger would and hands the vehicle to the
// autopilot. False with `error` when the scene cannot be played.
bool startLevel(int level, std::string& error) {
    PlayerPositionManager::currentLevel = level;
    if (!SceneManager::loadSceneNow("Gameplay", error)) return false;
    FrameLoop::frame(kFrame);
    SceneObject start;
    if (const TypeInfo* t = TypeRegistry::instance().get<Button>())
        for (Component* c : World::instance().findComponents(*t, false))
            for (const ButtonBinding& b : static_cast<Button*>(c)->onClick)
                if (b.method == "readForGame") start = c->object();
    if (!start) {
        error = "no button starts the level";
        return false;
    }
    ui::tap(start);
    World::instance().createObject("Autopilot").addComponent<Autopilot>();
    return true;
}

void BM_GameplayLevel(benchmark::State& state) {
    std::string error;
    if (!setUp(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int level = static_cast<int>(state.range(0));
    double totalSeconds = 0.0, worst = 0.0, first = 0.0, worstAfterFirst = 0.0;
    long frames = 0;
    int cars = 0, people = 0;
    for (auto _ : state) {
        if (!startLevel(level, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const auto begin = Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            const auto t0 = Clock::now();
            FrameLoop::frame(kFrame);
            SceneManager::processEndOfFrame();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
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
    state.counters["worst_ms"] = worst;
    // The first frame of play builds the traffic and the physics of the whole city.
    state.counters["first_ms"] = first;
    state.counters["worst_later_ms"] = worstAfterFirst;
    state.counters["x_realtime"] = (kFrame * 1000.0) / mean;
    state.counters["s_per_180s"] = mean * kFrames / 1000.0;
    state.counters["cars"] = cars;
    state.counters["people"] = people;
}
// 0: the downtown truck run; 7: the long hill road; 2: the helicopter over the lake.
BENCHMARK(BM_GameplayLevel)->Arg(0)->Arg(7)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
