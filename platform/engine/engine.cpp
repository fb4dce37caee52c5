/*
 * Brings the platform's subsystems up, puts them back between runs in one process and takes them
 * down at the end, reporting each step to an optional observer just before it runs. A start ends
 * at the first step that fails and returns its message, while reset and shutdown have no failure
 * path. The observer, the run resets and the background hooks live in one shared state object that
 * outlasts every run.
 */
#include "platform/engine/engine.h"

#include <utility>
#include <vector>

#include "platform/ads/ad_journal.h"
#include "platform/ads/sandbox.h"
#include "platform/audio/audio.h"
#include "platform/core/process_value.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/engine/ad_overlay.h"
#include "platform/host/browser.h"
#include "platform/host/host.h"
#include "platform/host/log.h"
#include "platform/input/axes.h"
#include "platform/input/gamepad.h"
#include "platform/input/input.h"
#include "platform/input/tilt.h"
#include "platform/physics/physics.h"
#include "platform/platform_types.h"
#include "platform/render/quality.h"
#include "platform/render/ui_renderer.h"
#include "platform/store/progress_store.h"
#include "platform/store/web_storage.h"
#include "platform/time/frame_loop.h"
#include "platform/time/routine.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"
#include "platform/ui/ui_events.h"

namespace ll {
namespace {

// The hook lists are vectors rather than maps because hooks run in the order their keys were first
// added. A reset calls the run hooks but does not remove them, so one registration serves every
// later run.
struct EngineState {
    Engine::StepObserver observer;
    std::vector<std::pair<std::string, std::function<void()>>> runResets;
    std::vector<std::pair<std::string, std::function<void(bool)>>> backgroundHooks;
};

// Built on first use, so hooks and the observer can be set before start is called.
EngineState& state() {
    static EngineState s;
    return s;
}

// Called ahead of the work it names, so after a failed start the last name the observer saw is the
// step that failed.
void step(std::string_view phase, std::string_view name) {
    if (state().observer) state().observer(phase, name);
}

} // namespace

bool Engine::start(const EngineOptions& options, std::string& error) {
    constexpr std::string_view phase = "start";
    step(phase, "log");
    Log::setEcho(options.echoLog);

    step(phase, "types");
    registerPlatformTypes();

    step(phase, "platform");
    // An empty option skips the call through the short circuit. Setting the default, not just the
    // current platform, makes the choice survive the Host::reset of each run.
    if (!options.platform.empty() && !Host::setDefaultPlatform(options.platform)) {
        error = "unknown platform " + options.platform;
        return false;
    }

    step(phase, "build list");
    if (!SceneManager::loadBuildList(error)) {
        error = "broken build list: " + error;
        return false;
    }
    for (const std::string& list : options.extraBuildLists)
        if (!SceneManager::addBuildList(list, error)) {
            error = "broken build list: " + error;
            return false;
        }

    step(phase, "display");
    // The callback's message is passed on without a prefix, as it is already whole.
    if (options.openDisplay && !options.openDisplay(error)) return false;

    step(phase, "store");
    // In a browser page, what the store commits goes on to the page's storage after each frame.
    browser::setAfterFrame(web_storage::afterFrame);
    if (!options.storePath.empty() && !ProgressStore::instance().open(options.storePath)) {
        // Two copies on one file would each save over the other's progress; the running one wins.
        if (ProgressStore::instance().heldByAnotherCopy()) {
            error = "another copy of the game is already running with the progress store " + options.storePath +
                    "; close it before starting this one";
            return false;
        }
        // Other open failures are fatal only when the store is required; otherwise the start goes
        // on without saving. The check above for another copy applies either way.
        if (options.storeRequired) {
            error = "cannot open a progress database at " + options.storePath;
            return false;
        }
    }

    step(phase, "ui");
    ui::initUi();

    step(phase, "physics");
    Physics::init();

    step(phase, "sound");
    // The argument asks for silence, hence the negation: sound = false passes true.
    Audio::init(!options.sound);

    step(phase, "ads");
    ads::Sandbox::instance().setHeadless(options.headlessAds);
    // The sandbox ads go over everything the renderer paints, unless something else was put there.
    if (!UiRenderer::overlayDrawer()) UiRenderer::setOverlayDrawer(ads::paintAdOverlay);
    return true;
}

void Engine::resetForRun() {
    constexpr std::string_view phase = "reset";
    step(phase, "scenes");
    // Scenes and objects go before the scheduler and routines are cleared, so anything their
    // teardown queues there is dropped too.
    SceneManager::shutdown();
    step(phase, "world");
    World::instance().reset();
    step(phase, "delayed calls");
    Scheduler::clear();
    step(phase, "routines");
    Routines::clear();
    step(phase, "clock");
    Time::reset();
    step(phase, "frame loop");
    FrameLoop::reset();
    step(phase, "host");
    Host::reset();
    step(phase, "quality");
    Quality::reset();
    step(phase, "store");
    // In a browser page, what the store commits goes on to the page's storage after each frame.
    browser::setAfterFrame(web_storage::afterFrame);
    // This step neither closes nor empties the store; it only ends a simulated write failure.
    ProgressStore::instance().setWriteFailureForTesting(false);
    step(phase, "input");
    // Five resets run under the one step name "input", so the observer hears of them once.
    Input::reset();
    ui::resetUi();
    Gamepad::reset();
    Tilt::reset();
    Axes::reset();
    step(phase, "physics");
    Physics::reset();
    step(phase, "ads");
    ads::AdJournal::clear();
    ads::Sandbox::instance().reset();
    step(phase, "process values");
    ProcessValues::resetAll();
    step(phase, "run hooks");
    // Runs after the process values are back, so what a hook sets is not overwritten by them. A
    // hook must not add a new key from here: growing the vector would invalidate this loop.
    for (const auto& [key, undo] : state().runResets) undo();
    step(phase, "log");
    // Last, so lines logged by the steps and hooks above do not show up in the next run's capture.
    Log::clearCaptured();
}

void Engine::shutdown() {
    constexpr std::string_view phase = "shutdown";
    step(phase, "scenes");
    // Scenes and objects are torn down while sound and the store are still open, so their teardown
    // can still use both. The run hooks are not called here.
    SceneManager::shutdown();
    step(phase, "world");
    World::instance().reset();
    step(phase, "sound");
    Audio::shutdown();
    step(phase, "store");
    // In a browser page, what the store commits goes on to the page's storage after each frame.
    browser::setAfterFrame(web_storage::afterFrame);
    ProgressStore::instance().close();
}

void Engine::runFrame(float seconds) { FrameLoop::frame(seconds); }

namespace {

// Replaces the function under an existing key in place, or appends a new pair. A replaced hook
// keeps its turn: after adding a, b and then a again, the new a still runs before b.
template <class Fn>
void putKeyed(std::vector<std::pair<std::string, Fn>>& list, const std::string& key, Fn fn) {
    for (auto& [k, f] : list)
        if (k == key) {
            f = std::move(fn);
            return;
        }
    list.emplace_back(key, std::move(fn));
}

} // namespace

void Engine::addRunReset(const std::string& key, std::function<void()> undo) {
    putKeyed(state().runResets, key, std::move(undo));
}

// Passes each call straight on without comparing it to the last one, so hooks must cope with the
// same value twice in a row.
void Engine::setBackground(bool background) {
    for (const auto& [key, hook] : state().backgroundHooks) hook(background);
}

void Engine::addBackgroundHook(const std::string& key, std::function<void(bool background)> hook) {
    putKeyed(state().backgroundHooks, key, std::move(hook));
}

void Engine::setStepObserver(StepObserver observer) { state().observer = std::move(observer); }

} // namespace ll
