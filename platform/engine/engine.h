#pragma once
// The engine's life in one process, written down once here and followed by engine.cpp step by
// step (tests/unit/platform/engine records it). Every way the game runs (the desktop app, a browser page,
// the fuzz targets, the soak run, the scenario runner, the benchmarks) goes through it.
//
// start(options), once per process:
//  1. log: whether log lines are echoed to the terminal
//  2. types: the engine's component types are registered
//  3. platform: the platform the game believes it runs on, when the options name one
//  4. build list: the list of scenes the game can load (a broken one stops the start)
//  5. display: the host's window and drawing, when the host has one (openDisplay); a host that
//     cannot show one stops here, before anything is opened or heard
//  6. store: the progress database is opened at the options' path (when one is given); in a
//     browser page its commits go on to the page's storage after each frame
//  7. ui: pointer and button dispatch joins the frame's input step
//  8. physics: the physics step joins the fixed steps; its scenario commands are registered
//  9. sound: the sound library, with a device or silent
// 10. ads: the sandbox ad networks, with a screen of their own or headless; the renderer paints
//     what they show over the UI (engine/ad_overlay.h)
// Then the game installs itself on the started engine (game/install_game.h), and the host calls
// runFrame once per frame (its own loop, or the browser's).
//
// resetForRun(), before each run in the same process (a scenario, a fuzz input, a benchmark round):
//  1. scenes: scene loads in flight finish and are dropped, no scene is loaded
//  2. world: every object is gone, those kept across loads too
//  3. delayed calls: none pending
//  4. routines: none running
//  5. clock: time, frame count and time scale as at start
//  6. frame loop: no leftover fixed-step time
//  7. host: no recorded addresses, no quit request, the start's platform
//  8. quality: the default render quality
//  9. store: no simulated write failure
// 10. input: no key, pointer, button press, gamepad, tilt or stick held
// 11. physics: an empty physics world
// 12. ads: empty ad journals, no ad on screen, every sandbox network filled
// 13. process values: every value declared with processValue back at its initial value
// 14. run hooks: what the entry point and its scenario commands asked to undo (addRunReset)
// 15. log: no captured line
//
// shutdown(), once at the end:
//  1. scenes: loads in flight finish, no scene is loaded
//  2. world: every object is gone
//  3. sound: the sound library is closed
//  4. store: the progress database is closed
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ll {

struct EngineOptions {
    // Echo log lines to the terminal (the fuzz targets and the soak keep theirs quiet).
    bool echoLog = true;
    // The platform the game believes it runs on ("Android", "iOS", "Desktop"); empty keeps the
    // host's own.
    std::string platform;
    // Build lists whose scenes join the game's own (the tests' scenes, tests/scenes/build_list.json).
    std::vector<std::string> extraBuildLists;
    // Where the progress database lives; empty opens none.
    std::string storePath;
    // When true a store that does not open stops the start; otherwise the game runs without saving.
    bool storeRequired = false;
    // Open a sound device; false runs the sound library silent.
    bool sound = false;
    // The sandbox ads show no screen of their own.
    bool headlessAds = true;
    // Opens the host's window and its drawing; false with `error` (the whole message) when it
    // cannot. Empty for a headless run.
    std::function<bool(std::string& error)> openDisplay;
};

class Engine {
public:
    // Runs the start steps above; false with `error` naming the step that failed.
    static bool start(const EngineOptions& options, std::string& error);
    // Runs the reset steps above.
    static void resetForRun();
    // Runs the shutdown steps above. Safe to call when start failed part way.
    static void shutdown();

    // One frame of `seconds` of real time (the order in core/component.h).
    static void runFrame(float seconds);

    // Something a run may leave behind that is not a process value (the window's focus, a
    // scenario command's own state): undone at step 14 of every reset, in the order added; adding
    // the same key again replaces it.
    static void addRunReset(const std::string& key, std::function<void()> undo);

    // The app went to the background or lost focus (true), or came back (false): every hook the
    // game installed runs, in the order added. The host calls it; the game decides what it means.
    static void setBackground(bool background);
    // Adding the same key again replaces the hook.
    static void addBackgroundHook(const std::string& key, std::function<void(bool background)> hook);

    // Called with each step's name as it runs (the lifecycle test records them); empty turns it off.
    using StepObserver = std::function<void(std::string_view phase, std::string_view step)>;
    static void setStepObserver(StepObserver observer);
};

} // namespace ll
