// Software model of the YM2149 / AY-3-8910 sound chip with the effect voices
// of YM5/YM6 songs (digidrums, timer SID, sinus SID, sync-buzzer), followed
// by DC removal and an optional three-tap low-pass. It renders either the
// model's value at each output sample (exact, the default) or, on request,
// the band-limited output of the same voices (Ym2149BandLimited.cpp). A
// plain value type: no heap memory, no locks.
#pragma once

#include "BandLimitedSynth.h"

#include <atomic>
#include <cstdint>

class Ym2149Emulator {
public:
    Ym2149Emulator(uint32_t masterClock, uint32_t prescale, uint32_t outputRate);

    void reset();
    void setClock(uint32_t hz);
    void setRegister(int32_t reg, int32_t value);
    int32_t getRegister(int32_t reg) const;
    // Count samples at the chip's rate; `unrounded`, when given, gets them
    // before rounding to 16 bits as well (the exact output has no fraction).
    void render(int16_t* buffer, int32_t count, float* unrounded = nullptr);
    // Count samples of each output channel at the chip's rate, before
    // rounding, with every voice weighed by its gain on each side (set by
    // setStereoGains). It lags the exact output by BandLimitedSynth::kDelay
    // samples in both modes. Alternating with render() starts the other's
    // output filters afresh.
    void renderStereo(float* left, float* right, int32_t count);
    // Gains of voices A-C on the left (row 0) and right (row 1), in units of
    // 1/kStereoGainUnit.
    static constexpr int32_t kStereoGainUnit = 200;
    void setStereoGains(const int32_t (*gains)[3]);
    // Renders at another output rate from now on: the counters keep their
    // phase, the increments follow the new rate.
    void setSampleRate(uint32_t rate);
    uint32_t outputRate() const { return sampleRate; }
    // Runs the band-limited renderer but writes the exact output rebuilt
    // from its level changes, each at the first sample that sees it: the
    // exact renderer's output, sample for sample, while both step the same
    // state. For tests.
    void renderFromSteps(int16_t* buffer, int32_t count);
    // The band-limited output before rounding to 16 bits, whatever the mode.
    // For measurements.
    void renderUnrounded(float* buffer, int32_t count);

    void triggerDrum(int voice, const uint8_t* samples, uint32_t size, uint32_t frequencyHz);
    void triggerTimerSid(int voice, uint32_t frequencyHz, int32_t level);
    void cancelTimerSid(int voice);
    void triggerSinusSid(int voice, uint32_t frequencyHz, int32_t level);
    void triggerSyncBuzzer(uint32_t frequencyHz, int32_t shape);
    void cancelSyncBuzzer();
    // Bits 0-2 let voices A-C into the mix (all by default). A muted voice
    // adds nothing; its tone, noise, envelope and effects run on as before.
    void setVoiceMask(uint32_t mask);

    // Written from the controlling thread while another thread renders.
    std::atomic<int32_t> lowpassOn{1};
    // Nonzero for band-limited output. A change made while a song plays
    // crossfades between the two outputs over a few milliseconds.
    std::atomic<int32_t> bandLimitedOn{0};

    static constexpr int kRegisterCount = 14;
    static constexpr int kDcRingSize = 512;

private:
    // Running mean of the last 512 mixed samples.
    struct DcRemover {
        int32_t ring[kDcRingSize];
        uint32_t index;
        int32_t sum;
    };

    // Effect state of one voice. sidSinus selects the sine-shaped level in
    // place of the on/off square while sidActive is set.
    struct VoiceEffect {
        int32_t drumActive;
        uint32_t drumSize;
        const uint8_t* drumSamples;  // not owned
        uint32_t drumPosition;       // 17.15
        uint32_t drumIncrement;      // 17.15
        int32_t sidActive;
        uint32_t sidAccumulator;
        uint32_t sidIncrement;
        int32_t sidLevel;
        int32_t sidSinus;
    };

    // levelSource values double as select masks for the mixer.
    enum LevelSource : uint32_t { FromFixedLevel = 0, FromEnvelope = 0xFFFFFFFFu };

    // Register map:
    //   R0/R1, R2/R3, R4/R5  tone period of voice A, B, C: fine byte, coarse 4 bits
    //   R6                   noise period, 5 bits
    //   R7                   mixer: bits 0-2 tone off for A-C, bits 3-5 noise off for A-C
    //   R8, R9, R10          level of A, B, C: bits 0-3 volume, bit 4 envelope
    //   R11/R12              envelope period, fine and coarse byte
    //   R13                  envelope shape, 4 bits; every write restarts the envelope
    uint32_t tonePeriod(int voice) const {
        return (registerFile[2 * voice + 1] & 0x0Fu) * 256u + registerFile[2 * voice];
    }
    uint32_t noisePeriod() const { return registerFile[6] & 0x1Fu; }
    uint32_t mixerBits() const { return registerFile[7]; }
    uint32_t envelopePeriod() const { return registerFile[12] * 256u + registerFile[11]; }

    uint32_t periodIncrement(uint32_t period, uint32_t minimumPeriod, int shift) const;
    uint32_t timerIncrement(uint32_t frequencyHz) const;
    void setLevelRegister(int voice, uint32_t value);
    void startSid(int voice, uint32_t frequencyHz, int32_t level, int32_t sinus);
    bool effectsIdle() const;
    void generateNoise(uint32_t* noise, int32_t count);
    void stepNoiseRegister(uint32_t steps, uint32_t* outputs);
    void generateEnvelope(uint32_t* envelope, int32_t count);
    void generateEnvelopeWithBuzzer(uint32_t* envelope, int32_t count);
    const uint32_t* effectVoiceLevels(int voice, const uint32_t* envelope, uint32_t* levels, int32_t count);
    void mixPlain(int32_t* mix, int32_t count);
    void mixWithEffects(int32_t* mix, int32_t count);
    void filterToOutput(const int32_t* mix, int16_t* out, int32_t count, bool lowpass);
    void renderExact(int16_t* buffer, int32_t count, bool lowpass);

    // The band-limited renderer (Ym2149BandLimited.cpp).
    enum class OutputMode : int32_t { Exact, BandLimited, FadingToBandLimited, FadingToExact };
    struct EventList;
    struct MonoSink;
    struct StereoSink;
    static void copyToFloat(const int16_t* samples, float* out, int32_t count);
    void renderBandLimited(int16_t* buffer, int32_t count, bool lowpass, float* unrounded);
    int32_t bandLimitedBlockLength(int32_t count) const;
    template <typename Sink>
    void synthesizeBlock(Sink& sink, int32_t count, bool starting);
    bool startBandLimited();
    template <typename Emit>
    void renderSynthesized(int32_t count, Emit&& emit);
    void noiseEvents(int32_t count, bool wanted, EventList& events);
    void envelopeEvents(int32_t count, bool wanted, EventList& events);
    void envelopeEventsWithBuzzer(int32_t count, bool wanted, EventList& events);
    const EventList& levelEvents(int voice, const EventList& envelope, int32_t count, EventList& own);
    void drumEvents(int voice, int32_t count, EventList& own);
    template <typename Sink>
    int32_t emitVoice(Sink& synth, int voice, int32_t count, const EventList& noise, const EventList& level,
                      bool starting);
    void crossfade(const int16_t* exact, const int16_t* bandLimited, int16_t* out, int32_t count);

    DcRemover dcRemover{};
    uint32_t sampleRate{};
    uint32_t chipClock{};
    uint8_t registerFile[kRegisterCount]{};
    uint32_t toneIncrement[3]{};
    uint32_t toneAccumulator[3]{};
    int32_t fixedLevel[3]{};
    int32_t envelopeLevel{};
    uint32_t toneMask[3]{};
    uint32_t noiseMask[3]{};
    LevelSource levelSource[3]{};
    uint32_t noiseIncrement{};
    uint32_t noiseAccumulator{};
    uint32_t noiseLfsr{};
    uint32_t noiseOutput{};
    uint32_t envelopeIncrement{};
    uint32_t envelopeAccumulator{};
    uint32_t envelopeHalf{};
    uint32_t envelopeShape{};
    uint8_t envelopeWaves[16][64]{};
    int32_t envelopeWaveLevels[16][64]{};  // levelTable applied to envelopeWaves
    VoiceEffect voiceEffects[3]{};
    uint32_t buzzerIncrement{};
    uint32_t buzzerAccumulator{};
    int32_t filterHistory[2]{};
    uint32_t voiceGate[3]{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};  // all ones or zero, per voice

    BandLimitedSynth synth;
    OutputMode outputMode = OutputMode::Exact;
    int32_t fadePosition = 0;
    // Set by reset until the first render: a band-limited start needs no fade.
    bool freshStart = true;
    // Each voice's level as the synthesizer has it.
    uint32_t synthLevel[3]{};

    // Stereo output: one synthesizer per channel.
    BandLimitedSynth stereoSynth[2];
    int32_t stereoGain[2][3]{};
    uint32_t stereoLevel[3]{};
    bool stereoRunning = false;

    // The rates the effects' increments come from, for a change of output
    // rate; behind the state the mixing loops read.
    uint32_t drumHz[3]{};
    uint32_t sidHz[3]{};
    uint32_t buzzerHz{};
};
