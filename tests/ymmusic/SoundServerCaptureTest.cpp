// The stream as the audio output plays it, captured by SDL's disk driver:
// 500 ms of silence, then exactly the samples ymMusicCompute renders, with
// the stream going on in silence while the music is paused or has ended.
#include "ServerTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

using namespace servertest;

namespace {

struct CaptureCase {
    const char* name;
    std::size_t frames;
    bool loop;
    bool pauseMidway;
};

void PrintTo(const CaptureCase& c, std::ostream* out) { *out << c.name; }

class Capture : public testing::TestWithParam<CaptureCase> {};

TEST_P(Capture, FileHoldsLeadingSilenceThenTheRenderedSong) {
    const CaptureCase& c = GetParam();
    const std::string path = testing::TempDir() + "server_capture_" + c.name + "_" + std::to_string(getpid()) + ".raw";
    useDiskDriver(path, 2);
    const songbuilder::Bytes song = toneSong(c.frames);
    MusicPtr music = loadSong(song, c.loop);
    // Already playing before the start: the first two buffers are silent all
    // the same.
    ymMusicPlay(music.get());

    ASSERT_EQ(ymMusicSoundServerStart(music.get()), 1);
    const bool grew = waitForSamples(path, 6 * kBufferSamples);
    bool grewAfterPause = true;
    if (c.pauseMidway) {
        ymMusicPause(music.get());
        grewAfterPause = waitForSamples(path, 12 * kBufferSamples);
    }
    EXPECT_EQ(ymMusicSoundServerStop(music.get()), 0);
    ASSERT_TRUE(grew && grewAfterPause) << "the stream stopped flowing";

    // Notifications that arrive after the stop refill and queue nothing.
    SoundServer& server = processSoundServer();
    SoundServer::completion(nullptr, vornexa::AudioOutputDone, &server);
    SoundServer::completion(nullptr, vornexa::AudioOutputDone, &server);
    expectIdle();
    struct RemoveAtEnd {
        std::string path;
        ~RemoveAtEnd() { std::remove(path.c_str()); }
    } removeAtEnd{path};

    const std::vector<int16_t> played = readSamples(path);
    ASSERT_EQ(fileSize(path) % 2, 0u);
    ASSERT_GE(played.size(), std::size_t{6 * kBufferSamples});
    const std::vector<int16_t> reference = renderFromStart(song, c.loop, played.size());
    const auto leadingZeros = [](auto begin, auto end) {
        return static_cast<std::size_t>(std::find_if(begin, end, [](int16_t s) { return s != 0; }) - begin);
    };
    const std::size_t renderedZeros = leadingZeros(reference.begin(), reference.end());
    ASSERT_LT(renderedZeros, std::size_t{kBufferSamples}) << "the song starts too quietly to tell";
    // SDL plays silence while a device it opens is still paused, and the
    // output unpauses it at once; under load (ThreadSanitizer's slow thread
    // start most of all) some device periods of that slip out before the
    // first buffer. That silence is the device's: whole periods, less than a
    // buffer. The server's own comes in whole buffers, exactly two.
    const std::size_t zeros = leadingZeros(played.begin(), played.end());
    ASSERT_GE(zeros, 2 * kBufferSamples + renderedZeros) << "less than 500 ms of silence at the start";
    const std::size_t deviceSilence = zeros - 2 * kBufferSamples - renderedZeros;
    EXPECT_EQ(deviceSilence % kDevicePeriod, 0u);
    ASSERT_LT(deviceSilence, std::size_t{kBufferSamples}) << "more than 500 ms of silence at the start";

    const std::vector<int16_t> afterSilence(
        played.begin() + static_cast<std::ptrdiff_t>(deviceSilence + 2 * kBufferSamples), played.end());
    const std::vector<int16_t> expected(reference.begin(),
                                        reference.begin() + static_cast<std::ptrdiff_t>(afterSilence.size()));
    const auto [differs, unused] = std::mismatch(afterSilence.begin(), afterSilence.end(), expected.begin());
    const auto matched = static_cast<std::size_t>(differs - afterSilence.begin());
    if (!c.pauseMidway) {
        // A stop that is slow to reach the device (under load) can let the
        // last queued buffer run out: the device then plays silence, less
        // than a buffer of it, until it closes.
        EXPECT_TRUE(std::all_of(differs, afterSilence.end(), [](int16_t s) { return s == 0; }))
            << "first difference at sample " << matched + zeros - renderedZeros;
        EXPECT_LT(afterSilence.size() - matched, std::size_t{kBufferSamples}) << "the stream fell silent early";
        if (!c.loop) {
            EXPECT_GT(afterSilence.size(), c.frames * 882 + kBufferSamples) << "the stream ended with the song";
        }
        return;
    }
    // Paused: the song up to a refill, then silence to the end.
    EXPECT_GE(matched, std::size_t{kBufferSamples});
    EXPECT_TRUE(std::all_of(differs, afterSilence.end(), [](int16_t s) { return s == 0; }))
        << "sound after the pause at sample " << matched + zeros - renderedZeros;
    EXPECT_GE(afterSilence.size() - matched, std::size_t{kBufferSamples});
}

INSTANTIATE_TEST_SUITE_P(Server, Capture,
                         testing::Values(CaptureCase{"looping", 60, true, false},
                                         CaptureCase{"ending", 20, false, false},
                                         CaptureCase{"paused", 400, true, true}),
                         [](const testing::TestParamInfo<CaptureCase>& info) { return std::string(info.param.name); });

}  // namespace
