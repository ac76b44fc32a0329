// Calls that a running stream must survive: a second start, with the same
// object or another, and the destruction of the object it plays.
#include "ServerTestSupport.h"

#include <unistd.h>

#include <cstdio>
#include <random>

using namespace servertest;

namespace {

// Makes calls against the running sound server and checks what they leave behind. Two of the tests
// take a snapshot with ServerState::now() after a successful start, make the call and compare;
// what a snapshot cannot show is read from play positions and the growth of the captured file. The
// tests share the server that processSoundServer() returns, so each ends with a check that it is
// idle.
struct ServerState {
    FillFunction fill;
    vornexa::AudioOutput* output;
    int16_t* buffers[2];
    int32_t bufferSize;
    YmMusic* music;

    static ServerState now() {
        SoundServer& server = processSoundServer();
        return {server.fill.load(),
                server.output,
                {server.buffers[0], server.buffers[1]},
                server.bufferSize,
                registeredMusic.load()};
    }
    // Compares the buffers by address, so replaced buffers are noticed but not the new samples a
    // running stream writes into them.
    bool operator==(const ServerState&) const = default;
};

// Whether the disk driver still writes: the file grows within 200 ms.
bool stillWriting(const std::string& path) {
    const uintmax_t before = fileSize(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return fileSize(path) > before;
}

TEST(ServerGuard, SecondStartLeavesTheRunningStreamAsItWas) {
    const std::string path = testing::TempDir() + "server_guard_" + std::to_string(getpid()) + ".raw";
    // Declared before the music handles and so destroyed after them, also when an ASSERT leaves
    // the test early.
    struct RemoveAtEnd {
        std::string path;
        ~RemoveAtEnd() { std::remove(path.c_str()); }
    } removeAtEnd{path};
    useDiskDriver(path, 2);
    const songbuilder::Bytes song = toneSong(400);
    MusicPtr streamed = loadSong(song, true);
    MusicPtr other = loadSong(song, true);
    // Gives this object a position of its own: had the stream rendered from it, the check for 3000
    // below would fail.
    ymMusicSeek(other.get(), 3000);

    ASSERT_EQ(ymMusicSoundServerStart(streamed.get()), 1);
    const ServerState running = ServerState::now();
    EXPECT_EQ(ymMusicSoundServerStart(other.get()), 0);
    EXPECT_EQ(ymMusicSoundServerStart(streamed.get()), 0);
    EXPECT_TRUE(ServerState::now() == running) << "the running server's state was replaced";

    ASSERT_TRUE(waitForSamples(path, 6 * kBufferSamples)) << "the stream stopped flowing";
    EXPECT_GT(ymMusicGetPos(streamed.get()), 0u);
    EXPECT_EQ(ymMusicGetPos(other.get()), 3000u) << "the second object was streamed";

    EXPECT_EQ(ymMusicSoundServerStop(streamed.get()), 0);
    expectIdle();
    // A device opened by a refused start need not show in the server's state, but its writing
    // would still make the file grow.
    EXPECT_FALSE(stillWriting(path)) << "a device is still open after the stop";
    // And the server starts again as usual.
    ASSERT_EQ(ymMusicSoundServerStart(other.get()), 1);
    EXPECT_EQ(ymMusicSoundServerStop(other.get()), 0);
    expectIdle();
}

// The audio thread renders as fast as the disk driver lets it, so a destroy
// lands before, during and between refills.
TEST(ServerGuard, DestroyStopsTheStreamOfItsObjectFirst) {
    useDiskDriver("/dev/null", 0);
    const songbuilder::Bytes song = toneSong(100);
    std::mt19937 random(5);
    for (int round = 0; round < 60; ++round) {
        YmMusic* music = ymMusicCreate();
        ASSERT_EQ(ymMusicLoadMemory(music, song.data(), static_cast<YmU32>(song.size())), 1);
        ymMusicSetLoopMode(music, 1);
        ASSERT_EQ(ymMusicSoundServerStart(music), 1) << "round " << round;
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(random)));
        // No stop comes first, so the destroy itself has to end the stream before the audio thread
        // loses the object it renders from.
        ymMusicDestroy(music);
        expectIdle();
    }
}

TEST(ServerGuard, DestroyOfAnotherObjectLeavesTheStreamRunning) {
    useDiskDriver("/dev/null", 1);
    const songbuilder::Bytes song = toneSong(100);
    MusicPtr streamed = loadSong(song, true);
    ASSERT_EQ(ymMusicSoundServerStart(streamed.get()), 1);
    const ServerState running = ServerState::now();
    // release() gives up the handle's ownership, so the object is destroyed just once.
    ymMusicDestroy(loadSong(song, true).release());
    EXPECT_TRUE(ServerState::now() == running);
    EXPECT_EQ(ymMusicSoundServerStop(streamed.get()), 0);
    expectIdle();
}

}  // namespace
