// The two sources of a load, an opened file and the caller's memory. Both
// read the bytes, unpack an archive member and decode the song.
#pragma once

#include "SongDecoder.h"

#include <cstdint>
#include <cstdio>

// Opens the named regular file and reads it as loadSongFile does. Anything
// else (a directory, a FIFO, a device) is refused without reading, and
// without waiting for a FIFO's writer. Never throws.
DecodeResult loadSongPath(const char* fileName);
// Reads the whole file; the caller opens and closes it. Never throws.
DecodeResult loadSongFile(std::FILE* file);
// Copies size bytes of data. Never throws.
DecodeResult loadSongMemory(const void* data, uint32_t size);
