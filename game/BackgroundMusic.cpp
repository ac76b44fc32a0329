#include "BackgroundMusic.h"

#include <cstddef>

#include "embedded_song_lzh.h"
#include "ymMusic.h"

namespace vornexa {

void BackgroundMusic::StartMusic() {
    musicHandle_ = ymMusicCreate();
    // A song that fails to load leaves the object silent; the game goes on.
    ymMusicLoadMemory(musicHandle_, vornexa_data::song_lzh, static_cast<YmU32>(vornexa_data::song_lzh_size));
    ymMusicSetLoopMode(musicHandle_, 1);
    if (ymMusicSoundServerStart(musicHandle_)) {
        ymMusicPlay(musicHandle_);
        hasOutput_ = true;
        playing_ = true;
    }
}

void BackgroundMusic::SetPlaying(bool playing) {
    // Without an output there is nothing to switch.
    if (!hasOutput_ || playing == playing_) return;
    playing_ = playing;
    if (!playing) {
        // Held first, so that no buffer is rendered between reading the
        // position and the stop. The stop closes the audio device: while the
        // music is off no audio thread runs.
        ymMusicPause(musicHandle_);
        resumeAtMs_ = ymMusicGetPos(musicHandle_);
        ymMusicSoundServerStop(musicHandle_);
        return;
    }
    // The stop rewound the song; it goes on from where it was. The buffers
    // queued at the stop were never heard, so it goes on up to half a
    // second ahead, after the stream's usual half second of silence.
    ymMusicSeek(musicHandle_, resumeAtMs_);
    ymMusicPlay(musicHandle_);
    if (!ymMusicSoundServerStart(musicHandle_)) {
        // The device is gone: the game plays on silently, as without one.
        hasOutput_ = false;
        playing_ = false;
    }
}

void BackgroundMusic::StopMusic() {
    // The stream stops first, so the audio thread is done with the object
    // before it is destroyed. With the music off no stream runs and the stop
    // changes nothing.
    ymMusicSoundServerStop(musicHandle_);
    ymMusicDestroy(musicHandle_);
    musicHandle_ = nullptr;
    hasOutput_ = false;
    playing_ = false;
}

}  // namespace vornexa
