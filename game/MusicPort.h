// The game shell's contacts with the background music: started once during
// start-up, switched off and on by the player, stopped once at shutdown.
#pragma once

namespace vornexa {

class MusicPort {
public:
    virtual ~MusicPort() = default;
    virtual void StartMusic() = 0;
    virtual void StopMusic() = 0;
    // Whether there is an audio output to play through: found by
    // StartMusic, lost when switching on cannot open it again.
    virtual bool HasOutput() const = 0;
    // Off silences the song; on lets it go on from about where it stopped.
    virtual void SetPlaying(bool playing) = 0;
};

}  // namespace vornexa
