/*
 * Computes the weights that blend neighbouring samples into a value between them. The kernel is
 * tabulated once per process and shared by all interpolators, which differ only in widening and
 * reach. The constructor fixes those two from the step, and computeWeights then looks each tap up
 * in the table.
 */
#include "SampleInterpolator.h"

#include "KaiserWindow.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kCutoff = 0.45;
constexpr double kBeta = 8.0;
// Kernel values per sample of distance in the table.
constexpr int32_t kResolution = 1024;
constexpr int32_t kHalfWidth = SampleInterpolator::kHalfWidth;

// The kernel at distances 0, 1/kResolution, ... kHalfWidth samples (zero at
// the end), with one more entry for interpolating next to it.
struct KernelTable {
    float value[kHalfWidth * kResolution + 2];
};

KernelTable buildKernel() {
    KernelTable table{};
    for (int32_t i = 0; i <= kHalfWidth * kResolution; ++i) {
        const double x = static_cast<double>(i) / kResolution;
        const double u = x / kHalfWidth;
        const double sinc =
            i == 0 ? 1.0 : std::sin(2.0 * std::numbers::pi * kCutoff * x) / (2.0 * std::numbers::pi * kCutoff * x);
        table.value[i] = static_cast<float>(sinc * kaiser::scaledWindow(u, kBeta) / kaiser::besselI0(kBeta));
    }
    table.value[kHalfWidth * kResolution] = 0.0f;
    table.value[kHalfWidth * kResolution + 1] = 0.0f;
    return table;
}

const KernelTable& kernel() {
    static const KernelTable table = buildKernel();
    return table;
}

}  // namespace

SampleInterpolator::SampleInterpolator(double step) {
    // Step 1.5 gives reach 12 and 24 taps; step 10 is held at 8, giving reach 64 and 128 taps,
    // exactly kMaxTaps.
    const double widening = step > 1.0 ? (step < kMaxWidening ? step : kMaxWidening) : 1.0;
    widening_ = static_cast<float>(widening);
    reach_ = static_cast<int32_t>(std::ceil(kHalfWidth * widening));
    kernel();
}

void SampleInterpolator::computeWeights(float fraction, float* weights) const {
    const float* table = kernel().value;
    const float toTable = kResolution / widening_;
    constexpr float kEnd = static_cast<float>(kHalfWidth * kResolution);
    float sum = 0.0f;
    for (int32_t j = 0; j < 2 * reach_; ++j) {
        // Distance of sample index - reach + 1 + j from the position.
        const float distance = std::fabs(static_cast<float>(j - reach_ + 1) - fraction) * toTable;
        float w = 0.0f;
        // Rounding reach up can put the outer taps past the kernel's end: at step 1.1 reach is 9,
        // and a distance of 9 samples maps to about 8378, beyond 8192.
        if (distance < kEnd) {
            const auto i = static_cast<int32_t>(distance);
            const float f = distance - static_cast<float>(i);
            w = table[i] + f * (table[i + 1] - table[i]);
        }
        weights[j] = w;
        sum += w;
    }
    // Widening adds taps and so raises the sum; dividing by it keeps a constant sound at its
    // level.
    const float normalise = 1.0f / sum;
    for (int32_t j = 0; j < 2 * reach_; ++j) weights[j] *= normalise;
}
