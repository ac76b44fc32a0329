/* ymmusic: plays YM chip-music songs (YM2149 / AY-3-8910 register dumps,
 * digi-mix and tracker songs, plain or LHA "-lh5-" packed) as signed 16-bit
 * mono samples at 44,100 Hz (ymMusicCompute), or at another rate, in stereo
 * or as float samples (ymMusicRenderFrames).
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
#include "ymVersion.h"

#if defined(YMMUSIC_BUILDING)
#define YMMUSIC_API __attribute__((visibility("default")))
#else
#define YMMUSIC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The rate of ymMusicCompute's samples, which are signed 16-bit mono. */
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

/* Bits for ymMusicSetLoadFlags. */
#define YM_LOAD_ANY_CHECK_TEXT 1
#define YM_LOAD_VERIFY_CRC 2

/* Chooses what every later ymMusicLoad and ymMusicLoadMemory on the object
 * accepts: flags is 0 (the default: every song is checked as it always has
 * been) or YM_LOAD_* bits ORed together. Returns 1, or 0 and changes nothing
 * when flags holds any other bit.
 *
 * YM_LOAD_ANY_CHECK_TEXT: the eight bytes after the tag (YM5!, YM6!, MIX1,
 * YMT1, YMT2) may hold anything; songs made by other programs carry other
 * bytes there. Without it a song whose eight bytes differ from the standard
 * check text fails with "Not a valid YM format !". The tag and everything
 * after the eight bytes are checked as before; YmSongDetails.checkText
 * tells which text the song carries.
 *
 * YM_LOAD_VERIFY_CRC: a song packed as an LHA "-lh5-" member must hold all
 * the packed bytes its header declares, else the load fails with
 * "LH5 data cut short !", and its unpacked data must match the header's
 * CRC-16, else it fails with "LH5 CRC-16 mismatch !". Without it a member cut
 * short decodes its missing bytes as zero bits and the CRC-16 is not
 * computed.
 *
 * A single store: may be called at any time, from any thread; a load that
 * runs meanwhile uses the flags it found when it began. The flags stay
 * across loads. */
YMMUSIC_API YmBool ymMusicSetLoadFlags(YmMusic* music, YmS32 flags);
/* The message of the last failed load, or the empty text after a successful
 * one. Every message is a fixed text of the library: the pointer stays valid
 * for the life of the process, also after the object is destroyed. Called
 * while another thread loads into the object, it waits for that load and
 * gives its message. */
YMMUSIC_API const char* ymMusicGetLastError(YmMusic* music);
/* Fills *info from the loaded song (null texts and zero lengths when none is
 * loaded); a null info is ignored. */
YMMUSIC_API void ymMusicGetInfo(YmMusic* music, SongInfo* info);

/* The version of the running library, "MAJOR.MINOR.PATCH" as in
 * YMMUSIC_VERSION_STRING. A static text: valid for the life of the process,
 * never freed by the caller. Needs no handle; any thread, any time. */
YMMUSIC_API const char* ymMusicGetVersion(void);

/* Song kinds in YmSongDetails.kind. YM3 covers YM3b, TRACKER both YM-T1 and
 * YM-T2; SongInfo.formatName tells them apart. */
#define YM_SONG_KIND_YM2 0
#define YM_SONG_KIND_YM3 1
#define YM_SONG_KIND_YM5 3
#define YM_SONG_KIND_YM6 4
#define YM_SONG_KIND_TRACKER 32
#define YM_SONG_KIND_DIGIMIX 64

/* Bits of YmSongDetails.attributes, as the song file declares them (YM2 and
 * YM3 always store their frames interleaved; a digi-mix song declares only
 * signed samples). Other bits are passed on as the file has them. */
#define YM_SONG_ATTR_INTERLEAVED 1u
#define YM_SONG_ATTR_SIGNED_SAMPLES 2u
#define YM_SONG_ATTR_FOUR_BIT_DRUMS 4u

/* YmSongDetails.checkText: what the eight bytes after the tag hold. YM2 and
 * YM3 songs have no such bytes; other ones than the standard check text load
 * only with YM_LOAD_ANY_CHECK_TEXT. */
#define YM_CHECK_TEXT_NONE 0
#define YM_CHECK_TEXT_STANDARD 1
#define YM_CHECK_TEXT_OTHER 2

/* Filled by ymMusicGetSongDetails. Set size to sizeof(YmSongDetails) before
 * the call: later versions add fields only at the end, and the library
 * fills only the fields that lie wholly within size bytes, so a program
 * built with an older, smaller struct keeps working. A field the song's
 * kind does not have is 0. */
typedef struct YmSongDetails {
    YmU32 size;              /* in: the caller's struct size; out: the bytes filled */
    YmU32 kind;              /* YM_SONG_KIND_* */
    YmU32 frameCount;        /* register frames or tracker lines; 0 for digi-mix */
    YmU32 frameRate;         /* frames per second as the file says; 0 for digi-mix
                              * (a tracker song plays 50 lines a second whatever it says) */
    YmU32 loopFrame;         /* the frame a looping song goes back to */
    YmU32 chipClock;         /* the chip's clock in Hz; 0 for digi-mix */
    YmU32 attributes;        /* YM_SONG_ATTR_* bits */
    YmU32 drumCount;         /* digidrums of YM5/YM6, samples of a tracker song */
    YmU32 mixBlockCount;     /* sample blocks of a digi-mix song */
    YmU32 trackerVoiceCount; /* voices of a tracker song */
    YmU32 checkText;         /* YM_CHECK_TEXT_* */
} YmSongDetails;

/* Fills details with the loaded song's details: 1, or 0 with the fields set
 * to 0 when no song is loaded. 0 and nothing written when details is null
 * or its size is below 4. May be called at any time, from any thread, also
 * while a render or a load runs (it waits for them); details stays the
 * caller's. */
YMMUSIC_API YmBool ymMusicGetSongDetails(YmMusic* music, YmSongDetails* details);

/* Fills count samples; 1 while the song plays, 0 once it has ended. */
YMMUSIC_API YmBool ymMusicCompute(YmMusic* music, YmS16* buffer, YmS32 count);

YMMUSIC_API YmBool ymMusicSetLoopMode(YmMusic* music, YmBool loop);
YMMUSIC_API YmBool ymMusicSetLowpassFiler(YmMusic* music, YmBool on);

/* Output quality, for ymMusicSetQuality. */
#define YM_QUALITY_EXACT 0
#define YM_QUALITY_BANDLIMITED 1

/* Chooses how the chip's output becomes samples; returns 1 for
 * YM_QUALITY_EXACT or YM_QUALITY_BANDLIMITED and 0, leaving the setting as it
 * was, for any other value. What plays (notes, effects, timing, seek,
 * position, loop and end) is the same in both.
 *
 * YM_QUALITY_EXACT, the default: the chip model's value at each output
 * sample, bit for bit as always. Every edge lands on the sample grid, so high
 * notes carry aliased, out-of-tune tones.
 *
 * YM_QUALITY_BANDLIMITED: every change of a voice's tone, envelope or
 * effect level is placed at its exact time between samples as a band-limited
 * step (no aliased spur above -85 dBc for tones up to 16 kHz), then the same
 * DC removal follows; noise keeps the exact mode's sample grid, and so its
 * spectrum. The chip's output lags the exact mode's by 0.36 ms; overshoot at
 * the steps is clipped to the 16-bit range. Digi-mix and tracker songs get
 * band-limited interpolation of their samples in place of linear
 * interpolation and sample-and-hold, without a lag. It takes about 1.2 times
 * the exact mode's time on a plain song, 1.9 times on a busy one with noise
 * and up to 3 times on one that keeps every effect busy.
 *
 * The low-pass filter (ymMusicSetLowpassFiler) works in both modes: the same
 * three-tap filter (1/4, 1/2, 1/4, about -3 dB at 8 kHz) follows the DC
 * removal; in band-limited mode it shapes tone colour only, as there is no
 * aliasing left for it to soften.
 *
 * May be called at any time from any thread, also while the sound server
 * streams the object; a change mid-song crossfades between the two outputs
 * over about 6 ms, without a click. The setting stays across loads. */
YMMUSIC_API YmBool ymMusicSetQuality(YmMusic* music, YmS32 quality);

/* Frame timing, for ymMusicSetFrameTiming. */
#define YM_TIMING_REQUESTED 0
#define YM_TIMING_STEADY 1

/* Chooses when a register-dump song (YM2 to YM6) writes a frame's registers
 * into the chip; returns 1 for YM_TIMING_REQUESTED or YM_TIMING_STEADY and
 * 0, leaving the setting as it was, for any other value. The samples are
 * counted in frame slots of 44,100 / frame rate samples (rounded down, at
 * least 1; 882 at 50 Hz), slot n playing frame n.
 *
 * YM_TIMING_REQUESTED, the default, bit for bit as always: a request of
 * ymMusicCompute is cut where slots end, and frame n's registers are written
 * at the start of the part of a request that completes slot n; the samples
 * of slot n that earlier requests rendered play with frame n - 1's
 * registers. The count of samples into the slot carries over across calls,
 * loads, seeks, ymMusicStop and ymMusicRestart. So requests of whole slots
 * write every frame at its first sample, a request that ends inside a slot
 * plays that part with the previous frame, and requests of one sample each
 * write every frame at its slot's last sample, 20 ms late at 50 Hz.
 *
 * YM_TIMING_STEADY: frame n's registers are written at the first sample of
 * slot n whatever the request sizes, so any split of the same samples into
 * requests renders the same output, in both qualities, and it equals the
 * default's output for requests of whole slots. A load, a seek,
 * ymMusicStop and ymMusicRestart start a slot at the next sample, which
 * plays the frame they lead to; a pause holds the slot where it is. At the
 * end of a song that does not loop, one more slot plays the reset, silent
 * chip, as whole-slot requests do by default; ymMusicCompute returns 0 from
 * the call after the one that completes it (the rest of that call is
 * silence).
 *
 * Digi-mix and tracker songs do not depend on request sizes under either
 * setting. A single store: may be called at any time, from any thread, also
 * while the sound server streams the object (the sound server asks for
 * 11,025 samples at a time, so the default timing shifts every 25th frame
 * of a 50 Hz song). The setting stays across loads. */
YMMUSIC_API YmBool ymMusicSetFrameTiming(YmMusic* music, YmS32 timing);

YMMUSIC_API YmS32 ymMusicGetRegister(YmMusic* music, YmS32 reg);

/* Sample types of the output format. */
#define YM_SAMPLE_S16 0 /* signed 16-bit, native byte order */
#define YM_SAMPLE_F32 1 /* 32-bit float, full scale +-1.0 (= 32768 of the 16-bit output), never clipped */

/* Stereo layouts: the voices that go left, centre and right. */
#define YM_STEREO_MONO 0
#define YM_STEREO_ABC 1
#define YM_STEREO_ACB 2
#define YM_STEREO_BAC 3
#define YM_STEREO_BCA 4
#define YM_STEREO_CAB 5
#define YM_STEREO_CBA 6

/* Dither of 16-bit output. */
#define YM_DITHER_AUTO 0 /* TPDF in band-limited mode, none in exact mode */
#define YM_DITHER_NONE 1
#define YM_DITHER_TPDF 2   /* triangular noise of +-1 step, white */
#define YM_DITHER_SHAPED 3 /* TPDF, its rounding noise shaped by (1 - z^-1)^2: less low, more high */

/* The format of ymMusicRenderFrames. Set size to sizeof(YmOutputFormat):
 * later versions may add fields at the end and read only what lies within
 * size bytes.
 *
 * With 2 channels and a layout other than YM_STEREO_MONO, the voice named
 * first goes left, the second to the centre, the third right. At separation
 * s (in %), a side voice plays at full level on its own side and at
 * (100 - s) % on the other; the centre voice at (100 - s / 2) % on both. So
 * 0 % puts the mono mix on both sides, and 100 % the side voices wholly on
 * their side and the centre voice half on each. Digi-mix and tracker songs
 * put their mono mix on both sides. In stereo the exact output, like the
 * band-limited one, lags the chip by 16 samples. */
typedef struct YmOutputFormat {
    YmU32 size;         /* sizeof(YmOutputFormat): later versions may add fields at the end */
    YmS32 sampleRate;   /* 8,000 to 192,000 Hz */
    YmS32 channels;     /* 1 or 2; 2 with YM_STEREO_MONO puts the mono mix on both sides */
    YmS32 stereoLayout; /* YM_STEREO_*; ignored for 1 channel */
    YmS32 separation;   /* 0 (mono) to 100 % (side voices wholly on their side; the centre voice half on each) */
    YmS32 sampleType;   /* YM_SAMPLE_* */
    YmS32 dither;       /* YM_DITHER_*; ignored for float */
} YmOutputFormat;

/* Sets the format of ymMusicRenderFrames. 1 when every field is valid, 0
 * and no change otherwise (a null format, a size below the fields this
 * version reads, a value out of range). The default is 44,100 Hz, 1
 * channel, YM_STEREO_MONO, separation 100, S16, YM_DITHER_AUTO. Stays across
 * loads. Waits for a running render or load; the format stays the caller's.
 * ymMusicCompute is not affected: it keeps writing 44,100 Hz mono 16-bit
 * exactly as before, without dither.
 *
 * In exact mode a rate other than 44,100 Hz runs the chip model at that
 * rate; digi-mix and tracker songs play at a rate other than 44,100 Hz
 * through their band-limited interpolation in either mode. At 44,100 Hz, 1
 * channel, S16 and no dither the frames are, bit for bit in either mode,
 * the samples ymMusicCompute gives under YM_TIMING_STEADY, or when asked for
 * whole frames (882 samples at 50 Hz). */
YMMUSIC_API YmBool ymMusicSetOutputFormat(YmMusic* music, const YmOutputFormat* format);

/* Renders `frames` sample frames (one sample per channel each, interleaved
 * for stereo, left first) in the current output format into `buffer`, which
 * holds frames * channels samples of the sample type and stays the
 * caller's. Returns the number of frames that came from the song: fewer
 * than asked only when the song ended (without loop mode), the rest of the
 * buffer then being silence; 0 when no song is loaded, the song has ended,
 * or the arguments are invalid (null buffer, frames < 0; nothing is written
 * then). A paused object writes silence and returns frames. Honours
 * quality, loop mode, low-pass and voice mask like ymMusicCompute; each
 * frame's registers are written at the first sample of that frame whatever
 * the request sizes (the steady frame timing), so the output does not
 * depend on how the caller splits its requests. The dither generator has a
 * fixed seed and restarts at every load and seek, so every render is
 * reproducible. Waits for any other call on the object that renders, loads
 * or seeks. Mixing ymMusicRenderFrames and ymMusicCompute on one object
 * plays on from the same position; where their rates or layouts differ the
 * output filters start afresh at the change. */
YMMUSIC_API YmS32 ymMusicRenderFrames(YmMusic* music, void* buffer, YmS32 frames);

/* Chooses the voices that sound: bit 0, 1, 2 for the chip's voices A, B, C;
 * for a tracker song bit v for its voice v (up to 8); for a digi-mix song
 * bit 0 for its one voice. By default every voice sounds (255; 7 is the
 * same for every chip song). A muted voice contributes silence and
 * everything else plays on exactly as it would: positions, envelope, noise
 * and effects. Returns 1, or 0 and changes nothing for a mask outside 0 to
 * 255. The mask stays set across loads. May be called at any time, from
 * any thread, also while the sound server streams (the next rendered
 * sample follows it). */
YMMUSIC_API YmBool ymMusicSetVoiceMask(YmMusic* music, YmS32 mask);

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
