// lifeline: the game, in a window or headless, optionally driven by a scenario script.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/focus_commands.h"
#include "app/options.h"
#include "app/window.h"
#include "game/install_game.h"
#include "game/level/Autopilot.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/host/host.h"
#include "platform/scenario/scenario_runner.h"
#include "platform/store/progress_store.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> g_interrupted{false};
extern "C" void onSignal(int) { g_interrupted.store(true); }

// A progress database for one scenario run, removed again when the run ends.
class TemporaryStore {
public:
    ~TemporaryStore() {
        if (dir_.empty()) return;
        ll::ProgressStore::instance().close();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    bool create(std::string& path, std::string& error) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lifeline-scenario-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            error = "cannot create a temporary folder from " + pattern;
            return false;
        }
        dir_ = pattern;
        path = dir_ + "/progress.db";
        return true;
    }

private:
    std::string dir_;
};

// Keeps a loop to about 60 frames a second when nothing else (vsync) holds it back.
class FramePacer {
public:
    void pace() {
        const auto next = last_ + std::chrono::microseconds(16666);
        const auto now = Clock::now();
        if (now < next) std::this_thread::sleep_until(next);
        last_ = std::max(now, next);
    }

private:
    Clock::time_point last_ = Clock::now();
};

int fail(const std::string& message) {
    std::fprintf(stderr, "lifeline: %s\n", message.c_str());
    return 2;
}

// Loads the first scene of the build list, as the app starts.
bool launch(std::string& error) {
    const ll::BuildEntry* first = ll::SceneManager::buildList().first();
    if (!first) {
        error = "the build list has no scene to start with";
        return false;
    }
    return ll::SceneManager::loadSceneNow(first->names.front(), error);
}

// The game's own loop: real elapsed time per frame until quit, window close or a signal. Each pass
// is one call of `frame` with the seconds since the previous one; a host whose loop is not ours
// (a browser's animation frames) calls the same frame function from its own callback instead.
template <class Frame>
void play(Frame frame) {
    auto last = Clock::now();
    FramePacer pacer;
    while (!ll::Host::quitRequested() && !g_interrupted.load()) {
        const auto now = Clock::now();
        const float elapsed = std::chrono::duration<float>(now - last).count();
        last = now;
        if (!frame(elapsed)) break;
        pacer.pace();
    }
}

} // namespace

int main(int argc, char** argv) {
    ll::app::Options options;
    std::string error;
    if (!ll::app::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "lifeline: %s (see lifeline --help)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(ll::app::usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("lifeline %s\n", LL_VERSION);
        return 0;
    }

    TemporaryStore temporaryStore;
    ll::EngineOptions engine;
    engine.platform = options.platform;
    engine.storePath = options.store;
    if (engine.storePath.empty()) {
        if (!options.script.empty() || options.autoplay >= 0) {
            if (!temporaryStore.create(engine.storePath, error)) return fail(error);
        } else {
            engine.storePath = ll::ProgressStore::defaultPath();
        }
    }
    // --audio keeps the sound device in a headless run (sound tests record what it plays).
    const bool silent = options.headless && !options.audio;
    engine.sound = !silent;
    engine.headlessAds = options.headless;
    ll::app::Window window;
    if (!options.headless)
        engine.openDisplay = [&window](std::string& why) {
            if (window.open(why)) return true;
            why = "no display could be opened (" + why + "); use --headless to run without a window";
            return false;
        };
    if (!ll::Engine::start(engine, error)) {
        ll::Engine::shutdown();
        return fail(error);
    }
    ll::installGame();
    // Progress is written as it changes, so going to the background needs no save; the game
    // decides what it means for a level in play.
    window.setBackgroundHook([](bool background) { ll::Engine::setBackground(background); });
    ll::app::registerFocusScenarioCommands(window);

    // One frame of the windowed game: the window's events, the frame, the picture.
    auto windowFrame = [&window](float elapsed) {
        if (!window.pumpEvents()) return false;
        ll::Engine::runFrame(elapsed);
        window.present();
        return true;
    };

    int status = 0;
    if (options.autoplay >= 0) {
        status = ll::runAutoplay(options.autoplay);
    } else if (!options.script.empty()) {
        ll::scenario::RunOptions run;
        run.windowed = !options.headless;
        FramePacer pacer;
        if (!options.headless) {
            run.frame = [&](float seconds) {
                if (!windowFrame(seconds)) return false;
                pacer.pace();
                return true;
            };
        } else if (!silent) {
            // The device plays in real time: so must the frames, or the run is over before a
            // sound is heard.
            run.frame = [&](float seconds) {
                ll::Engine::runFrame(seconds);
                pacer.pace();
                return true;
            };
        }
        status = ll::scenario::runScenarioFile(options.script, run);
    } else {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        if (!launch(error)) {
            ll::Engine::shutdown();
            return fail("cannot start: " + error);
        }
        if (options.headless) {
            play([](float elapsed) {
                ll::Engine::runFrame(elapsed);
                return true;
            });
        } else {
            ll::Host::setSystemOpen(true);
            play(windowFrame);
        }
    }

    ll::Engine::shutdown();
    window.close();
    SDL_Quit();
    return status;
}
