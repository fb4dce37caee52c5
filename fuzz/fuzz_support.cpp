/*
 * Sets a process up once for many fuzz inputs and gives the targets a way to fail. The scratch
 * folder and the engine setup each sit in a static local's initializer, so the first call does the
 * work and later ones reuse it. The engine setup asks for the folder itself, to hold the progress
 * store.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "game/ads/AdScenarioCommands.h"
#include "game/game_types.h"
#include "platform/ads/sandbox.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_manager.h"
#include "platform/host/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_scenario.h"
#include "platform/platform_types.h"
#include "platform/store/progress_store.h"
#include "platform/ui/ui_events.h"

namespace ll::fuzz {

const std::string& scratchDir() {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lifeline-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "fuzz: cannot create a temporary folder from %s\n", pattern.c_str());
            std::abort();
        }
        // atexit takes a plain function pointer, so the handler cannot capture and reads statics;
        // removeAtExit is built before the handler is registered, so it is destroyed after it
        // runs.
        static const pid_t owner = getpid();
        static std::string removeAtExit = pattern;
        std::atexit([] {
            // A forked child inherits the handler; its exit must not delete the parent's folder.
            if (getpid() != owner) return;
            std::error_code ec;
            std::filesystem::remove_all(removeAtExit, ec);
        });
        return pattern;
    }();
    return dir;
}

void initEngine() {
    static const bool ready = [] {
        // Presence alone turns the echo on, even with an empty value.
        Log::setEcho(std::getenv("LIFELINE_FUZZ_LOG") != nullptr);
        registerPlatformTypes();
        registerGameTypes();
        std::string error;
        if (!SceneManager::loadBuildList(error)) {
            std::fprintf(stderr, "fuzz: broken build list: %s\n", error.c_str());
            std::abort();
        }
        ProgressStore::instance().open(scratchDir() + "/progress.db");
        ui::initUi();
        Physics::init();
        registerPhysicsScenarioCommands();
        Audio::init(true);
        ads::Sandbox::instance().setHeadless(true);
        registerAdScenarioCommands();
        return true;
    }();
    (void)ready;
}

void require(bool ok, std::string_view what, std::string_view detail) {
    if (ok) return;
    // A string_view need not be zero-terminated, so its length is passed as the precision.
    std::fprintf(stderr, "fuzz: invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
    if (!detail.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
    std::abort();
}

} // namespace ll::fuzz
