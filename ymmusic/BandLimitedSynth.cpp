#include "BandLimitedSynth.h"

#include "KaiserWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// A kernel: a sinc with its cutoff at 0.45 of the sample rate (19.8 kHz at
// 44,100 Hz) under a Kaiser window, over 2 * halfWidth taps. At 44,100 Hz
// the tone kernel (beta 10) is 90 dB down from 24.2 kHz and 99 dB from
// 24.4 kHz, so whatever folds back below 20 kHz (from above 24.1 kHz) is at
// least that far down; it is flat within 0.01 dB to 16 kHz and -6.8 dB at
// 20 kHz. The short kernel (beta 7) trades that for half the taps: 70 dB
// down from 25.9 kHz, flat within 0.01 dB to 13.9 kHz.
struct KernelShape {
    int32_t halfWidth;
    int32_t phases;
    double beta;
};
constexpr double kCutoff = 0.45;
constexpr KernelShape kToneShape = {BandLimitedSynth::kDelay, BandLimitedSynth::kTonePhases, 10.0};
constexpr KernelShape kShortShape = {BandLimitedSynth::kDelay / 2, BandLimitedSynth::kShortPhases, 7.0};

constexpr int32_t kDelay = BandLimitedSynth::kDelay;

// The windowed sinc at x samples from its centre, times I0(beta).
double impulse(const KernelShape& shape, double x) {
    const double u = x / shape.halfWidth;
    if (u <= -1.0 || u >= 1.0) return 0.0;
    const double sinc =
        x == 0.0 ? 2.0 * kCutoff : std::sin(2.0 * std::numbers::pi * kCutoff * x) / (std::numbers::pi * x);
    return sinc * kaiser::scaledWindow(u, shape.beta);
}

// The step response on a grid of 1/phases samples from -halfWidth to
// halfWidth + 1, by Simpson's rule on each grid interval, scaled to end at
// exactly 1 where the kernel ends.
std::vector<double> stepResponse(const KernelShape& shape) {
    const int32_t end = 2 * shape.halfWidth * shape.phases;
    const double h = 1.0 / shape.phases;
    const auto at = [&](double x) { return impulse(shape, x); };
    std::vector<double> step(static_cast<std::size_t>(end + shape.phases + 1), 1.0);
    double sum = 0.0;
    double left = 0.0;  // the kernel at -halfWidth
    step[0] = 0.0;
    for (int32_t q = 1; q <= end; ++q) {
        const double x = -shape.halfWidth + (q - 1) * h;
        const double right = at(x + h);
        sum += h / 6.0 * (left + 4.0 * at(x + h / 2) + right);
        left = right;
        if (q < end) step[static_cast<std::size_t>(q)] = sum;
    }
    const double total = sum;
    for (int32_t q = 1; q < end; ++q) step[static_cast<std::size_t>(q)] /= total;
    return step;
}

// Row r is the step r / Phases of a sample before the first sample that
// sees it; tap m sits m - (halfWidth - kDelay) samples after that sample,
// and the hard part (the whole step) kDelay samples after it.
template <int32_t Taps, int32_t Phases>
BandLimitedSynth::StepTable<Taps, Phases> buildStepTable(const KernelShape& shape) {
    const std::vector<double> step = stepResponse(shape);
    BandLimitedSynth::StepTable<Taps, Phases> table{};
    for (int32_t r = 0; r <= Phases; ++r) {
        for (int32_t m = 0; m < Taps; ++m) {
            const double band = step[static_cast<std::size_t>(m * Phases + r)];
            table.rows[r][m] = static_cast<float>(band - (m >= shape.halfWidth ? 1.0 : 0.0));
        }
    }
    return table;
}

using Float8 = float __attribute__((vector_size(32)));

// Adds delta times the residual at each step's position into Taps floats of
// the residual buffer, from `offset` samples after the step's first sample.
template <int32_t Taps, int32_t Phases>
inline __attribute__((always_inline)) void addKernelsOf(float* residual,
                                                        const BandLimitedSynth::StepTable<Taps, Phases>& table,
                                                        const BandLimitedSynth::Pending& steps, int32_t offset) {
    for (std::size_t e = 0; e < steps.count; ++e) {
        const float position = steps.fraction[e] * Phases;
        const int32_t row = std::min(static_cast<int32_t>(position), Phases - 1);
        const float frac = position - static_cast<float>(row);
        const float* before = table.rows[row];
        const float* after = table.rows[row + 1];
        float* out = residual + steps.index[e] + offset;
        const float d = steps.delta[e];
        const float df = d * frac;
        for (int32_t m = 0; m < Taps; m += 8) {
            Float8 a, b, r;
            std::memcpy(&a, before + m, sizeof a);
            std::memcpy(&b, after + m, sizeof b);
            std::memcpy(&r, out + m, sizeof r);
            r += d * a + df * (b - a);
            std::memcpy(out + m, &r, sizeof r);
        }
    }
}

inline __attribute__((always_inline)) void addAllKernels(float* residual, const BandLimitedSynth::Pending* pending) {
    addKernelsOf(residual, BandLimitedSynth::toneTable(), pending[BandLimitedSynth::ToneKernel], 0);
    addKernelsOf(residual, BandLimitedSynth::shortTable(), pending[BandLimitedSynth::ShortKernel],
                 kDelay - kShortShape.halfWidth);
}

#if defined(__x86_64__) || defined(__i386__)
// The same, eight floats an instruction where the processor has AVX2 (the
// baseline only promises SSE2). Chosen at run time rather than through an
// ifunc, whose resolver would run before a sanitizer's runtime is up.
__attribute__((target("avx2,fma"))) void addAllKernelsAvx2(float* residual, const BandLimitedSynth::Pending* pending) {
    addAllKernels(residual, pending);
}

void addKernels(float* residual, const BandLimitedSynth::Pending* pending) {
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (avx2) {
        addAllKernelsAvx2(residual, pending);
    } else {
        addAllKernels(residual, pending);
    }
}
#else
void addKernels(float* residual, const BandLimitedSynth::Pending* pending) { addAllKernels(residual, pending); }
#endif

#if defined(__x86_64__) || defined(__i386__)
// What render() carries from sample to sample.
struct Integration {
    int32_t level;
    int32_t sum;
    uint32_t index;
    float h1;
    float h2;
};

// The sums of x's first 1, 2, ... 8 values.
__attribute__((target("avx2"), always_inline)) inline __m256i prefixSum(__m256i x) {
    x = _mm256_add_epi32(x, _mm256_slli_si256(x, 4));
    x = _mm256_add_epi32(x, _mm256_slli_si256(x, 8));
    const __m256i lowTotal = _mm256_permute2x128_si256(_mm256_shuffle_epi32(x, 0xFF), x, 0x08);
    return _mm256_add_epi32(x, lowTotal);
}

// render()'s loop eight samples an instruction, over [k, end) of one segment
// of the DC ring, for as many whole groups of eight as fit; returns where it
// stopped. Every sample goes through the same operations in the same order
// as in the four-wide and the scalar loops (the integer sums are exact; the
// floats are neither fused nor reordered: no FMA here), so the output is
// theirs bit for bit.
__attribute__((target("avx2"))) int32_t integrateAvx2(const int32_t* hard, const float* residual, int32_t* dcRing,
                                                      int16_t* out, float* unrounded, int32_t k, int32_t end,
                                                      bool lowpass, float levelScale, float ringScale, float meanScale,
                                                      Integration& state) {
    if (k + 8 > end) return k;
    const __m256i last = _mm256_set1_epi32(7);
    const __m256i back1Order = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
    const __m256i back2Order = _mm256_setr_epi32(6, 7, 0, 1, 2, 3, 4, 5);
    __m256i levelCarry = _mm256_set1_epi32(state.level);
    __m256i sumCarry = _mm256_set1_epi32(state.sum);
    // The previous group's corrected levels, turned as back1Order and
    // back2Order turn them: their first one or two lanes are what the
    // current group's first lanes look back to.
    const __m256 previous = _mm256_setr_ps(0, 0, 0, 0, 0, 0, state.h2, state.h1);
    __m256 previousBack1 = _mm256_permutevar8x32_ps(previous, back1Order);
    __m256 previousBack2 = _mm256_permutevar8x32_ps(previous, back2Order);
    __m256 corrected = previous;
    const __m256 scales = _mm256_set1_ps(levelScale);
    const __m256 ring = _mm256_set1_ps(ringScale);
    const __m256 mean = _mm256_set1_ps(meanScale);
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 quarter = _mm256_set1_ps(0.25f);
    uint32_t index = state.index;
    for (; k + 8 <= end; k += 8, index += 8) {
        const __m256i levels =
            _mm256_add_epi32(levelCarry, prefixSum(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(hard + k))));
        levelCarry = _mm256_permutevar8x32_epi32(levels, last);
        const __m256 y =
            _mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(levels), _mm256_loadu_ps(residual + k)), scales);
        const __m256i scaled = _mm256_cvtps_epi32(_mm256_mul_ps(y, ring));
        __m256i* slot = reinterpret_cast<__m256i*>(dcRing + index);
        const __m256i delta = _mm256_sub_epi32(scaled, _mm256_loadu_si256(slot));
        _mm256_storeu_si256(slot, scaled);
        const __m256i sums = _mm256_add_epi32(sumCarry, prefixSum(delta));
        sumCarry = _mm256_permutevar8x32_epi32(sums, last);
        corrected = _mm256_sub_ps(y, _mm256_mul_ps(_mm256_cvtepi32_ps(sums), mean));
        __m256 v = corrected;
        if (lowpass) {
            const __m256 turned1 = _mm256_permutevar8x32_ps(corrected, back1Order);
            const __m256 turned2 = _mm256_permutevar8x32_ps(corrected, back2Order);
            const __m256 back1 = _mm256_blend_ps(turned1, previousBack1, 0x01);
            const __m256 back2 = _mm256_blend_ps(turned2, previousBack2, 0x03);
            v = _mm256_add_ps(_mm256_mul_ps(back1, half), _mm256_mul_ps(_mm256_add_ps(corrected, back2), quarter));
            previousBack1 = turned1;
            previousBack2 = turned2;
        }
        if (unrounded) _mm256_storeu_ps(unrounded + k, v);
        const __m256i rounded = _mm256_cvtps_epi32(v);
        const __m128i packed = _mm_packs_epi32(_mm256_castsi256_si128(rounded), _mm256_extracti128_si256(rounded, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), packed);
    }
    state.level = _mm_cvtsi128_si32(_mm256_castsi256_si128(levelCarry));
    state.sum = _mm_cvtsi128_si32(_mm256_castsi256_si128(sumCarry));
    state.index = index;
    if (lowpass) {
        alignas(32) float p[8];
        _mm256_store_ps(p, corrected);
        state.h1 = p[7];
        state.h2 = p[6];
    }
    return k;
}

bool hasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

}  // namespace

const BandLimitedSynth::ToneTable& BandLimitedSynth::toneTable() {
    static const ToneTable table = buildStepTable<kToneTaps, kTonePhases>(kToneShape);
    return table;
}

const BandLimitedSynth::ShortTable& BandLimitedSynth::shortTable() {
    static const ShortTable table = buildStepTable<kShortTaps, kShortPhases>(kShortShape);
    return table;
}

void BandLimitedSynth::clear() {
    std::memset(residual, 0, sizeof residual);
    std::memset(hard, 0, sizeof hard);
    pending[0].count = pending[1].count = 0;
    hardLevel = 0;
    std::memset(dcRing, 0, sizeof dcRing);
    dcIndex = 0;
    dcSum = 0;
    lowpassHistory[0] = lowpassHistory[1] = 0.0f;
}

void BandLimitedSynth::settleAt(int32_t level) {
    hardLevel = level;
    const auto scaled = static_cast<int32_t>(std::lrint(static_cast<float>(level) * levelScale * kRingScale));
    for (int32_t& slot : dcRing) slot = scaled;
    dcSum = scaled * kDcRingSize;
    lowpassHistory[0] = lowpassHistory[1] = 0.0f;
}

void BandLimitedSynth::continueFrom(const int32_t* ring, uint32_t index, const int32_t* history) {
    clear();
    for (int32_t k = 0; k < kDcRingSize; ++k) {
        dcRing[k] = ring[k] * kRingScale;
        dcSum += dcRing[k];
    }
    dcIndex = index % kDcRingSize;
    lowpassHistory[0] = static_cast<float>(history[0]);
    lowpassHistory[1] = static_cast<float>(history[1]);
}

void BandLimitedSynth::handOver(int32_t* ring, uint32_t& index, int32_t& sum, int32_t* history) const {
    sum = 0;
    for (int32_t k = 0; k < kDcRingSize; ++k) {
        const int32_t level = (dcRing[k] + kRingScale / 2) / kRingScale;
        ring[k] = level < 0 ? 0 : level;
        sum += ring[k];
    }
    index = dcIndex;
    history[0] = static_cast<int32_t>(std::lround(lowpassHistory[0]));
    history[1] = static_cast<int32_t>(std::lround(lowpassHistory[1]));
}

void BandLimitedSynth::applyPending() {
    addKernels(residual, pending);
    pending[0].count = pending[1].count = 0;
}

void BandLimitedSynth::exactMix(int32_t* mix, int32_t n) const {
    int32_t level = hardLevel;
    for (int32_t k = 0; k < kDelay; ++k) level += hard[k];
    for (int32_t k = 0; k < n; ++k) {
        level += hard[k + kDelay];
        mix[k] = level;
    }
}

// Per sample: the level is the running sum of the hard steps plus the
// residual; the DC removal subtracts the mean of the last 512 levels; the
// low-pass weighs the previous corrected level 1/2 and the current and the
// one before it 1/4 each; the result is rounded to nearest and clipped.
void BandLimitedSynth::render(int16_t* out, int32_t n, bool lowpass, float* unrounded) {
    applyPending();
    constexpr float kMeanScale = 1.0f / (kDcRingSize * kRingScale);
    int32_t level = hardLevel;
    int32_t sum = dcSum;
    uint32_t index = dcIndex;
    float h1 = lowpassHistory[0];
    float h2 = lowpassHistory[1];
    int32_t k = 0;
    while (k < n) {
        const int32_t segmentEnd = k + std::min<int32_t>(n - k, static_cast<int32_t>(kDcRingSize - index));
#if defined(__x86_64__) || defined(__i386__)
        if (hasAvx2()) {
            Integration state{level, sum, index, h1, h2};
            k = integrateAvx2(hard, residual, dcRing, out, unrounded, k, segmentEnd, lowpass, levelScale, kRingScale,
                              kMeanScale, state);
            level = state.level;
            sum = state.sum;
            index = state.index;
            h1 = state.h1;
            h2 = state.h2;
        }
#endif
#if defined(__SSE2__)
        // Four samples at a time, with prefix sums for the two running sums
        // and the low-pass reading the corrected levels across vectors.
        if (k + 4 <= segmentEnd) {
            __m128i levelCarry = _mm_set1_epi32(level);
            __m128i sumCarry = _mm_set1_epi32(sum);
            __m128 previous = _mm_set_ps(h1, h2, 0.0f, 0.0f);
            const __m128 scale = _mm_set1_ps(static_cast<float>(kRingScale));
            const __m128 meanScale = _mm_set1_ps(kMeanScale);
            const __m128 half = _mm_set1_ps(0.5f);
            const __m128 quarter = _mm_set1_ps(0.25f);
            const __m128 levelScales = _mm_set1_ps(levelScale);
            for (; k + 4 <= segmentEnd; k += 4, index += 4) {
                __m128i steps = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hard + k));
                steps = _mm_add_epi32(steps, _mm_slli_si128(steps, 4));
                steps = _mm_add_epi32(steps, _mm_slli_si128(steps, 8));
                const __m128i levels = _mm_add_epi32(levelCarry, steps);
                levelCarry = _mm_shuffle_epi32(levels, _MM_SHUFFLE(3, 3, 3, 3));
                const __m128 y =
                    _mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(levels), _mm_loadu_ps(residual + k)), levelScales);
                const __m128i scaled = _mm_cvtps_epi32(_mm_mul_ps(y, scale));
                __m128i* slot = reinterpret_cast<__m128i*>(dcRing + index);
                __m128i delta = _mm_sub_epi32(scaled, _mm_loadu_si128(slot));
                _mm_storeu_si128(slot, scaled);
                delta = _mm_add_epi32(delta, _mm_slli_si128(delta, 4));
                delta = _mm_add_epi32(delta, _mm_slli_si128(delta, 8));
                const __m128i sums = _mm_add_epi32(sumCarry, delta);
                sumCarry = _mm_shuffle_epi32(sums, _MM_SHUFFLE(3, 3, 3, 3));
                const __m128 corrected = _mm_sub_ps(y, _mm_mul_ps(_mm_cvtepi32_ps(sums), meanScale));
                __m128 v = corrected;
                if (lowpass) {
                    const __m128i c = _mm_castps_si128(corrected);
                    const __m128i p = _mm_castps_si128(previous);
                    const __m128 back1 = _mm_castsi128_ps(_mm_or_si128(_mm_slli_si128(c, 4), _mm_srli_si128(p, 12)));
                    const __m128 back2 = _mm_castsi128_ps(_mm_or_si128(_mm_slli_si128(c, 8), _mm_srli_si128(p, 8)));
                    v = _mm_add_ps(_mm_mul_ps(back1, half), _mm_mul_ps(_mm_add_ps(corrected, back2), quarter));
                    previous = corrected;
                }
                if (unrounded) _mm_storeu_ps(unrounded + k, v);
                const __m128i rounded = _mm_cvtps_epi32(v);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packs_epi32(rounded, rounded));
            }
            level = _mm_cvtsi128_si32(levelCarry);
            sum = _mm_cvtsi128_si32(sumCarry);
            if (lowpass) {
                h1 = _mm_cvtss_f32(_mm_shuffle_ps(previous, previous, _MM_SHUFFLE(3, 3, 3, 3)));
                h2 = _mm_cvtss_f32(_mm_shuffle_ps(previous, previous, _MM_SHUFFLE(2, 2, 2, 2)));
            }
        }
#endif
        for (; k < segmentEnd; ++k, ++index) {
            level += hard[k];
            const float y = (static_cast<float>(level) + residual[k]) * levelScale;
            const auto scaled = static_cast<int32_t>(std::lrint(y * kRingScale));
            sum += scaled - dcRing[index];
            dcRing[index] = scaled;
            const float corrected = y - static_cast<float>(sum) * kMeanScale;
            float v = corrected;
            if (lowpass) {
                v = 0.5f * h1 + 0.25f * (corrected + h2);
                h2 = h1;
                h1 = corrected;
            }
            if (unrounded) unrounded[k] = v;
            const auto rounded = static_cast<int32_t>(std::lrint(v));
            out[k] = static_cast<int16_t>(rounded < -32768 ? -32768 : rounded > 32767 ? 32767 : rounded);
        }
        index &= kDcRingSize - 1;
    }
    hardLevel = level;
    dcSum = sum;
    dcIndex = index;
    lowpassHistory[0] = h1;
    lowpassHistory[1] = h2;
    std::memmove(residual, residual + n, sizeof(float) * kToneTaps);
    std::memset(residual + kToneTaps, 0, sizeof(float) * static_cast<std::size_t>(n));
    std::memmove(hard, hard + n, sizeof(int32_t) * kToneTaps);
    std::memset(hard + kToneTaps, 0, sizeof(int32_t) * static_cast<std::size_t>(n));
}
