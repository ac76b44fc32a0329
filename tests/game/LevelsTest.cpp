/*
 * Checks every level against the limits on its data: codes from 1 to 15, and at most 21 different
 * blocks of two by two cells among its 36.
 */
#include "LevelTable.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace vornexa {
namespace {

std::size_t DistinctBlocks(const uint8_t* entry) {
    std::set<std::array<uint8_t, 4>> blocks;
    for (int y = 0; y < 12; y += 2) {
        for (int x = 0; x < 12; x += 2) {
            // The order of the codes counts: 2ee2, e2ee and ee2e are the three blocks of level 13,
            // though the last two hold the same codes.
            blocks.insert({entry[y * 12 + x], entry[y * 12 + x + 1], entry[y * 12 + 12 + x], entry[y * 12 + 13 + x]});
        }
    }
    return blocks.size();
}

TEST(Levels, CodesAndBlocksFollowTheRules) {
    for (int32_t level = 1; level <= kLevelCount; ++level) {
        const uint8_t* entry = LevelEntry(level);
        for (int k = 0; k < kLevelBytes; ++k) {
            EXPECT_GE(entry[k], 1) << "level " << level << " byte " << k;
            EXPECT_LE(entry[k], 15) << "level " << level << " byte " << k;
        }
        EXPECT_LE(DistinctBlocks(entry), 21u) << "level " << level;
    }
    EXPECT_EQ(DistinctBlocks(LevelEntry(1)), 2u);
    EXPECT_EQ(DistinctBlocks(LevelEntry(13)), 3u);
    EXPECT_EQ(DistinctBlocks(LevelEntry(25)), 13u);
    EXPECT_EQ(DistinctBlocks(LevelEntry(50)), 21u);
}

}  // namespace
}  // namespace vornexa
