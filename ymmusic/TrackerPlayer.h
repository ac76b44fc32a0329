// Plays tracker songs: up to eight sample voices, set by one line of the line
// table per tracker frame and mixed through a volume table; each voice holds
// its sample's value until the next (band-limited interpolation in the
// band-limited mode).
#pragma once

#include "FramePlayer.h"

struct TrackerVoice {
    const uint8_t* samples;
    uint32_t size;
    uint32_t position;  // 16.16
    uint32_t repeatLength;
    int32_t volume;
    int32_t frequency;
    int32_t loop;
    int32_t active;
};

class TrackerPlayer final : public FramedPlayer {
public:
    static constexpr int32_t kMaxVoices = 8;

    using FramedPlayer::FramedPlayer;

    void start(const Song& song) override;
    void render(int16_t* buffer, int32_t count) override;
    // The one mix, whatever the format's channels.
    int32_t renderFloat(float* mono, float*, int32_t count) override;

    const TrackerVoice& voice(int v) const { return voices_[v]; }
    int32_t samplesLeftInFrame() const { return samplesLeft_; }
    int16_t volume(int32_t level, uint8_t sample) const { return volumeTable_[level][sample]; }

private:
    template <typename T>
    int32_t renderTo(T* buffer, int32_t count);
    void stepFrame();
    template <typename Mix>
    void playVoice(int v, int32_t count, Mix&& mix);
    uint32_t voiceStep(const TrackerVoice& voice) const;
    const int16_t* voiceRow(int v) const;
    void mixVoice(int v, int16_t* buffer, int32_t count);
    void mixVoiceBandLimited(int v, float* mix, int32_t count);

    TrackerVoice voices_[kMaxVoices] = {};
    int32_t samplesLeft_ = 0;
    int16_t volumeTable_[64][256] = {};
};
