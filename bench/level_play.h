#pragma once
// For the benchmarks that play levels of the gameplay scene headless (bench_gameplay, and
// bench_render's level-1 frames): what a level reaches for as it plays, and its start.
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "game/install_game.h"
#include "game/level/Autopilot.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_events.h"

namespace ll::bench {

// The engine started as a headless game run starts it, once per process, with the game installed:
// the log quiet, a progress store in a folder of its own under /tmp (named after `program`), the
// sound library without a device, the ad sandbox without a screen of its own. False with `error`
// when there is no folder for the store or the engine does not start.
inline bool prepareLevelPlay(const std::string& program, std::string& error) {
    static bool started = false;
    if (started) return true;
    std::string dir = "/tmp/" + program + "-XXXXXX";
    if (!mkdtemp(dir.data())) {
        error = "no temporary folder for the progress store";
        return false;
    }
    EngineOptions options;
    options.echoLog = false;
    options.storePath = dir + "/progress.db";
    if (!Engine::start(options, error)) return false;
    installGame();
    started = true;
    return true;
}

// Dismisses the loaded level's objective with its Start button, as a finger would, and hands the
// vehicle to the autopilot. False with `error` when no button starts the level.
inline bool startWithAutopilot(std::string& error) {
    const SceneObject start = levelStartButton();
    if (!start) {
        error = "no button starts the level";
        return false;
    }
    ui::tap(start);
    World::instance().createObject("Autopilot").addComponent<Autopilot>();
    return true;
}

} // namespace ll::bench
