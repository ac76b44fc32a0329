// Shared helpers of the loader tests: an owned music object and views of
// what a load left in it.
#pragma once

#include "MusicObject.h"
#include "SongBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace formats_test {

using songbuilder::Bytes;

struct MusicDeleter {
    void operator()(YmMusic* music) const { ymMusicDestroy(music); }
};
using MusicPtr = std::unique_ptr<YmMusic, MusicDeleter>;

inline MusicPtr newMusic() { return MusicPtr(ymMusicCreate()); }

inline bool loadBytes(YmMusic* music, const Bytes& song) {
    return ymMusicLoadMemory(music, song.data(), static_cast<YmU32>(song.size())) == 1;
}

// The frame stream as the player will read it.
inline Bytes frameBytes(const YmMusic& music) {
    const auto* begin = music.song->frames();
    return Bytes(begin, begin + static_cast<std::size_t>(music.song->frameCount) * music.song->bytesPerFrame);
}

template <std::size_t N>
Bytes flatten(const std::vector<std::array<uint8_t, N>>& frames) {
    Bytes out;
    for (const auto& frame : frames) out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

// The state every failed load must leave.
inline void expectEmpty(const YmMusic& music, const char* message) {
    EXPECT_STREQ(music.lastError, message);
    EXPECT_FALSE(music.loaded());
    EXPECT_EQ(music.player, nullptr);
}

}  // namespace formats_test
