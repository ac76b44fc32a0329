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
    }
}

void BackgroundMusic::SetPlaying(bool playing) {
    // The device itself pauses, so the game is idle while the music is off;
    // without an output there is nothing to switch.
    if (!hasOutput_) return;
    ymMusicSoundServerPause(musicHandle_, playing ? 0 : 1);
}

void BackgroundMusic::StopMusic() {
    // The stream stops first, so the audio thread is done with the object
    // before it is destroyed.
    ymMusicSoundServerStop(musicHandle_);
    ymMusicDestroy(musicHandle_);
    musicHandle_ = nullptr;
    hasOutput_ = false;
}

}  // namespace vornexa
