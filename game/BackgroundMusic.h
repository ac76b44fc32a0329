// The game's background music: the built-in song, looped through the music
// library's own audio output from start-up to shutdown.
#pragma once

#include <cstdint>

#include "MusicPort.h"

struct YmMusic;

namespace vornexa {

class BackgroundMusic : public MusicPort {
public:
    BackgroundMusic() = default;
    BackgroundMusic(const BackgroundMusic&) = delete;
    BackgroundMusic& operator=(const BackgroundMusic&) = delete;

    void StartMusic() override;
    void StopMusic() override;
    bool HasOutput() const override { return hasOutput_; }
    void SetPlaying(bool playing) override;

private:
    YmMusic* musicHandle_ = nullptr;
    bool hasOutput_ = false;
    bool playing_ = false;
    // Where the song was when the music went off, in milliseconds.
    uint32_t resumeAtMs_ = 0;
};

}  // namespace vornexa
