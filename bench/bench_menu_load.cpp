// The loading panel's load of the gameplay scene, as the player sees it: the menu scene (entered
// as after a restart, so its loading panel starts at once) keeps running frames at 60 per second
// while "Gameplay" is read, parsed and built in the background; then it is swapped in.
//
// Figures per load:
//   longest_frame_ms     the longest main-thread frame while the load was under way, before the
//                        swap (the menu must keep drawing: well under one 16.7 ms frame)
//   swap_frame_ms        the frame that swapped the gameplay scene in (its creation steps run on
//                        the main thread there)
//   load_ms              from the panel's first frame to the gameplay scene being current
//   frames               menu frames run during the load
// "cold" forgets the parsed scene first (the first load of a run); "warm" loads it again in the
// same run, with its parse cached; "sliced" is a cold load parsed, built and prepared in slices
// on the main thread at the ends of the menu's frames, as in a browser page without threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "game/ads/AdmobScript.h"
#include "game/frontend/MusicManager.h"
#include "game/install_game.h"
#include "game/level/GameManager.h"
#include "platform/core/scene_loader.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/host/log.h"
#include "platform/store/progress_store.h"
#include "platform/time/frame_loop.h"
#include "platform/time/routine.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"

namespace {

using namespace ll;
using Clock = std::chrono::steady_clock;

constexpr double kFrameSeconds = 1.0 / 60.0;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void freshProcessState() { Engine::resetForRun(); }

bool setUp() {
    static bool ready = false;
    if (ready) return true;
    const std::string dir = std::filesystem::temp_directory_path() / ("ll_bench_menu_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    EngineOptions options;
    options.echoLog = false;
    options.storePath = dir + "/progress.db";
    std::string err;
    if (!Engine::start(options, err)) {
        std::fprintf(stderr, "bench_menu_load: %s\n", err.c_str());
        return false;
    }
    installGame();
    ready = true;
    return true;
}

void BM_MenuLoadsGameplay(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    const bool sliced = state.range(0) == 2;
    const bool cold = state.range(0) != 1;
    SceneManager::setSlicedLoads(sliced);
    double longest = 0.0, swap = 0.0, total = 0.0, frames = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        freshProcessState();
        if (cold) clearParsedSceneCache();
        GameManager::Scene = 1;   // back from a restart: the loading panel opens at once
        std::string err;
        if (!SceneManager::loadSceneNow("AllScenes", err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        state.ResumeTiming();

        const Clock::time_point begin = Clock::now();
        double longestHere = 0.0, swapHere = 0.0;
        int framesHere = 0;
        bool arrived = false;
        for (int i = 0; i < 6000 && !arrived; ++i) {
            const Clock::time_point f0 = Clock::now();
            FrameLoop::frame(static_cast<float>(kFrameSeconds));
            const Clock::time_point f1 = Clock::now();
            arrived = SceneManager::activeSceneName() == "Gameplay";
            if (arrived) {
                swapHere = ms(f1 - f0);
            } else {
                longestHere = std::max(longestHere, ms(f1 - f0));
                ++framesHere;
                // Paced like the window: the rest of the frame is the display's.
                std::this_thread::sleep_until(f0 + std::chrono::duration_cast<Clock::duration>(
                                                       std::chrono::duration<double>(kFrameSeconds)));
            }
        }
        const double totalHere = ms(Clock::now() - begin);
        if (!arrived) {
            state.SkipWithError("the gameplay scene never arrived");
            return;
        }
        state.SetIterationTime(totalHere / 1000.0);
        longest = std::max(longest, longestHere);
        swap = std::max(swap, swapHere);
        total += totalHere;
        frames += framesHere;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["longest_frame_ms"] = longest;
    state.counters["swap_frame_ms"] = swap;
    state.counters["load_ms"] = total / n;
    state.counters["frames"] = frames / n;
    state.SetLabel(sliced ? "sliced" : cold ? "cold" : "warm");
    SceneManager::setSlicedLoads(false);
    freshProcessState();
    GameManager::Scene = 0;
}
BENCHMARK(BM_MenuLoadsGameplay)->Arg(0)->Arg(1)->Arg(2)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
