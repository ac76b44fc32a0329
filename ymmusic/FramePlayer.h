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
    // Frame lengths at the output rate, for the steady frame timing: at
    // 44,100 Hz 44,100 / frameRate as ymMusicCompute plays them, at other
    // rates alternating between the two nearest lengths so that the frames
    // keep the song's tempo exactly.
    int32_t nextFrameLength(uint32_t frameRate);

    const Song* song_ = nullptr;
    int32_t framePosition_ = 0;
    uint32_t frameRemainder_ = 0;
};

// Writes one song frame into the chip per frame length, decodes the YM2 drums
// and the YM5/YM6 effect slots, and lets the chip render the samples between.
class FramePlayer final : public FramedPlayer {
public:
    using FramedPlayer::FramedPlayer;

    void start(const Song& song) override;
    void render(int16_t* buffer, int32_t count) override;
    int32_t renderFloat(float* left, float* right, int32_t count) override;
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
    // The same for renderFloat, which writes each frame's registers at its
    // first sample whatever the frame timing; 0 when the next frame is due.
    int32_t steadyIntoFrame_ = 0;
    int32_t steadyFrameLength_ = 0;
};
