// Float samples (full scale +-1.0) as 16- or 24-bit integers: rounded to
// nearest, with TPDF dither when asked, clipped, and the clipped samples
// counted. The dither comes from a generator with a fixed seed, so every
// render is the same.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ymtool {

class SampleQuantizer {
public:
    SampleQuantizer(int bits, bool dither);

    void convert(const float* in, int32_t* out, std::size_t count);
    uint64_t clipped() const { return clipped_; }

private:
    double nextDither();

    double scale_;
    int32_t max_;
    bool dither_;
    uint64_t state_ = 0x9E3779B97F4A7C15u;
    uint64_t clipped_ = 0;
};

// Samples beyond full scale: what a float output keeps but a player clips.
uint64_t countBeyondFullScale(const float* samples, std::size_t count);

}  // namespace ymtool
