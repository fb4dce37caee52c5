// The saved keys: each spelled once, and the level and shop-slot families pick from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "game/progress/ProgressKeys.h"

namespace ll {
namespace {

bool listed(std::string_view key) {
    const auto& all = ProgressKeys::allKeys();
    return std::find(all.begin(), all.end(), key) != all.end();
}

TEST(ProgressKeys, TwentySevenDistinctKeys) {
    const auto& all = ProgressKeys::allKeys();
    std::set<std::string_view> distinct(all.begin(), all.end());
    EXPECT_EQ(distinct.size(), 27u);
    EXPECT_EQ(distinct.count(std::string_view{}), 0u);
}

TEST(ProgressKeys, FamiliesCoverTheirRangeAndNothingElse) {
    EXPECT_TRUE(ProgressKeys::unlockKeyOfLevel(0).empty());   // the first level is always open
    for (int level = 1; level <= 9; ++level) EXPECT_TRUE(listed(ProgressKeys::unlockKeyOfLevel(level))) << level;
    for (int level = 0; level <= 9; ++level) EXPECT_TRUE(listed(ProgressKeys::starKeyOfLevel(level))) << level;
    for (int slot = 1; slot <= 4; ++slot) EXPECT_TRUE(listed(ProgressKeys::shopSlotKey(slot))) << slot;
    for (int outside : {-1, 10, 1000}) {
        EXPECT_TRUE(ProgressKeys::unlockKeyOfLevel(outside).empty()) << outside;
        EXPECT_TRUE(ProgressKeys::starKeyOfLevel(outside).empty()) << outside;
    }
    EXPECT_TRUE(ProgressKeys::shopSlotKey(0).empty());
    EXPECT_TRUE(ProgressKeys::shopSlotKey(5).empty());
    // The third level's unlock key keeps its old spelling.
    EXPECT_EQ(ProgressKeys::unlockKeyOfLevel(2), "levelThere");
    std::set<std::string_view> unlock, stars;
    for (int level = 0; level <= 9; ++level) {
        unlock.insert(ProgressKeys::unlockKeyOfLevel(level));
        stars.insert(ProgressKeys::starKeyOfLevel(level));
    }
    EXPECT_EQ(unlock.size(), 10u);   // nine keys and the empty one
    EXPECT_EQ(stars.size(), 10u);
}

} // namespace
} // namespace ll
