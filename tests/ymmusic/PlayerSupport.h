// Helpers shared by the player tests: loading generated songs and pulling
// samples through the exported interface.
#pragma once

#include "MusicObject.h"
#include "SongBuilder.h"
#include "ymMusic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace playertest {

using Samples = std::vector<int16_t>;
using MusicPtr = std::unique_ptr<YmMusic, void (*)(YmMusic*)>;

inline MusicPtr newMusic() { return MusicPtr(ymMusicCreate(), ymMusicDestroy); }

// A new object holding the song, playing, with loop mode as given.
inline MusicPtr loadSong(const songbuilder::Bytes& song, bool loop = false) {
    MusicPtr music = newMusic();
    EXPECT_EQ(ymMusicLoadMemory(music.get(), song.data(), static_cast<uint32_t>(song.size())), 1)
        << ymMusicGetLastError(music.get());
    ymMusicSetLoopMode(music.get(), loop ? 1 : 0);
    return music;
}

// `total` samples pulled in requests of `request` samples.
inline Samples pull(YmMusic* music, int32_t total, int32_t request) {
    Samples out(static_cast<std::size_t>(total));
    for (int32_t done = 0; done < total; done += request) {
        const int32_t n = std::min(request, total - done);
        ymMusicCompute(music, out.data() + done, n);
    }
    return out;
}

inline songbuilder::TrackerSong::Sample trackerSample(songbuilder::Bytes data, uint16_t repeatLength) {
    songbuilder::TrackerSong::Sample sample;
    sample.data = std::move(data);
    sample.repeatLength = repeatLength;
    return sample;
}

inline uint64_t fnv1a(const Samples& samples) {
    uint64_t hash = 14695981039346656037ull;
    for (int16_t s : samples) {
        for (int shift = 0; shift < 16; shift += 8) {
            hash ^= static_cast<uint8_t>(static_cast<uint16_t>(s) >> shift);
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

}  // namespace playertest
