#include "Ym2149Emulator.h"
#include "Ym2149Tables.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace ym2149;

namespace {

// Each envelope shape as four 16-level ramps, each a (start, end) pair of
// 0 (level 0) or 1 (level 15).
constexpr uint8_t kEnvelopeShapeTable[16][4][2] = {
    {{1, 0}, {0, 0}, {0, 0}, {0, 0}}, {{1, 0}, {0, 0}, {0, 0}, {0, 0}}, {{1, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{1, 0}, {0, 0}, {0, 0}, {0, 0}}, {{0, 1}, {0, 0}, {0, 0}, {0, 0}}, {{0, 1}, {0, 0}, {0, 0}, {0, 0}},
    {{0, 1}, {0, 0}, {0, 0}, {0, 0}}, {{0, 1}, {0, 0}, {0, 0}, {0, 0}}, {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
    {{1, 0}, {0, 0}, {0, 0}, {0, 0}}, {{1, 0}, {0, 1}, {1, 0}, {0, 1}}, {{1, 0}, {1, 1}, {1, 1}, {1, 1}},
    {{0, 1}, {0, 1}, {0, 1}, {0, 1}}, {{0, 1}, {1, 1}, {1, 1}, {1, 1}}, {{0, 1}, {1, 0}, {0, 1}, {1, 0}},
    {{0, 1}, {0, 0}, {0, 0}, {0, 0}},
};

constexpr int32_t kBlock = 256;

// The rate the model's output is pinned at, sample for sample.
constexpr uint32_t kModelRate = 44100;

constexpr int32_t kRunGroup = 16;

// Writes the envelope levels of samples [begin, end) from one half of a
// waveform (32 positions) and returns the accumulator after them. While a
// position lasts at least 8 samples the levels go out as runs; the length of
// a run is ceil(distance to the next position / increment), found with a
// reciprocal and corrected upwards. `envelope` has kRunGroup - 1 slots of
// slack behind `end`.
uint32_t fillEnvelopeLevels(uint32_t* envelope, int32_t begin, int32_t end, const int32_t* half, uint32_t acc,
                            uint32_t inc) {
    int32_t i = begin;
    if (inc > (1u << 24)) {
#pragma GCC unroll 4
        for (; i < end; ++i) {
            envelope[i] = static_cast<uint32_t>(half[acc >> 27]);
            acc += inc;
        }
        return acc;
    }
    const uint64_t reciprocal = inc != 0 ? (uint64_t{1} << 32) / inc : 0;
    while (i < end) {
        const uint32_t position = acc >> 27;
        int32_t stop = end;
        if (inc != 0) {
            const uint32_t distance = ((position + 1) << 27) - acc;
            uint64_t run = (distance * reciprocal) >> 32;
            while (run * inc < distance) ++run;
            if (run < static_cast<uint64_t>(end - i)) stop = i + static_cast<int32_t>(run);
        }
        const uint32_t level = static_cast<uint32_t>(half[position]);
        acc += static_cast<uint32_t>(stop - i) * inc;
        // Whole groups of kRunGroup: the last group may run past `stop` into
        // the slack behind the block; the next run overwrites it.
        for (; i < stop; i += kRunGroup) {
            for (int32_t k = 0; k < kRunGroup; ++k) envelope[i + k] = level;
        }
        i = stop;
    }
    return acc;
}

}  // namespace

Ym2149Emulator::Ym2149Emulator(uint32_t masterClock, uint32_t prescale, uint32_t outputRate) {
    assert(prescale != 0 && outputRate != 0);
    for (int shape = 0; shape < 16; ++shape) {
        for (int ramp = 0; ramp < 4; ++ramp) {
            const int a = kEnvelopeShapeTable[shape][ramp][0];
            const int b = kEnvelopeShapeTable[shape][ramp][1];
            for (int k = 0; k < 16; ++k)
                envelopeWaves[shape][16 * ramp + k] = static_cast<uint8_t>(15 * a + k * (b - a));
        }
        for (int i = 0; i < 64; ++i) envelopeWaveLevels[shape][i] = kLevelTable[envelopeWaves[shape][i]];
    }
    chipClock = masterClock / prescale;
    sampleRate = outputRate;
    reset();
}

void Ym2149Emulator::reset() {
    for (int r = 0; r < kRegisterCount; ++r) setRegister(r, 0);
    setRegister(7, 0xFF);
    noiseOutput = kMaskOff;
    noiseLfsr = 1;
    for (int v = 0; v < 3; ++v) cancelTimerSid(v);
    envelopeShape = 0;
    envelopeHalf = 0;
    envelopeAccumulator = 0;
    std::memset(&dcRemover, 0, sizeof dcRemover);
    for (auto& fx : voiceEffects) fx = VoiceEffect{};
    cancelSyncBuzzer();
    filterHistory[0] = filterHistory[1] = 0;
    synth.clear();
    outputMode = OutputMode::Exact;
    fadePosition = 0;
    freshStart = true;
    for (uint32_t& level : synthLevel) level = 0;
    stereoRunning = false;
}

void Ym2149Emulator::setClock(uint32_t hz) { chipClock = hz; }

uint32_t Ym2149Emulator::periodIncrement(uint32_t period, uint32_t minimumPeriod, int shift) const {
    if (period < minimumPeriod) return 0;
    const uint64_t dividend = static_cast<uint64_t>(chipClock) << shift;
    const uint64_t divisor = static_cast<uint64_t>(sampleRate) * period;
    const uint64_t increment = dividend / divisor;
    // At a low output rate a short period passes more than a whole cycle a
    // sample, which 32 bits cannot count: such a tone, all of it far above
    // half the rate, sounds as a period below the shortest does, as its
    // level alone. 44,100 Hz keeps the counter's wrap as it always has.
    if (increment > UINT32_MAX && sampleRate != kModelRate) return 0;
    return static_cast<uint32_t>(increment);
}

void Ym2149Emulator::setLevelRegister(int voice, uint32_t value) {
    registerFile[8 + voice] = static_cast<uint8_t>(value & 0x1F);
    fixedLevel[voice] = kLevelTable[value & 0x0F];
    levelSource[voice] = (value & 0x10) ? FromEnvelope : FromFixedLevel;
}

void Ym2149Emulator::setRegister(int32_t reg, int32_t value) {
    const uint32_t byte = static_cast<uint32_t>(value) & 0xFF;
    switch (reg) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: {
        const int voice = reg / 2;
        registerFile[reg] = static_cast<uint8_t>((reg & 1) ? byte & 0x0F : byte);
        toneIncrement[voice] = periodIncrement(tonePeriod(voice), 6, 28);
        if (toneIncrement[voice] == 0) toneAccumulator[voice] = 0x80000000u;
        break;
    }
    case 6:
        registerFile[6] = static_cast<uint8_t>(byte & 0x1F);
        noiseIncrement = periodIncrement(noisePeriod(), 3, 12);
        if (noiseIncrement == 0) {
            noiseAccumulator = 0;
            noiseOutput = kMaskOff;
        }
        break;
    case 7:
        registerFile[7] = static_cast<uint8_t>(byte);
        for (int v = 0; v < 3; ++v) {
            toneMask[v] = (mixerBits() >> v) & 1 ? kMaskOff : 0;
            noiseMask[v] = (mixerBits() >> (v + 3)) & 1 ? kMaskOff : 0;
        }
        break;
    case 8:
    case 9:
    case 10: setLevelRegister(reg - 8, byte); break;
    case 11:
    case 12:
        registerFile[reg] = static_cast<uint8_t>(byte);
        envelopeIncrement = periodIncrement(envelopePeriod(), 3, 23);
        break;
    case 13:
        registerFile[13] = static_cast<uint8_t>(byte & 0x0F);
        envelopeShape = byte & 0x0F;
        envelopeAccumulator = 0;
        envelopeHalf = 0;
        break;
    default: break;
    }
}

int32_t Ym2149Emulator::getRegister(int32_t reg) const {
    if (reg < 0 || reg >= kRegisterCount) return -1;
    return registerFile[reg];
}

// Timer effects count downwards by 2^31 / sampleRate per sample and hertz, so
// bit 31 of their accumulator changes about f times per second.
uint32_t Ym2149Emulator::timerIncrement(uint32_t frequencyHz) const {
    const int64_t step = -(int64_t{1} << 31) / static_cast<int64_t>(sampleRate);
    return frequencyHz * static_cast<uint32_t>(step);
}

void Ym2149Emulator::triggerDrum(int voice, const uint8_t* samples, uint32_t size, uint32_t frequencyHz) {
    assert(voice >= 0 && voice < 3);
    if (samples == nullptr || size == 0) return;
    VoiceEffect& fx = voiceEffects[voice];
    fx.drumSamples = samples;
    fx.drumPosition = 0;
    fx.drumSize = size;
    drumHz[voice] = frequencyHz;
    fx.drumIncrement = static_cast<uint32_t>((static_cast<uint64_t>(frequencyHz) << 15) / sampleRate);
    fx.drumActive = 1;
}

void Ym2149Emulator::startSid(int voice, uint32_t frequencyHz, int32_t level, int32_t sinus) {
    assert(voice >= 0 && voice < 3);
    VoiceEffect& fx = voiceEffects[voice];
    sidHz[voice] = frequencyHz;
    fx.sidIncrement = timerIncrement(frequencyHz);
    fx.sidLevel = level & 0x0F;
    fx.sidSinus = sinus;
    fx.sidActive = 1;
}

void Ym2149Emulator::triggerTimerSid(int voice, uint32_t frequencyHz, int32_t level) {
    startSid(voice, frequencyHz, level, 0);
}

// The sinus SID shares the timer of the SID effect: the voice's level follows
// a raised cosine from 0 up to the given level and back, one cycle per two
// timer periods (the fundamental of the timer SID's square).
void Ym2149Emulator::triggerSinusSid(int voice, uint32_t frequencyHz, int32_t level) {
    startSid(voice, frequencyHz, level, 1);
}

void Ym2149Emulator::cancelTimerSid(int voice) {
    assert(voice >= 0 && voice < 3);
    voiceEffects[voice].sidActive = 0;
}

void Ym2149Emulator::triggerSyncBuzzer(uint32_t frequencyHz, int32_t shape) {
    buzzerAccumulator = 0;
    envelopeShape = static_cast<uint32_t>(shape) & 0x0F;
    buzzerHz = frequencyHz;
    buzzerIncrement = timerIncrement(frequencyHz);
}

void Ym2149Emulator::cancelSyncBuzzer() {
    buzzerIncrement = 0;
    buzzerAccumulator = 0;
}

void Ym2149Emulator::setVoiceMask(uint32_t mask) {
    for (int v = 0; v < 3; ++v) voiceGate[v] = (mask >> v) & 1u ? 0xFFFFFFFFu : 0u;
}

// With a zero increment the buzzer accumulator stays below 2^31 (a trigger or
// cancel zeroes it, a restart clears bit 31), so it never restarts anything.
bool Ym2149Emulator::effectsIdle() const {
    for (const VoiceEffect& fx : voiceEffects) {
        if (fx.sidActive || fx.drumActive) return false;
    }
    return buzzerIncrement == 0;
}

// Advances the noise shift register `steps` times and stores the noise output
// after each advance in outputs[1 ... steps]. Up to 15 feedback bits are known
// ahead: bit k of (r ^ (r >> 2)) is the bit the (k+1)-th advance shifts in.
void Ym2149Emulator::stepNoiseRegister(uint32_t steps, uint32_t* outputs) {
    uint32_t lfsr = noiseLfsr;
    uint32_t out = noiseOutput;
    uint32_t* next = outputs + 1;
    while (steps > 0) {
        const uint32_t run = steps < 15 ? steps : 15;
        const uint32_t bits = (lfsr ^ (lfsr >> 2)) & ((1u << run) - 1);
        for (uint32_t k = 0; k < run; ++k) {
            out ^= kMaskOff & (((bits >> k) & 1u) - 1u);
            *next++ = out;
        }
        lfsr = (lfsr >> run) | (bits << (17 - run));
        steps -= run;
    }
    noiseLfsr = lfsr;
    noiseOutput = out;
}

// Fills noise[] with the noise output each sample mixes. While the increment
// is below 1.0 and the accumulator below 2.0 the register advances at most
// once per sample, and the number of advances up to and including sample i is
// (accumulator + i * increment) >> 16.
void Ym2149Emulator::generateNoise(uint32_t* noise, int32_t count) {
    const uint32_t inc = noiseIncrement;
    uint32_t acc = noiseAccumulator;
    if (inc < 0x10000u && acc < 0x20000u) {
        const uint32_t steps = (acc + static_cast<uint32_t>(count - 1) * inc) >> 16;
        uint32_t outputs[kBlock + 1];
        outputs[0] = noiseOutput;
        stepNoiseRegister(steps, outputs);
        uint32_t position = acc;
#pragma GCC unroll 4
        for (int32_t i = 0; i < count; ++i) {
            noise[i] = outputs[position >> 16];
            position += inc;
        }
        noiseAccumulator = position - (steps << 16);
        return;
    }
    uint32_t lfsr = noiseLfsr;
    uint32_t out = noiseOutput;
    for (int32_t i = 0; i < count; ++i) {
        if (acc >> 16) {
            const uint32_t bit = (lfsr ^ (lfsr >> 2)) & 1u;
            lfsr = (lfsr >> 1) | (bit << 16);
            out ^= kMaskOff & (bit - 1u);
            acc &= 0xFFFFu;
        }
        noise[i] = out;
        acc += inc;
    }
    noiseAccumulator = acc;
    noiseLfsr = lfsr;
    noiseOutput = out;
}

// Fills envelope[] with the envelope level of each sample. Samples before the
// accumulator's first wrap read the first half of the waveform, all later
// ones the second half.
void Ym2149Emulator::generateEnvelope(uint32_t* envelope, int32_t count) {
    const int32_t* wave = envelopeWaveLevels[envelopeShape];
    const uint32_t inc = envelopeIncrement;
    uint32_t acc = envelopeAccumulator;
    const uint64_t end = static_cast<uint64_t>(acc) + static_cast<uint64_t>(count) * inc;
    int32_t firstPass = 0;
    if (envelopeHalf == 0) {
        firstPass = count;
        if (end > 0xFFFFFFFFu) {
            const uint64_t beforeWrap = ((uint64_t{1} << 32) - acc + inc - 1) / inc;
            firstPass = static_cast<int32_t>(beforeWrap);
        }
    }
    acc = fillEnvelopeLevels(envelope, 0, firstPass, wave, acc, inc);
    acc = fillEnvelopeLevels(envelope, firstPass, count, wave + 32, acc, inc);
    envelopeAccumulator = acc;
    if (end > 0xFFFFFFFFu) envelopeHalf = 1;
    envelopeLevel = static_cast<int32_t>(envelope[count - 1]);
}

void Ym2149Emulator::generateEnvelopeWithBuzzer(uint32_t* envelope, int32_t count) {
    const int32_t* wave = envelopeWaveLevels[envelopeShape];
    const uint32_t inc = envelopeIncrement;
    const uint32_t buzzerInc = buzzerIncrement;
    uint32_t acc = envelopeAccumulator;
    uint32_t half = envelopeHalf;
    uint32_t buzzer = buzzerAccumulator;
    for (int32_t i = 0; i < count; ++i) {
        envelope[i] = static_cast<uint32_t>(wave[32 * half + (acc >> 27)]);
        acc += inc;
        half |= static_cast<uint32_t>(acc < inc);
        buzzer += buzzerInc;
        if (buzzer >> 31) {
            acc = 0;
            half = 0;
            buzzer &= 0x7FFFFFFFu;
        }
    }
    envelopeAccumulator = acc;
    envelopeHalf = half;
    buzzerAccumulator = buzzer;
    envelopeLevel = static_cast<int32_t>(envelope[count - 1]);
}

// Mixes a block while no effect voice runs: every voice's masks and level
// selection are fixed for the block, so the loop has no dependencies between
// samples.
void Ym2149Emulator::mixPlain(int32_t* mix, int32_t count) {
    uint32_t noise[kBlock];
    uint32_t envelope[kBlock + kRunGroup];
    generateNoise(noise, count);
    generateEnvelope(envelope, count);

    uint32_t a0 = toneAccumulator[0], a1 = toneAccumulator[1], a2 = toneAccumulator[2];
    const uint32_t i0 = toneIncrement[0], i1 = toneIncrement[1], i2 = toneIncrement[2];
    const uint32_t t0 = toneMask[0], t1 = toneMask[1], t2 = toneMask[2];
    const uint32_t n0 = noiseMask[0], n1 = noiseMask[1], n2 = noiseMask[2];
    // The voice gates fold into the level selection: a muted voice selects
    // neither its fixed level nor the envelope.
    const uint32_t g0 = voiceGate[0], g1 = voiceGate[1], g2 = voiceGate[2];
    const uint32_t s0 = levelSource[0] & g0, s1 = levelSource[1] & g1, s2 = levelSource[2] & g2;
    const uint32_t f0 = static_cast<uint32_t>(fixedLevel[0]) & ~levelSource[0] & g0;
    const uint32_t f1 = static_cast<uint32_t>(fixedLevel[1]) & ~levelSource[1] & g1;
    const uint32_t f2 = static_cast<uint32_t>(fixedLevel[2]) & ~levelSource[2] & g2;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t n = noise[i];
        const uint32_t e = envelope[i];
        const uint32_t x0 = (static_cast<uint32_t>(static_cast<int32_t>(a0) >> 31) | t0) & (n0 | n) & (f0 | (e & s0));
        const uint32_t x1 = (static_cast<uint32_t>(static_cast<int32_t>(a1) >> 31) | t1) & (n1 | n) & (f1 | (e & s1));
        const uint32_t x2 = (static_cast<uint32_t>(static_cast<int32_t>(a2) >> 31) | t2) & (n2 | n) & (f2 | (e & s2));
        mix[i] = static_cast<int32_t>(x0 + x1 + x2);
        a0 += i0;
        a1 += i1;
        a2 += i2;
    }
    toneAccumulator[0] = a0;
    toneAccumulator[1] = a1;
    toneAccumulator[2] = a2;

    for (VoiceEffect& fx : voiceEffects) fx.sidAccumulator += static_cast<uint32_t>(count) * fx.sidIncrement;
}

// The level one voice mixes at each sample of the block, with the effect of
// the voice applied. A SID writes the voice's level register every sample; a
// running drum sets the level and switches tone and noise off. Either leaves
// the voice's masks fixed for the rest of the block.
const uint32_t* Ym2149Emulator::effectVoiceLevels(int voice, const uint32_t* envelope, uint32_t* levels,
                                                  int32_t count) {
    VoiceEffect& fx = voiceEffects[voice];
    if (fx.sidActive) {
        const uint32_t inc = fx.sidIncrement;
        uint32_t acc = fx.sidAccumulator;
        uint32_t value = 0;
        if (fx.sidSinus) {
            const uint8_t* shape = kSinusLevels.level[fx.sidLevel];
            for (int32_t i = 0; i < count; ++i) {
                value = shape[(0u - acc) >> 26];
                levels[i] = static_cast<uint32_t>(kLevelTable[value]);
                acc += inc;
            }
        } else {
            const uint32_t low = static_cast<uint32_t>(kLevelTable[0]);
            const uint32_t flip = low ^ static_cast<uint32_t>(kLevelTable[fx.sidLevel]);
            for (int32_t i = 0; i < count; ++i) {
                levels[i] = low ^ (flip & static_cast<uint32_t>(static_cast<int32_t>(acc) >> 31));
                acc += inc;
            }
            value = ((acc - inc) >> 31) ? static_cast<uint32_t>(fx.sidLevel) : 0u;
        }
        fx.sidAccumulator = acc;
        setLevelRegister(voice, value);
        return levels;
    }
    fx.sidAccumulator += static_cast<uint32_t>(count) * fx.sidIncrement;
    if (fx.drumActive) {
        int32_t i = 0;
        int32_t level = 0;
        while (i < count) {
            level = fx.drumSamples[fx.drumPosition >> 15] * 255 / 6;
            levels[i++] = static_cast<uint32_t>(level);
            fx.drumPosition += fx.drumIncrement;
            if ((fx.drumPosition >> 15) >= fx.drumSize) {
                fx.drumActive = 0;
                break;
            }
        }
        for (; i < count; ++i) levels[i] = static_cast<uint32_t>(level);
        fixedLevel[voice] = level;
        levelSource[voice] = FromFixedLevel;
        toneMask[voice] = kMaskOff;
        noiseMask[voice] = kMaskOff;
        return levels;
    }
    if (levelSource[voice] == FromEnvelope) return envelope;
    for (int32_t i = 0; i < count; ++i) levels[i] = static_cast<uint32_t>(fixedLevel[voice]);
    return levels;
}

// Mixes a block with effect voices: each voice's level comes from its own
// array, filled by its effect.
void Ym2149Emulator::mixWithEffects(int32_t* mix, int32_t count) {
    uint32_t noise[kBlock];
    uint32_t envelope[kBlock + kRunGroup];
    uint32_t levels[3][kBlock];
    generateNoise(noise, count);
    if (buzzerIncrement != 0) {
        generateEnvelopeWithBuzzer(envelope, count);
    } else {
        generateEnvelope(envelope, count);
    }
    // A muted voice runs its effect on and mixes level 0.
    static constexpr uint32_t kSilence[kBlock] = {};
    const uint32_t* l0 = effectVoiceLevels(0, envelope, levels[0], count);
    const uint32_t* l1 = effectVoiceLevels(1, envelope, levels[1], count);
    const uint32_t* l2 = effectVoiceLevels(2, envelope, levels[2], count);
    if (!voiceGate[0]) l0 = kSilence;
    if (!voiceGate[1]) l1 = kSilence;
    if (!voiceGate[2]) l2 = kSilence;

    uint32_t a0 = toneAccumulator[0], a1 = toneAccumulator[1], a2 = toneAccumulator[2];
    const uint32_t i0 = toneIncrement[0], i1 = toneIncrement[1], i2 = toneIncrement[2];
    const uint32_t t0 = toneMask[0], t1 = toneMask[1], t2 = toneMask[2];
    const uint32_t n0 = noiseMask[0], n1 = noiseMask[1], n2 = noiseMask[2];
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t n = noise[i];
        const uint32_t x0 = (static_cast<uint32_t>(static_cast<int32_t>(a0) >> 31) | t0) & (n0 | n) & l0[i];
        const uint32_t x1 = (static_cast<uint32_t>(static_cast<int32_t>(a1) >> 31) | t1) & (n1 | n) & l1[i];
        const uint32_t x2 = (static_cast<uint32_t>(static_cast<int32_t>(a2) >> 31) | t2) & (n2 | n) & l2[i];
        mix[i] = static_cast<int32_t>(x0 + x1 + x2);
        a0 += i0;
        a1 += i1;
        a2 += i2;
    }
    toneAccumulator[0] = a0;
    toneAccumulator[1] = a1;
    toneAccumulator[2] = a2;
}

// DC removal, the optional low-pass and the conversion to 16 bits. The DC
// ring holds mixer values (0 ... 32,766), so its sum is never negative and
// the mean is a shift.
void Ym2149Emulator::filterToOutput(const int32_t* mix, int16_t* out, int32_t count, bool lowpass) {
    int32_t sum = dcRemover.sum;
    uint32_t index = dcRemover.index;
    int32_t* ring = dcRemover.ring;
    int32_t h1 = filterHistory[0];
    int32_t h2 = filterHistory[1];
    int32_t i = 0;
    while (i < count) {
        const int32_t segmentEnd = i + std::min<int32_t>(count - i, static_cast<int32_t>(kDcRingSize - index));
#if defined(__SSE2__)
        // Four samples at a time: the sums after each of them are the running
        // sum plus a prefix sum of (new - old); the low-pass reads the
        // corrected samples one and two places back across vectors.
        if (i + 4 <= segmentEnd) {
            __m128i carry = _mm_set1_epi32(sum);
            __m128i previous = _mm_set_epi32(h1, h2, 0, 0);
            for (; i + 4 <= segmentEnd; i += 4, index += 4) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i));
                __m128i* slot = reinterpret_cast<__m128i*>(ring + index);
                __m128i delta = _mm_sub_epi32(x, _mm_loadu_si128(slot));
                _mm_storeu_si128(slot, x);
                delta = _mm_add_epi32(delta, _mm_slli_si128(delta, 4));
                delta = _mm_add_epi32(delta, _mm_slli_si128(delta, 8));
                const __m128i sums = _mm_add_epi32(carry, delta);
                carry = _mm_shuffle_epi32(sums, _MM_SHUFFLE(3, 3, 3, 3));
                const __m128i corrected = _mm_sub_epi32(x, _mm_srai_epi32(sums, 9));
                __m128i y = corrected;
                if (lowpass) {
                    const __m128i back1 = _mm_or_si128(_mm_slli_si128(corrected, 4), _mm_srli_si128(previous, 12));
                    const __m128i back2 = _mm_or_si128(_mm_slli_si128(corrected, 8), _mm_srli_si128(previous, 8));
                    y = _mm_add_epi32(_mm_add_epi32(_mm_srai_epi32(back1, 1), _mm_srai_epi32(corrected, 2)),
                                      _mm_srai_epi32(back2, 2));
                    previous = corrected;
                }
                // Keep the low 16 bits: sign-extend them, then pack without saturating.
                y = _mm_srai_epi32(_mm_slli_epi32(y, 16), 16);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(y, y));
            }
            sum = _mm_cvtsi128_si32(carry);
            if (lowpass) {
                h1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(previous, _MM_SHUFFLE(3, 3, 3, 3)));
                h2 = _mm_cvtsi128_si32(_mm_shuffle_epi32(previous, _MM_SHUFFLE(2, 2, 2, 2)));
            }
        }
#endif
        for (; i < segmentEnd; ++i, ++index) {
            const int32_t x = mix[i];
            sum += x - ring[index];
            ring[index] = x;
            const int32_t corrected = x - (sum >> 9);
            int32_t y = corrected;
            if (lowpass) {
                y = (h1 >> 1) + (corrected >> 2) + (h2 >> 2);
                h2 = h1;
                h1 = corrected;
            }
            out[i] = static_cast<int16_t>(y);
        }
        index &= kDcRingSize - 1;
    }
    dcRemover.sum = sum;
    dcRemover.index = index;
    filterHistory[0] = h1;
    filterHistory[1] = h2;
}

void Ym2149Emulator::render(int16_t* buffer, int32_t count, float* unrounded) {
    if (count <= 0) return;
    stereoRunning = false;
    const bool lowpass = lowpassOn.load(std::memory_order_relaxed) != 0;
    if (outputMode != OutputMode::Exact || bandLimitedOn.load(std::memory_order_relaxed) != 0) {
        renderBandLimited(buffer, count, lowpass, unrounded);
        return;
    }
    renderExact(buffer, count, lowpass);
    copyToFloat(buffer, unrounded, count);
}

// The exact output never leaves the 16-bit range (the mixer's values are
// below 32,767 and the filters average them), so its samples are its values.
void Ym2149Emulator::copyToFloat(const int16_t* samples, float* out, int32_t count) {
    if (!out) return;
    for (int32_t k = 0; k < count; ++k) out[k] = samples[k];
}

void Ym2149Emulator::setSampleRate(uint32_t rate) {
    if (rate == sampleRate || rate == 0) return;
    sampleRate = rate;
    for (int v = 0; v < 3; ++v) {
        toneIncrement[v] = periodIncrement(tonePeriod(v), 6, 28);
        VoiceEffect& fx = voiceEffects[v];
        fx.drumIncrement = static_cast<uint32_t>((static_cast<uint64_t>(drumHz[v]) << 15) / sampleRate);
        fx.sidIncrement = timerIncrement(sidHz[v]);
    }
    noiseIncrement = periodIncrement(noisePeriod(), 3, 12);
    envelopeIncrement = periodIncrement(envelopePeriod(), 3, 23);
    if (buzzerIncrement != 0) buzzerIncrement = timerIncrement(buzzerHz);
    // The band-limited output starts again from the exact filters, with a
    // crossfade, as after a change of mode.
    synth.clear();
    outputMode = OutputMode::Exact;
    fadePosition = 0;
    stereoRunning = false;
}

void Ym2149Emulator::renderExact(int16_t* buffer, int32_t count, bool lowpass) {
    freshStart = false;
    int32_t mix[kBlock];
    while (count > 0) {
        const int32_t n = count < kBlock ? count : kBlock;
        if (effectsIdle()) {
            mixPlain(mix, n);
        } else {
            mixWithEffects(mix, n);
        }
        filterToOutput(mix, buffer, n, lowpass);
        buffer += n;
        count -= n;
    }
}
