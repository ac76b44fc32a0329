// Players that advance one row of the song per frame: the register-frame
// player (YM2 to YM6) and the tracker share the frame position, its seek
// and its time.
#pragma once

#include "SongPlayer.h"

class FramedPlayer : public SongPlayer {
public:
    using SongPlayer::SongPlayer;

    void rewind() override { framePosition_ = 0; }
    uint32_t seek(uint32_t timeMs) override;
    uint32_t positionMs() const override;

    int32_t framePosition() const { return framePosition_; }

protected:
    const Song* song_ = nullptr;
    int32_t framePosition_ = 0;
};

// Writes one song frame into the chip per frame length, decodes the YM2 drums
// and the YM5/YM6 effect slots, and lets the chip render the samples between.
class FramePlayer final : public FramedPlayer {
public:
    using FramedPlayer::FramedPlayer;

    void start(const Song& song) override;
    void render(int16_t* buffer, int32_t count) override;
    void rewind() override;
    uint32_t seek(uint32_t timeMs) override;

    int32_t samplesIntoFrame() const { return samplesIntoFrame_; }

private:
    void renderAsRequested(int16_t* buffer, int32_t count, int32_t frameLength);
    void renderSteadily(int16_t* buffer, int32_t count, int32_t frameLength);
    // Under the steady timing a new position starts a frame at the next sample.
    void restartFrameClock();
    void stepFrame();
    void applyYm6Effect(const uint8_t* p, int codeByte, int timerByte, int countByte);

    // Samples of the current frame already rendered; carried over from the
    // previous song, as the frame clock keeps running. Under the steady
    // timing 0 means the next frame's registers are due.
    int32_t samplesIntoFrame_ = 0;
    // Steady timing: the song has ended and the slot after its last frame,
    // which plays the reset chip, is under way.
    bool endingSlot_ = false;
};
