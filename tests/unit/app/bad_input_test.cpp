// Bad input given to the real game: broken scene files, level catalogues, ad settings,
// scenarios and command lines. Each is refused or reported with a message that names the file
// and the line or object (checked word for word below), and the progress saved before is left
// as it was, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/store/progress_store.h"
#include "tests/support/child_process.h"
#include "tests/support/test_context.h"

namespace ll::test {
namespace {

namespace fs = std::filesystem;

// A scene file with objects nested `depth` levels deep.
std::string deepScene(int depth) {
    // Each level opens an object and its children array, so the nesting is 2 * depth + 2: depth 2
    // gives 6, and depth 10000 gives 20002, far beyond the limit of 256 that the message names.
    std::string s = "{\"objects\":[";
    for (int i = 0; i < depth; ++i) s += "{\"name\":\"N\",\"children\":[";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s + "]}";
}

// A value nested `depth` arrays deep.
std::string deepArray(int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }

// The level catalogue with entry 2 replaced by `entry` (or cut to `count` entries).
std::string catalogue(const std::string& entry, int count = 10) {
    std::string s = "{\n  \"levels\": [\n";
    for (int i = 0; i < count; ++i) {
        s += i == 2 && !entry.empty() ? "    " + entry : "    { \"time\": 100, \"objective\": \"Drive to the hospital.\" }";
        s += i + 1 < count ? ",\n" : "\n";
    }
    return s + "  ]\n}\n";
}

// One bad input and what the game must answer. The helper functions below fill it in for each kind
// of input, and the test body treats all kinds alike.
struct Case {
    const char* what;
    std::map<std::string, std::string> content;   // files of the content folder replaced ("tests/...": of the tests' scenes)
    std::string scenario;                         // the script run (empty: none)
    std::vector<std::string> args;                // command line before --store; empty: --headless --script
    int exitCode;
    std::vector<std::string> says;                // every one of these appears in the output
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages
// instead of a dump of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// Gives each case its own folder with a linked copy of the content, the tests' scenes and a
// progress file of known values. The bytes of that file are kept in before_ for the comparison
// after the run.
class BadInputTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        fs::create_directories(dir_ / "content" / "scenes");
        // The real content and the tests' scenes, each file linked, so that a case replaces only its own.
        const std::pair<fs::path, fs::path> folders[] = {{LL_CONTENT_DIR, dir_ / "content"},
                                                         {fs::path(LL_TEST_SCENES).parent_path(), dir_ / "tests" / "scenes"}};
        for (const auto& [real, copy] : folders)
            for (const auto& entry : fs::recursive_directory_iterator(real)) {
                // Folders are skipped here, since the parents of each linked file are made just
                // below. Files keep their path relative to the source folder, so
                // content/scenes/Gameplay.json is found at the same place in the copy.
                if (!entry.is_regular_file()) continue;
                const fs::path target = copy / fs::relative(entry.path(), real);
                fs::create_directories(target.parent_path());
                fs::create_symlink(entry.path(), target);
            }
        db_ = (dir_ / "progress.db").string();
        ProgressStore store;
        ASSERT_TRUE(store.open(db_));
        // The scripts try to set playerCash to 1, so a write that slips through shows up as a
        // change from 4321.
        ASSERT_TRUE(store.setInt("playerCash", 4321));
        ASSERT_TRUE(store.setInt("secondLocked", 1));
        ASSERT_TRUE(store.setInt("levelFourStars", 2));
        ASSERT_TRUE(store.setText("note", "saved before"));
        // Closed before the bytes are read, so that the snapshot is not taken from a file still
        // held open for writing.
        store.close();
        before_ = readFile(db_);
        // An unreadable file also reads as "", and two empty strings would compare equal at the
        // end and prove nothing.
        ASSERT_FALSE(before_.empty());
    }

    // Must stay declared before dir_, which is initialized from its path. Its destructor removes
    // the links and the progress file after the case.
    TempFolder folder_{"bad-input"};
    const fs::path dir_{folder_.path()};
    std::string db_;
    std::string before_;
};

// Puts the bad files in place, runs the real game to its end, then checks three things: the exit
// status, the expected messages, and that the progress file holds the same bytes and values as
// before.
TEST_P(BadInputTest, IsReportedClearlyAndTouchesNothingStored) {
    const Case& c = GetParam();
    for (const auto& [name, text] : c.content) {
        // A name such as tests/scenes/RunnerTest.json already starts at the case's folder; a name
        // such as levels.json is taken as relative to its content folder.
        const fs::path file = name.rfind("tests/", 0) == 0 ? dir_ / name : dir_ / "content" / name;
        // The link has to go first: opening it for writing would follow it and overwrite the real
        // content file.
        fs::remove(file);
        writeFile(file.string(), text);
    }
    const std::string script = (dir_ / "play.scenario").string();
    writeFile(script, c.scenario);
    std::vector<std::string> args = c.args;
    // Cases with arguments of their own do not get the script's path, so for them the script is
    // written but not named to the game.
    if (args.empty()) args = {"--headless", "--script", script};
    // These options come after the case's own. In the "missing value" case --script is therefore
    // followed by --store, and the game must not take that option for the file name.
    args.push_back("--store");
    args.push_back(db_);
    args.push_back("--scenes");
    args.push_back((dir_ / "tests" / "scenes" / "build_list.json").string());

    // The environment variable points the game at the linked content. Since --scenes is already
    // among the arguments, the build list is the copy in the case's folder.
    GameProcess game(args, {"LIFELINE_CONTENT=" + (dir_ / "content").string()});
    ASSERT_TRUE(game.started());
    // finish() reads the output to its end before waiting, so a long report cannot block the child
    // on a full pipe. A killed game gives -1, which matches no case's exit code.
    const int status = game.finish();
    // A copy, because the folder's prefix is cut out of it: a full path ending in
    // content/levels.json becomes just content/levels.json, the form used in the cases.
    std::string out = game.output();
    // Messages name files by their full path; the cases name them from the test's folder on.
    for (size_t p; (p = out.find(dir_.string() + "/")) != std::string::npos;) out.erase(p, dir_.string().size() + 1);

    EXPECT_EQ(status, c.exitCode) << out;
    // Each text is searched for on its own, so neither their order nor other output around them
    // matters.
    for (const std::string& text : c.says) EXPECT_NE(out.find(text), std::string::npos) << "lacks: " << text << "\n" << out;

    EXPECT_TRUE(fs::exists(db_));
    // A missing or empty -wal file passes; one with bytes in it means that a write went there
    // instead of into the main file. The existence check comes first because file_size throws for
    // a missing file.
    EXPECT_FALSE(fs::exists(db_ + "-wal") && fs::file_size(db_ + "-wal") > 0) << "something was written";
    // Compared before the store is opened again below, so that nothing this open does can affect
    // the result.
    EXPECT_EQ(readFile(db_), before_) << "the progress file changed";
    ProgressStore store;
    ASSERT_TRUE(store.open(db_));
    // The whole list is compared, so an added key fails as well as a lost one. The names are
    // expected in alphabetical order, not in the order SetUp stored them.
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"levelFourStars", "note", "playerCash", "secondLocked"}));
    EXPECT_EQ(store.getInt("playerCash"), 4321);
    EXPECT_EQ(store.getInt("secondLocked"), 1);
    EXPECT_EQ(store.getInt("levelFourStars"), 2);
    EXPECT_EQ(store.getText("note"), "saved before");
}

// A scene file case: RunnerTest.json replaced, then loaded; the write after the load must not run.
Case scene(const char* what, const std::string& text, std::vector<std::string> says) {
    says.insert(says.begin(), "play.scenario:1: error: cannot load RunnerTest: tests/scenes/RunnerTest.json");
    return {what, {{"tests/scenes/RunnerTest.json", text}}, "load RunnerTest\nstore set playerCash 1\n", {}, 2, says};
}

// A level catalogue case: the gameplay scene names levels.json.
Case levels(const char* what, const std::string& text, std::vector<std::string> says) {
    // The scene itself is the real one; the broken catalogue makes its load fail, so the script's
    // error names Gameplay and the case's own texts name the catalogue.
    says.insert(says.begin(), "play.scenario:1: error: cannot load Gameplay: content/scenes/Gameplay.json");
    return {what, {{"levels.json", text}}, "load Gameplay\nstore set playerCash 1\n", {}, 2, says};
}

// An ad settings case: the game reports and plays on with the ads it can serve.
Case ads(const char* what, const std::string& text, std::vector<std::string> says) {
    // Unlike the other kinds, these end with exit status 0: the shop loads, three frames run, and
    // the script itself confirms that the stored 4321 is readable.
    return {what, {{"ads.json", text}}, "load shop\nframes 3\nexpect store playerCash 4321\n", {}, 0, says};
}

Case scenario(const char* what, const std::string& text, std::vector<std::string> says) {
    // No content is replaced, as the script text is itself the bad input.
    return {what, {}, text, {}, 2, says};
}

Case commandLine(const char* what, std::vector<std::string> args, std::vector<std::string> says) {
    // The arguments alone must cause the refusal with status 2; the script's path is not among
    // them.
    return {what, {}, "store set playerCash 1\n", args, 2, says};
}

const std::string kMinimal = R"({"objects":[{"name":"Root","children":[{"name":"Kid"}]}]})";

INSTANTIATE_TEST_SUITE_P(
    Scenes, BadInputTest,
    ::testing::Values(
        scene("syntax error", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}",
              {"RunnerTest.json:2:16: syntax error: parse error at line 2, column 16"}),
        scene("unknown component type",
              R"({"objects":[{"name":"Root","children":[{"name":"Kid","components":[{"type":"NoSuchThing"}]}]}]})",
              {"RunnerTest.json: /Root/Kid: unknown component type NoSuchThing"}),
        scene("unknown field", R"({"objects":[{"name":"Root","components":[{"type":"TextLabel","colour":3}]}]})",
              {"RunnerTest.json: /Root: TextLabel.colour: unknown field"}),
        scene("reference to a missing object",
              R"({"objects":[{"name":"Root","children":[{"name":"Kid","components":[{"type":"ScenarioProbe","target":"/Root/Nowhere"}]}]}]})",
              {"RunnerTest.json: /Root/Kid: ScenarioProbe.target: no object at path /Root/Nowhere"}),
        scene("text field given a number", R"({"objects":[{"name":"Root","components":[{"type":"TextLabel","text":5}]}]})",
              {"RunnerTest.json: /Root: TextLabel.text: expected a text"}),
        scene("objects nested 10000 deep", deepScene(10000),
              {"RunnerTest.json:1:", ": arrays and objects nested deeper than 256 levels"}),
        scene("a field nested 10000 arrays deep",
              R"({"objects":[{"name":"Root","components":[{"type":"TextLabel","text":)" + deepArray(10000) + "}]}]}",
              {"RunnerTest.json:1:", ": arrays and objects nested deeper than 256 levels"}),
        scene("a number no double holds", "{\"objects\":[\n{\"name\":\"Root\",\"position\":[0, 1e400, 0]}]}",
              {"RunnerTest.json:2:31: number out of range: 1e400"}),
        scene("a position no float holds", R"({"objects":[{"name":"Root","position":[0,0,1e39]}]})",
              {"RunnerTest.json: /Root: position: number out of range"}),
        scene("a float field no float holds",
              R"({"objects":[{"name":"Root","components":[{"type":"TextLabel","fontSize":-3e38,"color":[1,1,1,1e300]}]}]})",
              {"RunnerTest.json: /Root: TextLabel.color: number out of range"}),
        scene("an integer field beyond 32 bits",
              R"({"objects":[{"name":"Root","components":[{"type":"ScenarioProbe","count":99999999999999999999}]}]})",
              {"RunnerTest.json: /Root: ScenarioProbe.count: integer out of range"}),
        scene("NaN as a text", R"({"objects":[{"name":"Root","position":["NaN",0,0]}]})",
              {"RunnerTest.json: /Root: position must be an array of 3 numbers"}),
        scene("NaN as a text in a float field",
              R"({"objects":[{"name":"Root","components":[{"type":"TextLabel","fontSize":"NaN"}]}]})",
              {"RunnerTest.json: /Root: TextLabel.fontSize: expected a number"}),
        scene("NaN unquoted", "{\"objects\":[{\"name\":\"Root\",\"scale\":[NaN,1,1]}]}",
              {"RunnerTest.json:1:37: syntax error"}),
        scene("an empty file", "", {"RunnerTest.json:1:1: syntax error"}),
        scene("not a scene", "[1, 2, 3]", {"RunnerTest.json: a scene file must be a JSON object with an \"objects\" array"}),
        scene("a zero byte in a name", std::string("{\"objects\":[{\"name\":\"A") + '\0' + "B\"}]}",
              {"RunnerTest.json:1:", "syntax error"})));

INSTANTIATE_TEST_SUITE_P(
    Catalogues, BadInputTest,
    ::testing::Values(
        levels("syntax error", "{\n  \"levels\": [\n    { \"time\": 100 \"objective\": \"x\" }\n  ]\n}\n",
               {"Gameplay.json: /GameManager: GameManager.mPellion: content/levels.json:3:29: syntax error"}),
        levels("nine levels", catalogue("", 9),
               {"content/levels.json: 9 entries, expected 10 (one per level 0 to 9): level 9 has no entry"}),
        levels("time as a text", catalogue(R"({ "time": "ten", "objective": "Go." })"),
               {"content/levels.json: entry 2: time: expected a number of seconds, got \"ten\""}),
        levels("negative time", catalogue(R"({ "time": -5, "objective": "Go." })"),
               {"content/levels.json: entry 2: time: -5 is negative"}),
        levels("huge time", catalogue(R"({ "time": 1e400, "objective": "Go." })"),
               {"content/levels.json:5:", "number out of range: 1e400"}),
        levels("empty objective", catalogue(R"({ "time": 90, "objective": "  " })"),
               {"content/levels.json: entry 2: objective: the text is empty"}),
        levels("unknown key", catalogue(R"({ "time": 90, "objective": "Go.", "bonus": 3 })"),
               {"content/levels.json: entry 2: unknown key \"bonus\""})));

INSTANTIATE_TEST_SUITE_P(
    AdSettings, BadInputTest,
    ::testing::Values(
        ads("syntax error", "{\n  \"admobAndroidAapID\": \n", {"content/ads.json: syntax error at line 3, column 1"}),
        ads("not an object", "[1, 2]", {"content/ads.json: the ad settings must be a JSON object"}),
        ads("an identifier as a number", R"({"admobAndroidBannerID": 42})",
            {"content/ads.json: \"admobAndroidBannerID\" must be a non-empty text; it is ignored"}),
        ads("a value of the build in the file", R"({"videoNetworkGameId": "1234567"})",
            {"content/ads.json: \"videoNetworkGameId\" is not an ad setting; it is ignored"}),
        ads("a delay as a text", R"({"sandbox": {"loadDelaySeconds": "soon"}})",
            {"content/ads.json: sandbox.loadDelaySeconds must be a number of seconds, 0 or more"}),
        ads("a number no double holds", "{\"sandbox\": {\"videoSeconds\": -1e999}}",
            {"content/ads.json: number out of range: -1e999 at line 1, column 30"})));

INSTANTIATE_TEST_SUITE_P(
    Scenarios, BadInputTest,
    ::testing::Values(
        scenario("unterminated quote", "store set playerCash 1\necho \"no end\n",
                 {"play.scenario:2: error: unterminated quote starting at column 6", "0 passed, 0 failed"}),
        scenario("unknown command", "jump /Canvas\nstore set playerCash 1\n",
                 {"play.scenario:1: error: unknown command 'jump'"}),
        scenario("bad number", "frames ten\nstore set playerCash 1\n", {"play.scenario:1: error: ", "'ten'"}),
        scenario("bad store value", "store set playerCash lots\n", {"play.scenario:1: error: ", "'lots'"}),
        scenario("missing argument", "tap\nstore set playerCash 1\n", {"play.scenario:1: error: usage: tap SELECTOR"}),
        scenario("bad store fault switch", "store fail maybe\nstore set playerCash 1\n",
                 {"play.scenario:1: error: store fail: expected on or off, got 'maybe'"}),
        scenario("a NUL byte", std::string("echo a") + '\0' + "b\nstore set playerCash 1\n",
                 {"play.scenario:1: error: the line holds a NUL byte"})));

// An option that needs a value must not swallow the option after it: "--script --headless" is
// reported as a missing FILE. A flag is refused both with a value attached and when repeated, even
// though the repetition says nothing new.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, BadInputTest,
    ::testing::Values(
        commandLine("unknown option", {"--headless", "--fast"}, {"lifeline: unknown option '--fast' (see lifeline --help)"}),
        commandLine("missing value", {"--headless", "--script"}, {"lifeline: option --script needs a FILE"}),
        commandLine("value forgotten before the next option", {"--script", "--headless"},
                    {"lifeline: option --script needs a FILE"}),
        commandLine("unknown platform", {"--headless", "--platform", "Foo"},
                    {"lifeline: option --platform expects Android, iOS or Desktop, got 'Foo'"}),
        commandLine("stray argument", {"--headless", "play"}, {"lifeline: unexpected argument 'play'"}),
        commandLine("flag with a value", {"--headless=yes"}, {"lifeline: option --headless takes no value"}),
        commandLine("option twice", {"--headless", "--headless"}, {"lifeline: option --headless is given more than once"})));

} // namespace
} // namespace ll::test
