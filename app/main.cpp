// lifeline: the game, in a window or headless, optionally driven by a scenario script.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/focus_commands.h"
#include "app/options.h"
#include "app/window.h"
#include "game/autopilot/level_autoplay.h"
#include "game/install_game.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/host/browser.h"
#include "platform/host/host.h"
#include "platform/scenario/scenario_runner.h"
#include "platform/store/progress_store.h"
#include "platform/store/web_storage.h"
#include "platform/ui/screen.h"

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

// What main sets up for a run and its frames use. It is held on the heap so that a browser page
// can keep it past main: the page's frames run after the browser has unwound main's stack
// (emscripten_set_main_loop does not return), and with WebAssembly's exceptions that unwinding runs
// the destructors of everything on it. Members in the order main made them as locals.
struct MainObjects {
    ll::app::Options options;
    TemporaryStore temporaryStore;
    ll::EngineOptions engine;
    ll::app::Window window;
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

#ifdef __EMSCRIPTEN__
// The game in a browser page: the same runs as main's, with their frames called by the browser
// (animation frames for what is drawn, back-to-back slices for a headless scenario). Returns the
// exit status of a run that ended at once; a run with frames does not return (main's locals stay
// for its frames), and `end` and the page's exit status follow its last frame.
int runInPage(const ll::app::Options& options, const std::function<bool(float)>& windowFrame,
              const std::function<void()>& end) {
    auto finish = [end](int status) {
        end();
        ll::browser::finished(status);
        return status;
    };
    if (options.autoplay >= 0) return finish(ll::runAutoplay(options.autoplay));
    if (!options.script.empty()) {
        ll::scenario::RunOptions run;
        run.windowed = !options.headless;
        // The page's animation frames keep the real time of a windowed run.
        if (run.windowed) run.frame = windowFrame;
        auto scenario = std::make_shared<ll::scenario::ScenarioRun>(options.script, run);
        auto done = [scenario, finish] { finish(scenario->result()); };
        if (run.windowed) ll::browser::runFrames([scenario](float) { return scenario->step(); }, done);
        else ll::browser::runSlices([scenario] { return scenario->step(); }, done);
    }
    std::string error;
    if (!launch(error)) {
        std::fprintf(stderr, "lifeline: cannot start: %s\n", error.c_str());
        return finish(2);
    }
    if (!options.headless) ll::Host::setSystemOpen(true);
    auto frame = [&options, windowFrame](float elapsed) {
        if (ll::Host::quitRequested()) return false;
        if (options.headless) {
            ll::Engine::runFrame(elapsed);
            return true;
        }
        return windowFrame(elapsed);
    };
    ll::browser::runFrames(frame, [finish] { finish(0); });
}
#endif

} // namespace

int main(int argc, char** argv) {
    auto objects = std::make_unique<MainObjects>();
    ll::app::Options& options = objects->options;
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

    TemporaryStore& temporaryStore = objects->temporaryStore;
    ll::EngineOptions& engine = objects->engine;
    engine.platform = options.platform;
    if (!options.scenes.empty()) engine.extraBuildLists.push_back(options.scenes);
    engine.storePath = options.store;
    if (engine.storePath.empty()) {
        if (!options.script.empty() || options.autoplay >= 0) {
            if (!temporaryStore.create(engine.storePath, error)) return fail(error);
        } else {
            // A browser page keeps the progress in its own storage (tools/web/pre.js).
            const std::string pageStorage = ll::web_storage::folder();
            engine.storePath = pageStorage.empty() ? ll::ProgressStore::defaultPath() : pageStorage + "/progress.db";
        }
    }
    // --audio keeps the sound device in a headless run (sound tests record what it plays).
    const bool silent = options.headless && !options.audio;
    engine.sound = !silent;
    engine.headlessAds = options.headless;
    ll::app::Window& window = objects->window;
    if (options.width > 0) {
        ll::Screen::setDefaultSize(options.width, options.height);
        window.setOpeningSize(options.width, options.height);
    }
    if (!options.headless)
        engine.openDisplay = [&window](std::string& why) {
            if (window.open(why)) return true;
            why = "no display could be opened (" + why + "); use --headless to run without a window";
            return false;
        };
    if (!ll::Engine::start(engine, error)) {
        // A player who opened the game a second time sees why nothing opens, not just a console line.
        if (!options.headless && ll::ProgressStore::instance().heldByAnotherCopy())
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Lifeline is already running", error.c_str(), nullptr);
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

    // What ends every run: the engine, the window, SDL.
    auto end = [&window] {
        ll::Engine::shutdown();
        window.close();
        SDL_Quit();
    };
#ifdef __EMSCRIPTEN__
    if (ll::browser::inPage()) {
        // Kept for the page's life (see MainObjects).
        (void)objects.release();
        return runInPage(options, windowFrame, end);
    }
#endif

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

    end();
    return status;
}
