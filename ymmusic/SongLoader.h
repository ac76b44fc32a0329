// The two sources of a load, an opened file and the caller's memory. Both
// read the bytes, unpack an archive member and decode the song.
#pragma once

#include "SongDecoder.h"

#include <cstdint>
#include <cstdio>

// Reads the whole file; the caller opens and closes it. Never throws.
DecodeResult loadSongFile(std::FILE* file);
// Copies size bytes of data. Never throws.
DecodeResult loadSongMemory(const void* data, uint32_t size);
