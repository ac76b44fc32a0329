// The 50 built-in level pictures, compiled from assets/levels.txt.
#pragma once

#include <cstdint>

namespace vornexa {

constexpr int32_t kLevelCount = 50;
constexpr int32_t kLevelBytes = 144;

// The whole table: kLevelCount entries of kLevelBytes codes, one after the other.
const uint8_t* LevelTable();
// Entry level (1 to kLevelCount): 12 rows from the top, each from the left.
const uint8_t* LevelEntry(int32_t level);

}  // namespace vornexa
