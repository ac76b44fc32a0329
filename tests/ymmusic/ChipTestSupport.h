// Helpers for the chip tests: rendering into vectors and the expected output
// of a known mixer signal after DC removal and the optional low-pass.
#pragma once

#include "Ym2149Emulator.h"

#include <cstdint>
#include <vector>

// Output levels of the 4-bit volumes; a reset chip mixes three voices at
// volume 0.
inline constexpr int32_t kLevels[16] = {20,  53,   88,   125,  193,  258,  385,  525,
                                        753, 1029, 1523, 2077, 3110, 4395, 7073, 10922};
inline constexpr int32_t kVolume0 = kLevels[0];
inline constexpr int32_t kVolume15 = kLevels[15];

inline std::vector<int16_t> renderSamples(Ym2149Emulator& chip, int32_t count) {
    std::vector<int16_t> out(static_cast<size_t>(count));
    chip.render(out.data(), count);
    return out;
}

// The output a freshly reset chip gives for the mixer signal `mix`.
inline std::vector<int16_t> afterFilters(const std::vector<int32_t>& mix, bool lowpass) {
    std::vector<int32_t> ring(512, 0);
    int32_t sum = 0;
    int32_t h1 = 0, h2 = 0;
    std::vector<int16_t> out;
    for (size_t i = 0; i < mix.size(); ++i) {
        sum += mix[i] - ring[i % 512];
        ring[i % 512] = mix[i];
        const int32_t x = mix[i] - sum / 512;
        const int32_t y = lowpass ? (h1 >> 1) + (x >> 2) + (h2 >> 2) : x;
        if (lowpass) {
            h2 = h1;
            h1 = x;
        }
        out.push_back(static_cast<int16_t>(y));
    }
    return out;
}

inline std::vector<int32_t> repeated(int32_t value, size_t count) { return std::vector<int32_t>(count, value); }

inline void append(std::vector<int32_t>& to, const std::vector<int32_t>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

inline void appendSamples(std::vector<int16_t>& to, const std::vector<int16_t>& more) {
    to.insert(to.end(), more.begin(), more.end());
}
