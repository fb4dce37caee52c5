#pragma once
// For the benchmarks that play levels of the gameplay scene headless (bench_gameplay, and
// bench_render's level-1 frames): what a level reaches for as it plays, and its start.
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "game/level/Autopilot.h"
#include "platform/ads/sandbox.h"
#include "platform/audio/audio.h"
#include "platform/core/world.h"
#include "platform/store/progress_store.h"
#include "platform/ui/ui_events.h"

namespace ll::bench {

// A progress store in a folder of its own under /tmp (named after `program`), the sound library
// without a device, the ad sandbox without a screen of its own. False with `error` when there is
// no folder for the store.
inline bool prepareLevelPlay(const std::string& program, std::string& error) {
    std::string dir = "/tmp/" + program + "-XXXXXX";
    if (!mkdtemp(dir.data())) {
        error = "no temporary folder for the progress store";
        return false;
    }
    ProgressStore::instance().open(dir + "/progress.db");
    Audio::init(true);
    ads::Sandbox::instance().setHeadless(true);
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
