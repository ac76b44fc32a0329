// A decoded song: everything a load read from the file, in the form the
// players read it. A plain value that owns its data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
    std::vector<uint8_t> samples;  // empty for a drum of size 0
    uint32_t repeatLength = 0;     // tracker songs only

    uint32_t size() const { return static_cast<uint32_t>(samples.size()); }
};

struct MixBlock {
    uint32_t sampleStart;
    uint32_t sampleLength;
    uint16_t repeatCount;
    uint16_t blockRate;
};

struct MixTimeKey {
    uint64_t startMs;
    uint16_t repeatsLeft;
    uint16_t blockIndex;
};

// What the eight bytes after the tag hold; YM2 and YM3 songs have none.
enum CheckText : uint32_t {
    CheckTextNone = 0,
    CheckTextStandard = 1,
    CheckTextOther = 2,
};

// Output samples per tracker line at 44,100 Hz, and the lines a second.
inline constexpr int32_t kTrackerLineSamples = 882;
inline constexpr uint32_t kTrackerLinesPerSecond = 50;

struct Song {
    SongKind kind = KindYm2;
    CheckText checkText = CheckTextNone;
    uint32_t attributes = 0;
    // The attribute bits as the file declared them (the YM5 meaning: 1
    // interleaved, 2 signed samples, 4 four-bit drums), before the load
    // converted the data.
    uint32_t fileAttributes = 0;
    std::string title;
    std::string author;
    std::string comment;
    std::string formatName;
    std::string playerName;
    uint32_t chipClock = 0;

    // Register frames, or tracker lines, in frame order: frameCount rows of
    // bytesPerFrame bytes starting at frameOffset in bytes.
    std::vector<uint8_t> bytes;
    std::size_t frameOffset = 0;
    int32_t frameCount = 0;
    int32_t bytesPerFrame = 0;
    uint32_t frameRate = 0;
    uint32_t loopStartFrame = 0;

    // YM5/YM6 digidrums, or the samples of a tracker song.
    std::vector<DigiDrum> drums;

    // Digi-mix songs: blocks of signed 8-bit samples, and one time key per
    // play of a block, in playing order.
    std::vector<MixBlock> mixBlocks;
    std::vector<uint8_t> mixSamples;
    std::vector<MixTimeKey> timeKeys;
    uint64_t mixLengthMs = 0;

    // Tracker songs.
    int32_t voiceCount = 0;
    int32_t trackerFreqShift = 0;

    const uint8_t* frames() const { return bytes.data() + frameOffset; }
    int32_t drumCount() const { return static_cast<int32_t>(drums.size()); }
    bool seekable() const { return (attributes & AttrSeekable) != 0; }
    bool isDigiMix() const { return kind == KindDigiMix; }
    bool isTracker() const { return kind == KindTracker; }
    // Frames per second as the song plays: a tracker line always lasts
    // kTrackerLineSamples, 20 ms, whatever the song's frameRate says.
    uint32_t playedFrameRate() const { return isTracker() ? kTrackerLinesPerSecond : frameRate; }
    // In 64 bits: a long song at a low rate lasts more than 2^32 ms.
    uint64_t lengthMs() const {
        if (isDigiMix()) return mixLengthMs;
        const uint32_t rate = playedFrameRate();
        if (frameCount > 0 && rate > 0) return static_cast<uint64_t>(frameCount) * 1000u / rate;
        return 0;
    }
};
