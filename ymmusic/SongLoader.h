// The two sources of a load, an opened file and the caller's memory. Both
// read the bytes, unpack an archive member and decode the song.
#pragma once

#include "SongDecoder.h"

#include <cstdint>
#include <cstdio>

// Each takes the YM_LOAD_* bits of ymMusicSetLoadFlags as flags.

// Opens the named regular file and reads it as loadSongFile does. Anything
// else (a directory, a FIFO, a device) is refused without reading, and
// without waiting for a FIFO's writer. Never throws.
DecodeResult loadSongPath(const char* fileName, uint32_t flags = 0);
// Reads the whole file; the caller opens and closes it. Never throws.
DecodeResult loadSongFile(std::FILE* file, uint32_t flags = 0);
// Copies size bytes of data. Never throws.
DecodeResult loadSongMemory(const void* data, uint32_t size, uint32_t flags = 0);
