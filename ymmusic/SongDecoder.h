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

// Never throws: a failed allocation is a result like any other. flags are
// the YM_LOAD_* bits of ymMusicSetLoadFlags; YM_LOAD_ANY_CHECK_TEXT takes a
// song whatever its eight bytes after the tag hold.
DecodeResult decodeSong(std::vector<uint8_t> bytes, uint32_t flags = 0);
