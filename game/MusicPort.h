// The game shell's contacts with the background music: started once during
// start-up, switched off and on by the player, stopped once at shutdown.
#pragma once

namespace vornexa {

class MusicPort {
public:
    virtual ~MusicPort() = default;
    virtual void StartMusic() = 0;
    virtual void StopMusic() = 0;
    // Whether StartMusic found an audio output to play through.
    virtual bool HasOutput() const = 0;
    // Off pauses the song; on lets it go on from where it paused.
    virtual void SetPlaying(bool playing) = 0;
};

}  // namespace vornexa
