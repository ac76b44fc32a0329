// A sample-by-sample model of the chip written as plainly as possible: every
// output sample runs the ten rendering steps in order on scalar state. The
// emulator's block-wise render must match it exactly.
#pragma once

#include <cstdint>

// Holds register values together with the steps, masks and levels derived from them, so rendering
// works on the derived state and does not decode registers again. Register writes and effect
// triggers change that state between calls to render, and it carries over from one call to the
// next; splitting a render into several calls therefore gives the same samples. Construction ends
// with a reset.
class ReferenceChip {
public:
    ReferenceChip(uint32_t masterClock, uint32_t prescale, uint32_t outputRate);

    void reset();
    // Takes the clock after prescaling, unlike the constructor. Steps already computed keep the
    // old clock until their period registers are written again.
    void setClock(uint32_t hz) { chipClock = hz; }
    void setRegister(int32_t reg, int32_t value);
    int32_t getRegister(int32_t reg) const;
    void render(int16_t* buffer, int32_t count);

    void triggerDrum(int voice, const uint8_t* samples, uint32_t size, uint32_t frequencyHz);
    void triggerTimerSid(int voice, uint32_t frequencyHz, int32_t level);
    void triggerSinusSid(int voice, uint32_t frequencyHz, int32_t level);
    // The last level written by the effect remains in the volume register.
    void cancelTimerSid(int voice) { effects[voice].sidActive = 0; }
    void triggerSyncBuzzer(uint32_t frequencyHz, int32_t shape);
    void cancelSyncBuzzer();

    // Not touched by reset; while it is 0 the filter history stands still.
    int32_t lowpassOn = 1;

private:
    struct Effect {
        int32_t drumActive = 0;
        uint32_t drumSize = 0;
        const uint8_t* drumSamples = nullptr;
        uint32_t drumPosition = 0;
        uint32_t drumIncrement = 0;
        int32_t sidActive = 0;
        uint32_t sidAccumulator = 0;
        uint32_t sidIncrement = 0;
        int32_t sidLevel = 0;
        bool sinus = false;
    };

    int16_t renderOne();
    uint32_t timerStep(uint32_t frequencyHz) const;

    int32_t ring[512] = {};
    int32_t ringIndex = 0;
    int32_t ringSum = 0;
    uint32_t sampleRate = 0;
    uint32_t chipClock = 0;
    uint8_t regs[14] = {};
    uint32_t toneInc[3] = {};
    uint32_t toneAcc[3] = {};
    int32_t fixedLevel[3] = {};
    int32_t envelopeLevel = 0;
    uint32_t toneMask[3] = {};
    uint32_t noiseMask[3] = {};
    bool fromEnvelope[3] = {};
    uint32_t noiseInc = 0;
    uint32_t noiseAcc = 0;
    uint32_t lfsr = 1;
    uint32_t noiseOut = 0xFFFF;
    uint32_t envInc = 0;
    uint32_t envAcc = 0;
    uint32_t envHalf = 0;
    uint32_t envShape = 0;
    uint8_t waves[16][64] = {};
    Effect effects[3];
    uint32_t buzzerInc = 0;
    uint32_t buzzerAcc = 0;
    int32_t h1 = 0;
    int32_t h2 = 0;
};
