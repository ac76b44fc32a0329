#include "MusicFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using namespace formats_test;
using namespace songbuilder;

// Loads replace every buffer that rendering reads; with a render running on
// another thread (as the sound server does) they must wait for it, never
// mix with it.
TEST(ConcurrentLoad, LoadsWhileAnotherThreadRenders) {
    HeaderDump ym6;
    ym6.frames = patternFrames<16>(50);
    ym6.drums = {Bytes(300, 0x80)};
    MixSong mix;
    mix.samples = Bytes(4000, 0x10);
    mix.blocks = {{0, 4000, 3, 22050}};
    TrackerSong tracker;
    tracker.samples = {{Bytes(500, 0xC0), 100, {}}};
    tracker.lines = std::vector<std::vector<TrackerCell>>(20, {TrackerCell{0, 63, true, 440}});
    RegisterDump ym3;
    ym3.frames = patternFrames<14>(30);
    const Bytes songs[] = {ym6.build(), mix.build(), tracker.build(), ym3.build(), Bytes{'Y', 'M', '4', '!'}};

    auto music = newMusic();
    ymMusicSetLoopMode(music.get(), 1);
    std::atomic<bool> done{false};
    std::atomic<int> renders{0};
    std::thread renderer([&] {
        std::vector<YmS16> buffer(441);
        while (!done.load()) {
            const YmBool playing = ymMusicCompute(music.get(), buffer.data(), static_cast<YmS32>(buffer.size()));
            EXPECT_TRUE(playing == 0 || playing == 1);
            renders.fetch_add(1);
        }
    });

    for (int round = 0; round < 40; ++round) {
        const Bytes& song = songs[round % 5];
        const bool loaded = loadBytes(music.get(), song);
        EXPECT_EQ(loaded, round % 5 != 4) << "round " << round << ": " << music->lastError;
        // Let the renderer run between loads.
        const int seen = renders.load();
        while (renders.load() < seen + 2) std::this_thread::yield();
    }
    done.store(true);
    renderer.join();
    EXPECT_FALSE(music->loaded());  // the last load was refused
}

// The queries read what a load replaces: from another thread each waits for
// the load in progress and sees the song before or after it. The message
// text outlives every load, so it can be compared afterwards.
TEST(ConcurrentLoad, QueriesWhileAnotherThreadLoads) {
    HeaderDump ym6;
    ym6.frames = patternFrames<16>(50);
    MixSong mix;
    mix.samples = Bytes(4000, 0x10);
    mix.blocks = {{0, 4000, 3, 22050}};
    const Bytes songs[] = {ym6.build(), mix.build(), Bytes{'Y', 'M', '4', '!'}};
    const char* const refused = "No more YM4! support. Use YM5! format.";

    auto music = newMusic();
    std::atomic<bool> done{false};
    std::atomic<int> queries{0};
    std::thread loader([&] {
        // The loads start only once the first query has run, so the two always overlap however the threads are
        // scheduled.
        while (queries.load() == 0) std::this_thread::yield();
        for (int round = 0; round < 300; ++round) loadBytes(music.get(), songs[round % 3]);
        done.store(true);
    });
    do {
        SongInfo info{};
        ymMusicGetInfo(music.get(), &info);
        EXPECT_TRUE(info.durationMs == 1000 || info.durationMs == 3 * 181 || info.durationMs == 0) << info.durationMs;
        EXPECT_EQ(info.title == nullptr, info.durationMs == 0);
        const YmBool seekable = ymMusicIsSeekable(music.get());
        EXPECT_TRUE(seekable == 0 || seekable == 1);
        const char* error = ymMusicGetLastError(music.get());
        EXPECT_TRUE(std::strcmp(error, "") == 0 || std::strcmp(error, refused) == 0) << error;
        ++queries;
    } while (!done.load());
    loader.join();
    EXPECT_STREQ(ymMusicGetLastError(music.get()), refused);  // the last load
}

}  // namespace
