#include "SampleQuantizer.h"

#include <cmath>

namespace ymtool {

SampleQuantizer::SampleQuantizer(int bits, bool dither)
    : scale_(std::ldexp(1.0, bits - 1)), max_(static_cast<int32_t>(scale_) - 1), dither_(dither) {}

// The sum of two uniform values of one step each: triangular over +-1 step.
double SampleQuantizer::nextDither() {
    const auto uniform = [this] {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return static_cast<double>((state_ * 0x2545F4914F6CDD1Du) >> 11) * 0x1.0p-53;
    };
    const double a = uniform();
    return a - uniform();
}

void SampleQuantizer::convert(const float* in, int32_t* out, std::size_t count) {
    const double min = -scale_;
    for (std::size_t i = 0; i < count; ++i) {
        double v = static_cast<double>(in[i]) * scale_;
        if (dither_) v += nextDither();
        // Nearest, ties to even: at full level without dither this gives back
        // the library's own 16-bit samples.
        v = std::nearbyint(v);
        if (v > max_ || v < min) {
            ++clipped_;
            v = v > max_ ? max_ : min;
        }
        out[i] = static_cast<int32_t>(v);
    }
}

uint64_t countBeyondFullScale(const float* samples, std::size_t count) {
    uint64_t n = 0;
    for (std::size_t i = 0; i < count; ++i) n += samples[i] > 1.0f || samples[i] < -1.0f;
    return n;
}

}  // namespace ymtool
