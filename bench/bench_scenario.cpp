// What the scenario runner costs on top of the game: reading a long scenario, and running
// frames and expectations on the runner's test scene.
//
// Goals: a 10,000-line scenario parses in under 20 ms; a headless scenario frame on the test
// scene costs under 50 us, so a minute of game time runs in well under a second; one
// expectation on a selector costs under 10 us.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "platform/core/scene_manager.h"
#include "platform/host/log.h"
#include "platform/platform_types.h"
#include "platform/scenario/scenario_runner.h"
#include "platform/scenario/scenario_script.h"

namespace {

using namespace ll;

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    registerPlatformTypes();
    Log::setEcho(false);
    std::string error;
    SceneManager::loadBuildList(error);
    SceneManager::addBuildList(LL_TEST_SCENES, error);
}

void BM_ParseScenario(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < state.range(0); ++i)
        text += (i % 3 == 0) ? "# a comment line\n" : (i % 3 == 1) ? "expect text \"/Canvas/Big Label\" \"Say \\\"cheese\\\" now\"\n" : "tap /Canvas/AddButton\n";
    for (auto _ : state) {
        scenario::Script script;
        std::string error;
        int line = 0;
        benchmark::DoNotOptimize(scenario::parseScript(text, "bench.scenario", script, error, line));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseScenario)->Arg(10000)->Unit(benchmark::kMillisecond);

// One minute of game time (3,600 frames) on the runner's test scene.
void BM_ScenarioMinuteOfFrames(benchmark::State& state) {
    setUp();
    std::ostringstream out;
    scenario::RunOptions options;
    options.out = &out;
    for (auto _ : state) {
        out.str("");
        if (scenario::runScenarioText("load RunnerTest\nwait 60\n", "bench.scenario", options) != 0) state.SkipWithError(out.str().c_str());
    }
    state.SetItemsProcessed(state.iterations() * 3600);
}
BENCHMARK(BM_ScenarioMinuteOfFrames)->Unit(benchmark::kMillisecond);

// A thousand expectations by path, by type and by reference field, with no frame between them.
void BM_ScenarioExpectations(benchmark::State& state) {
    setUp();
    std::string text = "load RunnerTest\n";
    for (int i = 0; i < 333; ++i)
        text += "expect text \"/Canvas/Panel/Big Label\" \"Say \\\"cheese\\\" now\"\nexpect value ScenarioProbe.count 0\n"
                "expect active ScenarioProbe.targets[1]\n";
    std::ostringstream out;
    scenario::RunOptions options;
    options.out = &out;
    for (auto _ : state) {
        out.str("");
        if (scenario::runScenarioText(text, "bench.scenario", options) != 0) state.SkipWithError(out.str().c_str());
    }
    state.SetItemsProcessed(state.iterations() * 999);
}
BENCHMARK(BM_ScenarioExpectations)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
