// The exported ymMusic functions over the music object. None lets an
// exception out; every call that reads or changes more than a single flag
// holds the object's renderLock.
#include "Messages.h"
#include "MusicObject.h"
#include "SongLoader.h"
#include "SoundServer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// Enough for the flags below, because each stands alone: a reader needs one whole value, not an
// order relative to other data.
constexpr auto relaxed = std::memory_order_relaxed;

using Guard = std::lock_guard<std::mutex>;

}  // namespace

extern "C" {

YMMUSIC_API YmMusic* ymMusicCreate(void) {
    try {
        // nothrow turns a failed allocation into null, but the constructor may still throw, so the
        // catch is needed to keep exceptions away from C callers.
        return new (std::nothrow) YmMusic();
    } catch (...) {
        return nullptr;
    }
}

YMMUSIC_API void ymMusicDestroy(YmMusic* music) {
    if (!music) return;
    // The audio thread must be done with the object before it goes.
    stopStreamingFrom(music);
    {
        // The inner scope releases the lock before the delete, since the mutex is a member of the
        // object and must not be destroyed while held.
        Guard guard(music->renderLock);
        music->stop();
    }
    delete music;
}

YMMUSIC_API YmBool ymMusicLoad(YmMusic* music, const char* fileName) {
    Guard guard(music->renderLock);
    // The old song goes first, so a failed load leaves no song rather than the previous one. The
    // lock is held for the whole load, which makes a concurrent render call wait.
    music->unload();
    return music->finishLoad(loadSongPath(fileName, music->loadFlags.load(relaxed))) ? 1 : 0;
}

YMMUSIC_API YmBool ymMusicLoadMemory(YmMusic* music, const void* data, YmU32 size) {
    Guard guard(music->renderLock);
    music->unload();
    return music->finishLoad(loadSongMemory(data, size, music->loadFlags.load(relaxed))) ? 1 : 0;
}

YMMUSIC_API const char* ymMusicGetLastError(YmMusic* music) {
    Guard guard(music->renderLock);
    return music->lastError;
}

YMMUSIC_API void ymMusicGetInfo(YmMusic* music, SongInfo* info) {
    if (!info) return;
    Guard guard(music->renderLock);
    const Song* song = music->song.get();
    // These pointers lead into the song's own strings and last only as long as that song does; a
    // caller that needs the texts after another load must copy them.
    info->title = song ? song->title.c_str() : nullptr;
    info->author = song ? song->author.c_str() : nullptr;
    info->comment = song ? song->comment.c_str() : nullptr;
    info->formatName = song ? song->formatName.c_str() : nullptr;
    info->playerName = song ? song->playerName.c_str() : nullptr;
    // Clamped rather than wrapped to a negative length.
    const uint64_t lengthMs = music->lengthMs();
    info->durationMs = lengthMs < INT32_MAX ? static_cast<YmS32>(lengthMs) : INT32_MAX;
    // Whole seconds, rounded down: 61,999 ms gives 61.
    info->durationSeconds = info->durationMs / 1000;
}

YMMUSIC_API YmBool ymMusicCompute(YmMusic* music, YmS16* buffer, YmS32 count) {
    Guard guard(music->renderLock);
    // No song, paused and ended all give silence, but only the end returns 0. When the end falls
    // inside a render, that call still returns 1 and the next one returns 0. The count test
    // matters because a negative count cast to size_t would become a huge length.
    if (!music->loaded() || music->paused.load(relaxed) || music->endReached) {
        if (count > 0) std::memset(buffer, 0, static_cast<std::size_t>(count) * sizeof(YmS16));
        return music->endReached ? 0 : 1;
    }
    if (count > 0) music->render(buffer, count);
    return 1;
}

YMMUSIC_API YmBool ymMusicSetLoopMode(YmMusic* music, YmBool loop) {
    music->loopMode.store(loop, relaxed);
    // Returns the mode just set, not success, so switching looping off returns 0.
    return loop;
}

YMMUSIC_API YmBool ymMusicSetLowpassFiler(YmMusic* music, YmBool on) {
    music->chip.lowpassOn.store(on, relaxed);
    return on;
}

YMMUSIC_API YmBool ymMusicSetQuality(YmMusic* music, YmS32 quality) {
    if (quality != YM_QUALITY_EXACT && quality != YM_QUALITY_BANDLIMITED) return 0;
    // Built here rather than on the audio thread at the first band-limited block.
    if (quality == YM_QUALITY_BANDLIMITED) {
        BandLimitedSynth::toneTable();
        BandLimitedSynth::shortTable();
    }
    music->chip.bandLimitedOn.store(quality == YM_QUALITY_BANDLIMITED ? 1 : 0, relaxed);
    return 1;
}

YMMUSIC_API YmBool ymMusicSetLoadFlags(YmMusic* music, YmS32 flags) {
    constexpr YmS32 known = YM_LOAD_ANY_CHECK_TEXT | YM_LOAD_VERIFY_CRC;
    // One unknown bit rejects the whole value and keeps the earlier flags. Accepted flags take
    // effect at the next load, which is where they are read.
    if (flags & ~known) return 0;
    music->loadFlags.store(static_cast<uint32_t>(flags), relaxed);
    return 1;
}

YMMUSIC_API YmBool ymMusicSetFrameTiming(YmMusic* music, YmS32 timing) {
    if (timing != YM_TIMING_REQUESTED && timing != YM_TIMING_STEADY) return 0;
    music->frameTiming.store(timing, relaxed);
    return 1;
}

YMMUSIC_API YmS32 ymMusicGetRegister(YmMusic* music, YmS32 reg) {
    Guard guard(music->renderLock);
    return music->chip.getRegister(reg);
}

// Clears only the pause flag. The position and endReached stay as they are, so a song that has
// ended remains silent until something such as ymMusicRestart clears endReached.
YMMUSIC_API void ymMusicPlay(YmMusic* music) { music->paused.store(0, relaxed); }

YMMUSIC_API void ymMusicPause(YmMusic* music) { music->paused.store(1, relaxed); }

YMMUSIC_API void ymMusicStop(YmMusic* music) {
    Guard guard(music->renderLock);
    music->stop();
}

YMMUSIC_API YmS32 ymMusicRestart(YmMusic* music) {
    Guard guard(music->renderLock);
    music->seek(0);
    // Without this, ymMusicCompute would go on returning silence and 0 despite the new position.
    music->endReached = 0;
    return 0;
}

YMMUSIC_API YmBool ymMusicIsSeekable(YmMusic* music) {
    Guard guard(music->renderLock);
    return music->seekable() ? 1 : 0;
}

YMMUSIC_API YmU32 ymMusicGetPos(YmMusic* music) {
    Guard guard(music->renderLock);
    return music->positionMs();
}

YMMUSIC_API YmU32 ymMusicSeek(YmMusic* music, YmU32 timeMs) {
    Guard guard(music->renderLock);
    return music->seek(timeMs);
}

YMMUSIC_API const char* ymMusicGetVersion(void) { return YMMUSIC_VERSION_STRING; }

// ymMusicGetSongDetails copies kind, attributes and check text as plain numbers with no
// translation, which is right only while both sets of constants agree.
static_assert(KindYm2 == YM_SONG_KIND_YM2 && KindYm3 == YM_SONG_KIND_YM3 && KindYm5 == YM_SONG_KIND_YM5 &&
                  KindYm6 == YM_SONG_KIND_YM6 && KindTracker == YM_SONG_KIND_TRACKER &&
                  KindDigiMix == YM_SONG_KIND_DIGIMIX && CheckTextNone == YM_CHECK_TEXT_NONE &&
                  CheckTextStandard == YM_CHECK_TEXT_STANDARD && CheckTextOther == YM_CHECK_TEXT_OTHER &&
                  AttrInterleaved == YM_SONG_ATTR_INTERLEAVED && AttrSignedSamples == YM_SONG_ATTR_SIGNED_SAMPLES &&
                  AttrFourBitDrums == YM_SONG_ATTR_FOUR_BIT_DRUMS,
              "the song kinds and attribute bits of the interface are the song's own");

YMMUSIC_API YmBool ymMusicGetSongDetails(YmMusic* music, YmSongDetails* details) {
    // The caller fills in size beforehand, and it must at least cover the size field itself, which
    // is read here and written back below.
    if (!details || details->size < sizeof details->size) return 0;
    Guard guard(music->renderLock);
    // Only the fields that lie wholly within the caller's struct.
    YmSongDetails filled{};
    // Rounded down to whole 4-byte fields: a size of 10 gives 10 / 4 * 4 = 8, so two fields are
    // copied. A size larger than this struct is cut to its length, and the value written back
    // tells the caller how many bytes are valid.
    filled.size =
        static_cast<YmU32>(std::min<std::size_t>(details->size, sizeof filled) / sizeof(YmU32) * sizeof(YmU32));
    if (const Song* song = music->song.get()) {
        filled.kind = static_cast<YmU32>(song->kind);
        filled.frameCount = static_cast<YmU32>(song->frameCount);
        filled.frameRate = song->frameRate;
        filled.loopFrame = song->loopStartFrame;
        filled.chipClock = song->chipClock;
        filled.attributes = song->fileAttributes;
        filled.drumCount = static_cast<YmU32>(song->drumCount());
        filled.mixBlockCount = static_cast<YmU32>(song->mixBlocks.size());
        filled.trackerVoiceCount = static_cast<YmU32>(song->isTracker() ? song->voiceCount : 0);
        filled.checkText = song->checkText;
    }
    // Bytes beyond filled.size keep the caller's contents. Without a song the fields are still
    // written, as zeros, and the result is 0.
    std::memcpy(details, &filled, filled.size);
    return music->song ? 1 : 0;
}

YMMUSIC_API YmBool ymMusicSetVoiceMask(YmMusic* music, YmS32 mask) {
    if (mask < 0 || mask > 255) return 0;
    Guard guard(music->renderLock);
    // Stored in the object as well as passed to the chip, so both must change together under the
    // lock. Only the low eight bits can be set; 0 is accepted.
    music->voiceMask = static_cast<uint32_t>(mask);
    music->chip.setVoiceMask(static_cast<uint32_t>(mask));
    return 1;
}

YMMUSIC_API YmBool ymMusicSetOutputFormat(YmMusic* music, const YmOutputFormat* format) {
    // Unlike ymMusicGetSongDetails, a shorter struct is refused, because the whole format is
    // passed on by reference.
    if (!format || format->size < sizeof(YmOutputFormat)) return 0;
    Guard guard(music->renderLock);
    return music->setOutputFormat(*format) ? 1 : 0;
}

YMMUSIC_API YmS32 ymMusicRenderFrames(YmMusic* music, void* buffer, YmS32 frames) {
    if (!buffer || frames < 0) return 0;
    Guard guard(music->renderLock);
    return music->renderFrames(buffer, frames);
}

}  // extern "C"
