// The lifeline executable as a user starts it: options, exit statuses, the missing display, the
// build list check and where the progress goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

namespace fs = std::filesystem;

// Runs the game with `args` (and the tests' scenes) to its end; `options` adds or leaves out
// environment variables.
RunResult runGame(const std::vector<std::string>& args, const ChildProcess::Options& options = {}) {
    // The result holds both the exit status and the printed text, so a test can print r.output
    // beside a failed status check.
    return runProcess(LL_LIFELINE_EXE, withTestScenes(args), options);
}

// GoogleTest builds a new fixture object for each test, so folder_ is made anew each time and
// files belong to one test only.
class CommandLineTest : public ::testing::Test {
protected:
    // Returns the path of the written file, ready to be passed to --script or --scenes. The name
    // may carry a subfolder, as in "more/list.json".
    std::string write(const std::string& name, const std::string& text) { return folder_.write(name, text); }
    TempFolder folder_{"cli"};
    // Must stay below folder_: members are initialised in the order of their declaration, and this
    // one reads folder_.path().
    const fs::path dir_{folder_.path()};
};

TEST_F(CommandLineTest, WrongOptionsAreNamedAndExitWithTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The near misses matter here. After --script, --headless counts as the next option and not as
    // a file name, whereas -800x480 after --size is taken as its value and refused for its form.
    // 8x4 has the right form but lies below the minimum of 16, and android fails because platform
    // names are matched with their case.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"level3"}, "unexpected argument 'level3'"},
        {{"--script"}, "option --script needs a FILE"},
        {{"--script", "--headless"}, "option --script needs a FILE"},
        {{"--store="}, "option --store needs a non-empty path"},
        {{"--platform", "Windows"}, "option --platform expects Android, iOS or Desktop, got 'Windows'"},
        {{"--platform=android"}, "option --platform expects Android, iOS or Desktop, got 'android'"},
        {{"--headless", "--headless"}, "option --headless is given more than once"},
        {{"--help=yes"}, "option --help takes no value"},
        {{"--size", "2340"}, "option --size expects WIDTHxHEIGHT in pixels from 16 to 16384, e.g. 2340x1080, got '2340'"},
        {{"--size=2340x1080x2"}, "option --size expects WIDTHxHEIGHT"},
        {{"--size", "-800x480"}, "option --size expects WIDTHxHEIGHT"},
        {{"--size", "8x4"}, "option --size expects WIDTHxHEIGHT"},
        {{"--size", "800 x480"}, "option --size expects WIDTHxHEIGHT"},
    };
    for (const Case& c : cases) {
        const RunResult r = runGame(c.args);
        EXPECT_EQ(r.status, 2) << c.message << "\n" << r.output;
        // The message must follow the program's name directly. The shorter --size messages check
        // only how the text begins, so the full wording is pinned by the 2340 case alone.
        EXPECT_NE(r.output.find("lifeline: " + c.message), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("--help"), std::string::npos) << r.output;
    }
}

TEST_F(CommandLineTest, HelpAndVersion) {
    RunResult r = runGame({"--version"});
    EXPECT_EQ(r.status, 0);
    // Compared whole, not searched: a stray log line before or after the version would fail here.
    EXPECT_EQ(r.output, std::string("lifeline ") + LL_VERSION + "\n");
    r = runGame({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* o : {"--headless", "--script FILE", "--store PATH", "--platform NAME", "--help", "--version"})
        EXPECT_NE(r.output.find(o), std::string::npos) << o;
}

TEST_F(CommandLineTest, NoDisplayIsOneClearLine) {
    // SDL_VIDEODRIVER goes too, because a value such as dummy would let SDL start without a
    // display. The store path keeps this run's database inside the test's folder.
    const RunResult r = runGame({"--store", (dir_ / "p.db").string()}, ChildProcess::Options::leavingOut({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}));
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("no display could be opened"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
    // Exactly one newline means the message stands alone, with no log lines around it.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

TEST_F(CommandLineTest, BrokenBuildListNamesFileAndEntry) {
    // Entry 0 is complete and entry 1 lacks its file. Entries are counted from 0, so the message
    // expected below says entry 1 for the second one.
    write("content/build_list.json", R"({"scenes": [{"index": 0, "names": ["Splash"], "file": "scenes/s.json"},
                                                   {"index": 1, "names": ["Menu"]}]})");
    const std::string script = write("s.scenario", "echo hi\n");
    const RunResult r = runGame({"--headless", "--script", script}, ChildProcess::Options::adding({"LIFELINE_CONTENT=" + (dir_ / "content").string()}));
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("build_list.json: entry 1: needs a \"file\""), std::string::npos) << r.output;
    // The script's only line is an echo, so its missing text shows that the bad list ended the run
    // before the scenario began.
    EXPECT_EQ(r.output.find("hi\n"), std::string::npos) << r.output;
}

// --scenes adds a build list of the tests' scenes, its files relative to its own folder; the
// game's own list never holds them. A list that breaks or takes a name or an index of the game's
// own stops the start, naming the file and the entry.
TEST_F(CommandLineTest, TestScenesComeFromTheirOwnBuildList) {
    // One load and one expect: only the expect is counted, hence "1 passed" below.
    const std::string script = write("s.scenario", "load RunnerTest\nexpect active /Probe\n");
    RunResult r = runGame({"--headless", "--script", script});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("1 passed, 0 failed"), std::string::npos) << r.output;

    write("more/RunnerTest.json", R"({"objects": [{"name": "Other", "components": []}]})");
    struct Case {
        const char* list;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {R"({"scenes": [{"index": 20, "names": ["RunnerTest"], "file": "RunnerTest.json"}]})", 2,
         "s.scenario:2: error: selector /Probe matches nothing"},
        {R"({"scenes": [{"index": 0, "names": ["Mine"], "file": "RunnerTest.json"}]})", 2,
         "list.json: entry 0: build index 0 is the game's own already"},
        {R"({"scenes": [{"index": 60, "names": ["Gameplay"], "file": "RunnerTest.json"}]})", 2,
         "list.json: entry 0: scene name Gameplay is the game's own already"},
        {R"({"scenes": [{"index": 60, "names": ["Mine"]}]})", 2, "list.json: entry 0: needs a \"file\""},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same list.json; every run is a new process and so reads the
        // current text.
        const std::string list = write("more/list.json", c.list);
        r = runGame({"--headless", "--scenes", list, "--script", script});
        EXPECT_EQ(r.status, c.status) << c.list << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.list << "\n" << r.output;
    }
    // A list that was asked for but does not exist stops the run; it does not count as an empty
    // one.
    r = runGame({"--headless", "--scenes", (dir_ / "none.json").string(), "--script", script});
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("none.json: cannot read the build list"), std::string::npos) << r.output;
}

TEST_F(CommandLineTest, MissingScriptIsAnError) {
    const RunResult r = runGame({"--headless", "--script", (dir_ / "none.scenario").string()});
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("none.scenario: error: cannot read the scenario file"), std::string::npos) << r.output;
    // The summary is printed even though no line of a scenario ran.
    EXPECT_NE(r.output.find("0 passed, 0 failed"), std::string::npos) << r.output;
}

TEST_F(CommandLineTest, StoreOptionKeepsProgressAndScenariosOtherwiseStartEmpty) {
    // Nothing here creates the folder sub, so the first run has to make it before it can open the
    // database.
    const std::string db = (dir_ / "sub" / "progress.db").string();
    // Begins by expecting an absent value, so this script passes only on an empty store. That is
    // what makes it useful again for the runs without --store.
    const std::string put = write("put.scenario", "expect store seen absent\nstore set seen 4\nstore settext name Ann\n");
    const std::string check = write("check.scenario", "expect store seen 4\nexpect storetext name \"Ann\"\n");
    const std::string empty = write("empty.scenario", "expect store seen absent\nexpect storetext name absent\n");
    const fs::path tmp = dir_ / "tmp";
    fs::create_directories(tmp);
    // Gives the runs a temporary folder of their own, so that the emptiness check at the end sees
    // nothing from other programs.
    const auto env = ChildProcess::Options::adding({"TMPDIR=" + tmp.string()});

    RunResult r = runGame({"--headless", "--store", db, "--script", put}, env);
    // Stops the test on failure, since the next run reads what this one stored.
    ASSERT_EQ(r.status, 0) << r.output;
    r = runGame({"--headless", "--script", check, "--store", db}, env);
    EXPECT_EQ(r.status, 0) << r.output;

    // Without --store every run has a fresh database of its own, removed afterwards.
    r = runGame({"--headless", "--script", put}, env);
    EXPECT_EQ(r.status, 0) << r.output;
    // The run before this one stored both values; finding them absent shows that its database was
    // not reused.
    r = runGame({"--headless", "--script", empty}, env);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::is_empty(tmp)) << "temporary store left behind";
}

TEST_F(CommandLineTest, PlatformOptionIsWhatTheGameBelieves) {
    // Two expects hold under iOS from the option and the third after the script switches to
    // Desktop, which makes the 3 passed below.
    const std::string script = write("p.scenario",
                                     "load RunnerTest\nexpect value ScenarioProbe.platform iOS\nexpect value ScenarioProbe.mobile true\n"
                                     "platform Desktop\nexpect value ScenarioProbe.mobile false\n");
    const RunResult r = runGame({"--headless", "--platform", "iOS", "--script", script});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("3 passed, 0 failed"), std::string::npos) << r.output;
}

TEST_F(CommandLineTest, SizeOptionIsTheScreenAScenarioStartsWith) {
    // A safe area that leaves the left third out pushes the garage's right edge off the screen;
    // the report names the screen the run started with, and `screen` changes it.
    const std::string script = write("s.scenario",
                                     "load shop\nsafearea 700 0 0 0\nexpect layout\nscreen 1024 768\nexpect layout\n");
    const RunResult r = runGame({"--headless", "--size", "2340x1080", "--script", script});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("s.scenario:3: expected a clean layout at 2340x1080, got "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("/Canvas/ShopPanel/Showroom/Slot4/Name leaves the screen"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("expected a clean layout at 1024x768"), std::string::npos) << r.output;
}

TEST_F(CommandLineTest, ExitStatusFollowsTheScenario) {
    const std::string pass = write("pass.scenario", "load RunnerTest\nexpect scene RunnerTest\n");
    const std::string fail = write("fail.scenario", "load RunnerTest\nexpect scene Elsewhere\n");
    EXPECT_EQ(runGame({"--headless", "--script", pass}).status, 0);
    const RunResult r = runGame({"--headless", "--script", fail});
    EXPECT_EQ(r.status, 1);
    const std::string& out = r.output;
    // The report gives the script's line along with the wanted and the actual scene, so the
    // failure is shown to come from the comparison and not from the load.
    EXPECT_NE(out.find("fail.scenario:2: expected scene \"Elsewhere\", got \"RunnerTest\""), std::string::npos) << out;
}

} // namespace
} // namespace ll::test
