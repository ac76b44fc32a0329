// One player per song kind behind one interface: register frames played
// through the chip, digi-mix blocks and tracker voices.
#pragma once

#include "Song.h"
#include "Ym2149Emulator.h"
#include "ymMusic.h"

#include <atomic>
#include <cstdint>

// What the players work on besides their song: the chip, the loop mode and
// the end of the song.
struct PlaybackState {
    Ym2149Emulator chip{2000000, 1, YM_SAMPLE_RATE};
    // A single store that another thread may make while a render runs.
    std::atomic<int32_t> loopMode{0};
    int32_t endReached = 0;
    // Voices that sound: bits 0-2 the chip's voices A-C, bit v a tracker
    // song's voice v, bit 0 a digi-mix song's one voice. Set under the
    // music object's renderLock.
    uint32_t voiceMask = 0xFF;
    // YM_TIMING_*: when a register frame's registers are written. A single
    // store that another thread may make while a render runs.
    std::atomic<int32_t> frameTiming{0};
    // The rate of the samples being rendered: YM_SAMPLE_RATE for
    // ymMusicCompute, the output format's rate for ymMusicRenderFrames.
    uint32_t outputRate = YM_SAMPLE_RATE;

    bool looping() const { return loopMode.load(std::memory_order_relaxed) != 0; }
    bool steadyTiming() const { return frameTiming.load(std::memory_order_relaxed) == YM_TIMING_STEADY; }
    // Whether the digi-mix and tracker voices read their samples through the
    // band-limited kernel: their plain interpolations are the sound at
    // 44,100 Hz only.
    bool bandLimitedSamples() const {
        return chip.bandLimitedOn.load(std::memory_order_relaxed) != 0 ||
               outputRate != static_cast<uint32_t>(YM_SAMPLE_RATE);
    }
};

// A player lives as long as its music object. Like the chip, it keeps its
// timing state from one song of its kind to the next; start() resets what a
// new song restarts.
class SongPlayer {
public:
    explicit SongPlayer(PlaybackState& state) : state_(state) {}
    virtual ~SongPlayer() = default;
    SongPlayer(const SongPlayer&) = delete;
    SongPlayer& operator=(const SongPlayer&) = delete;

    // Takes up a newly loaded song, which stays alive until the next start.
    virtual void start(const Song& song) = 0;
    // Fills count > 0 samples while the song has not ended.
    virtual void render(int16_t* buffer, int32_t count) = 0;
    // Fills count > 0, at most kFloatChunk, samples at state.outputRate
    // before rounding, in the steady frame timing (each frame's registers
    // written at its first sample); `right`, when given, gets the right
    // channel of a stereo mix and `left` the left one, else `left` gets the
    // mono mix. Only a register song's voices have sides: the other players
    // are given no `right`. Returns the samples that came from the song,
    // fewer than count only when it ended; the rest are silence.
    static constexpr int32_t kFloatChunk = 1024;
    virtual int32_t renderFloat(float* left, float* right, int32_t count) = 0;
    // Back to the beginning of the song.
    virtual void rewind() = 0;
    // Moves to timeMs of a seekable song; the result as ymMusicSeek gives it.
    virtual uint32_t seek(uint32_t timeMs) = 0;
    virtual uint32_t positionMs() const = 0;

protected:
    PlaybackState& state_;
};
