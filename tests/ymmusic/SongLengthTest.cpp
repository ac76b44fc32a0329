// Songs whose length in milliseconds passes 2^31 or 2^32, or whose frames
// times 1000 do: the reported length, seek and position keep the true values,
// and the length reported as a YmS32 is held at its largest value.
#include "MusicFixture.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace formats_test;
using namespace songbuilder;

SongInfo infoOf(YmMusic* music) {
    SongInfo info{};
    ymMusicGetInfo(music, &info);
    return info;
}

// The largest YM3 song a load takes: 4,793,490 frames at 50 Hz, whose
// frames times 1000 no longer fit 32 bits.
TEST(SongLength, LargestYm3SongKeepsItsLengthSeekAndPosition) {
    Bytes song(YM_MAX_SONG_BYTES, 0);
    std::copy_n("YM3!", 4, song.begin());
    auto music = newMusic();
    ASSERT_TRUE(loadBytes(music.get(), song)) << music->lastError;
    ASSERT_EQ(music->song->frameCount, 4793490);
    const SongInfo info = infoOf(music.get());
    EXPECT_EQ(info.durationMs, 95869800);
    EXPECT_EQ(info.durationSeconds, 95869);

    for (const YmU32 ms : {YmU32{95000000}, YmU32{95869780}}) {
        EXPECT_EQ(ymMusicSeek(music.get(), ms), ms);
        EXPECT_EQ(music->framePlayer.framePosition(), static_cast<int32_t>(ms / 20));
        EXPECT_EQ(ymMusicGetPos(music.get()), ms);
    }
    EXPECT_EQ(ymMusicSeek(music.get(), 95869800), 0u) << "a seek to the end starts over";
}

// 2,200,000 frames at one frame per second: 2.2e9 ms, which a YmS32 shows
// as -2,094,967,296.
TEST(SongLength, LengthAboveTheLargestYmS32IsHeldThere) {
    HeaderDump dump;
    dump.attributes = 0;
    dump.frameRate = 1;
    dump.frames.resize(2200000);
    auto music = newMusic();
    ASSERT_TRUE(loadBytes(music.get(), dump.build())) << music->lastError;
    const SongInfo info = infoOf(music.get());
    EXPECT_EQ(info.durationMs, INT32_MAX);
    EXPECT_EQ(info.durationSeconds, INT32_MAX / 1000);
    // Seek and position are unsigned and reach past it.
    EXPECT_EQ(ymMusicSeek(music.get(), 2150000000u), 2150000000u);
    EXPECT_EQ(ymMusicGetPos(music.get()), 2150000000u);
}

// Two blocks of a million samples at 11 Hz, 32 plays each: 90,909,090 ms a
// play, 5,818,181,760 ms in all, so the time keys pass 2^32 ms at the 48th.
TEST(SongLength, DigiMixTimeKeysPastTwoToThe32Milliseconds) {
    MixSong mix;
    mix.samples = Bytes(1000000, 0x10);
    mix.blocks = {{0, 1000000, 32, 11}, {0, 1000000, 32, 11}};
    auto music = newMusic();
    ASSERT_TRUE(loadBytes(music.get(), mix.build())) << music->lastError;
    const auto& keys = music->song->timeKeys;
    ASSERT_EQ(keys.size(), 64u);
    EXPECT_EQ(keys[32].startMs, 2909090880u);
    EXPECT_EQ(keys[48].startMs, 4363636320u);
    EXPECT_EQ(keys[63].startMs, 5727272670u);
    EXPECT_EQ(music->song->mixLengthMs, 5818181760u);
    EXPECT_EQ(infoOf(music.get()).durationMs, INT32_MAX);

    // The second block's ninth play, halfway in.
    ymMusicSeek(music.get(), 3681818145u);
    EXPECT_EQ(music->digiMixPlayer.currentBlock(), 1);
    EXPECT_EQ(music->digiMixPlayer.repeatsLeft(), 24);
    EXPECT_EQ(music->digiMixPlayer.samplePosition(), 500000u * 4096u);
}

}  // namespace
