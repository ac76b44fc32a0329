// The chip's band-limited renderer. It steps the same state machines as the
// exact renderer over the same samples (tone, noise and envelope counters,
// the noise register, the effect timers and drums, the register writes the
// SID makes) and leaves them exactly as the exact renderer would. What it
// adds is the time of every change: the exact model's signal is taken as
// piecewise constant, with each change of a voice's level at the moment
// between two samples where its counter passes the threshold, and each such
// change goes to the synthesizer as a band-limited step; noise changes stay
// on the sample grid.
//
// A block handles the changes up to and including its last sample's
// successor, so the successor's level is foreseen from the counters (the
// noise register's next bit is peeked, not stepped). Register writes between
// renders land at time 0 of the next block: each voice's level as the
// synthesizer has it is compared with what the voice really mixes there.
#include "Ym2149Emulator.h"
#include "Ym2149Tables.h"

#include <algorithm>

using namespace ym2149;

namespace {

constexpr int32_t kMaxBlock = BandLimitedSynth::kMaxBlock;
constexpr int32_t kEventCapacity = 640;
constexpr double kNoEvent = 1e300;
// The latest a change may sit before the first sample that sees it.
constexpr double kLatest = 1.0 - 1.0 / (1 << 24);

// Crossfade between the two outputs when the mode changes while playing. A
// band-limited output that starts mid-song lacks the steps before the start
// for one kernel length, so it comes in after that.
constexpr int32_t kFadeSamples = 256;
constexpr int32_t kFadeHold = BandLimitedSynth::kToneTaps;

// Time of a change first seen by sample i that happened `fraction` of a
// sample after sample i - 1, kept inside (i - 1, i].
double changeTime(int32_t i, double fraction) { return (i - 1) + std::clamp(fraction, 1.0 / (1 << 24), 1.0); }

// The time at which a counter start + t * inc reaches `target` (above
// start), in (i - 1, i] for the first sample i whose counter has reached it,
// and that sample. The time comes from a reciprocal, the sample from integer
// arithmetic, so a rounding error can move a change within its sample but
// never into another one.
inline double crossingTime(uint64_t start, uint64_t inc, double perCount, uint64_t target, int32_t& sample) {
    // The counts stay far below 2^63: converted as signed numbers, which
    // takes one instruction, to the same values.
    const double t = static_cast<double>(static_cast<int64_t>(target - start)) * perCount;
    auto i = static_cast<uint64_t>(static_cast<int64_t>(t));
    i += static_cast<uint64_t>(static_cast<double>(static_cast<int64_t>(i)) < t);
    if (start + i * inc < target) {
        ++i;
    } else if (i > 0 && start + (i - 1) * inc >= target) {
        --i;
    }
    sample = static_cast<int32_t>(i);
    const auto at = static_cast<double>(static_cast<int64_t>(i));
    return at - std::clamp(at - t, 0.0, kLatest);
}

// The multiples of 2^shift that a counter start + t * increment passes for t
// in (0, samples], in order: advance() moves to the next one, time() places
// it.
class Crossings {
public:
    Crossings(uint64_t start, uint64_t increment, int shift, int32_t samples)
        : a0(start),
          inc(increment),
          unit(uint64_t{1} << shift),
          target((start >> shift) << shift),
          last(increment == 0 ? 0 : start + static_cast<uint64_t>(samples) * increment),
          perCount(increment == 0 ? 0.0 : 1.0 / static_cast<double>(increment)) {}

    bool advance() {
        target += unit;
        return target <= last;
    }
    uint64_t multiple() const { return target; }
    // Sets sample to the first sample that sees the current multiple.
    double time() { return crossingTime(a0, inc, perCount, target, sample); }

    int32_t sample = 0;

private:
    uint64_t a0;
    uint64_t inc;
    uint64_t unit;
    uint64_t target;
    uint64_t last;
    double perCount;
};

}  // namespace

// The level of one source over a block: its value at sample 0 and each
// change after it, ending with a change at kNoEvent.
struct Ym2149Emulator::EventList {
    uint32_t initial;
    uint32_t last;
    int32_t count;
    BandLimitedSynth::Kernel kernel;
    double time[kEventCapacity + 1];
    uint32_t value[kEventCapacity + 1];

    void start(uint32_t level, BandLimitedSynth::Kernel forChanges = BandLimitedSynth::ToneKernel) {
        initial = last = level;
        count = 0;
        kernel = forChanges;
    }
    void add(double t, uint32_t level) {
        if (level == last) return;
        time[count] = t;
        value[count++] = level;
        last = level;
    }
    void finish() { time[count] = kNoEvent; }
};

// Every event list holds kEventCapacity changes: a block is as long as the
// fastest source allows (a tone, the noise, a SID or a drum changes at most
// twice a sample, an envelope or a sinus SID faster only at extreme rates).
int32_t Ym2149Emulator::bandLimitedBlockLength(int32_t count) const {
    uint64_t perSample = 2;
    const uint64_t envelope = (envelopeIncrement >> 27) + 2;
    if (envelope > perSample) perSample = envelope;
    for (const VoiceEffect& fx : voiceEffects) {
        if (!fx.sidActive || !fx.sidSinus) continue;
        const uint64_t sinus = ((0u - fx.sidIncrement) >> 26) + 2;
        if (sinus > perSample) perSample = sinus;
    }
    const auto fits = static_cast<int32_t>((kEventCapacity - 1) / perSample);
    int32_t n = count < kMaxBlock ? count : kMaxBlock;
    return n < fits ? n : fits;
}

// Steps the noise generator through the block's samples as generateNoise
// does and lists its output up to the sample after the block, whose step is
// foreseen from the register's next bit. Noise changes stay on the sample
// grid, at the first sample that sees them: the spectrum then is the exact
// output's, its ultrasonic part folded in as the exact renderer folds it,
// and it costs no kernel.
void Ym2149Emulator::noiseEvents(int32_t count, bool wanted, EventList& events) {
    const uint32_t inc = noiseIncrement;
    const uint32_t acc = noiseAccumulator;
    uint32_t last = 0;
    int32_t n = 0;
    const auto append = [&](int32_t i, uint32_t value) {
        events.time[n] = i;
        events.value[n] = value;
        n += static_cast<int32_t>(value != last);
        last = value;
    };
    if (inc < 0x10000u && acc < 0x20000u) {
        // At most one step a sample: the register's outputs in one go, as
        // generateNoise's fast path makes them.
        const uint32_t steps = (acc + static_cast<uint32_t>(count - 1) * inc) >> 16;
        noiseAccumulator = acc + static_cast<uint32_t>(count) * inc - (steps << 16);
        // Sample 0 sees the output after `first` steps, 0 or 1.
        const uint32_t first = acc >> 16;
        if (!wanted) {
            uint32_t outputs[kMaxBlock + 1];
            outputs[0] = noiseOutput;
            stepNoiseRegister(steps, outputs);
            events.start(outputs[first]);
            last = events.initial;
        } else {
            // The register stepped as stepNoiseRegister steps it, 15 bits at
            // a time; only the steps that shift in a 0, which turn the output
            // over, are visited. Step j is first seen by the first sample
            // whose counter reaches j * 2^16. The quotient comes from a
            // reciprocal; with a dividend below 2^25 and a divisor below
            // 2^16 it is the exact integer one.
            uint32_t lfsr = noiseLfsr;
            uint32_t out = noiseOutput;
            const uint32_t firstBit = (lfsr ^ (lfsr >> 2)) & 1u;
            events.start(first == 0 ? out : out ^ (kMaskOff & (firstBit - 1u)));
            const double perInc = inc != 0 ? 1.0 / inc : 0.0;
            for (uint32_t done = 0; done < steps;) {
                const uint32_t run = steps - done < 15 ? steps - done : 15;
                const uint32_t mask = (1u << run) - 1;
                const uint32_t bits = (lfsr ^ (lfsr >> 2)) & mask;
                for (uint32_t turns = ~bits & mask; turns != 0; turns &= turns - 1) {
                    const uint32_t j = done + static_cast<uint32_t>(__builtin_ctz(turns)) + 1;
                    out ^= kMaskOff;
                    if (j <= first) continue;
                    const auto below = static_cast<double>((j << 16) - acc - 1);
                    events.time[n] = static_cast<int32_t>(below * perInc) + 1;
                    events.value[n++] = out;
                }
                lfsr = (lfsr >> run) | (bits << (17 - run));
                done += run;
            }
            noiseLfsr = lfsr;
            noiseOutput = out;
            last = out;
        }
    } else {
        uint32_t noise[kMaxBlock];
        generateNoise(noise, count);
        events.start(noise[0]);
        last = events.initial;
        for (int32_t i = 1; wanted && i < count; ++i) append(i, noise[i]);
    }
    events.count = n;
    events.last = last;
    if (wanted && (noiseAccumulator >> 16)) {
        const uint32_t bit = (noiseLfsr ^ (noiseLfsr >> 2)) & 1u;
        events.add(count, noiseOutput ^ (kMaskOff & (bit - 1u)));
    }
    events.finish();
}

// The envelope's levels over the block and up to the sample after it, as
// generateEnvelope steps it.
void Ym2149Emulator::envelopeEvents(int32_t count, bool wanted, EventList& events) {
    const int32_t* wave = envelopeWaveLevels[envelopeShape];
    const uint32_t inc = envelopeIncrement;
    const uint32_t acc = envelopeAccumulator;
    const uint32_t half = envelopeHalf;
    events.start(static_cast<uint32_t>(wave[32 * half + (acc >> 27)]));
    if (wanted) {
        // The second half of the holding shapes is flat: nothing changes there.
        const bool flatSecondHalf = wave[32] == wave[47] && wave[47] == wave[48] && wave[48] == wave[63];
        Crossings crossings(acc, inc, 27, count);
        while (crossings.advance()) {
            const uint64_t multiple = crossings.multiple();
            const uint32_t h = half | static_cast<uint32_t>((multiple >> 32) != 0);
            const auto level = static_cast<uint32_t>(wave[32 * h + ((multiple >> 27) & 31)]);
            if (level != events.last) events.add(crossings.time(), level);
            if (h != 0 && flatSecondHalf) break;
        }
    }
    events.finish();
    const uint64_t end = static_cast<uint64_t>(acc) + static_cast<uint64_t>(count) * inc;
    const uint64_t lastSample = end - inc;
    envelopeLevel = wave[32 * (half | static_cast<uint32_t>((lastSample >> 32) != 0)) + ((lastSample >> 27) & 31)];
    envelopeAccumulator = static_cast<uint32_t>(end);
    if (end > 0xFFFFFFFFu) envelopeHalf = 1;
}

// As generateEnvelopeWithBuzzer, sample by sample: a restart of the
// envelope lands at the time the buzzer's timer passes its threshold.
void Ym2149Emulator::envelopeEventsWithBuzzer(int32_t count, bool wanted, EventList& events) {
    const int32_t* wave = envelopeWaveLevels[envelopeShape];
    const uint32_t inc = envelopeIncrement;
    const uint32_t buzzerInc = buzzerIncrement;
    const auto timerStep = static_cast<int32_t>(buzzerInc);
    uint32_t acc = envelopeAccumulator;
    uint32_t half = envelopeHalf;
    uint32_t buzzer = buzzerAccumulator;
    events.start(static_cast<uint32_t>(wave[32 * half + (acc >> 27)]));
    for (int32_t i = 0; i < count; ++i) {
        envelopeLevel = wave[32 * half + (acc >> 27)];
        const uint32_t before = acc;
        const uint32_t halfBefore = half;
        acc += inc;
        half |= static_cast<uint32_t>(acc < inc);
        const uint32_t timerBefore = buzzer;
        buzzer += buzzerInc;
        double restart = 2.0;
        if (buzzer >> 31) {
            restart = timerStep < 0 ? timerBefore / -static_cast<double>(timerStep)
                                    : (2147483648.0 - timerBefore) / static_cast<double>(timerStep);
            acc = 0;
            half = 0;
            buzzer &= 0x7FFFFFFFu;
        }
        if (!wanted) continue;
        if (((static_cast<uint64_t>(before) + inc) >> 27) != (before >> 27)) {
            Crossings crossings(before, inc, 27, 1);
            while (crossings.advance()) {
                const double time = crossings.time();
                if (time >= restart) break;
                const uint64_t multiple = crossings.multiple();
                const uint32_t h = halfBefore | static_cast<uint32_t>((multiple >> 32) != 0);
                events.add(i + time, static_cast<uint32_t>(wave[32 * h + ((multiple >> 27) & 31)]));
            }
        }
        if (restart <= 1.0) events.add(changeTime(i + 1, restart), static_cast<uint32_t>(wave[0]));
    }
    events.finish();
    envelopeAccumulator = acc;
    envelopeHalf = half;
    buzzerAccumulator = buzzer;
}

// A running drum, as effectVoiceLevels plays it: the level of the sample
// under the position, the voice's tone and noise off, and at the end of the
// block the last level left in the voice's level register.
void Ym2149Emulator::drumEvents(int voice, int32_t count, EventList& own) {
    VoiceEffect& fx = voiceEffects[voice];
    const uint32_t inc = fx.drumIncrement;
    const uint32_t pos = fx.drumPosition;
    const auto levelOf = [&](uint32_t index) { return static_cast<uint32_t>(fx.drumSamples[index] * 255 / 6); };
    own.start(levelOf(pos >> 15), BandLimitedSynth::ShortKernel);
    uint32_t lastLevel = own.initial;
    uint32_t end = pos + static_cast<uint32_t>(count) * inc;
    if (inc < 0x8000u) {
        Crossings crossings(pos, inc, 15, count);
        while (crossings.advance()) {
            const auto index = static_cast<uint32_t>(crossings.multiple() >> 15) & 0x1FFFFu;
            const double time = crossings.time();
            if (index >= fx.drumSize) {
                fx.drumActive = 0;
                end = pos + static_cast<uint32_t>(crossings.sample) * inc;
                break;
            }
            const uint32_t level = levelOf(index);
            own.add(time, level);
            if (crossings.sample < count) lastLevel = level;
        }
    } else {
        // Faster than the output: one change a sample, at the last sample
        // boundary the position passes in it.
        uint32_t p = pos;
        for (int32_t i = 1; i <= count; ++i) {
            const uint32_t q = p + inc;
            if ((q >> 15) >= fx.drumSize) {
                fx.drumActive = 0;
                end = q;
                break;
            }
            const uint64_t passed = ((static_cast<uint64_t>(p) + inc) >> 15) << 15;
            const uint32_t level = levelOf(q >> 15);
            own.add(changeTime(i, static_cast<double>(passed - p) / inc), level);
            if (i < count) lastLevel = level;
            p = q;
        }
    }
    own.finish();
    fx.drumPosition = end;
    fixedLevel[voice] = static_cast<int32_t>(lastLevel);
    levelSource[voice] = FromFixedLevel;
}

// The level a voice mixes over the block, with its effect applied and its
// effect state advanced as effectVoiceLevels does.
const Ym2149Emulator::EventList& Ym2149Emulator::levelEvents(int voice, const EventList& envelope, int32_t count,
                                                             EventList& own) {
    VoiceEffect& fx = voiceEffects[voice];
    if (fx.sidActive) {
        // The timers count down; as counters that count up they are ~acc
        // for the square (bit 31 inverted) and -acc for the sinus phase.
        const uint32_t inc = fx.sidIncrement;
        const uint32_t acc = fx.sidAccumulator;
        const uint32_t lastAcc = acc + static_cast<uint32_t>(count - 1) * inc;
        uint32_t value;
        if (fx.sidSinus) {
            const uint8_t* shape = kSinusLevels.level[fx.sidLevel];
            const uint64_t phase = 0u - acc;
            const uint64_t step = 0u - inc;
            own.start(static_cast<uint32_t>(kLevelTable[shape[phase >> 26]]), BandLimitedSynth::ShortKernel);
            // Only through the phases that change the level, cycle after
            // cycle (a cycle is 2^32 of the phase).
            const int32_t changes = kSinusChanges.count[fx.sidLevel];
            const uint8_t* at = kSinusChanges.phase[fx.sidLevel];
            if (changes > 0 && step != 0) {
                const uint64_t last = phase + static_cast<uint64_t>(count) * step;
                const double perCount = 1.0 / static_cast<double>(step);
                uint64_t cycle = 0;
                int32_t j = 0;
                while (j < changes && at[j] <= (phase >> 26)) ++j;
                if (j == changes) {
                    j = 0;
                    cycle = uint64_t{1} << 32;
                }
                // Each listed phase changes the level: no test against the last.
                int32_t sample;
                int32_t n = 0;
                for (uint64_t target = cycle + (uint64_t{at[j]} << 26); target <= last;
                     target = cycle + (uint64_t{at[j]} << 26)) {
                    own.time[n] = crossingTime(phase, step, perCount, target, sample);
                    own.value[n++] = static_cast<uint32_t>(kLevelTable[shape[at[j]]]);
                    if (++j == changes) {
                        j = 0;
                        cycle += uint64_t{1} << 32;
                    }
                }
                own.count = n;
                if (n > 0) own.last = own.value[n - 1];
            }
            value = shape[(0u - lastAcc) >> 26];
        } else {
            const auto low = static_cast<uint32_t>(kLevelTable[0]);
            const auto high = static_cast<uint32_t>(kLevelTable[fx.sidLevel]);
            own.start((acc >> 31) ? high : low);
            Crossings crossings(~acc, 0u - inc, 31, count);
            while (crossings.advance()) own.add(crossings.time(), ((crossings.multiple() >> 31) & 1) ? low : high);
            value = (lastAcc >> 31) ? static_cast<uint32_t>(fx.sidLevel) : 0u;
        }
        own.finish();
        fx.sidAccumulator = acc + static_cast<uint32_t>(count) * inc;
        setLevelRegister(voice, value);
        return own;
    }
    fx.sidAccumulator += static_cast<uint32_t>(count) * fx.sidIncrement;
    if (fx.drumActive) {
        drumEvents(voice, count, own);
        return own;
    }
    if (levelSource[voice] == FromEnvelope) return envelope;
    own.start(static_cast<uint32_t>(fixedLevel[voice]));
    own.finish();
    return own;
}

// Where the voices' level changes go: the mono synthesizer, or one
// synthesizer per output channel with each voice's gain there (in 1/200ths,
// so the hard steps stay integers). In exact stereo output only the hard
// steps go in: the exact model's value at each sample.
struct Ym2149Emulator::MonoSink {
    BandLimitedSynth& synth;
    uint32_t* level;
    void addStep(int, double time, int32_t delta, BandLimitedSynth::Kernel kernel = BandLimitedSynth::ToneKernel) {
        synth.addStep(time, delta, kernel);
    }
    void addStepAt(int, int32_t i, double time, int32_t delta) { synth.addStepAt(i, time, delta); }
    void addHardStep(int, int32_t i, int32_t delta) { synth.addHardStep(i, delta); }
    void start(const int32_t* voiceLevels) { synth.setInitialLevel(voiceLevels[0] + voiceLevels[1] + voiceLevels[2]); }
};

struct Ym2149Emulator::StereoSink {
    BandLimitedSynth* synth;
    const int32_t (*gain)[3];
    uint32_t* level;
    bool bandLimited;
    void addStep(int voice, double time, int32_t delta,
                 BandLimitedSynth::Kernel kernel = BandLimitedSynth::ToneKernel) {
        for (int c = 0; c < 2; ++c) {
            const int32_t g = gain[c][voice];
            if (g == 0) continue;
            if (bandLimited) {
                synth[c].addStep(time, delta * g, kernel);
            } else {
                synth[c].addHardStep(BandLimitedSynth::firstSampleSeeing(time), delta * g);
            }
        }
    }
    void addStepAt(int voice, int32_t i, double time, int32_t delta) {
        for (int c = 0; c < 2; ++c) {
            const int32_t g = gain[c][voice];
            if (g == 0) continue;
            if (bandLimited) {
                synth[c].addStepAt(i, time, delta * g);
            } else {
                synth[c].addHardStep(i, delta * g);
            }
        }
    }
    void addHardStep(int voice, int32_t i, int32_t delta) {
        for (int c = 0; c < 2; ++c) {
            if (gain[c][voice] != 0) synth[c].addHardStep(i, delta * gain[c][voice]);
        }
    }
    void start(const int32_t* voiceLevels) {
        for (int c = 0; c < 2; ++c) {
            synth[c].settleAt(voiceLevels[0] * gain[c][0] + voiceLevels[1] * gain[c][1] + voiceLevels[2] * gain[c][2]);
        }
    }
};

// Merges the voice's tone edges, noise changes and level changes in time
// order and sends each change of what the voice mixes to the synthesizer; a
// muted voice mixes level 0 while its state runs on. Returns the voice's
// level at sample 0.
template <typename Sink>
int32_t Ym2149Emulator::emitVoice(Sink& synth, int voice, int32_t count, const EventList& noise, const EventList& level,
                                  bool starting) {
    static constexpr double kNever[1] = {kNoEvent};
    const uint32_t acc = toneAccumulator[voice];
    const uint32_t inc = toneIncrement[voice];
    toneAccumulator[voice] = acc + static_cast<uint32_t>(count) * inc;
    uint32_t tone = static_cast<uint32_t>(static_cast<int32_t>(acc) >> 31) | toneMask[voice];
    const bool noiseOn = noiseMask[voice] == 0;
    uint32_t noiseGate = noiseOn ? noise.initial : kMaskOff;
    const uint32_t gate = voiceGate[voice];
    uint32_t levelNow = level.initial & gate;
    uint32_t current = tone & noiseGate & levelNow;
    const auto initial = static_cast<int32_t>(current);
    if (!starting && current != synth.level[voice])
        synth.addStep(voice, 0.0, initial - static_cast<int32_t>(synth.level[voice]));
    synth.level[voice] = current;
    if (gate == 0) return initial;

    const bool toneMoves = toneMask[voice] == 0 && inc != 0;
    const bool noiseMoves = noiseOn && noise.count > 0;
    Crossings edges(acc, toneMoves ? inc : 0, 31, count);
    // The usual cases without a merge: only the tone moves (a melody at a
    // fixed level), or only the level (a drum, a SID on a silenced tone).
    if (!noiseMoves && level.count == 0) {
        const auto high = static_cast<int32_t>(noiseGate & levelNow);
        while (high != 0 && edges.advance()) {
            const double t = edges.time();
            tone = ~tone;
            const uint32_t value = tone & noiseGate & levelNow;
            synth.addStepAt(voice, edges.sample, t, (value != 0) ? high : -high);
            current = value;
        }
        synth.level[voice] = current;
        return initial;
    }
    if (!noiseMoves && !toneMoves) {
        const uint32_t gates = tone & noiseGate;
        for (int32_t e = 0; e < level.count; ++e) {
            const uint32_t value = gates & level.value[e] & gate;
            if (value == current) continue;
            synth.addStep(voice, level.time[e], static_cast<int32_t>(value) - static_cast<int32_t>(current),
                          level.kernel);
            current = value;
        }
        synth.level[voice] = current;
        return initial;
    }
    if (level.count == 0) {
        // Noise at a fixed level: its changes are hard steps, which add up
        // in any order, so the tone's edges go in first, each against the
        // noise around it, then the noise's changes, each against the tone
        // at its sample; the band-limited steps keep their order.
        const auto toneAt = [&](int32_t i) {
            return toneMoves ? static_cast<uint32_t>(static_cast<int32_t>(acc + static_cast<uint32_t>(i) * inc) >> 31)
                             : tone;
        };
        // Each change of the noise turns it over: the noise at a sample is
        // its first value, turned over once for each change up to it, which
        // a bit per sample marks.
        constexpr int32_t kWords = (kMaxBlock + 1 + 63) / 64;
        uint64_t changes[kWords] = {};
        for (int32_t e = 0; e < noise.count; ++e) {
            const auto i = static_cast<uint32_t>(noise.time[e]);
            changes[i >> 6] |= uint64_t{1} << (i & 63);
        }
        // Only the count's parity matters, which needs no population count
        // (an instruction the baseline processor lacks).
        uint32_t before[kWords];
        for (uint32_t w = 0, parity = 0; w < static_cast<uint32_t>(kWords); ++w) {
            before[w] = parity;
            parity ^= static_cast<uint32_t>(__builtin_parityll(changes[w]));
        }
        while (edges.advance()) {
            const double t = edges.time();
            // The noise changes at whole samples: those up to the sample
            // before the edge's come before it.
            const auto seen = static_cast<uint32_t>(std::max(edges.sample - 1, 0));
            const uint32_t turned =
                before[seen >> 6] ^
                static_cast<uint32_t>(__builtin_parityll(changes[seen >> 6] & (~uint64_t{0} >> (63 - (seen & 63)))));
            const uint32_t around = (noise.initial ^ (0u - turned)) & levelNow;
            const auto before = static_cast<int32_t>(tone & around);
            tone = ~tone;
            const auto after = static_cast<int32_t>(tone & around);
            if (after != before) synth.addStepAt(voice, edges.sample, t, after - before);
        }
        uint32_t gateBefore = noise.initial;
        for (int32_t e = 0; e < noise.count; ++e) {
            const auto i = static_cast<int32_t>(noise.time[e]);
            const uint32_t sounding = toneAt(i) & levelNow;
            synth.addHardStep(
                voice, i,
                static_cast<int32_t>(sounding & noise.value[e]) - static_cast<int32_t>(sounding & gateBefore));
            gateBefore = noise.value[e];
        }
        synth.level[voice] = toneAt(count) & noise.last & levelNow;
        return initial;
    }
    double toneTime = edges.advance() ? edges.time() : kNoEvent;
    const double* noiseTime = noiseOn ? noise.time : kNever;
    const uint32_t* noiseValue = noise.value;
    const double* levelTime = level.time;
    const uint32_t* levelValue = level.value;
    for (;;) {
        double t = toneTime;
        if (*noiseTime < t) t = *noiseTime;
        if (*levelTime < t) t = *levelTime;
        if (t >= kNoEvent) break;
        BandLimitedSynth::Kernel kernel = BandLimitedSynth::ToneKernel;
        if (t == toneTime) {
            tone = ~tone;
            toneTime = edges.advance() ? edges.time() : kNoEvent;
        } else if (t == *noiseTime) {
            noiseGate = *noiseValue++;
            ++noiseTime;
            const uint32_t value = tone & noiseGate & levelNow;
            synth.addHardStep(voice, static_cast<int32_t>(t),
                              static_cast<int32_t>(value) - static_cast<int32_t>(current));
            current = value;
            continue;
        } else {
            levelNow = *levelValue++ & gate;
            ++levelTime;
            kernel = level.kernel;
        }
        const uint32_t value = tone & noiseGate & levelNow;
        if (value != current) {
            synth.addStep(voice, t, static_cast<int32_t>(value) - static_cast<int32_t>(current), kernel);
            current = value;
        }
    }
    synth.level[voice] = current;
    return initial;
}

// One block: the same state changes as mixPlain or mixWithEffects make over
// `count` samples, with every change of a voice's level sent to the
// synthesizer. When `starting`, the synthesizer takes the voices' levels at
// sample 0 as the level it has always had.
template <typename Sink>
void Ym2149Emulator::synthesizeBlock(Sink& sink, int32_t count, bool starting) {
    // Which sources the voices read this block, as effectVoiceLevels decides.
    bool envelopeWanted = false;
    bool noiseWanted = false;
    for (int v = 0; v < 3; ++v) {
        const VoiceEffect& fx = voiceEffects[v];
        if (!fx.sidActive && fx.drumActive) {
            toneMask[v] = kMaskOff;
            noiseMask[v] = kMaskOff;
        }
        envelopeWanted |= !fx.sidActive && !fx.drumActive && levelSource[v] == FromEnvelope;
        noiseWanted |= noiseMask[v] == 0;
    }
    EventList noise;
    EventList envelope;
    EventList own;
    noiseEvents(count, noiseWanted, noise);
    if (buzzerIncrement != 0) {
        envelopeEventsWithBuzzer(count, envelopeWanted, envelope);
    } else {
        envelopeEvents(count, envelopeWanted, envelope);
    }
    int32_t initial[3];
    for (int v = 0; v < 3; ++v) {
        const EventList& level = levelEvents(v, envelope, count, own);
        initial[v] = emitVoice(sink, v, count, noise, level, starting);
    }
    if (starting) sink.start(initial);
}

void Ym2149Emulator::crossfade(const int16_t* exact, const int16_t* bandLimited, int16_t* out, int32_t count) {
    const bool toBandLimited = outputMode == OutputMode::FadingToBandLimited;
    const int32_t length = toBandLimited ? kFadeHold + kFadeSamples : kFadeSamples;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t position = fadePosition + k;
        const int32_t into = toBandLimited ? position - kFadeHold + 1 : position + 1;
        const float w = into <= 0 ? 0.0f : into >= kFadeSamples ? 1.0f : static_cast<float>(into) / kFadeSamples;
        const float from = toBandLimited ? exact[k] : bandLimited[k];
        const float to = toBandLimited ? bandLimited[k] : exact[k];
        const float v = from + w * (to - from);
        out[k] = static_cast<int16_t>(v + (v < 0.0f ? -0.5f : 0.5f));
    }
    fadePosition += count;
    if (fadePosition >= length) outputMode = toBandLimited ? OutputMode::BandLimited : OutputMode::Exact;
}

// Switches the synthesizer on: from silence after a reset, else from the
// exact renderer's state. True in the second case, where the voices' levels
// at the next sample become the synthesizer's starting level.
bool Ym2149Emulator::startBandLimited() {
    outputMode = OutputMode::BandLimited;
    if (freshStart) return false;
    synth.continueFrom(dcRemover.ring, dcRemover.index, filterHistory);
    return true;
}

void Ym2149Emulator::renderBandLimited(int16_t* buffer, int32_t count, bool lowpass, float* unrounded) {
    const bool wanted = bandLimitedOn.load(std::memory_order_relaxed) != 0;
    while (count > 0) {
        bool starting = false;
        if (outputMode == OutputMode::Exact) {
            if (!wanted) {
                renderExact(buffer, count, lowpass);
                copyToFloat(buffer, unrounded, count);
                return;
            }
            starting = startBandLimited();
            if (starting) {
                outputMode = OutputMode::FadingToBandLimited;
                fadePosition = 0;
            }
        } else if (outputMode == OutputMode::BandLimited && !wanted) {
            // The exact filters continue from the band-limited ones; the
            // difference (a DC offset of a few steps at most) leaves the
            // ring within 512 samples, and then the output is the exact
            // renderer's again, bit for bit.
            synth.handOver(dcRemover.ring, dcRemover.index, dcRemover.sum, filterHistory);
            outputMode = OutputMode::FadingToExact;
            fadePosition = 0;
        }
        freshStart = false;
        const int32_t n = bandLimitedBlockLength(count);
        MonoSink monoSink{synth, synthLevel};
        synthesizeBlock(monoSink, n, starting);
        if (outputMode == OutputMode::BandLimited) {
            synth.render(buffer, n, lowpass, unrounded);
        } else {
            int32_t mix[kMaxBlock];
            int16_t exact[kMaxBlock];
            int16_t bandLimited[kMaxBlock];
            synth.exactMix(mix, n);
            filterToOutput(mix, exact, n, lowpass);
            synth.render(bandLimited, n, lowpass);
            crossfade(exact, bandLimited, buffer, n);
            copyToFloat(buffer, unrounded, n);
        }
        buffer += n;
        if (unrounded) unrounded += n;
        count -= n;
    }
}

void Ym2149Emulator::setStereoGains(const int32_t (*gains)[3]) {
    for (int c = 0; c < 2; ++c) {
        for (int v = 0; v < 3; ++v) stereoGain[c][v] = gains[c][v];
        stereoSynth[c].setLevelScale(1.0f / kStereoGainUnit);
    }
    stereoRunning = false;
}

// Both modes run the band-limited renderer's machinery, the exact one with
// hard steps alone, so that a change of mode passes without a crossfade: the
// kernels of the steps before a change to band-limited are missing for one
// kernel length, a difference the exact output has at every edge. Either
// lags the chip by the kernels' delay.
void Ym2149Emulator::renderStereo(float* left, float* right, int32_t count) {
    if (count <= 0) return;
    const bool lowpass = lowpassOn.load(std::memory_order_relaxed) != 0;
    StereoSink sink{stereoSynth, stereoGain, stereoLevel, bandLimitedOn.load(std::memory_order_relaxed) != 0};
    bool starting = !stereoRunning;
    if (starting) {
        stereoSynth[0].clear();
        stereoSynth[1].clear();
    }
    stereoRunning = true;
    // The mono renderer starts afresh from its exact filters when it comes back.
    outputMode = OutputMode::Exact;
    freshStart = false;
    while (count > 0) {
        const int32_t n = bandLimitedBlockLength(count);
        synthesizeBlock(sink, n, starting);
        starting = false;
        int16_t unused[kMaxBlock];
        stereoSynth[0].render(unused, n, lowpass, left);
        stereoSynth[1].render(unused, n, lowpass, right);
        left += n;
        right += n;
        count -= n;
    }
}

// Renders count samples with the synthesizer on whatever the mode, handing
// each block's length to emit after its steps are in.
template <typename Emit>
void Ym2149Emulator::renderSynthesized(int32_t count, Emit&& emit) {
    while (count > 0) {
        const bool starting = outputMode == OutputMode::Exact && startBandLimited();
        outputMode = OutputMode::BandLimited;
        freshStart = false;
        const int32_t n = bandLimitedBlockLength(count);
        MonoSink monoSink{synth, synthLevel};
        synthesizeBlock(monoSink, n, starting);
        emit(n);
        count -= n;
    }
}

void Ym2149Emulator::renderFromSteps(int16_t* buffer, int32_t count) {
    const bool lowpass = lowpassOn.load(std::memory_order_relaxed) != 0;
    renderSynthesized(count, [&](int32_t n) {
        int32_t mix[kMaxBlock];
        int16_t unused[kMaxBlock];
        synth.exactMix(mix, n);
        filterToOutput(mix, buffer, n, lowpass);
        synth.render(unused, n, lowpass);
        buffer += n;
    });
}

void Ym2149Emulator::renderUnrounded(float* buffer, int32_t count) {
    const bool lowpass = lowpassOn.load(std::memory_order_relaxed) != 0;
    renderSynthesized(count, [&](int32_t n) {
        int16_t rounded[kMaxBlock];
        synth.render(rounded, n, lowpass, buffer);
        buffer += n;
    });
}
