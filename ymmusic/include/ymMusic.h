/* ymmusic: plays YM chip-music songs (YM2149 / AY-3-8910 register dumps,
 * digi-mix and tracker songs, plain or LHA "-lh5-" packed) as signed 16-bit
 * mono samples at 44,100 Hz.
 *
 * Every function takes the handle returned by ymMusicCreate first. Only
 * ymMusicDestroy and ymMusicSoundServerStart accept a null handle. Results are
 * 1 for success and 0 for failure where there is a result; a failed load
 * leaves the object empty and sets the text returned by ymMusicGetLastError.
 * No function throws or logs.
 *
 * Threads: calls on one object may come from several threads, the sound
 * server's audio thread among them. Each call waits for any other call on
 * the same object that reads or changes the song or the play position (a
 * render, a load, a seek, a query), so none sees another half done;
 * ymMusicPlay, ymMusicPause, ymMusicSetLoopMode and ymMusicSetLowpassFiler
 * are single stores that never wait and take effect at the next render.
 * Different objects are independent. ymMusicDestroy must not overlap any
 * other call on its object, and the handle is invalid once it returns.
 * ymMusicSoundServerStart and ymMusicSoundServerStop may be called from any
 * thread; they wait for each other. */
#ifndef YMMUSIC_H
#define YMMUSIC_H

#include "ymTypes.h"

#if defined(YMMUSIC_BUILDING)
#define YMMUSIC_API __attribute__((visibility("default")))
#else
#define YMMUSIC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Every sample the library makes is signed 16-bit mono at this rate. */
#define YM_SAMPLE_RATE 44100
/* Largest song a load accepts, in bytes, packed or unpacked. */
#define YM_MAX_SONG_BYTES (64u * 1024u * 1024u)

typedef struct YmMusic YmMusic;

/* Filled by ymMusicGetInfo. The texts stay owned by the object and are valid
 * until its next load or its destruction, so a program that loads on one
 * thread and reads them on another orders the two itself. durationMs is the
 * length in milliseconds, held at 2,147,483,647 for a longer song (about
 * 24.8 days); durationSeconds is durationMs / 1000. */
typedef struct SongInfo {
    const char* title;
    const char* author;
    const char* comment;
    const char* formatName;
    const char* playerName;
    YmS32 durationSeconds;
    YmS32 durationMs;
} SongInfo;

YMMUSIC_API YmMusic* ymMusicCreate(void);
/* Frees the object; a null handle is ignored. When the sound server streams
 * this object, the stream is stopped and closed first, as by
 * ymMusicSoundServerStop; a stream of another object runs on. */
YMMUSIC_API void ymMusicDestroy(YmMusic* music);

/* Loads a song from a regular file. A directory, FIFO, device or socket is
 * refused at once, with "Not a regular file.", without waiting for a
 * writer. */
YMMUSIC_API YmBool ymMusicLoad(YmMusic* music, const char* fileName);
YMMUSIC_API YmBool ymMusicLoadMemory(YmMusic* music, const void* data, YmU32 size);
/* The message of the last failed load, or the empty text after a successful
 * one. Every message is a fixed text of the library: the pointer stays valid
 * for the life of the process, also after the object is destroyed. Called
 * while another thread loads into the object, it waits for that load and
 * gives its message. */
YMMUSIC_API const char* ymMusicGetLastError(YmMusic* music);
/* Fills *info from the loaded song (null texts and zero lengths when none is
 * loaded); a null info is ignored. */
YMMUSIC_API void ymMusicGetInfo(YmMusic* music, SongInfo* info);

/* Fills count samples; 1 while the song plays, 0 once it has ended. */
YMMUSIC_API YmBool ymMusicCompute(YmMusic* music, YmS16* buffer, YmS32 count);

YMMUSIC_API YmBool ymMusicSetLoopMode(YmMusic* music, YmBool loop);
YMMUSIC_API YmBool ymMusicSetLowpassFiler(YmMusic* music, YmBool on);
YMMUSIC_API YmS32 ymMusicGetRegister(YmMusic* music, YmS32 reg);

YMMUSIC_API void ymMusicPlay(YmMusic* music);
YMMUSIC_API void ymMusicPause(YmMusic* music);
YMMUSIC_API void ymMusicStop(YmMusic* music);
YMMUSIC_API YmS32 ymMusicRestart(YmMusic* music);
YMMUSIC_API YmBool ymMusicIsSeekable(YmMusic* music);
YMMUSIC_API YmU32 ymMusicGetPos(YmMusic* music);
YMMUSIC_API YmU32 ymMusicSeek(YmMusic* music, YmU32 timeMs);

/* Streams the object to the default audio output; 0 when the handle is null,
 * no output can be opened, or a stream already runs: that stream goes on
 * unchanged, whichever object it plays, until it is stopped. One stream per
 * process. */
YMMUSIC_API YmBool ymMusicSoundServerStart(YmMusic* music);
/* Stops the given object (as ymMusicStop) and closes the stream; the audio
 * output's close status, 0 on success or when no stream ran. */
YMMUSIC_API YmS32 ymMusicSoundServerStop(YmMusic* music);

#ifdef __cplusplus
}
#endif

#endif
