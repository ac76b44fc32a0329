#include "Ym2149Emulator.h"

#include <cassert>
#include <cstring>

namespace {

// Output level of each 4-bit volume: a logarithmic curve divided by 3, so that
// three voices at full level sum to 32,766.
constexpr int32_t kLevelTable[16] = {
    62 / 3,   161 / 3,  265 / 3,  377 / 3,  580 / 3,   774 / 3,   1155 / 3,  1575 / 3,
    2260 / 3, 3088 / 3, 4570 / 3, 6233 / 3, 9330 / 3, 13187 / 3, 21220 / 3, 32767 / 3,
};

// Each envelope shape as four 16-level ramps, each a (start, end) pair of
// 0 (level 0) or 1 (level 15).
constexpr uint8_t kEnvelopeShapeTable[16][4][2] = {
    {{1, 0}, {0, 0}, {0, 0}, {0, 0}}, {{1, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{1, 0}, {0, 0}, {0, 0}, {0, 0}}, {{1, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{0, 1}, {0, 0}, {0, 0}, {0, 0}}, {{0, 1}, {0, 0}, {0, 0}, {0, 0}},
    {{0, 1}, {0, 0}, {0, 0}, {0, 0}}, {{0, 1}, {0, 0}, {0, 0}, {0, 0}},
    {{1, 0}, {1, 0}, {1, 0}, {1, 0}}, {{1, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{1, 0}, {0, 1}, {1, 0}, {0, 1}}, {{1, 0}, {1, 1}, {1, 1}, {1, 1}},
    {{0, 1}, {0, 1}, {0, 1}, {0, 1}}, {{0, 1}, {1, 1}, {1, 1}, {1, 1}},
    {{0, 1}, {1, 0}, {0, 1}, {1, 0}}, {{0, 1}, {0, 0}, {0, 0}, {0, 0}},
};

constexpr uint32_t kMaskOff = 0xFFFFu;
constexpr int32_t kBlock = 256;

constexpr double kPi = 3.14159265358979323846;

// Taylor series of cos(x) for x in [-pi, pi]; 30 terms are exact to double
// precision there.
constexpr double cosine(double x) {
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k <= 30; ++k) {
        term *= -x * x / ((2.0 * k - 1.0) * (2.0 * k));
        sum += term;
    }
    return sum;
}

// Sinus-SID levels: for a peak level l and a phase p (64 steps per cycle),
// the register level l * (1 - cos(2 pi p / 64)) / 2, rounded; 0 at phase 0.
struct SinusLevels {
    uint8_t level[16][64];
};

constexpr SinusLevels makeSinusLevels() {
    SinusLevels table{};
    for (int p = 0; p < 64; ++p) {
        double phase = 2.0 * kPi * p / 64.0;
        if (phase > kPi) phase -= 2.0 * kPi;
        const int shape = static_cast<int>(256.0 * (1.0 - cosine(phase)) / 2.0 + 0.5);
        for (int l = 0; l < 16; ++l) table.level[l][p] = static_cast<uint8_t>((l * shape + 128) >> 8);
    }
    return table;
}

constexpr SinusLevels kSinusLevels = makeSinusLevels();

}  // namespace

Ym2149Emulator::Ym2149Emulator(uint32_t masterClock, uint32_t prescale, uint32_t outputRate) {
    assert(prescale != 0 && outputRate != 0);
    std::memset(&dcRemover, 0, sizeof dcRemover);
    lowpassOn.store(1, std::memory_order_relaxed);
    for (int shape = 0; shape < 16; ++shape) {
        for (int ramp = 0; ramp < 4; ++ramp) {
            const int a = kEnvelopeShapeTable[shape][ramp][0];
            const int b = kEnvelopeShapeTable[shape][ramp][1];
            for (int k = 0; k < 16; ++k) envelopeWaves[shape][16 * ramp + k] = static_cast<uint8_t>(15 * a + k * (b - a));
        }
    }
    chipClock = masterClock / prescale;
    sampleRate = outputRate;
    for (auto& source : levelSource) source = FromFixedLevel;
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
}

void Ym2149Emulator::setClock(uint32_t hz) { chipClock = hz; }

uint32_t Ym2149Emulator::periodIncrement(uint32_t period, uint32_t minimumPeriod, int shift) const {
    if (period < minimumPeriod) return 0;
    const uint64_t dividend = static_cast<uint64_t>(chipClock) << shift;
    const uint64_t divisor = static_cast<uint64_t>(sampleRate) * period;
    return static_cast<uint32_t>(dividend / divisor);
}

void Ym2149Emulator::setLevelRegister(int voice, uint32_t value) {
    registerFile[8 + voice] = static_cast<uint8_t>(value & 0x1F);
    fixedLevel[voice] = kLevelTable[value & 0x0F];
    levelSource[voice] = (value & 0x10) ? FromEnvelope : FromFixedLevel;
}

void Ym2149Emulator::setRegister(int32_t reg, int32_t value) {
    const uint32_t byte = static_cast<uint32_t>(value) & 0xFF;
    switch (reg) {
    case 0: case 1: case 2: case 3: case 4: case 5: {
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
            toneMask[v] = (byte >> v) & 1 ? kMaskOff : 0;
            noiseMask[v] = (byte >> (v + 3)) & 1 ? kMaskOff : 0;
        }
        break;
    case 8: case 9: case 10:
        setLevelRegister(reg - 8, byte);
        break;
    case 11: case 12:
        registerFile[reg] = static_cast<uint8_t>(byte);
        envelopeIncrement = periodIncrement(envelopePeriod(), 3, 23);
        break;
    case 13:
        registerFile[13] = static_cast<uint8_t>(byte & 0x0F);
        envelopeShape = byte & 0x0F;
        envelopeAccumulator = 0;
        envelopeHalf = 0;
        break;
    default:
        break;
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
    fx.drumIncrement = static_cast<uint32_t>((static_cast<uint64_t>(frequencyHz) << 15) / sampleRate);
    fx.drumActive = 1;
}

void Ym2149Emulator::startSid(int voice, uint32_t frequencyHz, int32_t level, int32_t sinus) {
    assert(voice >= 0 && voice < 3);
    VoiceEffect& fx = voiceEffects[voice];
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
    buzzerIncrement = timerIncrement(frequencyHz);
}

void Ym2149Emulator::cancelSyncBuzzer() {
    buzzerIncrement = 0;
    buzzerAccumulator = 0;
}

// With a zero increment the buzzer accumulator stays below 2^31 (a trigger or
// cancel zeroes it, a restart clears bit 31), so it never restarts anything.
bool Ym2149Emulator::effectsIdle() const {
    for (const VoiceEffect& fx : voiceEffects) {
        if (fx.sidActive || fx.drumActive) return false;
    }
    return buzzerIncrement == 0;
}

// Mixes a block while no effect voice runs. The noise and envelope generators
// are serial and run first; the tone voices and the mix then form a loop
// without dependencies between samples.
void Ym2149Emulator::mixPlain(int32_t* mix, int32_t count) {
    uint32_t noise[kBlock];
    uint32_t envelope[kBlock];
    {
        uint32_t acc = noiseAccumulator;
        uint32_t lfsr = noiseLfsr;
        uint32_t out = noiseOutput;
        const uint32_t inc = noiseIncrement;
        uint32_t envAcc = envelopeAccumulator;
        uint32_t half = envelopeHalf;
        const uint32_t envInc = envelopeIncrement;
        const uint8_t* wave = envelopeWaves[envelopeShape];
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t advance = 0u - static_cast<uint32_t>((acc >> 16) != 0);
            const uint32_t bit = (lfsr ^ (lfsr >> 2)) & 1u;
            out ^= kMaskOff & advance & (bit - 1u);
            lfsr = (advance & ((lfsr >> 1) | (bit << 16))) | (~advance & lfsr);
            acc = (acc & 0xFFFFu) + inc;
            noise[i] = out;
            envelope[i] = static_cast<uint32_t>(kLevelTable[wave[32 * half + (envAcc >> 27)]]);
            envAcc += envInc;
            half |= static_cast<uint32_t>(envAcc < envInc);
        }
        noiseAccumulator = acc;
        noiseLfsr = lfsr;
        noiseOutput = out;
        envelopeAccumulator = envAcc;
        envelopeHalf = half;
        envelopeLevel = static_cast<int32_t>(envelope[count - 1]);
    }

    uint32_t a0 = toneAccumulator[0], a1 = toneAccumulator[1], a2 = toneAccumulator[2];
    const uint32_t i0 = toneIncrement[0], i1 = toneIncrement[1], i2 = toneIncrement[2];
    const uint32_t t0 = toneMask[0], t1 = toneMask[1], t2 = toneMask[2];
    const uint32_t n0 = noiseMask[0], n1 = noiseMask[1], n2 = noiseMask[2];
    const uint32_t s0 = levelSource[0], s1 = levelSource[1], s2 = levelSource[2];
    const uint32_t f0 = static_cast<uint32_t>(fixedLevel[0]) & ~s0;
    const uint32_t f1 = static_cast<uint32_t>(fixedLevel[1]) & ~s1;
    const uint32_t f2 = static_cast<uint32_t>(fixedLevel[2]) & ~s2;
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

// The per-sample path with effect voices: SID levels, digidrums and the
// sync-buzzer restarts interleave with the generators sample by sample.
void Ym2149Emulator::mixWithEffects(int32_t* mix, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (noiseAccumulator >> 16) {
            const uint32_t bit = (noiseLfsr ^ (noiseLfsr >> 2)) & 1u;
            noiseLfsr = (noiseLfsr >> 1) | (bit << 16);
            if (bit == 0) noiseOutput ^= kMaskOff;
            noiseAccumulator &= 0xFFFFu;
        }
        envelopeLevel = kLevelTable[envelopeWaves[envelopeShape][32 * envelopeHalf + (envelopeAccumulator >> 27)]];

        for (int v = 0; v < 3; ++v) {
            VoiceEffect& fx = voiceEffects[v];
            if (fx.sidActive) {
                uint32_t level;
                if (fx.sidSinus) {
                    level = kSinusLevels.level[fx.sidLevel][(0u - fx.sidAccumulator) >> 26];
                } else {
                    level = (fx.sidAccumulator >> 31) ? static_cast<uint32_t>(fx.sidLevel) : 0u;
                }
                setLevelRegister(v, level);
            } else if (fx.drumActive) {
                fixedLevel[v] = fx.drumSamples[fx.drumPosition >> 15] * 255 / 6;
                levelSource[v] = FromFixedLevel;
                toneMask[v] = kMaskOff;
                noiseMask[v] = kMaskOff;
                fx.drumPosition += fx.drumIncrement;
                if ((fx.drumPosition >> 15) >= fx.drumSize) fx.drumActive = 0;
            }
        }

        uint32_t x = 0;
        for (int v = 0; v < 3; ++v) {
            const uint32_t tone = static_cast<uint32_t>(static_cast<int32_t>(toneAccumulator[v]) >> 31);
            const uint32_t level = static_cast<uint32_t>(levelSource[v] ? envelopeLevel : fixedLevel[v]);
            x += (tone | toneMask[v]) & (noiseMask[v] | noiseOutput) & level;
            toneAccumulator[v] += toneIncrement[v];
        }
        mix[i] = static_cast<int32_t>(x);

        noiseAccumulator += noiseIncrement;
        envelopeAccumulator += envelopeIncrement;
        if (envelopeHalf == 0 && envelopeAccumulator < envelopeIncrement) envelopeHalf = 1;

        buzzerAccumulator += buzzerIncrement;
        if (buzzerAccumulator >> 31) {
            envelopeAccumulator = 0;
            envelopeHalf = 0;
            buzzerAccumulator &= 0x7FFFFFFFu;
        }

        for (VoiceEffect& fx : voiceEffects) fx.sidAccumulator += fx.sidIncrement;
    }
}

// Subtracts the running mean of the current sample and the 511 before it.
void Ym2149Emulator::removeDc(int32_t* mix, int32_t count) {
    int32_t sum = dcRemover.sum;
    uint32_t index = dcRemover.index;
    int32_t* ring = dcRemover.ring;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = mix[i];
        sum += x - ring[index];
        ring[index] = x;
        index = (index + 1) & (kDcRingSize - 1);
        mix[i] = x - sum / kDcRingSize;
    }
    dcRemover.sum = sum;
    dcRemover.index = index;
}

// x[-2] and x[-1] hold the two samples before the block.
void Ym2149Emulator::lowpass(const int32_t* x, int16_t* out, int32_t count) {
    for (int32_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>((x[i - 1] >> 1) + (x[i] >> 2) + (x[i - 2] >> 2));
}

void Ym2149Emulator::render(int16_t* buffer, int32_t count) {
    if (count <= 0) return;
    const bool filter = lowpassOn.load(std::memory_order_relaxed) != 0;
    int32_t block[kBlock + 2];
    int32_t* mix = block + 2;
    while (count > 0) {
        const int32_t n = count < kBlock ? count : kBlock;
        if (effectsIdle()) {
            mixPlain(mix, n);
        } else {
            mixWithEffects(mix, n);
        }
        removeDc(mix, n);
        if (filter) {
            block[0] = filterHistory[1];
            block[1] = filterHistory[0];
            lowpass(mix, buffer, n);
            filterHistory[0] = mix[n - 1];
            filterHistory[1] = mix[n - 2];
        } else {
            for (int32_t i = 0; i < n; ++i) buffer[i] = static_cast<int16_t>(mix[i]);
        }
        buffer += n;
        count -= n;
    }
}
