// The scenario runner as a library: what it prints, its exit status, the fresh state every run
// starts from, launch order, dumps, screenshots and the commands subsystems register.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/core/reflection.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/host/log.h"
#include "platform/platform_types.h"
#include "platform/scenario/scenario_api.h"
#include "platform/scenario/scenario_runner.h"
#include "platform/store/progress_store.h"
#include "platform/host/host.h"
#include "tests/support/test_context.h"

namespace ll::scenario {
namespace {

namespace fs = std::filesystem;

// Drives the scenario runner in-process and checks its exit status, its printed text and the game
// state it leaves. The fixture writes two scenes and a build list into a temporary folder and
// points SceneManager and the progress store there; run() then hands script text to
// runScenarioText and captures the output. The status is 0 when the expectations held, 1 when one
// failed and 2 when an error ended the run. SceneManager, Log, Host and the store are reached
// through static calls and outlive a test, so SetUp saves the content folder and build list and
// TearDown restores them.
class ScenarioRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerPlatformTypes();
        Log::setEcho(false);
        // Listed out of order: launch takes the lowest build index, not the first entry.
        write("build_list.json", R"({"scenes": [
            {"index": 7, "names": ["Second"], "file": "scenes/second.json"},
            {"index": 3, "names": ["First", "AlsoFirst"], "file": "scenes/first.json"}]})");
        write("scenes/first.json", R"({"objects": [
            {"name": "Root", "components": [{"type": "ScenarioProbe", "label": "first"}],
             "children": [{"name": "Child", "active": false}]}]})");
        write("scenes/second.json", R"({"objects": [
            {"name": "Other", "components": [{"type": "ScenarioProbe", "label": "second"}]}]})");
        // Both are saved before anything replaces them and before the ASSERT below: when that
        // fails, gtest skips the test body but still runs TearDown, which writes these values
        // back.
        savedContent_ = SceneManager::contentDir();
        savedList_ = SceneManager::buildList();
        // Must come before loadBuildList, which takes no path and has to find the build_list.json
        // written above.
        SceneManager::setContentDir(dir_.string());
        std::string error;
        ASSERT_TRUE(SceneManager::loadBuildList(error)) << error;
        ProgressStore::instance().open((dir_ / "progress.db").string());
    }
    void TearDown() override {
        // Leaves no scene or engine state of the last script behind for the next test, and does so
        // before the content folder and build list are switched back.
        Engine::resetForRun();
        ProgressStore::instance().close();
        SceneManager::setContentDir(savedContent_);
        SceneManager::buildList() = savedList_;
        // The screenshot test installs a hook that captures a local string by reference. That
        // string is gone by now, so the hook must not stay installed.
        Host::setScreenshotHook({});
        Log::setEcho(true);
    }
    void write(const std::string& name, const std::string& text) { folder_.write(name, text); }

    // Runs scenario text; returns the exit status and fills `out` with what was printed.
    int run(const std::string& text, std::string& out, RunOptions options = {}) {
        std::ostringstream stream;
        // Replaces whatever stream the caller put in its options. They are passed by value, so the
        // pointer to this local stream does not reach the caller's copy.
        options.out = &stream;
        // The name given here is the prefix of reported positions, which is why the tests look for
        // "t.scenario:2:" and the like.
        const int rc = runScenarioText(text, "t.scenario", options);
        out = stream.str();
        return rc;
    }
    static std::string lastLine(const std::string& out) {
        // Trailing newlines go first; otherwise rfind would stop at the final one and the result
        // would be empty. For "middle\n1 passed, 1 failed\n" this gives "1 passed, 1 failed", and
        // text without a newline comes back whole.
        std::string s = out;
        while (!s.empty() && s.back() == '\n') s.pop_back();
        const size_t nl = s.rfind('\n');
        return nl == std::string::npos ? s : s.substr(nl + 1);
    }

    // Must stay declared above dir_: members are initialised in declaration order, and dir_ reads
    // folder_.path().
    test::TempFolder folder_{"runner"};
    const fs::path dir_{folder_.path()};
    std::string savedContent_;
    BuildList savedList_;
};

TEST_F(ScenarioRunnerTest, ExitStatusAndSummary) {
    std::string out;
    EXPECT_EQ(run("launch\nexpect scene First\nexpect active /Root\n", out), 0);
    EXPECT_EQ(lastLine(out), "2 passed, 0 failed");

    EXPECT_EQ(run("launch\nexpect scene Second\nexpect active /Root\nexpect inactive /Root\n", out), 1);
    EXPECT_NE(out.find("t.scenario:2: expected scene \"Second\", got \"First\""), std::string::npos) << out;
    EXPECT_NE(out.find("t.scenario:4: expected /Root inactive, got active"), std::string::npos) << out;
    EXPECT_EQ(lastLine(out), "1 passed, 2 failed");

    // An error ends the run even after failures; what ran before is still counted.
    EXPECT_EQ(run("launch\nexpect scene Second\nexpect active /Root\nfly away\nexpect active /Root\n", out), 2);
    EXPECT_NE(out.find("t.scenario:4: error: unknown command 'fly'"), std::string::npos) << out;
    EXPECT_EQ(lastLine(out), "1 passed, 1 failed");

    // A line that cannot be split into words is an error like an unknown command. The summary is
    // still printed last, with nothing counted because no expectation ran.
    EXPECT_EQ(run("launch\necho \"open\n", out), 2);
    EXPECT_NE(out.find("t.scenario:2: error: unterminated quote"), std::string::npos) << out;
    EXPECT_EQ(lastLine(out), "0 passed, 0 failed");
}

TEST_F(ScenarioRunnerTest, LoadByAnyOfItsNames) {
    std::string out;
    // `expect scene` accepts the alias the scene was loaded by. Loading Second then replaces the
    // first scene, so its /Root must be gone.
    EXPECT_EQ(run("load AlsoFirst\nexpect scene AlsoFirst\nexpect value ScenarioProbe.label first\nload Second\n"
                  "expect value ScenarioProbe.label second\nexpect destroyed /Root\n", out), 0) << out;
}

TEST_F(ScenarioRunnerTest, EveryRunStartsFresh) {
    std::string out;
    // Dirties as much state as it can: a counter, a quit request, the time scale, the quality, an
    // opened address, the platform and a delayed call that is still pending when the script ends.
    ASSERT_EQ(run("launch\ncall ScenarioProbe.increment\ncall ScenarioProbe.quitGame\ncall ScenarioProbe.setTimeScale 0\n"
                  "call ScenarioProbe.setQuality 0\ncall ScenarioProbe.openLink https://example.org\nplatform Android\n"
                  "call ScenarioProbe.incrementLater 5\nexpect value ScenarioProbe.totalIncrements 1\n", out), 0) << out;
    // Nothing of the previous run is left, except the store (that is the store's own business).
    EXPECT_EQ(run("expect destroyed /Root\nexpect count ScenarioProbe 0\nexpect timescale 1\nexpect quality 2\n"
                  "expect value ScenarioProbe.totalIncrements 0\nexpect nolog ~\"count\"\nlaunch\n"
                  "expect value ScenarioProbe.platform Desktop\nwait 6\nexpect value ScenarioProbe.count 0\n", out), 0) << out;
    // The absence of a quit request is proved by an expectation that has to fail, hence status 1
    // and a check of the message. The opened address below is tested the same way.
    EXPECT_EQ(run("expect quit\n", out), 1);
    EXPECT_NE(out.find("expected a request to quit, got no request to quit"), std::string::npos);
    EXPECT_EQ(run("expect url \"https://example.org\"\n", out), 1);
    EXPECT_NE(out.find("got no address opened"), std::string::npos);
}

TEST_F(ScenarioRunnerTest, DumpPrintsTheObjectAsJson) {
    std::string out;
    ASSERT_EQ(run("launch\ncall ScenarioProbe.add 4\ndump /Root\n", out), 0) << out;
    // The summary line follows the JSON in the output. It holds no brace, so cutting after the
    // last '}' leaves just the JSON object.
    const std::string json = out.substr(0, out.rfind('}') + 1);
    const Json j = Json::parse(json);
    EXPECT_EQ(j["name"], "Root");
    EXPECT_EQ(j["path"], "/Root");
    EXPECT_EQ(j["active"], true);
    // ASSERT rather than EXPECT, because the lines below index element 0 and must not run on an
    // empty array.
    ASSERT_EQ(j["components"].size(), 1u);
    EXPECT_EQ(j["components"][0]["component"], "ScenarioProbe");
    EXPECT_EQ(j["components"][0]["count"], 4);
    EXPECT_EQ(j["components"][0]["label"], "first");
    ASSERT_EQ(j["children"].size(), 1u);
    EXPECT_EQ(j["children"][0]["name"], "Child");
    EXPECT_EQ(j["children"][0]["active"], false);

    // Without a selector, dump describes the whole world: the scene, its build index (3, the
    // lowest in the list), the root objects and the static values.
    ASSERT_EQ(run("launch\ndump\n", out), 0) << out;
    const Json world = Json::parse(out.substr(0, out.rfind('}') + 1));
    EXPECT_EQ(world["scene"], "First");
    EXPECT_EQ(world["buildIndex"], 3);
    EXPECT_EQ(world["objects"][0]["name"], "Root");
    EXPECT_EQ(world["values"]["ScenarioProbe.totalIncrements"], 0);
}

TEST_F(ScenarioRunnerTest, ScreenshotsNeedAWindowAndARenderer) {
    std::string out;
    // Without a window a screenshot is only skipped with a note. The status stays 0 and the
    // summary counts nothing, so the same script can run headless.
    EXPECT_EQ(run("screenshot shot.png\n", out), 0);
    EXPECT_NE(out.find("t.scenario:1: note: screenshot shot.png skipped: screenshots need a window"), std::string::npos) << out;
    EXPECT_EQ(lastLine(out), "0 passed, 0 failed");

    RunOptions windowed;
    windowed.windowed = true;
    // No hook is installed yet, so a windowed run has nothing to take the picture with, and that
    // is an error instead of a skip.
    EXPECT_EQ(run("screenshot shot.png\n", out, windowed), 2);
    EXPECT_NE(out.find("error: screenshot shot.png: this build has no renderer"), std::string::npos) << out;

    std::string taken;
    // The hook reports failure by returning false and filling error; the runner puts that text
    // after "failed:" and ends with status 2.
    Host::setScreenshotHook([&](const std::string& file, std::string& error) {
        if (file == "bad.png") {
            error = "disk full";
            return false;
        }
        taken = file;
        return true;
    });
    EXPECT_EQ(run("screenshot shot.png\n", out, windowed), 0) << out;
    EXPECT_EQ(taken, "shot.png");
    EXPECT_EQ(run("screenshot bad.png\n", out, windowed), 2);
    EXPECT_NE(out.find("screenshot bad.png failed: disk full"), std::string::npos) << out;
}

TEST_F(ScenarioRunnerTest, FramesGoThroughTheGivenDriverUntilItStops) {
    int frames = 0;
    RunOptions options;
    options.frame = [&](float seconds) {
        EXPECT_FLOAT_EQ(seconds, kFrameSeconds);
        // Calls 1 to 4 return true and the fifth returns false, which tells the runner that the
        // window has closed.
        return ++frames < 5;
    };
    std::string out;
    EXPECT_EQ(run("frames 3\nwait 0.0167\nframes 10\necho never\n", out, options), 2);
    EXPECT_EQ(frames, 5);
    EXPECT_NE(out.find("t.scenario:3: error: the window was closed"), std::string::npos) << out;
    EXPECT_EQ(out.find("never"), std::string::npos);
}

// A host whose loop is not ours (a browser page) drives the same run a step at a time: each step
// runs exactly one frame, the lines between frames going with it, and the report, the result and
// the frames are those of the run in one go.
TEST_F(ScenarioRunnerTest, SteppedRunTakesAFrameAStepAndEndsAsTheWholeRun) {
    // /Root/Child is inactive in the scene file, so the `until` runs out of time and gives the one
    // failure; `expect shown /Root` gives the one pass.
    write("run.scenario", "load First\nframes 3\necho middle\nuntil shown /Root/Child within 0.05\n"
                          "expect shown /Root\nframes 0\necho done\n");
    const std::string path = (dir_ / "run.scenario").string();
    int frames = 0;
    std::ostringstream stepped, whole;
    RunOptions options;
    options.frame = [&](float) {
        ++frames;
        return true;
    };
    options.out = &stepped;
    // This local hides the fixture's run() for the rest of the test, so the whole run below calls
    // runScenarioFile directly.
    ScenarioRun run(path, options);
    int steps = 0;
    while (run.step()) {
        ++steps;
        EXPECT_EQ(frames, steps) << "step " << steps << " ran " << frames << " frames in all";
    }
    EXPECT_EQ(run.result(), 1);
    const int steppedFrames = frames;
    // Three frames come from `frames 3` and three from the `until` using up its 0.05 seconds;
    // `frames 0` adds none.
    EXPECT_EQ(steppedFrames, 3 + 3) << stepped.str();

    // The frame lambda counts into this same variable for both runs, so it has to start again from
    // zero.
    frames = 0;
    options.out = &whole;
    EXPECT_EQ(runScenarioFile(path, options), 1);
    EXPECT_EQ(frames, steppedFrames);
    EXPECT_EQ(stepped.str(), whole.str());
    EXPECT_NE(whole.str().find("middle\n"), std::string::npos) << whole.str();
    EXPECT_EQ(lastLine(whole.str()), "1 passed, 1 failed");

    // A file that cannot be read has ended before the first step, as a whole run would.
    std::ostringstream missing;
    options.out = &missing;
    ScenarioRun none((dir_ / "missing.scenario").string(), options);
    EXPECT_FALSE(none.step());
    EXPECT_EQ(none.result(), 2);
    EXPECT_NE(missing.str().find("missing.scenario: error: "), std::string::npos) << missing.str();
}

TEST_F(ScenarioRunnerTest, RegisteredCommandsAndExpectationsAreDispatched) {
    // Static, so the captureless handlers below can reach them and they stay alive after the test
    // body returns; this test does not unregister the handlers.
    static std::vector<std::string> seen;
    static bool flag = false;
    // Statics keep their values when the test is repeated in one process, so both are set back by
    // hand.
    seen.clear();
    flag = false;
    registerCommand("testflag", [](const Args& args) {
        if (args.size() != 1) throw ScenarioError("usage: testflag on|off");
        seen.push_back(args[0]);
        flag = args[0] == "on";
    });
    // An expectation returns whether it holds and fills in both texts; the runner joins them as
    // "expected flag on, got flag off".
    registerExpectation("testflag", [](const Args& args, std::string& expected, std::string& got) {
        expected = "flag " + args.at(0);
        got = flag ? "flag on" : "flag off";
        return flag == (args.at(0) == "on");
    });
    Engine::addRunReset("testflag", [] { flag = false; });
    std::string out;
    EXPECT_EQ(run("testflag on\nexpect testflag on\ntestflag \"off\"\nexpect testflag on\nuntil testflag off within 1\n", out), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"on", "off"}));
    EXPECT_NE(out.find("t.scenario:4: expected flag on, got flag off"), std::string::npos) << out;
    EXPECT_EQ(lastLine(out), "2 passed, 1 failed");
    // A registered command's error ends the run like any other.
    EXPECT_EQ(run("testflag\n", out), 2);
    EXPECT_NE(out.find("t.scenario:1: error: usage: testflag on|off"), std::string::npos) << out;
    // Resets run when a scenario starts.
    flag = true;
    // The flag was raised from C++ and the script never touches it, so only the registered reset
    // can make this pass.
    EXPECT_EQ(run("expect testflag off\n", out), 0) << out;
}

TEST_F(ScenarioRunnerTest, ArgumentsAreChecked) {
    struct Case {
        const char* script;
        const char* message;
    };
    // Each script must end with status 2 and contain the message. Quoting matters: "3" in quotes
    // is text and not an integer, and a quoted command name is refused. Rows that need a live
    // ScenarioProbe or /Root launch first.
    const Case cases[] = {
        {"launch\ncall ScenarioProbe.add\n", "ScenarioProbe.add needs an integer argument"},
        {"launch\ncall ScenarioProbe.add 1.5\n", "bad number '1.5'"},
        {"launch\ncall ScenarioProbe.add \"3\"\n", "ScenarioProbe.add needs an integer argument"},
        {"launch\ncall ScenarioProbe.increment 3\n", "ScenarioProbe.increment takes no argument"},
        {"launch\ncall ScenarioProbe.fly\n", "ScenarioProbe has no method fly"},
        {"launch\ncall ScenarioProbe\n", "expected Type.method"},
        {"launch\nset ScenarioProbe.doubled 3\n", "ScenarioProbe.doubled cannot be set"},
        {"launch\nset ScenarioProbe.nothing 3\n", "ScenarioProbe has no field or value nothing"},
        {"launch\nexpect value ScenarioProbe.label first ~1\n", "a tolerance does not apply"},
        {"launch\nexpect active ScenarioProbe.count\n", "does not refer to an object"},
        {"launch\nexpect active ScenarioProbe.targets[x]\n", "bad selector"},
        {"launch\nexpect active\n", "usage: expect active SELECTOR"},
        {"frames -1\n", "out of range"},
        {"wait -2\n", "wait needs 0 to"},
        {"until scene First within soon\n", "bad number 'soon'"},
        {"until\n", "usage: until"},
        {"until flying /Root\n", "unknown expectation 'flying'"},
        {"key Hyperspace down\n", "unknown key 'Hyperspace'"},
        {"key Space sideways\n", "expected down or up"},
        {"pointer 1 2 hover\n", "expected down, move or up"},
        {"platform Windows\n", "unknown platform 'Windows'"},
        {"store put a 1\n", "unknown store command 'put'"},
        {"expect quality 3\n", "out of range"},
        {"launch\nexpect interactable /Root true\n", "has no Button"},
        {"\"launch\"\n", "a command name cannot be quoted"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(run(c.script, out), 2) << c.script << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.script << "\n" << out;
    }
}

// A number a float cannot hold is refused wherever the runner makes a float of it, as nan and inf
// are, instead of becoming an infinity in the game (`move`, a physics command, is shown by
// tests/scenarios/failing/runner_move_beyond_float.scenario).
TEST_F(ScenarioRunnerTest, NumbersBeyondAFloatAreRefused) {
    struct Case {
        const char* script;
        const char* message;
    };
    // The largest float is about 3.4028e38. The values 4e38, 1e39 and 1e300 all fit a double, so
    // parsing alone would accept them and the range has to be checked before narrowing. `set`
    // words its error differently from the other commands.
    const Case cases[] = {
        {"launch\nset ScenarioProbe.amount 1e39\n", "t.scenario:2: error: cannot set ScenarioProbe.amount to 1e39: number out of range"},
        {"launch\nset ScenarioProbe.amount -1e39\n", "cannot set ScenarioProbe.amount to -1e39: number out of range"},
        {"launch\nset ScenarioProbe.amount nan\n", "cannot set ScenarioProbe.amount to nan: expected a number"},
        {"launch\ncall ScenarioProbe.setAmount 1e39\n", "t.scenario:2: error: bad number '1e39': beyond the range of a float"},
        {"pointer 4e38 0 down\n", "t.scenario:1: error: bad number '4e38': beyond the range of a float"},
        {"launch\nexpect position /Root 0 0 1e39\n", "t.scenario:2: error: bad number '1e39': beyond the range of a float"},
        {"launch\nexpect rotation /Root 1e300 0 0\n", "bad number '1e300': beyond the range of a float"},
        {"launch\nexpect position /Root nan 0 0\n", "t.scenario:2: error: bad number 'nan'"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(run(c.script, out), 2) << c.script << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.script << "\n" << out;
    }
    // The largest float still goes through.
    std::string out;
    // 3.4e38 lies just under the limit, so this catches a range check that is too strict, for both
    // signs and through both `set` and `call`.
    EXPECT_EQ(run("launch\nset ScenarioProbe.amount 3.4e38\nexpect value ScenarioProbe.amount 3.4e38\n"
                  "call ScenarioProbe.setAmount -3.4e38\nexpect value ScenarioProbe.amount -3.4e38\n", out), 0) << out;
}

// --script names something that is not a readable scenario file: an error naming it, not an
// empty run that passes.
TEST_F(ScenarioRunnerTest, ScriptPathThatIsNoReadableFileIsAnError) {
    fs::create_directories(dir_ / "folder.scenario");
    write("locked.scenario", "launch\n");
    fs::permissions(dir_ / "locked.scenario", fs::perms::none);
    // Permission bits do not stop root, so a test run as root can still open the locked file.
    // Trying it here shows whether that case can be tested at all.
    const bool rootReadsAnything = std::ifstream(dir_ / "locked.scenario").good();
    struct Case {
        fs::path path;
        const char* message;
    };
    const Case cases[] = {
        {dir_ / "folder.scenario", "is a directory, not a scenario file"},
        {dir_ / "missing.scenario", "cannot read the scenario file: No such file or directory"},
        {dir_ / "locked.scenario", "cannot read the scenario file: Permission denied"},
    };
    for (const Case& c : cases) {
        if (rootReadsAnything && c.path.filename() == "locked.scenario") continue;
        std::ostringstream stream;
        RunOptions options;
        options.out = &stream;
        EXPECT_EQ(runScenarioFile(c.path.string(), options), 2) << c.path;
        // The prefix is the path with no line number, since the failure comes before any line of
        // the script is read.
        EXPECT_NE(stream.str().find(c.path.string() + ": error: "), std::string::npos) << stream.str();
        EXPECT_NE(stream.str().find(c.message), std::string::npos) << stream.str();
    }
}

} // namespace
} // namespace ll::scenario
