// Plays digi-mix songs: sample blocks one after the other, each a number of
// times at its own rate, as one voice with linear interpolation (band-limited
// interpolation in the band-limited mode).
#pragma once

#include "SongPlayer.h"

class DigiMixPlayer final : public SongPlayer {
public:
    using SongPlayer::SongPlayer;

    void start(const Song& song) override;
    void render(int16_t* buffer, int32_t count) override;
    // The one mix, whatever the format's channels.
    int32_t renderFloat(float* mono, float*, int32_t count) override;
    void rewind() override { currentBlock_ = -1; }
    uint32_t seek(uint32_t timeMs) override;
    uint32_t positionMs() const override { return 0; }

    int32_t currentBlock() const { return currentBlock_; }
    uint64_t samplePosition() const { return samplePosition_; }
    int32_t repeatsLeft() const { return repeatsLeft_; }

private:
    void enterBlock(const MixBlock& block);
    void advanceBlock();
    template <typename T>
    int32_t renderTo(T* buffer, int32_t count);
    float bandLimitedSample() const;

    const Song* song_ = nullptr;
    int32_t currentBlock_ = -1;
    int32_t repeatsLeft_ = 0;
    const uint8_t* sampleCursor_ = nullptr;
    // Fixed point with 12 fraction bits, in 64 bits so that a block of 2^20
    // samples or more plays whole.
    uint64_t sampleEnd_ = 0;
    uint32_t sampleStep_ = 0;
    uint32_t stepRate_ = YM_SAMPLE_RATE;  // the output rate sampleStep_ is for
    // A new block keeps only the fraction, also from the last song.
    uint64_t samplePosition_ = 0;
};
