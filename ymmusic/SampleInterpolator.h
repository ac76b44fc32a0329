// Band-limited interpolation of the sampled sounds of digi-mix and tracker
// songs: the value of a sound at any position between its samples, through a
// windowed-sinc kernel of 16 taps (Kaiser window, beta 8) with its cutoff at
// 0.45 of the sound's own rate. A sound that steps through more than one of
// its samples per output sample gets the kernel widened by the step, so that
// it also removes what would fold back at the output rate; from 8 samples a
// step on the kernel stays 128 taps wide.
#pragma once

#include <cstdint>

class SampleInterpolator {
public:
    static constexpr int32_t kHalfWidth = 8;
    static constexpr int32_t kMaxWidening = 8;
    static constexpr int32_t kMaxTaps = 2 * kHalfWidth * kMaxWidening;

    // For a sound that advances `step` of its samples per output sample.
    explicit SampleInterpolator(double step);

    // The sound's value at position index + fraction (fraction in [0, 1)),
    // where sample(i) gives sample i of the sound for any i.
    template <typename Sample>
    float at(int64_t index, float fraction, Sample&& sample) const {
        float weights[kMaxTaps];
        computeWeights(fraction, weights);
        float sum = 0.0f;
        const int64_t first = index - reach_ + 1;
        for (int32_t j = 0; j < 2 * reach_; ++j) sum += weights[j] * sample(first + j);
        return sum;
    }

    // A value rounded to nearest and clipped to 16 bits.
    static int16_t toSample(float value) {
        const float clipped = value < -32768.0f ? -32768.0f : value > 32767.0f ? 32767.0f : value;
        return static_cast<int16_t>(clipped + (clipped < 0.0f ? -0.5f : 0.5f));
    }

private:
    // Weights of samples index - reach + 1 ... index + reach, summing to 1.
    void computeWeights(float fraction, float* weights) const;

    float widening_;
    int32_t reach_;
};
