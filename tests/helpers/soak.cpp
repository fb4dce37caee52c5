// Soak run: the game's scenes loaded and left again many times in one headless process, checking
// that nothing piles up from one round to the next.
//
//   soak [--cycles N] [--every K] [--heap-growth-kb KB] [--rss-growth-kb KB] [--play SECONDS]
//        [--autopilot-every N] [--plant-leak] [--print-script]
//
// One cycle goes the player's way through the game: the start menu, the level selection, the
// loading panel's background load of "Gameplay" for level (cycle % 10), a few seconds of play at
// full throttle, one of the level's exits (back to the main menu, restart and back, completion
// and next level, failure and back), then the start menu, garage and splash scenes loaded on
// their own. Every N-th cycle (--autopilot-every, default 20; 0 never) the autopilot plays the
// level through instead, the levels taken in turn. Every cycle ends in the same place: the start
// menu, loaded with return code 0. There the live objects,
// live components, pending delayed calls and running routines must be exactly what they were
// before the first cycle, and the world must pass its consistency check. Memory is sampled there
// too: the heap in use (mallinfo2) and the resident set (/proc/self/statm). After a warm-up (the
// first tenth of the run, at most 20 cycles: parsed scenes, synthesised clips and the like are
// cached once per process) the heap may not grow by more than --heap-growth-kb (default 512) and
// the resident set by more than --rss-growth-kb (default 8192).
//
// Prints the counts and memory at cycle 0 and every K cycles (default 100), then "soak passed" or
// what went wrong; exit status 0 passed, 1 a check failed, 2 the flow itself broke (a scene never
// arrived, a button missing) or bad arguments. --plant-leak keeps one surviving object and 64 KB
// of heap every cycle, to show that the checks catch a leak. --print-script prints the scenario
// the run would play (its "soak" lines are the soak's own commands) and exits. Under AddressSanitizer the memory
// is not judged (its quarantine holds freed blocks back), the counts still are.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/autopilot/level_autoplay.h"
#include "game/install_game.h"
#include "platform/ads/ad_journal.h"
#include "platform/ads/sandbox.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/host/log.h"
#include "platform/input/axes.h"
#include "platform/scenario/scenario_api.h"
#include "platform/scenario/scenario_runner.h"
#include "platform/store/progress_store.h"
#include "platform/time/routine.h"
#include "platform/time/scheduler.h"
#include "platform/ui/ui_events.h"
#include "tests/support/address_sanitizer.h"

namespace {

struct Sample {
    int cycle = 0;
    size_t objects = 0;
    size_t components = 0;
    size_t delayedCalls = 0;
    size_t routines = 0;
    size_t banners = 0;        // banner ads on screen
    size_t fullScreenAds = 0;  // interstitials and videos on screen
    size_t heapBytes = 0;
    size_t rssBytes = 0;
    bool consistent = true;
    std::string inconsistency;
};

size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t total = 0, resident = 0;
    if (!(statm >> total >> resident)) return 0;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

double mb(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

std::vector<Sample> g_samples;
int g_printEvery = 100;   // the curve: a line every so many cycles, and the last
int g_lastCycle = 0;

void printSample(const Sample& s) {
    std::printf("cycle %5d: rss %7.1f MB  heap %7.1f MB  objects %5zu  components %5zu  delayed calls %3zu  routines %3zu"
                "  ads on screen %zu+%zu\n",
                s.cycle, mb(s.rssBytes), mb(s.heapBytes), s.objects, s.components, s.delayedCalls, s.routines, s.banners,
                s.fullScreenAds);
}

constexpr bool kMemoryJudged = !ll::test::kAddressSanitizer;

// What --plant-leak keeps.
std::vector<std::vector<char>> g_planted;

// "soak plant": one more surviving object and 64 KB more heap, never given back.
void plantLeak() {
    ll::SceneObject o = ll::World::instance().createObject("SoakPlanted");
    ll::World::instance().dontDestroyOnLoad(o);
    g_planted.emplace_back(64 * 1024, 'x');
}

// Levels the autopilot played, by outcome.
struct AutopilotTally {
    int complete = 0, failed = 0, timesUp = 0, unfinished = 0;
    int played() const { return complete + failed + timesUp + unfinished; }
} g_autopilot;

// "soak autopilot": the autopilot takes the wheel of the level in play and plays until the level
// is over: arrived, failed, time's up, or a minute of game time past the level's limit. The
// axes the other cycles' "axis" lines hold (at 0 after their drive) are let go first: held, they
// would override the helicopter's flight stick, which then never pushes forward.
void autopilotPlays() {
    ll::Axes::release("Horizontal");
    ll::Axes::release("Vertical");
    ll::handToAutopilot("SoakAutopilot");
    double played = 0.0;
    switch (ll::playLevelToEnd(ll::autoplayAllowance(), played)) {
    case ll::AutoplayEnd::Arrived: ++g_autopilot.complete; break;
    case ll::AutoplayEnd::Failed: ++g_autopilot.failed; break;
    case ll::AutoplayEnd::TimesUp: ++g_autopilot.timesUp; break;
    case ll::AutoplayEnd::Unfinished: ++g_autopilot.unfinished; break;
    case ll::AutoplayEnd::NoGame:
        throw ll::scenario::ScenarioError("the level's GameManager went away while the autopilot played");
    }
}

// "soak sample CYCLE": the counts and memory at the end of a cycle; "soak plant" and
// "soak autopilot": see above.
void soakCommand(const ll::scenario::Args& args) {
    if (args.size() == 1 && args[0] == "plant") return plantLeak();
    if (args.size() == 1 && args[0] == "autopilot") return autopilotPlays();
    if (args.size() != 2 || args[0] != "sample")
        throw ll::scenario::ScenarioError("usage: soak sample CYCLE | soak plant | soak autopilot");
    Sample s;
    s.cycle = static_cast<int>(ll::scenario::parseNumber(args[1]));
    // The log and the ad journals keep what happened for a scenario's checks; they are bounded,
    // but their filling up over the run is not what is measured here.
    ll::Log::clearCaptured();
    ll::ads::AdJournal::clear();
    s.objects = ll::World::instance().liveObjects();
    s.components = ll::World::instance().liveComponents();
    s.delayedCalls = ll::Scheduler::pending();
    s.routines = ll::Routines::running();
    s.banners = ll::ads::Sandbox::instance().visibleBanners().size();
    s.fullScreenAds = ll::ads::Sandbox::instance().fullScreenAds().size();
    s.consistent = ll::World::instance().checkConsistency(s.inconsistency);
    malloc_trim(0);
    s.heapBytes = heapInUse();
    s.rssBytes = residentBytes();
    if (s.cycle % g_printEvery == 0 || s.cycle == g_lastCycle) {
        printSample(s);
        std::fflush(stdout);
    }
    g_samples.push_back(std::move(s));
}

// Back to the measuring place: the start menu, entered with return code 0.
const char* kBackToStartMenu =
    "call AdmobScript.Hidebanner\n"
    "set GameManager.Scene 0\n"
    "load AllScenes\n"
    "frames 2\n"
    "expect shown /Canvas/StartMenuPanel\n";

// The ways out of a level, taken in turn.
std::string leaveLevel(int cycle) {
    std::ostringstream s;
    switch (cycle % 4) {
    case 0:   // back to the main menu: the loading overlay, then the menu
        s << "call GameManager.backToMain\n"
             "until scene AllScenes within 10\n"
             "frames 1\n";
        break;
    case 1:   // restart: the menu's loading panel loads the same level again; then back
        s << "call GameManager.restartGame\n"
             "until scene AllScenes within 10\n"
             "until scene Gameplay within 60\n"
             "frames 1\n"
             "tap /Canvas/ObjectivePanel/Box/StartButton\n"
             "wait 1\n"
             "call GameManager.backToMain\n"
             "until scene AllScenes within 10\n"
             "frames 1\n";
        break;
    case 2:   // completion, then the next level: the menu opens on the level selection
        s << "call GameManager.levelComplete\n"
             "frames 30\n"
             "call GameManager.nextLevel\n"
             "until scene AllScenes within 10\n"
             "frames 1\n"
             "expect shown /Canvas/LevelSelectionPanel\n";
        break;
    default:   // failure, then back to the main menu
        s << "call GameManager.levelFailed\n"
             "frames 30\n"
             "call GameManager.backToMain\n"
             "until scene AllScenes within 10\n"
             "frames 1\n";
        break;
    }
    return s.str();
}

struct SoakPlan {
    int cycles = 200;
    int every = 100;
    double heapKb = 512;
    double rssKb = 8192;
    double playSeconds = 2.0;
    int autopilotEvery = 20;
    bool plant = false;
    bool printScript = false;
};

bool autopilotCycle(const SoakPlan& plan, int cycle) { return plan.autopilotEvery > 0 && cycle % plan.autopilotEvery == 0; }

std::string cycleScript(int cycle, const SoakPlan& plan) {
    const bool autopilot = autopilotCycle(plan, cycle);
    // The autopilot takes the levels in turn; the other cycles go by the cycle's number.
    const int level = autopilot ? (cycle / plan.autopilotEvery) % 10 : cycle % 10;
    std::ostringstream s;
    s << "# cycle " << cycle << ", level " << level + 1 << (autopilot ? " by autopilot" : "") << "\n"
      << "tap /Canvas/StartMenuPanel/PlayButton\n"
         "frames 1\n"
         "expect shown /Canvas/LevelSelectionPanel\n"
      << "tap /Canvas/LevelSelectionPanel/Grid/Level" << level + 1 << "Button\n"
      << "expect value PlayerPositionManager.currentLevel " << level << "\n"
      << "until scene Gameplay within 60\n"
         "frames 1\n"
         "tap /Canvas/ObjectivePanel/Box/StartButton\n";
    if (autopilot) {
        s << "soak autopilot\n"
             "call GameManager.backToMain\n"
             "until scene AllScenes within 10\n"
             "frames 1\n";
    } else {
        // Full throttle on a slow curve: the vehicle, the physics and the traffic all have work.
        s << "axis Vertical 1\n"
             "axis Horizontal 0.3\n"
          << "wait " << plan.playSeconds << "\n"
          << "axis Vertical 0\n"
             "axis Horizontal 0\n"
          << leaveLevel(cycle);
    }
    // The other menu scenes on their own, and the splash (left before it moves on); each left
    // as the game leaves a scene, its banner hidden first.
    s << "call AdmobScript.Hidebanner\n"
         "load StartMenu\n"
         "frames 10\n"
         "call AdmobScript.Hidebanner\n"
         "load shop\n"
         "frames 10\n"
         "call AdmobScript.Hidebanner\n"
         "load Splash\n"
         "wait 1\n"
      << kBackToStartMenu << (plan.plant ? "soak plant\n" : "") << "soak sample " << cycle + 1 << "\n";
    return s.str();
}

std::string soakScript(const SoakPlan& plan) {
    std::ostringstream s;
    // Every level open, so that the level selection can start any of them.
    for (const char* key : {"levelTwo", "levelThere", "levelFour", "levelFive", "levelSix", "levelSeven", "levelEight",
                            "levelNine", "levelTen"})
        s << "store set " << key << " 1\n";
    s << "launch\n"
         "until scene startMenu within 10\n"
         "frames 1\n"
      << kBackToStartMenu << "soak sample 0\n";
    for (int c = 0; c < plan.cycles; ++c) s << cycleScript(c, plan);
    return s.str();
}

bool parseArgs(int argc, char** argv, SoakPlan& plan) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--plant-leak" || a == "--print-script") {
            (a == "--plant-leak" ? plan.plant : plan.printScript) = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "soak: %s needs a value\n", a.c_str());
            return false;
        }
        char* end = nullptr;
        const double v = std::strtod(argv[++i], &end);
        if (!end || *end || v < 0) {
            std::fprintf(stderr, "soak: %s: '%s' is not a number of zero or more\n", a.c_str(), argv[i]);
            return false;
        }
        if (a == "--cycles") plan.cycles = static_cast<int>(v);
        else if (a == "--every") plan.every = std::max(1, static_cast<int>(v));
        else if (a == "--heap-growth-kb") plan.heapKb = v;
        else if (a == "--rss-growth-kb") plan.rssKb = v;
        else if (a == "--play") plan.playSeconds = v;
        else if (a == "--autopilot-every") plan.autopilotEvery = static_cast<int>(v);
        else {
            std::fprintf(stderr, "soak: unknown option %s\n", a.c_str());
            return false;
        }
    }
    if (plan.cycles < 1) {
        std::fprintf(stderr, "soak: --cycles must be at least 1\n");
        return false;
    }
    return true;
}


// The checks over the whole run; prints each fault, returns whether there was none.
bool judge(const SoakPlan& plan) {
    const int cycles = plan.cycles;
    const double heapKb = plan.heapKb, rssKb = plan.rssKb;
    bool ok = true;
    const Sample& first = g_samples.front();
    // One line per count that moved: where it first did, how often, and where it ended.
    struct Drift {
        const char* what;
        size_t Sample::*field;
        int firstCycle = -1;
        int cycles = 0;
    };
    Drift drifts[] = {{"live objects", &Sample::objects},
                      {"live components", &Sample::components},
                      {"pending delayed calls", &Sample::delayedCalls},
                      {"running routines", &Sample::routines},
                      {"banners on screen", &Sample::banners},
                      {"full-screen ads on screen", &Sample::fullScreenAds}};
    int inconsistent = 0;
    for (const Sample& s : g_samples) {
        if (!s.consistent && inconsistent++ == 0)
            std::printf("cycle %d: the world is inconsistent:\n%s", s.cycle, s.inconsistency.c_str());
        for (Drift& d : drifts) {
            if (s.*d.field == first.*d.field) continue;
            if (d.firstCycle < 0) d.firstCycle = s.cycle;
            ++d.cycles;
        }
    }
    if (inconsistent) {
        std::printf("the world was inconsistent after %d cycles\n", inconsistent);
        ok = false;
    }
    for (const Drift& d : drifts) {
        if (d.firstCycle < 0) continue;
        const Sample& at = g_samples[static_cast<size_t>(d.firstCycle)];
        std::printf("%s: %zu before the first cycle, %zu after cycle %d, %zu at the end; different after %d of %d cycles\n",
                    d.what, first.*d.field, at.*d.field, d.firstCycle, g_samples.back().*d.field, d.cycles, cycles);
        ok = false;
    }
    if (!kMemoryJudged) {
        std::printf("memory not judged: this build has AddressSanitizer\n");
        return ok;
    }
    const int warmUp = std::min(20, std::max(1, cycles / 10));
    const Sample& base = g_samples[static_cast<size_t>(warmUp)];
    size_t heapTop = 0, rssTop = 0;
    int heapTopCycle = 0, rssTopCycle = 0;
    for (const Sample& s : g_samples) {
        if (s.cycle < warmUp) continue;
        if (s.heapBytes > heapTop) heapTop = s.heapBytes, heapTopCycle = s.cycle;
        if (s.rssBytes > rssTop) rssTop = s.rssBytes, rssTopCycle = s.cycle;
    }
    const double heapGrowthKb = (static_cast<double>(heapTop) - static_cast<double>(base.heapBytes)) / 1024.0;
    const double rssGrowthKb = (static_cast<double>(rssTop) - static_cast<double>(base.rssBytes)) / 1024.0;
    std::printf("after the warm-up (cycle %d): heap grew by at most %.0f KB (cycle %d), resident set by at most %.0f KB (cycle %d)\n",
                warmUp, std::max(0.0, heapGrowthKb), heapTopCycle, std::max(0.0, rssGrowthKb), rssTopCycle);
    if (heapGrowthKb > heapKb) {
        std::printf("the heap in use grew by %.0f KB after the warm-up (allowed %.0f KB): something is kept every cycle\n",
                    heapGrowthKb, heapKb);
        ok = false;
    }
    if (rssGrowthKb > rssKb) {
        std::printf("the resident set grew by %.0f KB after the warm-up (allowed %.0f KB)\n", rssGrowthKb, rssKb);
        ok = false;
    }
    return ok;
}

// A progress database of the run's own, removed at the end.
struct TemporaryStore {
    std::string dir;
    ~TemporaryStore() {
        ll::ProgressStore::instance().close();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

} // namespace

int main(int argc, char** argv) {
    SoakPlan plan;
    if (!parseArgs(argc, argv, plan)) return 2;
    const int cycles = plan.cycles;
    g_printEvery = plan.every;
    g_lastCycle = plan.cycles;
    if (plan.printScript) {
        std::fputs(soakScript(plan).c_str(), stdout);
        return 0;
    }

    TemporaryStore store;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lifeline-soak-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "soak: cannot create a temporary folder from %s\n", pattern.c_str());
        return 2;
    }
    store.dir = pattern;
    // The engine as a headless game run has it.
    ll::EngineOptions engine;
    engine.echoLog = false;
    engine.storePath = store.dir + "/progress.db";
    engine.storeRequired = true;
    std::string error;
    if (!ll::Engine::start(engine, error)) {
        std::fprintf(stderr, "soak: %s\n", error.c_str());
        ll::Engine::shutdown();
        return 2;
    }
    ll::installGame();
    ll::scenario::registerCommand("soak", soakCommand);

    std::printf("soak: %d cycles through the menu, %.1f s of play in each level", cycles, plan.playSeconds);
    if (plan.autopilotEvery > 0) std::printf(", every %d%s level played through by autopilot", plan.autopilotEvery,
                                             plan.autopilotEvery == 1 ? "" : "th");
    std::printf(", the menu scenes and the splash\n");
    std::fflush(stdout);
    std::ostringstream report;
    ll::scenario::RunOptions options;
    options.out = &report;
    const int status = ll::scenario::runScenarioText(soakScript(plan), "soak.scenario", options);
    if (status != 0 || g_samples.size() != static_cast<size_t>(cycles) + 1) {
        std::printf("soak: the flow broke after %zu of %d cycles:\n%s", g_samples.empty() ? 0 : g_samples.size() - 1,
                    cycles, report.str().c_str());
        // What the game logged as errors since the last good cycle (a scene that did not load...).
        std::vector<std::string> errors;
        for (const ll::LogLine& line : ll::Log::captured())
            if (line.level == ll::LogLevel::Error) errors.push_back(line.text);
        if (!errors.empty()) std::printf("errors the game logged in that cycle:\n");
        for (size_t i = errors.size() > 10 ? errors.size() - 10 : 0; i < errors.size(); ++i)
            std::printf("  %s\n", errors[i].c_str());
        ll::Engine::shutdown();
        return 2;
    }
    if (plan.autopilotEvery > 0)
        std::printf("autopilot: %d levels played: %d complete, %d failed, %d time's up, %d unfinished\n",
                    g_autopilot.played(), g_autopilot.complete, g_autopilot.failed, g_autopilot.timesUp,
                    g_autopilot.unfinished);
    const bool ok = judge(plan);
    ll::Engine::shutdown();
    std::printf(ok ? "soak passed\n" : "soak FAILED\n");
    return ok ? 0 : 1;
}
