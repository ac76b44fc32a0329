/*
 * Pins the level data to its layout: 50 levels of 144 bytes with no gaps, each byte one cell, row
 * after row. Size and addresses are checked, then three whole levels as text and some single bytes
 * by index.
 */
#include "LevelTable.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace vornexa_data {
extern const std::size_t level_table_size;
}

namespace vornexa {
namespace {

// Level n as 12 rows of hex digits, read by the table's layout rule.
std::string Rows(int32_t level) {
    std::string rows;
    const uint8_t* entry = LevelEntry(level);
    for (int k = 0; k < kLevelBytes; ++k) {
        // The mask keeps the index within the 16 digits, so higher bits of a byte do not show in
        // the text.
        rows += "0123456789abcdef"[entry[k] & 15];
        if (k % 12 == 11) rows += '/';
    }
    return rows;
}

TEST(LevelTable, HoldsFiftyEntriesBackToBack) {
    EXPECT_EQ(vornexa_data::level_table_size, 7200u);
    EXPECT_EQ(LevelEntry(1), LevelTable());
    // Level 50 starts at 49 * 144 = 7056, so its last byte is 7056 + 143 = 7199.
    EXPECT_EQ(LevelEntry(50) + 143, LevelTable() + 7199);
}

TEST(LevelTable, FixedLevelsReadAsDrawn) {
    const uint8_t* first = LevelEntry(1);
    for (int k = 0; k < 26; ++k) EXPECT_EQ(first[k], 1) << k;
    EXPECT_EQ(first[26], 3);

    EXPECT_EQ(Rows(1),
              "111111111111/111111111111/113333333311/113333333311/113311113311/113311113311/"
              "113311113311/113311113311/113333333311/113333333311/111111111111/111111111111/");
    EXPECT_EQ(Rows(13),
              "2ee22ee22ee2/e2eee2eee2ee/ee2eee2eee2e/2ee22ee22ee2/2ee22ee22ee2/e2eee2eee2ee/"
              "ee2eee2eee2e/2ee22ee22ee2/2ee22ee22ee2/e2eee2eee2ee/ee2eee2eee2e/2ee22ee22ee2/");
    EXPECT_EQ(Rows(50),
              "888888888888/844811118448/844811118888/844888888ee8/888818448ee8/8ee818888888/"
              "8ee888118448/8ee848118448/888888888888/818eeee81118/818eeee81118/888888888888/");

    // The bottom-left block of level 50: (0, 10), (1, 10), (0, 11), (1, 11).
    const uint8_t* last = LevelEntry(50);
    EXPECT_EQ(last[120], 8);
    // Cell (x, y) is at y * 12 + x; the unequal codes at 121 and 132 would expose a table stored
    // by columns.
    EXPECT_EQ(last[121], 1);
    EXPECT_EQ(last[132], 8);
    EXPECT_EQ(last[133], 8);
}

}  // namespace
}  // namespace vornexa
