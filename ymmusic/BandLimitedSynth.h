// Turns a piecewise-constant signal, given as level changes at exact
// fractional times, into band-limited output samples: each change is a
// windowed-sinc step, followed by the chip's DC removal, the optional
// three-tap low-pass and rounding to 16 bits.
//
// A step is split in two parts that add up to the band-limited step: a hard
// step (the integer level change at the first sample that sees it, summed
// exactly in integers) and the residual (the band-limited step minus the hard
// step, nonzero only over the kernel's taps). Nothing is integrated in
// floating point, so the output level can never drift from the true level,
// and the hard part alone is the exact model's mixer signal.
//
// Times are in samples from the start of the current block; the output lags
// them by kDelay samples (the kernels' group delay, 0.36 ms at 44,100 Hz).
// A plain value type: no heap memory, no locks; the kernel tables are built
// once per process and shared.
#pragma once

#include <cstddef>
#include <cstdint>

class BandLimitedSynth {
public:
    static constexpr int32_t kDelay = 16;
    static constexpr int32_t kMaxBlock = 256;
    static constexpr int32_t kDcRingSize = 512;

    // The tone kernel (32 taps, 90 dB down from 24.2 kHz at 44,100 Hz, 256
    // step positions between two samples) for tone, envelope, SID and
    // sync-buzzer edges; the short kernel (16 taps, 70 dB down from 25.9 kHz,
    // 64 positions) for the small dense steps of sinus SIDs and the sample
    // steps of digidrums, at half the cost and with a table that stays in the
    // first-level cache.
    enum Kernel { ToneKernel, ShortKernel };
    static constexpr int32_t kToneTaps = 2 * kDelay;
    static constexpr int32_t kTonePhases = 256;
    static constexpr int32_t kShortTaps = kDelay;
    static constexpr int32_t kShortPhases = 64;

    // Residual of the band-limited step for Phases + 1 step positions
    // between two samples (row r: r / Phases of a sample before the first
    // sample that sees the step); positions between rows interpolate
    // linearly. Tap m of the tone kernel lies m samples after the first
    // sample that sees the step, the short kernel's taps are the middle ones.
    template <int32_t Taps, int32_t Phases>
    struct StepTable {
        alignas(32) float rows[Phases + 1][Taps];
    };
    using ToneTable = StepTable<kToneTaps, kTonePhases>;
    using ShortTable = StepTable<kShortTaps, kShortPhases>;
    static const ToneTable& toneTable();
    static const ShortTable& shortTable();

    // Silence from time 0, with the DC removal and the low-pass at rest.
    void clear();
    // Takes over the DC removal and low-pass state of another renderer (the
    // exact renderer's ring of mixer values, its write index and its
    // low-pass history), with no steps pending.
    void continueFrom(const int32_t* dcRing, uint32_t dcIndex, const int32_t* lowpassHistory);
    // Hands the DC removal and low-pass state over in the same form, for
    // the exact renderer to continue from (its levels rounded).
    void handOver(int32_t* dcRing, uint32_t& dcIndex, int32_t& dcSum, int32_t* lowpassHistory) const;
    // The level the signal has had before time 0.
    void setInitialLevel(int32_t level) { hardLevel = level; }
    // Takes `level` as the level the signal has had before time 0, with the
    // DC removal settled on it and the low-pass at rest.
    void settleAt(int32_t level);
    // Levels and steps count in units of `scale` of the output (1 unless
    // set), so that weighed levels stay integers.
    void setLevelScale(float scale) { levelScale = scale; }

    // The first sample that sees a change at `time`: ceil(time), without a
    // branch on the fraction.
    static int32_t firstSampleSeeing(double time) {
        const auto floor = static_cast<int32_t>(time);
        return floor + static_cast<int32_t>(static_cast<double>(floor) < time);
    }

    // A change of the level by `delta` at `time`, in (-1, kMaxBlock]; the
    // first sample that sees it is ceil(time).
    void addStep(double time, int32_t delta, Kernel kernel = ToneKernel) {
        addStepAt(firstSampleSeeing(time), time, delta, kernel);
    }
    // The same where the caller knows i, the first sample that sees it.
    void addStepAt(int32_t i, double time, int32_t delta, Kernel kernel = ToneKernel) {
        hard[i + kDelay] += delta;
        Pending& steps = pending[kernel];
        if (steps.count == kMaxPending) applyPending();
        steps.index[steps.count] = i;
        steps.fraction[steps.count] = static_cast<float>(i - time);
        steps.delta[steps.count] = static_cast<float>(delta);
        ++steps.count;
    }

    // A change of the level by `delta` at sample i, on the sample grid.
    void addHardStep(int32_t i, int32_t delta) { hard[i + kDelay] += delta; }

    // The exact mixer value of samples [0, n) of the block: the hard steps
    // alone, read kDelay samples ahead of the band-limited output.
    void exactMix(int32_t* mix, int32_t n) const;

    // Writes the band-limited output of samples [0, n) and starts the next
    // block n samples later; `unrounded`, when given, gets the output before
    // rounding (for measurements).
    void render(int16_t* out, int32_t n, bool lowpass, float* unrounded = nullptr);

    static constexpr int32_t kBuffer = kMaxBlock + kToneTaps + 8;
    static constexpr int32_t kMaxPending = 512;

    // Steps whose residuals are not added yet: first sample that sees the
    // step, how much of a sample before it the step lies ([0, 1)), size.
    struct Pending {
        // Of another type than the indices, so that storing one is known not
        // to change it.
        std::size_t count = 0;
        int32_t index[kMaxPending];
        float fraction[kMaxPending];
        float delta[kMaxPending];
    };

private:
    // The DC removal's ring holds the levels in 1/64ths, so that its
    // running sum is exact in 32 bits.
    static constexpr int32_t kRingScale = 64;

    void applyPending();

    alignas(32) float residual[kBuffer]{};
    int32_t hard[kBuffer]{};
    Pending pending[2];
    int32_t hardLevel = 0;  // the hard signal before sample 0
    int32_t dcRing[kDcRingSize]{};
    uint32_t dcIndex = 0;
    int32_t dcSum = 0;
    float lowpassHistory[2]{};
    float levelScale = 1.0f;
};
