#pragma once
// For the benchmarks that play levels of the gameplay scene headless (bench_gameplay,
// bench_guidance, and bench_render's level-1 frames): the engine they play on. The levels are
// loaded, started and played through game/autopilot/level_autoplay.h, as the game's --autoplay.
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "game/install_game.h"
#include "game/autopilot/level_autoplay.h"
#include "platform/engine/engine.h"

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

} // namespace ll::bench
