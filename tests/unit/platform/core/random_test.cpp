// The game's own random numbers: fixed sequences (a change to the generator or to a draw changes
// how every level plays, so it must show here) and the ranges of every kind of draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/random.h"

namespace ll {
namespace {

TEST(RandomTest, SeedsGiveTheirFixedSequences) {
    // splitmix64's first value from 0, as published with it.
    uint64_t state = 0;
    EXPECT_EQ(splitmix64(state), 0xe220a8397b1dcdafull);

    struct Case {
        uint64_t seed;
        std::array<uint64_t, 5> first;
    };
    const Case cases[] = {
        {0, {0x99ec5f36cb75f2b4ull, 0xbf6e1f784956452aull, 0x1a5f849d4933e6e0ull, 0x6aa594f1262d2d2cull, 0xbba5ad4a1f842e59ull}},
        {1, {0xb3f2af6d0fc710c5ull, 0x853b559647364ceaull, 0x92f89756082a4514ull, 0x642e1c7bc266a3a7ull, 0xb27a48e29a233673ull}},
        {12345, {0xbe6a36374160d49bull, 0x214aaa0637a688c6ull, 0xf69d16de9954d388ull, 0x0c60048c4e96e033ull, 0x8e2076aeed51c648ull}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        Random r(c.seed);
        for (uint64_t expected : c.first) EXPECT_EQ(r.next(), expected);
        // Reseeding starts the same sequence again.
        r.reseed(c.seed);
        EXPECT_EQ(r.next(), c.first[0]);
    }
}

TEST(RandomTest, DrawsFromARangeAreFixedToo) {
    // Rejection inside the power-of-two mask, never a modulo: these are the values of seed 1.
    Random r(1);
    std::vector<size_t> got;
    for (int i = 0; i < 12; ++i) got.push_back(r.index(10));
    EXPECT_EQ(got, (std::vector<size_t>{5, 4, 7, 3, 2, 6, 1, 0, 1, 6, 1, 5}));
    // A float is the top 24 bits of one draw.
    Random f(42);
    EXPECT_EQ(f.unit(), 1406987.0f / 16777216.0f);
    EXPECT_EQ(f.unit(), 6358233.0f / 16777216.0f);
}

TEST(RandomTest, IntegersStayInTheirRangeAndReachEveryValue) {
    struct Case {
        int64_t lo, hi;
    };
    const Case cases[] = {{0, 9}, {-3, 3}, {5, 5}, {0, 1}, {-1000000, -999990}, {0, 16}};
    Random r(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
        std::vector<int> seen(static_cast<size_t>(c.hi - c.lo + 1), 0);
        const int draws = 2000 * static_cast<int>(seen.size());
        for (int i = 0; i < draws; ++i) {
            const int64_t v = r.between(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            ++seen[static_cast<size_t>(v - c.lo)];
        }
        // Each value about equally often (2000 expected; a biased draw is far off for 17 values).
        for (int n : seen) {
            EXPECT_GT(n, 1800);
            EXPECT_LT(n, 2200);
        }
    }
    // The extremes of the type, and a range given the wrong way round.
    EXPECT_EQ(r.between(int64_t{4}, int64_t{2}), 4);
    for (int i = 0; i < 100; ++i) r.between(INT64_MIN, INT64_MAX);
    EXPECT_EQ(r.index(0), 0u);
    EXPECT_EQ(r.index(1), 0u);
}

TEST(RandomTest, FloatsStayInTheirRange) {
    Random r(3);
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 100000; ++i) {
        const float u = r.unit();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        lowest = std::min(lowest, u);
        highest = std::max(highest, u);
        const float v = r.between(0.85f, 1.15f);
        ASSERT_GE(v, 0.85f);
        ASSERT_LE(v, 1.15f);
        const float w = r.between(-0.4f, 0.4f);
        ASSERT_GE(w, -0.4f);
        ASSERT_LE(w, 0.4f);
    }
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(r.chance(0.0f));
        EXPECT_TRUE(r.chance(1.0f));
    }
}

TEST(RandomTest, WeightedPicksFollowTheWeights) {
    struct Case {
        std::vector<float> weights;
        std::vector<double> share;   // expected share of each index
    };
    const Case cases[] = {
        {{2.0f, 1.0f}, {2.0 / 3.0, 1.0 / 3.0}},
        {{1.0f, 0.0f, 1.0f}, {0.5, 0.0, 0.5}},
        {{-5.0f, 1.0f}, {0.0, 1.0}},
        {{0.0f, 0.0f}, {0.5, 0.5}},    // nothing weighs: any is as likely
        {{3.0f}, {1.0}},
    };
    Random r(11);
    for (const Case& c : cases) {
        std::vector<int> seen(c.weights.size(), 0);
        const int draws = 30000;
        for (int i = 0; i < draws; ++i) {
            const size_t k = r.weighted(c.weights);
            ASSERT_LT(k, c.weights.size());
            ++seen[k];
        }
        for (size_t k = 0; k < seen.size(); ++k)
            EXPECT_NEAR(static_cast<double>(seen[k]) / draws, c.share[k], 0.015) << "index " << k;
    }
    EXPECT_EQ(r.weighted({}), 0u);
}

} // namespace
} // namespace ll
