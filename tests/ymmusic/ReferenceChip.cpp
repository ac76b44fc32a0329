/*
 * Computes the reference output one sample at a time from registers and effect triggers. Register
 * writes turn periods into accumulator steps and mixer bits into AND masks; renderOne reads the
 * current accumulators, mixes the voices, and then advances the generators for the next sample.
 * Timer effects act inside that loop: SID voices rewrite their volume register, drums replace a
 * voice's level and masks, and the sync-buzzer restarts the envelope. The order of steps is part
 * of the result, since each sample uses the state left by the one before.
 */
#include "ReferenceChip.h"

#include <cmath>
#include <numbers>

namespace {

// Three voices at the top level sum to 32766, which still fits a signed 16-bit sample.
const int32_t kLevels[16] = {20, 53, 88, 125, 193, 258, 385, 525, 753, 1029, 1523, 2077, 3110, 4395, 7073, 10922};

// Four ramps per shape: '\' falls 15 to 0, '/' rises 0 to 15, '_' holds 0,
// '^' holds 15.
const char* const kShapes[16] = {
    "\\___",    "\\___", "\\___",  "\\___", "/___", "/___", "/___",   "/___",
    "\\\\\\\\", "\\___", "\\/\\/", "\\^^^", "////", "/^^^", "/\\/\\", "/___",
};

// Gives the accumulator step per output sample, or 0 to stop the generator when the period is
// below the minimum; that test also keeps period 0 away from the division. The shift needs 64
// bits. With shift 28 a 32-bit accumulator wraps clock / (16 * period) times a second: clock
// 2000000 and period 300 give about 416.7 Hz.
uint32_t increment(uint32_t clock, uint32_t rate, uint32_t period, uint32_t minimum, int shift) {
    if (period < minimum) return 0;
    return static_cast<uint32_t>((static_cast<uint64_t>(clock) << shift) / (static_cast<uint64_t>(rate) * period));
}

}  // namespace

ReferenceChip::ReferenceChip(uint32_t masterClock, uint32_t prescale, uint32_t outputRate) {
    for (int s = 0; s < 16; ++s) {
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 16; ++k) {
                int level = 0;
                switch (kShapes[s][r]) {
                case '\\': level = 15 - k; break;
                case '/': level = k; break;
                case '^': level = 15; break;
                default: level = 0; break;
                }
                waves[s][16 * r + k] = static_cast<uint8_t>(level);
            }
        }
    }
    chipClock = masterClock / prescale;
    sampleRate = outputRate;
    reset();
}

void ReferenceChip::reset() {
    for (int r = 0; r < 14; ++r) setRegister(r, 0);
    setRegister(7, 0xFF);
    noiseOut = 0xFFFF;
    // The register must not be 0: the feedback bit would then be 0 for good and the noise would
    // lose its randomness.
    lfsr = 1;
    envShape = 0;
    envHalf = 0;
    envAcc = 0;
    for (int32_t& entry : ring) entry = 0;
    ringIndex = 0;
    ringSum = 0;
    for (Effect& fx : effects) fx = Effect{};
    cancelSyncBuzzer();
    h1 = h2 = 0;
}

void ReferenceChip::setRegister(int32_t reg, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value) & 0xFF;
    if (reg >= 0 && reg <= 5) {
        const int voice = reg / 2;
        regs[reg] = static_cast<uint8_t>(reg % 2 == 1 ? v & 0x0F : v);
        // Low byte 0x2C and high nibble 1 make period 256 + 44 = 300.
        const uint32_t period = (regs[2 * voice + 1] & 0x0F) * 256u + regs[2 * voice];
        toneInc[voice] = increment(chipClock, sampleRate, period, 6, 28);
        // A stopped tone is parked with its top bit set, which holds the gate open, so the voice
        // puts out its level steadily instead of falling silent.
        if (toneInc[voice] == 0) toneAcc[voice] = 1u << 31;
    } else if (reg == 6) {
        regs[6] = static_cast<uint8_t>(v & 0x1F);
        noiseInc = increment(chipClock, sampleRate, regs[6] & 0x1Fu, 3, 12);
        if (noiseInc == 0) {
            noiseAcc = 0;
            noiseOut = 0xFFFF;
        }
    } else if (reg == 7) {
        regs[7] = static_cast<uint8_t>(v);
        for (int voice = 0; voice < 3; ++voice) {
            // A set bit disables the generator for this voice: the mask of ones is ORed with the
            // generator's output and keeps the gate open.
            toneMask[voice] = (v & (1u << voice)) ? 0xFFFF : 0;
            noiseMask[voice] = (v & (8u << voice)) ? 0xFFFF : 0;
        }
    } else if (reg >= 8 && reg <= 10) {
        const int voice = reg - 8;
        regs[reg] = static_cast<uint8_t>(v & 0x1F);
        fixedLevel[voice] = kLevels[v & 0x0F];
        fromEnvelope[voice] = (v & 0x10) != 0;
    } else if (reg == 11 || reg == 12) {
        regs[reg] = static_cast<uint8_t>(v);
        envInc = increment(chipClock, sampleRate, regs[12] * 256u + regs[11], 3, 23);
    } else if (reg == 13) {
        regs[13] = static_cast<uint8_t>(v & 0x0F);
        envShape = v & 0x0F;
        // Writing the shape restarts the envelope, even when the value is unchanged.
        envAcc = 0;
        envHalf = 0;
    }
}

int32_t ReferenceChip::getRegister(int32_t reg) const { return reg >= 0 && reg < 14 ? regs[reg] : -1; }

uint32_t ReferenceChip::timerStep(uint32_t frequencyHz) const {
    // Negative, so timer accumulators count down. At 44100 Hz k is -48695, and adding it
    // frequencyHz times per sample moves the accumulator by about 2^31 per timer period.
    const int32_t k = static_cast<int32_t>(-2147483648LL / static_cast<int64_t>(sampleRate));
    return frequencyHz * static_cast<uint32_t>(k);
}

void ReferenceChip::triggerDrum(int voice, const uint8_t* samples, uint32_t size, uint32_t frequencyHz) {
    if (samples == nullptr || size == 0) return;
    Effect& fx = effects[voice];
    // The pointer is kept, not the data, so the caller's samples must stay alive until the drum
    // ends.
    fx.drumSamples = samples;
    fx.drumPosition = 0;
    fx.drumSize = size;
    // Position has 15 fraction bits: 8000 Hz at an output rate of 44100 gives a step of 5944,
    // about 0.18 of a sample.
    fx.drumIncrement = static_cast<uint32_t>(static_cast<uint64_t>(frequencyHz) * 32768u / sampleRate);
    fx.drumActive = 1;
}

void ReferenceChip::triggerTimerSid(int voice, uint32_t frequencyHz, int32_t level) {
    Effect& fx = effects[voice];
    fx.sidIncrement = timerStep(frequencyHz);
    fx.sidLevel = level & 0x0F;
    fx.sidActive = 1;
    fx.sinus = false;
}

void ReferenceChip::triggerSinusSid(int voice, uint32_t frequencyHz, int32_t level) {
    triggerTimerSid(voice, frequencyHz, level);
    // Set after the call, because triggerTimerSid clears the flag.
    effects[voice].sinus = true;
}

void ReferenceChip::triggerSyncBuzzer(uint32_t frequencyHz, int32_t shape) {
    buzzerAcc = 0;
    envShape = static_cast<uint32_t>(shape) & 0x0F;
    buzzerInc = timerStep(frequencyHz);
}

void ReferenceChip::cancelSyncBuzzer() {
    buzzerInc = 0;
    buzzerAcc = 0;
}

void ReferenceChip::render(int16_t* buffer, int32_t count) {
    for (int32_t i = 0; i < count; ++i) buffer[i] = renderOne();
}

int16_t ReferenceChip::renderOne() {
    // 1. Noise.
    if (noiseAcc & 0xFFFF0000u) {
        const uint32_t b = (lfsr ^ (lfsr >> 2)) & 1;
        lfsr = (lfsr >> 1) | (b << 16);
        if (b == 0) noiseOut ^= 0xFFFF;
        noiseAcc &= 0xFFFF;
    }
    // 2. Envelope.
    envelopeLevel = kLevels[waves[envShape][32 * envHalf + (envAcc >> 27)]];
    // 3. Effect voices.
    for (int v = 0; v < 3; ++v) {
        Effect& fx = effects[v];
        if (fx.sidActive) {
            int32_t level;
            if (fx.sinus) {
                // Negation turns the falling accumulator into a rising phase of 0 to 63. Phase 16
                // gives shape 128, so level 15 becomes (15 * 128 + 128) >> 8 = 8; phase 32 gives
                // the full 15.
                const uint32_t phase = (0u - fx.sidAccumulator) >> 26;
                const double shape = 256.0 * (1.0 - std::cos(2.0 * std::numbers::pi * phase / 64.0)) / 2.0;
                level = (fx.sidLevel * static_cast<int32_t>(std::lround(shape)) + 128) >> 8;
            } else {
                level = (fx.sidAccumulator & 0x80000000u) ? fx.sidLevel : 0;
            }
            setRegister(8 + v, level);
        } else if (fx.drumActive) {
            const uint32_t b = fx.drumSamples[fx.drumPosition >> 15];
            fixedLevel[v] = static_cast<int32_t>((b * 255) / 6);
            fromEnvelope[v] = false;
            // Both gates are forced open so the drum is heard unmodulated; the masks stay that way
            // until register 7 is written again.
            toneMask[v] = noiseMask[v] = 0xFFFF;
            fx.drumPosition += fx.drumIncrement;
            if ((fx.drumPosition >> 15) >= fx.drumSize) fx.drumActive = 0;
        }
    }
    // 4. Mix.
    int32_t x = 0;
    for (int v = 0; v < 3; ++v) {
        const uint32_t t = (toneAcc[v] & 0x80000000u) ? 0xFFFFFFFFu : 0;
        const uint32_t level = static_cast<uint32_t>(fromEnvelope[v] ? envelopeLevel : fixedLevel[v]);
        x += static_cast<int32_t>((t | toneMask[v]) & (noiseMask[v] | noiseOut) & level);
    }
    // 5. Generators.
    for (int v = 0; v < 3; ++v) toneAcc[v] += toneInc[v];
    noiseAcc += noiseInc;
    envAcc += envInc;
    // A sum smaller than the step means the accumulator wrapped. The half then stays 1, so the
    // last two ramps of the shape repeat.
    if (envHalf == 0 && envAcc < envInc) envHalf = 1;
    // 6. Sync-buzzer.
    buzzerAcc += buzzerInc;
    // Counting down from 0 sets the top bit on the first sample after a trigger, restarting the
    // envelope at once and then once per timer period.
    if (buzzerAcc & 0x80000000u) {
        envAcc = 0;
        envHalf = 0;
        buzzerAcc &= 0x7FFFFFFFu;
    }
    // 7. SID timers.
    for (Effect& fx : effects) fx.sidAccumulator += fx.sidIncrement;
    // 8. DC removal.
    ringSum += x - ring[ringIndex];
    // Storing x after its predecessor was subtracted keeps ringSum equal to the sum of the ring.
    ring[ringIndex] = x;
    ringIndex = (ringIndex + 1) % 512;
    x -= ringSum / 512;
    // 9. Low-pass.
    int32_t y = x;
    if (lowpassOn) {
        // The terms are shifted separately, so rounding differs from a single division: three
        // inputs of 3 give 1, not 3.
        y = (h1 >> 1) + (x >> 2) + (h2 >> 2);
        h2 = h1;
        h1 = x;
    }
    // 10. Low 16 bits.
    return static_cast<int16_t>(y);
}
