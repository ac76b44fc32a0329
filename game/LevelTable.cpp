#include "LevelTable.h"

#include <cstddef>

namespace vornexa_data {
extern const unsigned char level_table[];
extern const std::size_t level_table_size;
}  // namespace vornexa_data

namespace vornexa {

const uint8_t* LevelTable()
{
    return vornexa_data::level_table;
}

const uint8_t* LevelEntry(int32_t level)
{
    return vornexa_data::level_table + static_cast<std::size_t>(level - 1) * kLevelBytes;
}

}  // namespace vornexa
