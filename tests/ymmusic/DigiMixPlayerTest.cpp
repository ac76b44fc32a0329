// Digi-mix playback: block repetition, interpolation, the held last sample,
// the end of the song, seeking by time key, and songs with nothing to play.
#include "PlayerSupport.h"

#include <gtest/gtest.h>

using namespace playertest;
using Block = songbuilder::MixSong::Block;

namespace {

// Each block lists its first sample, length in samples, number of plays and rate in Hz, so {3, 2,
// 0, 44100} plays samples 3 and 4 once: a count of 0 still gives one play.
songbuilder::Bytes mixSong(const songbuilder::Bytes& samples, const std::vector<Block>& blocks) {
    songbuilder::MixSong song;
    song.samples = samples;
    song.blocks = blocks;
    return song.build();
}

// Songs store signed 8-bit samples and the player puts out 16 bits. The product fits over the
// whole range: -128 becomes -32768 and 127 becomes 32512.
int16_t at(int8_t sample) { return static_cast<int16_t>(sample * 256); }

TEST(DigiMix, BlocksRepeatAndInterpolate) {
    struct Case {
        const char* name;
        songbuilder::Bytes samples;
        std::vector<Block> blocks;
        Samples expected;  // followed by silence: the song ends
    };
    // Goes through int8_t to get the two's complement byte that the song stores: -40 becomes 216.
    const auto s = [](int v) { return static_cast<uint8_t>(static_cast<int8_t>(v)); };
    const Case cases[] = {
        {"three plays at the output rate, then one play of a block without repeats",
         {s(10), s(20), s(30), s(-40), s(-50)},
         {{0, 3, 3, 44100}, {3, 2, 0, 44100}},
         {at(10), at(20), at(30), at(10), at(20), at(30), at(10), at(20), at(30), at(-40), at(-50)}},
        {"half rate: midpoints, and the last sample is held, not blended into the next block",
         {s(-5), s(5), s(100)},
         {{0, 2, 1, 22050}, {2, 1, 1, 44100}},
         {at(-5), 0, at(5), at(5), at(100)}},
        // 8,000 Hz steps 743/4096 of a sample: 6 outputs, then the fraction
        // 362 carries over (6 more), then 724 (5 more).
        // 11 Hz steps 1/4096 of a sample: the slowest rate a load takes.
        {"the slowest block rate still advances",
         {s(9), s(-9)},
         {{0, 1, 1, 11}, {1, 1, 1, 44100}},
         [] {
             // The step is 11 * 4096 / 44100 = 1.02, cut to 1, so the position needs 4096 outputs
             // to cross the single sample. At 10 Hz the step would be cut to 0.
             Samples e(4096, at(9));
             e.push_back(at(-9));
             return e;
         }()},
        {"a one-sample block carries the fraction from play to play",
         {s(-64), s(7)},
         {{0, 1, 3, 8000}, {1, 1, 1, 44100}},
         [] {
             // The step is 8000 * 4096 / 44100 = 743.04, cut to 743. The three plays give 6 + 6 +
             // 5 = 17 outputs; starting each play at fraction 0 would give 18.
             Samples e(17, at(-64));
             e.push_back(at(7));
             return e;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto music = loadSong(mixSong(c.samples, c.blocks));
        // Twenty extra samples, prefilled with 99, show that the player writes the silence after
        // the end itself and doesn't leave the buffer as it was.
        Samples got(c.expected.size() + 20, 99);
        // A call in which the song ends still returns 1. Only the next call, which finds nothing
        // left to play, returns 0.
        EXPECT_EQ(ymMusicCompute(music.get(), got.data(), static_cast<int32_t>(got.size())), 1);
        Samples expected = c.expected;
        expected.resize(got.size(), 0);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(ymMusicCompute(music.get(), got.data(), 5), 0);
    }
}

TEST(DigiMix, LoopModeWrapsToTheFirstBlock) {
    const auto s = [](int v) { return static_cast<uint8_t>(static_cast<int8_t>(v)); };
    auto music = loadSong(mixSong({s(1), s(2), s(3)}, {{0, 2, 2, 44100}, {2, 1, 1, 44100}}), true);
    const Samples got = pull(music.get(), 12, 5);
    // One pass is two plays of block 0 and one of block 1, five samples in all; the twelve pulled
    // are two passes and the first two samples of a third.
    const Samples cycle = {at(1), at(2), at(1), at(2), at(3)};
    Samples expected;
    while (expected.size() < 12) expected.insert(expected.end(), cycle.begin(), cycle.end());
    expected.resize(12);
    EXPECT_EQ(got, expected);
}

TEST(DigiMix, SeekLandsInsideTheRightPlay) {
    songbuilder::Bytes samples(1500);
    // The bytes wrap at 256 and neighbours differ by 7, so a seek that lands one sample off reads
    // another value.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7);
    // Block 0: 1,000 samples at 10 kHz, 100 ms, played twice; block 1: 100 ms.
    auto music = loadSong(mixSong(samples, {{0, 1000, 2, 10000}, {1000, 500, 1, 5000}}));
    // Block 0 takes 1000 / 10000 s = 100 ms for each of its two plays, block 1 500 / 5000 s = 100
    // ms.
    ASSERT_EQ(music->song->mixLengthMs, 300u);
    struct Case {
        uint32_t ms;
        int32_t block, repeatsLeft;
        uint32_t sample;
    };
    // The play under way counts as left, so block 0 starts with 2. At 299 ms, 200 ms belong to
    // block 0, and the other 99 of block 1's 100 ms give sample 99 * 500 / 100 = 495, counted from
    // the start of the block.
    const Case cases[] = {{50, 0, 2, 500}, {150, 0, 1, 500}, {0, 0, 2, 0}, {250, 1, 1, 250}, {299, 1, 1, 495}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        // For a digi-mix song both this result and ymMusicGetPos are 0 even when the seek moves,
        // so the new place has to be read from the player.
        EXPECT_EQ(ymMusicSeek(music.get(), c.ms), 0u);
        EXPECT_EQ(music->digiMixPlayer.currentBlock(), c.block);
        EXPECT_EQ(music->digiMixPlayer.repeatsLeft(), c.repeatsLeft);
        // Positions have 12 fraction bits: sample 500 is 2048000. A seek lands on a whole sample,
        // so the first output below is that sample with nothing blended in.
        EXPECT_EQ(music->digiMixPlayer.samplePosition(), c.sample * 4096);
        EXPECT_EQ(ymMusicGetPos(music.get()), 0u);
        Samples first(1);
        ymMusicCompute(music.get(), first.data(), 1);
        EXPECT_EQ(first[0], at(static_cast<int8_t>(samples[(c.block ? 1000 : 0) + c.sample])));
    }
    // At the end of the song or beyond, nothing moves.
    ymMusicSeek(music.get(), 150);
    // 300 is the song's length itself and already counts as beyond the end. The result is 0 either
    // way, so the place left by the seek to 150 ms is what shows that nothing moved.
    for (uint32_t ms : {300u, 301u, 100000u}) {
        EXPECT_EQ(ymMusicSeek(music.get(), ms), 0u);
        EXPECT_EQ(music->digiMixPlayer.currentBlock(), 0);
        EXPECT_EQ(music->digiMixPlayer.repeatsLeft(), 1);
        EXPECT_EQ(music->digiMixPlayer.samplePosition(), 500u * 4096);
    }
}

// Blocks of 2^20 samples and more: positions past 32 bits of 20.12 fixed
// point. Each plays whole, sample by sample at the output rate, and a seek
// lands where its time says.
TEST(DigiMix, BlocksOfAMillionSamplesAndMorePlayWhole) {
    // The last position of 2^20 - 1 samples still fits in 32 bits. At 2^20 samples the end is 2^20
    // * 4096 = 2^32, the first value that doesn't.
    for (const uint32_t length : {(1u << 20) - 1, 1u << 20, 1100000u}) {
        SCOPED_TRACE(length);
        songbuilder::Bytes samples(length);
        // With i * 7 alone the bytes would repeat every 256 samples, and a position wrapped at
        // 2^20 would read the same value as the right one. The slow second term makes sample 2^20
        // hold 255 where sample 0 holds 0.
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7 + i / 4099);
        auto music = loadSong(mixSong(samples, {{0, length, 1, 44100}}));
        const uint64_t lengthMs = uint64_t{length} * 1000 / 44100;
        EXPECT_EQ(music->song->mixLengthMs, lengthMs);

        Samples got(length + 10, 99);
        EXPECT_EQ(ymMusicCompute(music.get(), got.data(), static_cast<int32_t>(got.size())), 1);
        Samples expected(got.size(), 0);
        for (std::size_t i = 0; i < length; ++i) expected[i] = at(static_cast<int8_t>(samples[i]));
        EXPECT_EQ(got, expected);
        EXPECT_EQ(ymMusicCompute(music.get(), got.data(), 1), 0);

        ymMusicRestart(music.get());
        const uint32_t ms = static_cast<uint32_t>(lengthMs) - 100;
        ymMusicSeek(music.get(), ms);
        // The product needs 64 bits. For 1,100,000 samples the length is 24943 ms and the seek
        // goes to 24843 ms, which gives sample 1095589; its position, 4487532544, is past 32 bits
        // too.
        const uint64_t into = uint64_t{length} * ms / lengthMs;
        EXPECT_EQ(music->digiMixPlayer.samplePosition(), into * 4096);
        Samples first(1);
        ymMusicCompute(music.get(), first.data(), 1);
        EXPECT_EQ(first[0], at(static_cast<int8_t>(samples[into])));
    }
}

TEST(DigiMix, StopReturnsToTheFirstBlock) {
    const auto s = [](int v) { return static_cast<uint8_t>(static_cast<int8_t>(v)); };
    auto music = loadSong(mixSong({s(1), s(2), s(3)}, {{0, 1, 1, 44100}, {1, 2, 1, 44100}}));
    // Two samples end in the middle of block 1, so a stop that went back only to the start of the
    // current block would play 2 first, not 1.
    pull(music.get(), 2, 2);
    ymMusicStop(music.get());
    ymMusicPlay(music.get());
    EXPECT_EQ(pull(music.get(), 3, 3), (Samples{at(1), at(2), at(3)}));
}

// The loader refuses songs without blocks and blocks of length 0; the
// renderer still copes with them.
TEST(DigiMix, EmptyBlocksAreSkippedAndSongsWithoutSoundStaySilent) {
    const auto s = [](int v) { return static_cast<uint8_t>(static_cast<int8_t>(v)); };
    const auto song = mixSong({s(1), s(2), s(3)}, {{0, 1, 1, 44100}, {1, 1, 2, 44100}, {2, 1, 1, 44100}});
    {
        SCOPED_TRACE("an empty block takes no time");
        auto music = loadSong(song);
        // Changed after the load, because the loader would refuse the song. Both plays of the
        // block must vanish, so sample 3 follows sample 1 directly.
        music->song->mixBlocks[1].sampleLength = 0;
        Samples got(5, 9);
        EXPECT_EQ(ymMusicCompute(music.get(), got.data(), 5), 1);
        EXPECT_EQ(got, (Samples{at(1), at(3), 0, 0, 0}));
        EXPECT_EQ(ymMusicCompute(music.get(), got.data(), 5), 0);
    }
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "loop on" : "loop off");
        for (bool noBlocks : {true, false}) {
            SCOPED_TRACE(noBlocks ? "no blocks" : "only empty blocks");
            auto music = loadSong(song, loop);
            // Runs before the list is cleared, since it indexes all three blocks.
            for (int32_t b = 0; b < 3; ++b) music->song->mixBlocks[b].sampleLength = noBlocks ? 1 : 0;
            if (noBlocks) music->song->mixBlocks.clear();
            Samples got(1000, 5);
            EXPECT_EQ(ymMusicCompute(music.get(), got.data(), 1000), 1);
            EXPECT_EQ(got, Samples(1000, 0));
            // With loop on, the song goes on for ever without one sample to play, yet each call
            // must still return, with silence and 1.
            EXPECT_EQ(ymMusicCompute(music.get(), got.data(), 1000), loop ? 1 : 0);
        }
    }
}

}  // namespace
