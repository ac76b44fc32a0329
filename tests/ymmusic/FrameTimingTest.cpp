#include "PlayerSupport.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace playertest;
using songbuilder::Bytes;

constexpr int32_t kRequestSizes[] = {1, 100, 881, 882, 1000, 4096, 11025};

Bytes fileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The game's song: YM6 frames with digidrums and SID voices.
const Bytes& gameSong() {
    static const Bytes song = fileBytes(VORNEXA_SOURCE_DIR "/game/assets/song.lzh");
    return song;
}

// Sixty frames whose every byte moves, effect slots among them, so that a
// frame written one sample early or late changes the output.
Bytes busyYm6Song() {
    songbuilder::HeaderDump song;
    song.frames = songbuilder::patternFrames<16>(60, 3);
    song.drums = {Bytes(300, 0x90), Bytes(120, 0x20)};
    return song.build();
}

// The stretches a session renders between its calls.
struct Stretches {
    int32_t beforeSeek, afterSeek, paused, beforeStop, beforeRestart, last;
};
// Ends anywhere in a frame.
constexpr Stretches kUneven = {20000, 9001, 3000, 4321, 777, 52000};
// Whole frames of 882 samples, where the default timing plays each frame
// from its first sample too.
constexpr Stretches kWholeFrames = {23 * 882, 10 * 882, 3 * 882, 5 * 882, 2 * 882, 59 * 882};

// What a caller asking for `request` samples at a time hears: a stretch, a
// seek into the song, a stretch, a pause (silence while it lasts), a stop
// and play again, a restart, and play on across the loop back to the start.
Samples session(const Bytes& song, YmS32 timing, YmS32 quality, int32_t request, const Stretches& s = kUneven) {
    MusicPtr music = loadSong(song, true);
    EXPECT_EQ(ymMusicSetFrameTiming(music.get(), timing), 1);
    EXPECT_EQ(ymMusicSetQuality(music.get(), quality), 1);
    Samples out;
    const auto append = [&](int32_t total) {
        const Samples more = pull(music.get(), total, request);
        out.insert(out.end(), more.begin(), more.end());
    };
    append(s.beforeSeek);
    ymMusicSeek(music.get(), 700);
    append(s.afterSeek);
    ymMusicPause(music.get());
    append(s.paused);
    ymMusicPlay(music.get());
    append(s.beforeStop);
    ymMusicStop(music.get());
    ymMusicPlay(music.get());
    append(s.beforeRestart);
    ymMusicRestart(music.get());
    append(s.last);
    return out;
}

TEST(FrameTiming, SteadyOutputIsTheSameForEveryRequestSizeInBothQualities) {
    for (const Bytes& song : {gameSong(), busyYm6Song()}) {
        for (const YmS32 quality : {YM_QUALITY_EXACT, YM_QUALITY_BANDLIMITED}) {
            SCOPED_TRACE(testing::Message() << "song of " << song.size() << " bytes, quality " << quality);
            const Samples steady = session(song, YM_TIMING_STEADY, quality, 882);
            const Samples steadyWhole = session(song, YM_TIMING_STEADY, quality, 882, kWholeFrames);
            for (const int32_t request : kRequestSizes) {
                SCOPED_TRACE(testing::Message() << "requests of " << request);
                EXPECT_TRUE(session(song, YM_TIMING_STEADY, quality, request) == steady);
                EXPECT_TRUE(session(song, YM_TIMING_STEADY, quality, request, kWholeFrames) == steadyWhole);
            }
            if (quality == YM_QUALITY_EXACT) {
                EXPECT_TRUE(session(song, YM_TIMING_REQUESTED, quality, 882, kWholeFrames) == steadyWhole);
            }
        }
    }
}

TEST(FrameTiming, RequestedTimingDependsOnTheRequestSize) {
    const Bytes song = busyYm6Song();
    const Samples wholeFrames = session(song, YM_TIMING_REQUESTED, YM_QUALITY_EXACT, 882, kWholeFrames);
    EXPECT_FALSE(session(song, YM_TIMING_REQUESTED, YM_QUALITY_EXACT, 1024, kWholeFrames) == wholeFrames);
    EXPECT_FALSE(session(song, YM_TIMING_REQUESTED, YM_QUALITY_EXACT, 1, kWholeFrames) == wholeFrames);
}

// Without loop: the song's frames, one slot of the reset chip, then silence,
// and ymMusicCompute turns to 0 at the same sample whatever the requests.
TEST(FrameTiming, SteadySongEndsAtTheSameSampleForEveryRequestSize) {
    songbuilder::HeaderDump ym6;
    ym6.frames = songbuilder::patternFrames<16>(10, 9);
    const Bytes song = ym6.build();
    const auto untilTheEnd = [&](YmS32 timing, int32_t request) {
        MusicPtr music = loadSong(song);
        ymMusicSetFrameTiming(music.get(), timing);
        Samples out;
        Samples piece(static_cast<std::size_t>(request));
        while (out.size() < 40000 && ymMusicCompute(music.get(), piece.data(), request))
            out.insert(out.end(), piece.begin(), piece.end());
        out.resize(std::min<std::size_t>(out.size(), 11 * 882 + 2000));
        return std::make_pair(out, ymMusicCompute(music.get(), piece.data(), request));
    };
    const auto reference = untilTheEnd(YM_TIMING_REQUESTED, 882);
    ASSERT_EQ(reference.first.size(), 11u * 882);
    for (const int32_t request : {1, 100, 441, 882, 1000}) {
        SCOPED_TRACE(testing::Message() << "requests of " << request);
        auto steady = untilTheEnd(YM_TIMING_STEADY, request);
        // The last request may run past the end; the rest of it is silence.
        ASSERT_GE(steady.first.size(), reference.first.size());
        for (std::size_t i = reference.first.size(); i < steady.first.size(); ++i) ASSERT_EQ(steady.first[i], 0);
        steady.first.resize(reference.first.size());
        EXPECT_TRUE(steady.first == reference.first);
        EXPECT_EQ(steady.second, 0);
    }
}

// Digi-mix and tracker songs never depended on request sizes.
TEST(FrameTiming, SampledSongsAreTheSameForEveryRequestSizeUnderEitherTiming) {
    songbuilder::MixSong mix;
    mix.samples = Bytes(3000);
    for (std::size_t i = 0; i < mix.samples.size(); ++i) mix.samples[i] = static_cast<uint8_t>(i * 37 + (i >> 5));
    mix.blocks = {{0, 3000, 2, 11025}, {100, 900, 1, 22050}};
    songbuilder::TrackerSong tracker;
    tracker.samples = {trackerSample(Bytes{10, 200, 30, 180, 60, 150}, 6)};
    for (int line = 0; line < 40; ++line)
        tracker.lines.push_back({songbuilder::TrackerCell{0, static_cast<uint8_t>(20 + line), false,
                                                          static_cast<uint16_t>(200 + 30 * line)}});
    for (const Bytes& song : {mix.build(), tracker.build()}) {
        for (const YmS32 timing : {YM_TIMING_REQUESTED, YM_TIMING_STEADY}) {
            const Samples reference = session(song, timing, YM_QUALITY_EXACT, 882);
            for (const int32_t request : kRequestSizes) {
                SCOPED_TRACE(testing::Message() << "timing " << timing << ", requests of " << request);
                EXPECT_TRUE(session(song, timing, YM_QUALITY_EXACT, request) == reference);
            }
        }
    }
}

TEST(FrameTiming, UnknownValuesAreRefusedAndChangeNothing) {
    const Bytes song = busyYm6Song();
    MusicPtr music = loadSong(song);
    ASSERT_EQ(ymMusicSetFrameTiming(music.get(), YM_TIMING_STEADY), 1);
    for (const YmS32 timing : {2, -1, 100}) EXPECT_EQ(ymMusicSetFrameTiming(music.get(), timing), 0);
    MusicPtr steady = loadSong(song);
    ymMusicSetFrameTiming(steady.get(), YM_TIMING_STEADY);
    EXPECT_TRUE(pull(music.get(), 4000, 1) == pull(steady.get(), 4000, 4000));
}

}  // namespace
