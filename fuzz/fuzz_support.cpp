/*
 * Prepares one process for fuzzing: the first initEngine call creates the scratch folder, starts
 * the engine with its store there and installs the game; later calls do nothing. A failed setup or
 * a broken invariant prints to stderr and aborts.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "game/install_game.h"
#include "platform/engine/engine.h"

namespace ll::fuzz {

const std::string& scratchDir() {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lifeline-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "fuzz: cannot create a temporary folder from %s\n", pattern.c_str());
            std::abort();
        }
        static const pid_t owner = getpid();
        // Static because the atexit handler cannot capture; built before the handler is
        // registered, the string outlives it.
        static std::string removeAtExit = pattern;
        std::atexit([] {
            // A forked child inherits this handler and must not delete its parent's folder.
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
        EngineOptions options;
        options.echoLog = std::getenv("LIFELINE_FUZZ_LOG") != nullptr;
        options.storePath = scratchDir() + "/progress.db";
        std::string error;
        if (!Engine::start(options, error)) {
            std::fprintf(stderr, "fuzz: %s\n", error.c_str());
            std::abort();
        }
        installGame();
        return true;
    }();
    (void)ready;
}

void require(bool ok, std::string_view what, std::string_view detail) {
    if (ok) return;
    // A string_view need not be null-terminated, so its length goes in as the precision.
    std::fprintf(stderr, "fuzz: invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
    if (!detail.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
    std::abort();
}

} // namespace ll::fuzz
