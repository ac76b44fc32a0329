/*
 * Checks the song embedded in the program through the YM player's C interface. One test reads the
 * metadata after loading from memory, one unpacks the archive and compares it with the song file
 * in the source tree, and one plays across the loop point. The loop test records the registers of
 * the opening frames, seeks close to the end, and expects the same registers again once playback
 * wraps.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SongUnpacker.h"
#include "embedded_song_lzh.h"
#include "ymMusic.h"

namespace {

constexpr int kFrameSamples = 882;  // 44,100 Hz / 50 frames per second
// At 20 ms a frame this gives 7168 * 20 = 143,360 ms, the duration the first test expects.
constexpr int kFrames = 7168;

// Ties the handle to the scope, so it is destroyed even when an ASSERT returns from the test
// early.
struct Music {
    Music() : handle(ymMusicCreate()) {}
    ~Music() { ymMusicDestroy(handle); }
    YmMusic* handle;
};

YmBool LoadBuiltInSong(YmMusic* music) {
    return ymMusicLoadMemory(music, vornexa_data::song_lzh, static_cast<YmU32>(vornexa_data::song_lzh_size));
}

TEST(BuiltInSong, LoadsFromMemoryAsAYm6SongOf143Seconds) {
    Music music;
    ASSERT_EQ(LoadBuiltInSong(music.handle), 1) << ymMusicGetLastError(music.handle);
    SongInfo info{};
    ymMusicGetInfo(music.handle, &info);
    EXPECT_STREQ(info.formatName, "YM 6");
    EXPECT_STREQ(info.playerName, "YM-Chip driver");
    EXPECT_EQ(info.durationMs, 143360);
    EXPECT_EQ(info.durationSeconds, 143);
    EXPECT_STREQ(info.title, "Gapwalker");
    EXPECT_STREQ(info.author, "Vornexa");
}

TEST(BuiltInSong, PackedSongUnpacksToTheCompiledFile) {
    std::ifstream in(VORNEXA_SOURCE_DIR "/game/assets/song.ym", std::ios::binary);
    const std::string compiled((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(compiled.empty());

    // The archive step of every load.
    const std::vector<uint8_t> packed(vornexa_data::song_lzh, vornexa_data::song_lzh + vornexa_data::song_lzh_size);
    std::vector<uint8_t> bytes = packed;
    const char* error = unpackArchivedSong(bytes);
    ASSERT_EQ(error, nullptr) << error;
    EXPECT_NE(bytes, packed) << "song.lzh is no -lh5- archive";
    const std::string result(bytes.begin(), bytes.end());
    // Compared inside EXPECT_TRUE so that a mismatch does not print both binary strings.
    EXPECT_TRUE(result == compiled) << "song.lzh does not hold the current song.ym";
}

using Registers = std::array<int32_t, 13>;

// Plays one frame and reads back the registers it wrote, and its loudness.
struct FrameHeard {
    Registers registers;
    double rms;
    YmBool playing;
};

FrameHeard PlayFrame(YmMusic* music) {
    std::vector<YmS16> samples(kFrameSamples);
    FrameHeard heard{};
    // Computing comes first: it advances the player by one frame, and the registers read below
    // belong to that frame.
    heard.playing = ymMusicCompute(music, samples.data(), kFrameSamples);
    for (int r = 0; r < 13; ++r) heard.registers[r] = ymMusicGetRegister(music, r);
    double sum = 0;
    for (YmS16 s : samples) sum += double(s) * s;
    heard.rms = std::sqrt(sum / kFrameSamples);
    return heard;
}

TEST(BuiltInSong, LoopsFromItsLastFrameToItsFirstWithoutAGap) {
    Music music;
    ASSERT_EQ(LoadBuiltInSong(music.handle), 1);
    ymMusicSetLoopMode(music.handle, 1);
    ymMusicPlay(music.handle);

    constexpr int kCompared = 2 * 112;  // two bars
    std::vector<FrameHeard> start;
    for (int i = 0; i < kCompared; ++i) start.push_back(PlayFrame(music.handle));

    constexpr int kBeforeEnd = 50;
    // Seeks to (7168 - 50) * 20 = 142,360 ms; the call returns the position reached.
    ASSERT_EQ(ymMusicSeek(music.handle, (kFrames - kBeforeEnd) * 20), YmU32((kFrames - kBeforeEnd) * 20));
    for (int i = 0; i < kBeforeEnd; ++i) {
        const FrameHeard heard = PlayFrame(music.handle);
        ASSERT_EQ(heard.playing, 1);
        if (i >= kBeforeEnd - 5) {
            EXPECT_GT(heard.rms, 500.0) << "frame " << kFrames - kBeforeEnd + i;
        }
    }
    for (int i = 0; i < kCompared; ++i) {
        const FrameHeard heard = PlayFrame(music.handle);
        ASSERT_EQ(heard.playing, 1);
        ASSERT_EQ(heard.registers, start[i].registers) << "frame " << i << " after the loop";
        if (i < 5) {
            EXPECT_GT(heard.rms, 500.0) << "frame " << i << " after the loop";
        }
    }
    // The position has wrapped: 224 frames past the loop read as 4,480 ms, not as 143,360 + 4,480.
    EXPECT_EQ(ymMusicGetPos(music.handle), YmU32(kCompared * 20));
}

}  // namespace
