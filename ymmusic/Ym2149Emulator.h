// Software model of the YM2149 / AY-3-8910 sound chip with the effect voices
// of YM5/YM6 songs (digidrums, timer SID, sinus SID, sync-buzzer), followed
// by DC removal and an optional three-tap low-pass. A plain value type: no
// heap memory, no locks.
#pragma once

#include <atomic>
#include <cstdint>

class Ym2149Emulator {
public:
    Ym2149Emulator(uint32_t masterClock, uint32_t prescale, uint32_t outputRate);

    void reset();
    void setClock(uint32_t hz);
    void setRegister(int32_t reg, int32_t value);
    int32_t getRegister(int32_t reg) const;
    void render(int16_t* buffer, int32_t count);

    void triggerDrum(int voice, const uint8_t* samples, uint32_t size, uint32_t frequencyHz);
    void triggerTimerSid(int voice, uint32_t frequencyHz, int32_t level);
    void cancelTimerSid(int voice);
    void triggerSinusSid(int voice, uint32_t frequencyHz, int32_t level);
    void triggerSyncBuzzer(uint32_t frequencyHz, int32_t shape);
    void cancelSyncBuzzer();

    // Written from the controlling thread while another thread renders.
    std::atomic<int32_t> lowpassOn{1};

    // Fields follow; the owner of this file defines them.
};
