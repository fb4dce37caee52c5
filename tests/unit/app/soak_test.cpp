// The soak run (tests/helpers/soak.cpp) as a child process: 200 rounds through the menu, the
// levels (four of them played through by the autopilot) and the other scenes must leave the counts
// and the memory where they started, and a leak planted on purpose must be caught. The full 1,000-round run with its memory curve is
// bench/soak.sh.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/address_sanitizer.h"

namespace ll::test {
namespace {

// Runs the soak program with `args` (words apart by spaces) to its end.
RunResult runSoak(const std::string& args) {
    std::vector<std::string> words;
    std::istringstream in(args);
    for (std::string w; in >> w;) words.push_back(w);
    return runProcess(helperProgram("soak"), words);
}

constexpr bool kMemoryJudged = !ll::test::kAddressSanitizer;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(SoakTest, TwoHundredRoundsComeBackToWhereTheyStarted) {
    const RunResult r = runSoak("--cycles 200 --every 100 --autopilot-every 50");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has(r.output, "soak passed")) << r.output;
    // The curve: the start, the middle and the end.
    for (const char* line : {"cycle     0: rss", "cycle   100: rss", "cycle   200: rss"})
        EXPECT_TRUE(has(r.output, line)) << line << "\n" << r.output;
    // Levels 1 to 4 by autopilot, the helicopter's third among them, after rounds that drove
    // with the axes held: every one arrives.
    EXPECT_TRUE(has(r.output, "autopilot: 4 levels played: 4 complete")) << r.output;
}

TEST(SoakTest, APlantedLeakIsCaught) {
    const RunResult r = runSoak("--cycles 30 --autopilot-every 0 --plant-leak");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(has(r.output, "soak FAILED")) << r.output;
    // One surviving object more after every round.
    EXPECT_TRUE(has(r.output, "different after 30 of 30 cycles")) << r.output;
    EXPECT_FALSE(has(r.output, "live components:")) << r.output;
    if (kMemoryJudged) {
        EXPECT_TRUE(has(r.output, "the heap in use grew by")) << r.output;
    }
}

TEST(SoakTest, BadArgumentsAreNamed) {
    const struct {
        const char* args;
        const char* named;
    } cases[] = {{"--cycles many", "--cycles: 'many' is not a number"},
                 {"--cycles 0", "--cycles must be at least 1"},
                 {"--every", "--every needs a value"},
                 {"--slow 1", "unknown option --slow"}};
    for (const auto& c : cases) {
        const RunResult r = runSoak(c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_TRUE(has(r.output, c.named)) << c.args << "\n" << r.output;
    }
}

} // namespace
} // namespace ll::test
