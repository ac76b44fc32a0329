// The music object behind every ymMusic handle: one fixed-size block holding
// the loaded song, the playback state, the chip and the last error.
#pragma once

#include "Ym2149Emulator.h"
#include "ymMusic.h"

#include <atomic>
#include <cstdint>
#include <mutex>

enum SongKind : int32_t {
    KindYm2 = 0,
    KindYm3 = 1,
    KindYm5 = 3,
    KindYm6 = 4,
    KindTracker = 32,
    KindDigiMix = 64,
};

enum : uint32_t {
    AttrInterleaved = 1,
    AttrSignedSamples = 2,
    AttrFourBitDrums = 4,
    AttrSeekable = 8,
};

// One digidrum of a YM5/YM6 song, or one sample of a tracker song.
struct DigiDrum {
    uint32_t size = 0;
    uint8_t* samples = nullptr;  // owned; null when size is 0
    uint32_t repeatLength = 0;   // tracker songs only
};

struct MixBlock {
    uint32_t sampleStart;
    uint32_t sampleLength;
    uint16_t repeatCount;
    uint16_t blockRate;
};

struct MixTimeKey {
    uint32_t startMs;
    uint16_t repeatsLeft;
    uint16_t blockIndex;
};

struct TrackerVoice {
    const uint8_t* samples;
    uint32_t size;
    uint32_t position;  // 16.16
    uint32_t repeatLength;
    int32_t volume;
    int32_t frequency;
    int32_t loop;
    int32_t active;
};

// Largest song buffer a load accepts, packed or unpacked. Real YM songs are
// at most a few MiB; the bound keeps a few bytes of hostile input from
// allocating or decoding gigabytes.
constexpr uint32_t kMaxSongBytes = 64u * 1024u * 1024u;

struct YmMusic {
    YmMusic();
    ~YmMusic();
    YmMusic(const YmMusic&) = delete;
    YmMusic& operator=(const YmMusic&) = delete;

    int32_t endReached = 0;
    Ym2149Emulator chip;
    const char* lastError = "";
    int32_t songKind = KindYm2;
    int32_t frameCount = 0;
    uint32_t loopStartFrame = 0;
    int32_t framePosition = 0;
    int32_t drumCount = 0;
    DigiDrum* drums = nullptr;
    uint8_t* songBuffer = nullptr;
    const uint8_t* frameStream = nullptr;
    // loopMode and paused are single stores that another thread may make
    // while ymMusicCompute runs, hence atomic (relaxed).
    std::atomic<int32_t> loopMode{0};
    int32_t songDataSize = 0;
    uint32_t frameRate = 0;
    uint32_t attributes = 0;
    int32_t songLoaded = 0;
    std::atomic<int32_t> paused{1};
    int32_t bytesPerFrame = 0;
    int32_t samplesIntoFrame = 0;
    int32_t outputRate = 44100;
    char* title = nullptr;
    char* author = nullptr;
    char* comment = nullptr;
    char* formatName = nullptr;
    char* playerName = nullptr;
    int32_t mixRepeatsLeft = 0;
    int32_t mixBlockCount = 0;
    MixBlock* mixBlocks = nullptr;
    int32_t currentMixBlock = -1;
    uint8_t* mixSamples = nullptr;
    const uint8_t* mixSampleCursor = nullptr;
    uint32_t mixSampleEnd = 0;
    uint32_t mixSampleStep = 0;
    uint32_t mixSamplePos = 0;
    int32_t timeKeyCount = 0;
    MixTimeKey* timeKeys = nullptr;
    uint32_t mixLengthMs = 0;
    int32_t voiceCount = 0;
    TrackerVoice voices[8] = {};
    int32_t trackerSamplesLeft = 0;
    int16_t trackerVolumeTable[64][256] = {};
    int32_t trackerFreqShift = 0;

    // Held by ymMusicCompute for a whole request and by the controls that
    // move the play position (stop, seek, restart), so a renderer never sees
    // a half-made change from another thread.
    std::mutex renderLock;

    void reportError(const char* message) { lastError = message; }
    void releaseSong();
    void stop();

    // Song loading (archive check, decoding).
    uint8_t* unpackArchivedSong(uint8_t* buffer, uint32_t loadedSize);
    bool decodeSong();
    bool deInterleave();
    void buildTimeKeys();
    void initTracker();
    void deInterleaveTracker();
    bool loadFromBuffer(uint8_t* buffer, uint32_t size);

    // Frame player.
    uint32_t songLengthMs() const;
    uint32_t seekMs(uint32_t timeMs);
    void stepFrame();
    void applyYm6Effect(const uint8_t* p, int codeByte, int timerByte, int countByte);
    void computeLocked(int16_t* buffer, int32_t count);

    // Sample-based songs.
    void renderDigiMix(int16_t* buffer, int32_t count);
    void advanceMixBlock();
    void seekDigiMix(uint32_t timeMs);
    void renderTracker(int16_t* buffer, int32_t count);
    void stepTrackerFrame();
    void mixTrackerVoice(int voice, int16_t* buffer, int32_t count);
};
