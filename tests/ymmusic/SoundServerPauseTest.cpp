// ymMusicSoundServerPause: the device itself lets go while paused (no audio
// thread, nothing rendered, nothing played), and the stream resumes at the
// sample where it paused. SDL's disk driver writes the file afresh each
// time the device opens, so the stream is what it held at the pause followed
// by what it holds at the end.
#include "ServerTestSupport.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

using namespace servertest;

namespace {

// The threads of this process that SDL runs for an audio device.
int audioThreads() {
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    while (const dirent* task = readdir(tasks)) {
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name) && name.rfind("SDLAudio", 0) == 0) ++count;
    }
    closedir(tasks);
    return count;
}

TEST(ServerPause, TheDeviceLetsGoAndTheStreamGoesOnWhereItPaused) {
    const std::string path = testing::TempDir() + "server_pause_" + std::to_string(getpid()) + ".raw";
    struct RemoveAtEnd {
        std::string path;
        ~RemoveAtEnd() { std::remove(path.c_str()); }
    } removeAtEnd{path};
    useDiskDriver(path, 2);
    const songbuilder::Bytes song = toneSong(2000);
    MusicPtr music = loadSong(song, true);
    MusicPtr other = loadSong(song, true);
    EXPECT_EQ(ymMusicSoundServerPause(music.get(), 1), 0) << "no stream to pause";

    ASSERT_EQ(ymMusicSoundServerStart(music.get()), 1);
    ymMusicPlay(music.get());
    ASSERT_TRUE(waitForSamples(path, 5 * kBufferSamples));
    EXPECT_EQ(ymMusicSoundServerPause(other.get(), 1), 0) << "another object's stream is not its to pause";
    EXPECT_EQ(ymMusicSoundServerPause(music.get(), 1), 1);
    EXPECT_EQ(ymMusicSoundServerPause(music.get(), 1), 1) << "pausing again changes nothing";
    EXPECT_EQ(audioThreads(), 0);
    const std::vector<int16_t> beforePause = readSamples(path);
    const uintmax_t pausedSize = fileSize(path);
    const YmU32 pausedAt = ymMusicGetPos(music.get());
    // At five times real time, 200 ms would be a second of sound.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(fileSize(path), pausedSize) << "nothing played while paused";
    EXPECT_EQ(ymMusicGetPos(music.get()), pausedAt) << "nothing rendered while paused";

    EXPECT_EQ(ymMusicSoundServerPause(music.get(), 0), 1);
    EXPECT_EQ(ymMusicSoundServerPause(music.get(), 0), 1) << "resuming again changes nothing";
    ASSERT_TRUE(waitForSamples(path, 5 * kBufferSamples)) << "the stream did not resume";
    // A stop while paused closes the stream as usual.
    EXPECT_EQ(ymMusicSoundServerPause(music.get(), 1), 1);
    EXPECT_EQ(ymMusicSoundServerStop(music.get()), 0);
    expectIdle();
    EXPECT_EQ(ymMusicSoundServerPause(music.get(), 0), 0) << "no stream to resume after the stop";

    // The two zero buffers, a few device periods of silence at most, then
    // the song without a gap: the pause took nothing out and put nothing in.
    // As it closes and as it opens again, the device may play whole periods
    // of silence, never a sample of the song.
    const std::vector<int16_t> afterPause = readSamples(path);
    const auto silentPeriods = [](auto begin, auto end) {
        return static_cast<std::size_t>(std::find_if(begin, end, [](int16_t s) { return s != 0; }) - begin) /
               kDevicePeriod;
    };
    const std::size_t closing = silentPeriods(beforePause.rbegin(), beforePause.rend());
    const std::size_t opening = silentPeriods(afterPause.begin(), afterPause.end());
    EXPECT_LE(closing + opening, 8u) << "device periods of silence where the pause came";
    std::vector<int16_t> played(beforePause.begin(),
                                beforePause.end() - static_cast<std::ptrdiff_t>(closing * kDevicePeriod));
    played.insert(played.end(), afterPause.begin() + static_cast<std::ptrdiff_t>(opening * kDevicePeriod),
                  afterPause.end());
    const std::vector<int16_t> reference = renderFromStart(song, true, played.size());
    const auto start = static_cast<std::size_t>(
        std::find_if(played.begin(), played.end(), [](int16_t s) { return s != 0; }) - played.begin());
    const auto songStart = static_cast<std::size_t>(
        std::find_if(reference.begin(), reference.end(), [](int16_t s) { return s != 0; }) - reference.begin());
    ASSERT_GE(start, 2 * kBufferSamples + songStart);
    const std::size_t offset = start - songStart;
    ASSERT_LT(offset, 3 * std::size_t{kBufferSamples});
    const std::size_t length = played.size() - offset;
    ASSERT_GE(length, 6 * std::size_t{kBufferSamples});
    const auto [differs, unused] =
        std::mismatch(played.begin() + static_cast<std::ptrdiff_t>(offset), played.end(), reference.begin());
    const auto matched = static_cast<std::size_t>(differs - played.begin()) - offset;
    // Where the stop cut the last buffer short under load, silence follows.
    EXPECT_TRUE(std::all_of(differs, played.end(), [](int16_t s) { return s == 0; }))
        << "first difference at sample " << matched << " of the song";
    EXPECT_GT(matched + offset, beforePause.size() + 4 * kBufferSamples) << "the song after the pause";
}

}  // namespace
