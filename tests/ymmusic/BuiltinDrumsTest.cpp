// The built-in drums lie one after the other inside the embedded data.
#include "BuiltinDrums.h"
#include "embedded_builtin_drums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

TEST(BuiltinDrums, FillTheEmbeddedDataInOrder) {
    ASSERT_EQ(vornexa_data::builtin_drums_size, 24757u);
    const uint8_t* next = vornexa_data::builtin_drums;
    for (int n = 0; n < kBuiltinDrumCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(builtinDrumSamples(n), next);
        const uint8_t* end = next + builtinDrumSize(n);
        // Sound centred on 128 that fades back to it.
        const auto [low, high] = std::minmax_element(next, end);
        EXPECT_LT(*low, 100);
        EXPECT_GT(*high, 156);
        EXPECT_EQ(end[-1], 128);
        next = end;
    }
    EXPECT_EQ(next, vornexa_data::builtin_drums + vornexa_data::builtin_drums_size);
    EXPECT_EQ(builtinDrumSize(9), 4231u);
    EXPECT_EQ(builtinDrumSize(21), 85u);
}
