// Tables of the chip model shared by its exact and band-limited renderers:
// the output level of each volume, the noise and tone masks' "off" value and
// the sinus-SID level curve with the phases where it changes.
#pragma once

#include <cstdint>
#include <numbers>

namespace ym2149 {

// Output level of each 4-bit volume: a logarithmic curve divided by 3, so that
// three voices at full level sum to 32,766.
inline constexpr int32_t kLevelTable[16] = {
    62 / 3,   161 / 3,  265 / 3,  377 / 3,  580 / 3,  774 / 3,   1155 / 3,  1575 / 3,
    2260 / 3, 3088 / 3, 4570 / 3, 6233 / 3, 9330 / 3, 13187 / 3, 21220 / 3, 32767 / 3,
};

inline constexpr uint32_t kMaskOff = 0xFFFFu;

// Taylor series of cos(x) for x in [-pi, pi]; 30 terms are exact to double
// precision there.
constexpr double cosine(double x) {
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k <= 30; ++k) {
        term *= -x * x / ((2.0 * k - 1.0) * (2.0 * k));
        sum += term;
    }
    return sum;
}

// Sinus-SID levels: for a peak level l and a phase p (64 steps per cycle),
// the register level l * (1 - cos(2 pi p / 64)) / 2, rounded; 0 at phase 0.
struct SinusLevels {
    uint8_t level[16][64];
};

constexpr SinusLevels makeSinusLevels() {
    SinusLevels table{};
    for (int p = 0; p < 64; ++p) {
        double phase = 2.0 * std::numbers::pi * p / 64.0;
        if (phase > std::numbers::pi) phase -= 2.0 * std::numbers::pi;
        const int shape = static_cast<int>(256.0 * (1.0 - cosine(phase)) / 2.0 + 0.5);
        for (int l = 0; l < 16; ++l) table.level[l][p] = static_cast<uint8_t>((l * shape + 128) >> 8);
    }
    return table;
}

inline constexpr SinusLevels kSinusLevels = makeSinusLevels();

// For each peak level, the phases at which the sinus-SID level differs from
// the phase before (cyclically), in order.
struct SinusChanges {
    int32_t count[16];
    uint8_t phase[16][64];
};

constexpr SinusChanges makeSinusChanges() {
    SinusChanges changes{};
    for (int l = 0; l < 16; ++l) {
        for (int p = 0; p < 64; ++p) {
            if (kSinusLevels.level[l][p] != kSinusLevels.level[l][(p + 63) % 64])
                changes.phase[l][changes.count[l]++] = static_cast<uint8_t>(p);
        }
    }
    return changes;
}

inline constexpr SinusChanges kSinusChanges = makeSinusChanges();

}  // namespace ym2149
