// Splitting scenario lines into words: quotes, escapes, comments and malformed lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scenario/scenario_script.h"

namespace ll::scenario {
namespace {

// Table rows pair a raw line with the words expected from it and a quoted flag for each word; the
// tests run them through splitLine and compare position by position. The later tests move outward:
// an unclosed quote must fail with a message, parseScript must keep original line numbers while
// dropping blank and comment lines, and loadScript must report an unreadable path. Errors come
// back through out-parameters, with false as the signal.
struct SplitCase {
    std::string line;
    std::vector<std::string> words;
    // True only when the whole word stood in quotes: ~"Cash Earned" and a"b c"d have quoted parts
    // but expect false. Needs one entry per word, since the loop indexes it by word position.
    std::vector<bool> quoted;
};

TEST(ScenarioScript, SplitsWordsQuotesAndComments) {
    const SplitCase cases[] = {
        {"tap /Canvas/Button", {"tap", "/Canvas/Button"}, {false, false}},
        {"  frames\t 3  ", {"frames", "3"}, {false, false}},
        {"expect text /A \"Cash Earned 1500\"", {"expect", "text", "/A", "Cash Earned 1500"}, {false, false, false, true}},
        {"echo \"say \\\"hi\\\"\"", {"echo", "say \"hi\""}, {false, true}},
        {"echo \"back\\\\slash\"", {"echo", "back\\slash"}, {false, true}},
        {"echo \"a\\nb\"", {"echo", "a\\nb"}, {false, true}},
        {"expect text /A \"\"", {"expect", "text", "/A", ""}, {false, false, false, true}},
        {"tap \"/Canvas/Big Label\"", {"tap", "/Canvas/Big Label"}, {false, true}},
        {"expect log ~\"Cash Earned\"", {"expect", "log", "~Cash Earned"}, {false, false, false}},
        {"# a comment", {}, {}},
        {"#comment without a space", {}, {}},
        {"   # indented comment", {}, {}},
        {"tap #Player # the truck", {"tap", "#Player"}, {false, false}},
        {"tap #Player #", {"tap", "#Player"}, {false, false}},
        {"echo \"# not a comment\"", {"echo", "# not a comment"}, {false, true}},
        {"echo a\"b c\"d", {"echo", "ab cd"}, {false, false}},
        {"frames 2\r", {"frames", "2"}, {false, false}},
        {"", {}, {}},
    };
    for (const SplitCase& c : cases) {
        std::vector<Word> words;
        std::string error;
        ASSERT_TRUE(splitLine(c.line, words, error)) << c.line << ": " << error;
        // Must stop the test on a mismatch, because the loop below uses the same index in all
        // three vectors.
        ASSERT_EQ(words.size(), c.words.size()) << c.line;
        for (size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(words[i].text, c.words[i]) << c.line;
            EXPECT_EQ(words[i].quoted, c.quoted[i]) << c.line << " word " << i;
        }
    }
}

TEST(ScenarioScript, UnterminatedQuoteIsAnError) {
    // In the third input the final quote is escaped, so it counts as text and the opening quote
    // stays open.
    for (const char* line : {"expect text /A \"Count 0", "echo \"", "echo \"ends with escape\\\"", "tap a\"b"}) {
        std::vector<Word> words;
        std::string error;
        EXPECT_FALSE(splitLine(line, words, error)) << line;
        EXPECT_NE(error.find("unterminated quote"), std::string::npos) << line;
    }
}

TEST(ScenarioScript, ParseKeepsLineNumbersAndReportsTheBadLine) {
    Script script;
    std::string error;
    int line = -1;
    ASSERT_TRUE(parseScript("\xEF\xBB\xBF# header\n\nload A\r\n  \n# x\nframes 2\nexpect scene A", "t.scenario", script, error, line));
    ASSERT_EQ(script.lines.size(), 3u);
    EXPECT_EQ(script.lines[0].number, 3);
    EXPECT_EQ(script.lines[0].words[0].text, "load");
    EXPECT_EQ(script.lines[1].number, 6);
    EXPECT_EQ(script.lines[2].number, 7);

    EXPECT_FALSE(parseScript("load A\nframes 1\necho \"open\nframes 2\n", "t.scenario", script, error, line));
    EXPECT_EQ(line, 3);
    // The explicit length carries the string past the zero byte at index 9; without it the text
    // would end at "fr" and parse as an ordinary word.
    EXPECT_FALSE(parseScript(std::string("load A\nfr\0ames", 13), "t.scenario", script, error, line));
    EXPECT_EQ(line, 2);
}

TEST(ScenarioScript, MissingFileIsReportedWithoutALine) {
    Script script;
    std::string error;
    int line = -1;
    EXPECT_FALSE(loadScript("/nonexistent/dir/x.scenario", script, error, line));
    // Starting from -1 shows that loadScript itself sets 0, meaning that no script line is to
    // blame.
    EXPECT_EQ(line, 0);
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

} // namespace
} // namespace ll::scenario
