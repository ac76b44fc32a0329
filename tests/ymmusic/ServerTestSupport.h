// Songs, reference renders and SDL driver settings for the sound server
// tests.
#pragma once

#include "SongBuilder.h"
#include "SoundServer.h"
#include "ymMusic.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace servertest {

constexpr int32_t kBufferSamples = 11025;
// What SDL asks the output for in one go: 10 ms.
constexpr std::size_t kDevicePeriod = 441;

using MusicPtr = std::unique_ptr<YmMusic, void (*)(YmMusic*)>;

// A YM6 song at 50 Hz without effects: two tone voices whose pitches change
// every frame, so a buffer out of place shows in the samples.
inline songbuilder::Bytes toneSong(std::size_t frames) {
    songbuilder::HeaderDump song;
    for (std::size_t f = 0; f < frames; ++f) {
        songbuilder::Frame16 p{};
        p[0] = static_cast<uint8_t>(40 + (f * 13) % 200);
        p[1] = static_cast<uint8_t>((f / 7) % 3);
        p[2] = static_cast<uint8_t>(90 + (f * 29) % 150);
        p[3] = 1;
        p[7] = 0x3C;  // tone on voices A and B
        p[8] = 15;
        p[9] = static_cast<uint8_t>(8 + f % 8);
        p[13] = 0xFF;
        song.frames.push_back(p);
    }
    return song.build();
}

inline MusicPtr loadSong(const songbuilder::Bytes& song, bool loop) {
    MusicPtr music(ymMusicCreate(), ymMusicDestroy);
    EXPECT_NE(music, nullptr);
    if (!music) return music;
    EXPECT_EQ(ymMusicLoadMemory(music.get(), song.data(), static_cast<YmU32>(song.size())), 1)
        << ymMusicGetLastError(music.get());
    ymMusicSetLoopMode(music.get(), loop ? 1 : 0);
    return music;
}

// What ymMusicCompute renders for the song from its start, asked for in
// buffers of the server's size.
inline std::vector<int16_t> renderFromStart(const songbuilder::Bytes& song, bool loop, std::size_t count,
                                            int32_t quality = YM_QUALITY_EXACT, int32_t timing = YM_TIMING_REQUESTED) {
    MusicPtr music = loadSong(song, loop);
    ymMusicSetQuality(music.get(), quality);
    ymMusicSetFrameTiming(music.get(), timing);
    ymMusicPlay(music.get());
    std::vector<int16_t> out(count + kBufferSamples);
    for (std::size_t done = 0; done < count; done += kBufferSamples)
        ymMusicCompute(music.get(), out.data() + done, kBufferSamples);
    out.resize(count);
    return out;
}

// No stream: no fill function, output or buffers, no music registered.
inline void expectIdle() {
    SoundServer& server = processSoundServer();
    EXPECT_EQ(server.fill.load(), nullptr);
    EXPECT_EQ(server.output, nullptr);
    EXPECT_EQ(server.buffers[0], nullptr);
    EXPECT_EQ(server.buffers[1], nullptr);
    EXPECT_EQ(registeredMusic.load(), nullptr);
}

inline std::vector<int16_t> readSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    return samples;
}

inline uintmax_t fileSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<uintmax_t>(in.tellg()) : 0;
}

// Waits until the file holds at least `samples` samples; false after ten
// seconds.
inline bool waitForSamples(const std::string& path, std::size_t samples) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fileSize(path) < samples * 2) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// SDL's disk driver writes every sample it plays to a file. It sleeps
// `delayMs` after each device period of 10 ms: 2 runs five times faster than
// real time, 0 as fast as the machine goes.
inline void useDiskDriver(const std::string& path, int delayMs) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", std::to_string(delayMs).c_str(), 1);
}

}  // namespace servertest
