// The last step of ymMusicRenderFrames: samples before rounding, one array
// per channel, become the caller's interleaved 16-bit or float samples, the
// 16-bit ones rounded with or without dither. The dither comes from a
// generator with a fixed seed, so a render from the same start repeats bit
// for bit. A plain value type: no heap memory, no locks.
#pragma once

#include <cstdint>

class SampleConverter {
public:
    enum class Dither { None, Tpdf, Shaped };

    // The dither's first value and the noise shaper at rest.
    void restart();
    // Writes count frames of `channels` (1 or 2) samples from `left` and,
    // for 2 channels, `right` into `out`: 16-bit samples rounded to nearest
    // after the dither and clipped, or floats scaled to 1.0 = 32,768.
    void toSigned16(const float* left, const float* right, int32_t channels, int32_t count, Dither dither,
                    int16_t* out);
    static void toFloat(const float* left, const float* right, int32_t channels, int32_t count, float* out);

private:
    static constexpr uint64_t kSeed = 0x2545F4914F6CDD1Dull;

    static float tpdf(uint64_t drawn);
    template <Dither kind>
    void convert(const float* const* sources, int32_t channels, int32_t count, int16_t* out);

    uint64_t drawn_ = 0;
    // The noise shaper's last two errors per channel.
    float error_[2][2]{};
};
