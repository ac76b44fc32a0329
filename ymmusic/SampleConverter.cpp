#include "SampleConverter.h"

#include <cmath>

void SampleConverter::restart() {
    random_ = kSeed;
    for (auto& channel : error_) channel[0] = channel[1] = 0.0f;
}

// Triangular noise from -1 to +1 step: the difference of two uniform
// values from a 32-bit xorshift generator.
float SampleConverter::tpdf() {
    const auto next = [this] {
        random_ ^= random_ << 13;
        random_ ^= random_ >> 17;
        random_ ^= random_ << 5;
        return static_cast<float>(random_ >> 8) * (1.0f / 16777216.0f);
    };
    const float a = next();
    return a - next();
}

void SampleConverter::toSigned16(const float* left, const float* right, int32_t channels, int32_t count,
                                 Dither dither, int16_t* out) {
    const float* sources[2] = {left, right};
    for (int32_t k = 0; k < count; ++k) {
        for (int32_t c = 0; c < channels; ++c) {
            float v = sources[c][k];
            float* e = error_[c];
            if (dither == Dither::Shaped) {
                // Error feedback with the noise transfer (1 - z^-1)^2: the
                // rounding noise falls away towards low frequencies and
                // rises towards half the rate.
                v -= 2.0f * e[0] - e[1];
            }
            const float dithered = dither == Dither::None ? v : v + tpdf();
            const float rounded = std::nearbyint(dithered);
            if (dither == Dither::Shaped) {
                e[1] = e[0];
                e[0] = rounded - v;
            }
            const float clipped = rounded < -32768.0f ? -32768.0f : rounded > 32767.0f ? 32767.0f : rounded;
            *out++ = static_cast<int16_t>(clipped);
        }
    }
}

void SampleConverter::toFloat(const float* left, const float* right, int32_t channels, int32_t count, float* out) {
    constexpr float kScale = 1.0f / 32768.0f;
    for (int32_t k = 0; k < count; ++k) {
        *out++ = left[k] * kScale;
        if (channels == 2) *out++ = right[k] * kScale;
    }
}
