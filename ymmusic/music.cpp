// Creation, unloading and destruction of the music object, and the exported
// functions that only read or flip its state.
#include "YmMusic.h"

#include <cstdlib>
#include <new>

namespace {
// A flag stored with this order carries only its own value; no other write becomes visible through
// it.
constexpr auto relaxed = std::memory_order_relaxed;
}

YmMusic::YmMusic() : chip(2000000, 1, 44100) {}

YmMusic::~YmMusic() { releaseSong(); }

void YmMusic::stop() {
    paused.store(1, relaxed);
    framePosition = 0;
    currentMixBlock = -1;
}

// Works on a half-decoded song too: each pointer is nulled once released, so a second call finds
// nothing to free. Memory from malloc goes to free and arrays from new[] to delete[].
void YmMusic::releaseSong() {
    songLoaded = 0;
    paused.store(1, relaxed);
    endReached = 0;
    for (char** text : {&title, &author, &comment, &formatName, &playerName}) {
        std::free(*text);
        *text = nullptr;
    }
    std::free(songBuffer);
    songBuffer = nullptr;
    // Points into songBuffer, so it is dropped with it and not freed.
    frameStream = nullptr;
    if (drumCount > 0) {
        for (int32_t i = 0; i < drumCount; ++i) std::free(drums[i].samples);
        drumCount = 0;
    }
    delete[] drums;
    drums = nullptr;
    std::free(mixSamples);
    mixSamples = nullptr;
    mixSampleCursor = nullptr;
    delete[] mixBlocks;
    mixBlocks = nullptr;
    mixBlockCount = 0;
    delete[] timeKeys;
    timeKeys = nullptr;
    timeKeyCount = 0;
    for (TrackerVoice& voice : voices) voice.active = 0;
}

// A digi-mix takes the sum made by buildTimeKeys. Other songs multiply before dividing to keep the
// fraction: 75 frames at 50 Hz give 1500 ms, not 1000.
uint32_t YmMusic::songLengthMs() const {
    if (songKind == KindDigiMix) return mixLengthMs;
    if (frameCount > 0 && frameRate > 0) return static_cast<uint32_t>(frameCount) * 1000u / frameRate;
    return 0;
}

extern "C" {

YMMUSIC_API YmMusic* ymMusicCreate(void) {
    try {
        // nothrow covers only the object's own allocation; the catch keeps an exception from the
        // constructor from crossing the C boundary.
        return new (std::nothrow) YmMusic();
    } catch (...) {
        return nullptr;
    }
}

YMMUSIC_API void ymMusicDestroy(YmMusic* music) {
    if (!music) return;
    {
        // The inner scope releases the lock before the delete, because the mutex is a member of
        // the object being destroyed.
        std::lock_guard<std::mutex> guard(music->renderLock);
        music->stop();
    }
    delete music;
}

YMMUSIC_API const char* ymMusicGetLastError(YmMusic* music) { return music->lastError; }

YMMUSIC_API void ymMusicGetInfo(YmMusic* music, SongInfo* info) {
    if (!info) return;
    // The texts are lent, not copied: they hold only until the song is released or a text is
    // replaced.
    info->title = music->title;
    info->author = music->author;
    info->comment = music->comment;
    info->formatName = music->formatName;
    info->playerName = music->playerName;
    // An empty object answers as a song of no length, whatever counters an
    // earlier song left behind.
    const uint32_t ms = music->songLoaded ? music->songLengthMs() : 0;
    info->durationMs = static_cast<YmS32>(ms);
    info->durationSeconds = info->durationMs / 1000;
}

YMMUSIC_API YmS32 ymMusicGetRegister(YmMusic* music, YmS32 reg) {
    std::lock_guard<std::mutex> guard(music->renderLock);
    return music->chip.getRegister(reg);
}

YMMUSIC_API YmBool ymMusicSetLoopMode(YmMusic* music, YmBool loop) {
    music->loopMode.store(loop, relaxed);
    return loop;
}

YMMUSIC_API YmBool ymMusicSetLowpassFiler(YmMusic* music, YmBool on) {
    music->chip.lowpassOn.store(on, relaxed);
    return on;
}

YMMUSIC_API void ymMusicPlay(YmMusic* music) { music->paused.store(0, relaxed); }

YMMUSIC_API void ymMusicPause(YmMusic* music) { music->paused.store(1, relaxed); }

YMMUSIC_API YmBool ymMusicIsSeekable(YmMusic* music) {
    // songLoaded is tested first because releaseSong leaves the old attributes in place.
    return (music->songLoaded && (music->attributes & AttrSeekable)) ? 1 : 0;
}

}  // extern "C"
