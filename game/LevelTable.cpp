/*
 * Finds pictures in the embedded table; levels count from 1, so level 3 starts at byte 288.
 */
#include "LevelTable.h"
#include "embedded_level_table.h"

#include <cstddef>

namespace vornexa {

const uint8_t* LevelTable() { return vornexa_data::level_table; }

const uint8_t* LevelEntry(int32_t level) {
    return vornexa_data::level_table + static_cast<std::size_t>(level - 1) * kLevelBytes;
}

}  // namespace vornexa
