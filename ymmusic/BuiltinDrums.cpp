// Locates each built-in drum inside the embedded sample data.
#include "BuiltinDrums.h"
#include "embedded_builtin_drums.h"

#include <array>
#include <cstddef>

namespace {

// Sizes in bytes, in drum-number order; the offsets are summed from them, so the order must be
// that of the embedded data.
constexpr std::array<uint32_t, kBuiltinDrumCount> kDrumSizes = {
    631,  631,  490,  490,  699, 505, 727, 480,   //
    2108, 4231, 378,  1527, 258, 258, 451, 1795,  //
    271,  633,  1379, 147,  139, 85,  150, 507,   //
    230,  120,  271,  293,  391, 391, 391, 407,   //
    407,  407,  317,  407,  311, 459, 329, 656,
};

// Each offset is the sum of the sizes before it: drum 1 starts at 631, drum 2 at 1262, drum 3 at
// 1752.
constexpr std::array<uint32_t, kBuiltinDrumCount> drumOffsets() {
    std::array<uint32_t, kBuiltinDrumCount> offsets{};
    uint32_t offset = 0;
    for (int n = 0; n < kBuiltinDrumCount; ++n) {
        offsets[n] = offset;
        offset += kDrumSizes[n];
    }
    return offsets;
}

constexpr auto kDrumOffsets = drumOffsets();
// The last drum must end at byte 24757, so a mistyped size stops the build.
static_assert(kDrumOffsets[kBuiltinDrumCount - 1] + kDrumSizes[kBuiltinDrumCount - 1] == 24757);

}  // namespace

const uint8_t* builtinDrumSamples(int n) { return vornexa_data::builtin_drums + kDrumOffsets[n]; }

uint32_t builtinDrumSize(int n) { return kDrumSizes[n]; }
