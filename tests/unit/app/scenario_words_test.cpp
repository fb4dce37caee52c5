// Every word of the scenario language answers after the start-up that every entry point runs (the
// engine's start, then the game's install). The words live beside their subsystems and register
// from there: one whose registration is lost must not pass unnoticed, and an unknown word stays
// the error that ends the run.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "game/install_game.h"
#include "platform/engine/engine.h"
#include "platform/scenario/scenario_runner.h"
#include "tests/support/test_context.h"

namespace ll::scenario {
namespace {

class ScenarioWordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineOptions options;
        options.echoLog = false;
        options.storePath = folder_.file("progress.db");
        std::string error;
        ASSERT_TRUE(Engine::start(options, error)) << error;
        installGame();
    }
    void TearDown() override { Engine::shutdown(); }
    // Runs one line as a whole scenario; returns what it printed.
    static std::string runLine(const std::string& line, int& rc) {
        std::ostringstream out;
        RunOptions options;
        options.out = &out;
        rc = runScenarioText(line + "\n", "words.scenario", options);
        return out.str();
    }

    test::TempFolder folder_{"scenario-words"};
};

TEST_F(ScenarioWordsTest, EveryCommandAndFormIsKnownAfterStartUp) {
    // Each word bare: most then stop at their usage line, which is the point: they were found.
    // (focus, background and foreground belong to the desktop window, registered by app/.)
    const char* const commands[] = {
        "launch", "load", "platform", "frames", "wait", "until", "tap", "press", "release", "key",
        "axis", "pointer", "tilt", "call", "set", "move", "moveto", "store", "ads", "clearads",
        "quality", "screen", "safearea", "expect", "clearlog", "dump", "echo", "screenshot",
        "activate", "deactivate",
    };
    for (const char* word : commands) {
        int rc = 0;
        const std::string out = runLine(word, rc);
        EXPECT_EQ(out.find("unknown command"), std::string::npos) << word << ":\n" << out;
    }
    const char* const forms[] = {
        "active", "inactive", "shown", "hidden", "destroyed", "text", "interactable", "value",
        "timescale", "count", "scene", "store", "storetext", "position", "localposition",
        "rotation", "kinematic", "slider", "color", "animator", "volume", "quality", "playing",
        "pitch", "camera", "log", "nolog", "logcount", "logerror", "adcalls", "adrequests",
        "adshown", "adbanners", "url", "quit", "layout",
    };
    for (const char* form : forms) {
        for (const std::string& line : {std::string("expect ") + form, std::string("until ") + form + " within 0"}) {
            int rc = 0;
            const std::string out = runLine(line, rc);
            EXPECT_EQ(out.find("unknown expectation"), std::string::npos) << line << ":\n" << out;
        }
    }
}

TEST_F(ScenarioWordsTest, AnUnknownWordEndsTheRunNamingIt) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"jump /Probe", "words.scenario:1: error: unknown command 'jump'"},
        {"expect visible /Probe", "words.scenario:1: error: unknown expectation 'visible'"},
        {"until visible /Probe within 1", "words.scenario:1: error: unknown expectation 'visible'"},
        // A form is no command, and a command is no form.
        {"kinematic /Probe true", "words.scenario:1: error: unknown command 'kinematic'"},
        {"expect tap /Probe", "words.scenario:1: error: unknown expectation 'tap'"},
    };
    for (const Case& c : cases) {
        int rc = 0;
        const std::string out = runLine(c.line, rc);
        EXPECT_EQ(rc, 2) << c.line << ":\n" << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.line << ":\n" << out;
        EXPECT_NE(out.find("0 passed, 0 failed"), std::string::npos) << c.line << ":\n" << out;
    }
}

} // namespace
} // namespace ll::scenario
