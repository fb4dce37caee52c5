// The synthesised sound library: every clip exists, is audible, does not clip, and the looping
// ones join their end to their beginning without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "platform/audio/clips.h"

namespace ll {
namespace {

struct Expect {
    const char* name;
    bool loops;
    float minSeconds;
    float maxSeconds;
};

// What the game relies on: the tunes last a few seconds, the loops at least half a second, the
// one-shots are short.
constexpr Expect kExpected[] = {
    {"menuMusic", true, 4.0f, 12.0f}, {"levelMusic", true, 4.0f, 12.0f}, {"engine", true, 0.5f, 3.0f},
    {"helicopter", true, 0.5f, 3.0f}, {"siren", true, 0.5f, 3.0f},       {"click", false, 0.01f, 0.3f},
    {"cash", false, 0.3f, 2.5f},      {"fail", false, 0.5f, 2.5f},       {"complete", false, 0.5f, 2.5f},
    {"impact", false, 0.2f, 1.0f},
};

TEST(Clips, LibraryHoldsExactlyTheGamesClips) {
    std::set<std::string> expected;
    for (const Expect& e : kExpected) expected.insert(e.name);
    const auto names = Clips::names();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    EXPECT_EQ(Clips::get("Engine"), nullptr);   // names are exact
    EXPECT_FALSE(Clips::has("nope"));
    EXPECT_EQ(Clips::get(""), nullptr);
}

TEST(Clips, EveryClipIsAudibleUnclippedAndShaped) {
    for (const Expect& e : kExpected) {
        SCOPED_TRACE(e.name);
        const AudioClip* c = Clips::get(e.name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c, Clips::get(e.name));   // built once, then kept
        EXPECT_EQ(c->name, e.name);
        EXPECT_EQ(c->sampleRate, Clips::kSampleRate);
        EXPECT_EQ(c->seamless, e.loops);
        EXPECT_GE(c->length(), e.minSeconds);
        EXPECT_LE(c->length(), e.maxSeconds);

        const auto& s = c->samples;
        double sum = 0.0;
        int peak = 0;
        for (int16_t v : s) {
            sum += static_cast<double>(v) * v;
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        }
        const double rms = std::sqrt(sum / static_cast<double>(s.size())) / 32768.0;
        EXPECT_GT(rms, 0.05);
        EXPECT_LT(peak, 32000);   // headroom: nothing sits at full scale

        // Steps between neighbouring samples; a click is a step far beyond the usual ones.
        std::vector<int> steps;
        for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
        std::sort(steps.begin(), steps.end());
        const int p99 = steps[steps.size() * 99 / 100];
        if (e.loops) {
            EXPECT_LE(std::abs(s.front() - s.back()), p99) << "the loop clicks at its seam";
        } else {
            EXPECT_LT(std::abs(s.front()), 1000) << "starts with a pop";
            EXPECT_LT(std::abs(s.back()), 100) << "ends with a click";
        }
    }
}

// Loads prepare clips on a loader thread while the frame plays others: every thread that asks
// gets the one clip built once, and it is the same sound whichever thread built it.
TEST(Clips, ClipsAskedForFromManyThreadsAtOnceAreBuiltOnce) {
    const auto names = Clips::names();
    constexpr int kThreads = 4;
    std::vector<std::vector<const AudioClip*>> got(kThreads, std::vector<const AudioClip*>(names.size()));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread in its own order, so that they meet on different clips.
            for (size_t k = 0; k < names.size(); ++k) {
                const size_t i = (k + static_cast<size_t>(t) * 2) % names.size();
                got[static_cast<size_t>(t)][i] = Clips::get(names[i]);
            }
        });
    for (std::thread& th : threads) th.join();
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_NE(got[0][i], nullptr);
        for (int t = 1; t < kThreads; ++t) EXPECT_EQ(got[static_cast<size_t>(t)][i], got[0][i]);
        EXPECT_TRUE(Clips::isBuilt(names[i]));
        EXPECT_EQ(got[0][i]->samples, Clips::build(names[i]).samples);
    }
    EXPECT_FALSE(Clips::isBuilt("nope"));
}

// A load with no thread to spare builds its clips a step a frame: a tune a bar at a time, the same
// samples as in one go, and get() has it at once afterwards without building it again.
TEST(Clips, ClipsBuiltInStepsAreTheClipsBuiltAtOnce) {
    struct Case {
        const char* name;
        bool inParts;
    };
    for (const Case& c : {Case{"levelMusic", true}, Case{"siren", false}}) {
        SCOPED_TRACE(c.name);
        if (Clips::isBuilt(c.name)) GTEST_SKIP() << "needs a process where no test built the clip yet (ctest runs each test alone)";
        auto steps = Clips::buildSteps(c.name);
        if (c.inParts) EXPECT_GT(steps.size(), 4u);
        else EXPECT_EQ(steps.size(), 1u);
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_FALSE(Clips::isBuilt(c.name)) << "built before its last step, at step " << i;
            steps[i]();
        }
        ASSERT_TRUE(Clips::isBuilt(c.name));
        const AudioClip* built = Clips::get(c.name);
        const AudioClip once = Clips::build(c.name);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(built->samples, once.samples);
        EXPECT_EQ(built->seamless, once.seamless);
        EXPECT_TRUE(Clips::buildSteps(c.name).empty());   // nothing left to build
    }
    EXPECT_TRUE(Clips::buildSteps("nope").empty());
}

// Someone asking for the tune half way through its steps gets it whole; the rest of the steps then
// change nothing.
TEST(Clips, ATuneAskedForWhileItsStepsRunIsWholeAndKept) {
    if (Clips::isBuilt("menuMusic")) GTEST_SKIP() << "needs a process where no test built the tune yet (ctest runs each test alone)";
    auto steps = Clips::buildSteps("menuMusic");
    ASSERT_GT(steps.size(), 2u);
    steps[0]();
    const AudioClip* asked = Clips::get("menuMusic");
    ASSERT_NE(asked, nullptr);
    const std::vector<int16_t> samples = asked->samples;
    for (size_t i = 1; i < steps.size(); ++i) steps[i]();
    EXPECT_EQ(Clips::get("menuMusic"), asked);
    EXPECT_EQ(asked->samples, samples);
    EXPECT_EQ(samples, Clips::build("menuMusic").samples);
}

} // namespace
} // namespace ll
