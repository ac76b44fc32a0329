// Starting and stopping over and over while the audio thread refills and
// another thread plays and pauses the music; after each stop the object may
// be destroyed at once.
#include "ServerTestSupport.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <random>
#include <thread>

using namespace servertest;

namespace {

constexpr int kRounds = 200;

// Up to four buffers' time of the disk driver at full speed, so stops land
// before, during and between refills.
void runBriefly(std::mt19937& random) {
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(random)));
}

TEST(StartStop, RepeatedWhileAnotherThreadPlaysAndPauses) {
    useDiskDriver("/dev/null", 0);
    MusicPtr music = loadSong(toneSong(100), true);
    std::atomic<bool> done{false};
    std::thread flipper([&] {
        for (int i = 0; !done.load(); ++i) {
            if (i % 2) ymMusicPause(music.get());
            else ymMusicPlay(music.get());
            std::this_thread::yield();
        }
    });
    std::mt19937 random(7);
    int rendered = 0;
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_EQ(ymMusicSoundServerStart(music.get()), 1) << "round " << round;
        runBriefly(random);
        if (ymMusicGetPos(music.get()) > 0) ++rendered;
        ASSERT_EQ(ymMusicSoundServerStop(music.get()), 0) << "round " << round;
    }
    done = true;
    flipper.join();
    // The rounds did reach the refills they are meant to race with.
    EXPECT_GT(rendered, 0);
}

TEST(StartStop, DestroyRightAfterStop) {
    useDiskDriver("/dev/null", 0);
    const songbuilder::Bytes song = toneSong(100);
    std::mt19937 random(11);
    int rendered = 0;
    for (int round = 0; round < kRounds / 2; ++round) {
        MusicPtr music = loadSong(song, true);
        ymMusicPlay(music.get());
        ASSERT_EQ(ymMusicSoundServerStart(music.get()), 1) << "round " << round;
        runBriefly(random);
        if (ymMusicGetPos(music.get()) > 0) ++rendered;
        ASSERT_EQ(ymMusicSoundServerStop(music.get()), 0) << "round " << round;
    }
    EXPECT_GT(rendered, 0);
}

// SDL's audio start would by default turn SIGTERM into a quit event of its
// own and the process would carry on; with the server running SIGTERM still
// ends the process.
TEST(StartStopDeathTest, SigtermStillEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    useDiskDriver("/dev/null", 2);
    const songbuilder::Bytes song = toneSong(10);
    EXPECT_EXIT(
        {
            MusicPtr music = loadSong(song, true);
            if (ymMusicSoundServerStart(music.get()) != 1) std::_Exit(2);
            std::raise(SIGTERM);
            std::this_thread::sleep_for(std::chrono::seconds(2));
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
