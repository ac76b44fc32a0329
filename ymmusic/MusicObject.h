// The music object behind every ymMusic handle: the loaded song, the player
// of its kind, the chip and the flags.
#pragma once

#include "DigiMixPlayer.h"
#include "FramePlayer.h"
#include "SampleConverter.h"
#include "Song.h"
#include "SongDecoder.h"
#include "SongPlayer.h"
#include "TrackerPlayer.h"
#include "ymMusic.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

struct YmMusic : PlaybackState {
    YmMusic() = default;
    YmMusic(const YmMusic&) = delete;
    YmMusic& operator=(const YmMusic&) = delete;

    // Null while no song is loaded.
    std::unique_ptr<Song> song;
    // The player of the song's kind; null while no song is loaded.
    SongPlayer* player = nullptr;
    // A single store that another thread may make while a render runs.
    std::atomic<int32_t> paused{1};
    // YM_LOAD_* bits for every later load; a single store, read once per load.
    std::atomic<uint32_t> loadFlags{0};
    const char* lastError = "";

    FramePlayer framePlayer{*this};
    DigiMixPlayer digiMixPlayer{*this};
    TrackerPlayer trackerPlayer{*this};

    // Held by every exported call that renders, loads or moves the play
    // position, so a renderer never sees a half-made change from another
    // thread.
    std::mutex renderLock;

    bool loaded() const { return song != nullptr; }
    bool seekable() const { return song && song->seekable(); }

    // Paused, at the beginning of the song.
    void stop();
    // Stops and empties the object; every load begins with it.
    void unload();
    // Takes up a load's result: the song starts playing, or the object stays
    // empty with the load's message.
    bool finishLoad(DecodeResult result);
    // Count > 0 samples of the loaded, playing song.
    void render(int16_t* buffer, int32_t count) {
        useRate(YM_SAMPLE_RATE);
        player->render(buffer, count);
    }
    // Frames >= 0 frames in the output format into buffer; the result as
    // ymMusicRenderFrames gives it.
    int32_t renderFrames(void* buffer, int32_t frames);
    // A format whose every field is valid becomes the output format.
    bool setOutputFormat(const YmOutputFormat& format);
    uint32_t seek(uint32_t timeMs);
    uint32_t positionMs() const;
    uint64_t lengthMs() const { return song ? song->lengthMs() : 0; }

    // 44,100 Hz mono 16-bit, dithered as the mode wants.
    YmOutputFormat outputFormat{
        sizeof(YmOutputFormat), YM_SAMPLE_RATE, 1, YM_STEREO_MONO, 100, YM_SAMPLE_S16, YM_DITHER_AUTO,
    };
    SampleConverter converter;

private:
    void useRate(uint32_t rate);
    // Whether the format's two channels differ, and the voices' gains then.
    bool stereoGains(int32_t (*gains)[3]) const;
    void writeSilence(void* buffer, int32_t from, int32_t frames) const;
    int32_t stereoGainsSet[2][3]{};
};
