// Synchronous load of a 5,000-object scene file: the first load (read, parse, check, build,
// create) and a repeated load of the same unchanged file (its parse is cached); unloading such a
// scene on its own; and bare JSON parsing of the same text next to them. The loads start from an
// empty world: unloading the previous scene is measured separately.
//
// Goal: a 5,000-object scene loads in under 50 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/core/reflection.h"
#include "platform/core/scene_loader.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/host/log.h"
#include "platform/time/routine.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"

namespace {

using namespace ll;

class BenchMover : public Component {
    LL_COMPONENT(BenchMover)
public:
    float speed = 1.0f;
    Vec3 axis{0, 1, 0};
    std::string label;
    SceneObject target;
    static void reflect(TypeBuilder<BenchMover>& t) {
        t.field("speed", &BenchMover::speed).field("axis", &BenchMover::axis).field("label", &BenchMover::label).field("target", &BenchMover::target);
    }
    void update() override {}
};

class BenchLink : public Component {
    LL_COMPONENT(BenchLink)
public:
    Ref<BenchMover> peer;
    std::vector<SceneObject> waypoints;
    int count = 0;
    bool flag = false;
    static void reflect(TypeBuilder<BenchLink>& t) {
        t.field("peer", &BenchLink::peer).field("waypoints", &BenchLink::waypoints).field("count", &BenchLink::count).field("flag", &BenchLink::flag);
    }
};

// 100 roots x (1 + 7 children x (1 + 6 grandchildren)) = 5,000 objects; a mover on every child
// (its target the root), a link on every grandchild (its peer the parent's mover, two waypoints).
std::string sceneText(int variant) {
    std::ostringstream s;
    s << "{\"comment\":\"variant " << variant << "\",\"objects\":[\n";
    for (int r = 0; r < 100; ++r) {
        const std::string root = "Block" + std::to_string(r);
        s << (r ? ",\n" : "") << "{\"name\":\"" << root << "\",\"tag\":\"Untagged\",\"position\":[" << r * 10 << ",0,0],\"children\":[";
        for (int c = 0; c < 7; ++c) {
            const std::string child = "/" + root + "/Street" + std::to_string(c);
            s << (c ? "," : "") << "\n {\"name\":\"Street" << c << "\",\"position\":[0,0," << c * 5
              << "],\"rotation\":[0," << c * 15 << ",0],\"components\":[{\"type\":\"BenchMover\",\"speed\":" << 1.5 + c
              << ",\"axis\":[0,1,0],\"label\":\"street " << c << "\",\"target\":\"/" << root << "\"}],\"children\":[";
            for (int g = 0; g < 6; ++g) {
                s << (g ? "," : "") << "\n  {\"name\":\"Prop" << g << "\",\"active\":" << (g % 3 ? "true" : "false")
                  << ",\"scale\":[1,1,1],\"components\":[{\"type\":\"BenchLink\",\"peer\":\"" << child << "\",\"waypoints\":[\"" << child
                  << "\",\"/" << root << "\"],\"count\":" << g << ",\"flag\":" << (g % 2 ? "true" : "false") << "}]}";
            }
            s << "]}";
        }
        s << "]}";
    }
    s << "\n]}\n";
    return s.str();
}

std::string tempPath() {
    return (std::filesystem::temp_directory_path() / ("ll-bench-scene-" + std::to_string(::getpid()) + ".json")).string();
}

void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary | std::ios::trunc) << text; }

void freshWorld() { Engine::resetForRun(); }

bool loadOnce(benchmark::State& state, const std::string& path) {
    std::string err;
    if (!SceneManager::loadSceneFileNow(path, "Bench", 4, err)) {
        state.SkipWithError(err.c_str());
        return false;
    }
    return true;
}

// The parse cache is emptied before every load, so the file is read, parsed and checked anew.
void BM_SceneLoadFirst(benchmark::State& state) {
    freshWorld();
    TypeRegistry::instance().add<BenchMover>();
    TypeRegistry::instance().add<BenchLink>();
    const std::string path = tempPath();
    write(path, sceneText(0));
    for (auto _ : state) {
        state.PauseTiming();
        freshWorld();
        clearParsedSceneCache();
        state.ResumeTiming();
        if (!loadOnce(state, path)) break;
    }
    state.counters["objects"] = static_cast<double>(World::instance().liveObjects());
    state.counters["components"] = static_cast<double>(World::instance().liveComponents());
    state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
    std::remove(path.c_str());
    freshWorld();
}

// The same unchanged file again: the parse comes from the cache.
void BM_SceneLoadCached(benchmark::State& state) {
    freshWorld();
    TypeRegistry::instance().add<BenchMover>();
    TypeRegistry::instance().add<BenchLink>();
    const std::string path = tempPath();
    write(path, sceneText(0));
    if (!loadOnce(state, path)) return;
    for (auto _ : state) {
        state.PauseTiming();
        freshWorld();
        state.ResumeTiming();
        if (!loadOnce(state, path)) break;
    }
    state.counters["objects"] = static_cast<double>(World::instance().liveObjects());
    std::remove(path.c_str());
    freshWorld();
}

// Replacing a loaded 5,000-object scene by an empty one: every object and component destroyed.
void BM_SceneUnload(benchmark::State& state) {
    freshWorld();
    TypeRegistry::instance().add<BenchMover>();
    TypeRegistry::instance().add<BenchLink>();
    const std::string path = tempPath();
    write(path, sceneText(0));
    const std::string empty = tempPath() + ".empty";
    write(empty, "{\"objects\":[]}");
    for (auto _ : state) {
        state.PauseTiming();
        if (!loadOnce(state, path)) break;
        state.ResumeTiming();
        if (!loadOnce(state, empty)) break;
    }
    std::remove(path.c_str());
    std::remove(empty.c_str());
    freshWorld();
}

// Only the engine's parse and checks of the text (no file, no objects).
void BM_SceneParseAndCheck(benchmark::State& state) {
    TypeRegistry::instance().add<BenchMover>();
    TypeRegistry::instance().add<BenchLink>();
    const std::string text = sceneText(0);
    for (auto _ : state) {
        std::string err;
        auto parsed = parseSceneText(text, "bench.json", err);
        if (!parsed) {
            state.SkipWithError(err.c_str());
            break;
        }
        benchmark::DoNotOptimize(parsed);
        state.PauseTiming();   // freeing the document is not part of parsing (a load keeps it cached)
        parsed.reset();
        state.ResumeTiming();
    }
}

// Bare nlohmann::json parsing of the same text, read from the same kind of file.
void BM_BareJsonParse(benchmark::State& state) {
    const std::string path = tempPath() + ".bare";
    write(path, sceneText(0));
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        nlohmann::json doc = nlohmann::json::parse(ss.str());
        benchmark::DoNotOptimize(doc);
        state.PauseTiming();   // freeing the document is not part of parsing
        doc = nlohmann::json();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
}

BENCHMARK(BM_SceneLoadFirst)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SceneLoadCached)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SceneUnload)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SceneParseAndCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond);

// Console output as usual, plus the ratios of the loads to bare parsing at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;   // ms per iteration
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred) times[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
};

} // namespace

int main(int argc, char** argv) {
    ll::Log::setEcho(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.times;
    auto get = [&](const char* n) { auto it = t.find(n); return it == t.end() ? 0.0 : it->second; };
    const double bare = get("BM_BareJsonParse");
    if (bare > 0) {
        std::printf("\nratio to bare JSON parse of the same file (%.2f ms):\n", bare);
        for (const char* n : {"BM_SceneLoadFirst", "BM_SceneLoadCached", "BM_SceneUnload", "BM_SceneParseAndCheck"})
            if (get(n) > 0) std::printf("  %-24s %8.2f ms  x%.2f\n", n, get(n), get(n) / bare);
    }
    auto verdict = [&](const char* n) { return get(n) <= 0 ? "not measured" : get(n) < 50 ? "met" : "MISSED"; };
    std::printf("goal: a 5,000-object load under 50 ms: first load %s, cached %s\n", verdict("BM_SceneLoadFirst"),
                verdict("BM_SceneLoadCached"));
    benchmark::Shutdown();
    return 0;
}
