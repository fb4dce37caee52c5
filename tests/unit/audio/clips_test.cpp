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

} // namespace
} // namespace ll
