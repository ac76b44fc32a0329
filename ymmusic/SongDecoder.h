// Turns the bytes of a song file (already unpacked from an archive) into a
// Song.
#pragma once

#include "Song.h"

#include <cstdint>
#include <memory>
#include <vector>

// The decoded song, or no song and the fixed text that says why.
struct DecodeResult {
    std::unique_ptr<Song> song;
    const char* error = "";
};

// Never throws: a failed allocation is a result like any other.
DecodeResult decodeSong(std::vector<uint8_t> bytes);
