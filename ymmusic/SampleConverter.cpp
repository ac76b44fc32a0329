#include "SampleConverter.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// To nearest, ties to even, as the rounding of the band-limited output.
inline int32_t roundToInteger(float v) {
#if defined(__SSE2__)
    return _mm_cvtss_si32(_mm_set_ss(v));
#else
    return static_cast<int32_t>(std::lrint(v));
#endif
}

inline int16_t clip16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

}  // namespace

void SampleConverter::restart() {
    drawn_ = 0;
    for (auto& channel : error_) channel[0] = channel[1] = 0.0f;
}

// Triangular noise from -1 to +1 step: the difference of two uniform values
// of 24 bits, both from one hash of the number of the value since the
// restart (splitmix64's finaliser), so that no value waits for the one
// before.
float SampleConverter::tpdf(uint64_t drawn) {
    uint64_t z = kSeed + 0x9E3779B97F4A7C15ull * drawn;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    constexpr float kUnit = 1.0f / 16777216.0f;
    // Converted from signed integers, which takes one instruction.
    const auto a = static_cast<int32_t>(z >> 40);
    const auto b = static_cast<int32_t>((z >> 16) & 0xFFFFFFu);
    return static_cast<float>(a - b) * kUnit;
}

template <SampleConverter::Dither kind>
void SampleConverter::convert(const float* const* sources, int32_t channels, int32_t count, int16_t* out) {
    // Kept in registers through the loop.
    uint64_t drawn = drawn_;
    float errors[2][2] = {{error_[0][0], error_[0][1]}, {error_[1][0], error_[1][1]}};
    for (int32_t k = 0; k < count; ++k) {
        for (int32_t c = 0; c < channels; ++c) {
            float v = sources[c][k];
            if constexpr (kind == Dither::None) {
                *out++ = clip16(roundToInteger(v));
            } else if constexpr (kind == Dither::Tpdf) {
                *out++ = clip16(roundToInteger(v + tpdf(++drawn)));
            } else {
                // Error feedback with the noise transfer (1 - z^-1)^2: the
                // rounding noise falls away towards low frequencies and
                // rises towards half the rate.
                float* e = errors[c];
                v -= 2.0f * e[0] - e[1];
                const int32_t rounded = roundToInteger(v + tpdf(++drawn));
                e[1] = e[0];
                e[0] = static_cast<float>(rounded) - v;
                *out++ = clip16(rounded);
            }
        }
    }
    drawn_ = drawn;
    for (int c = 0; c < 2; ++c) {
        error_[c][0] = errors[c][0];
        error_[c][1] = errors[c][1];
    }
}

void SampleConverter::toSigned16(const float* left, const float* right, int32_t channels, int32_t count, Dither dither,
                                 int16_t* out) {
    const float* sources[2] = {left, right};
    switch (dither) {
    case Dither::None: convert<Dither::None>(sources, channels, count, out); break;
    case Dither::Tpdf: convert<Dither::Tpdf>(sources, channels, count, out); break;
    case Dither::Shaped: convert<Dither::Shaped>(sources, channels, count, out); break;
    }
}

void SampleConverter::toFloat(const float* left, const float* right, int32_t channels, int32_t count, float* out) {
    constexpr float kScale = 1.0f / 32768.0f;
    for (int32_t k = 0; k < count; ++k) {
        *out++ = left[k] * kScale;
        if (channels == 2) *out++ = right[k] * kScale;
    }
}
