// The two load paths of the music object, a file and the caller's memory.
// Both empty the object, fill songBuffer, let the archive check unpack it,
// decode the format, reset the chip and start playing, in that order, with
// renderLock held so that no render on another thread sees a half-made song.
#include "songLoad.h"

#include "YmMusic.h"
#include "songMessages.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Stops and unloads, whether or not the new load succeeds.
void beginLoad(YmMusic& music) {
    music.stop();
    music.releaseSong();
    music.lastError = "";
}

// malloc(0) may give null, which would read as a failure.
uint8_t* allocateSong(uint32_t size) { return static_cast<uint8_t*>(std::malloc(size ? size : 1)); }

}  // namespace

bool YmMusic::loadFromBuffer(uint8_t* buffer, uint32_t size) {
    songBuffer = unpackArchivedSong(buffer, size);
    if (!songBuffer) return false;
    if (!decodeSong()) {
        std::free(songBuffer);
        songBuffer = nullptr;
        frameStream = nullptr;
        return false;
    }
    chip.reset();
    songLoaded = 1;
    paused.store(0, std::memory_order_relaxed);
    return true;
}

bool loadSongFile(YmMusic& music, std::FILE* file) {
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        music.reportError(kErrCorrupted);
        return false;
    }
    if (static_cast<unsigned long>(length) > kMaxSongBytes) {
        music.reportError(kErrNoMemory);
        return false;
    }
    const auto size = static_cast<uint32_t>(length);
    music.songDataSize = static_cast<int32_t>(size);
    music.songBuffer = allocateSong(size);
    if (!music.songBuffer) {
        music.reportError(kErrNoMemory);
        return false;
    }
    if (std::fread(music.songBuffer, 1, size, file) != size) {
        std::free(music.songBuffer);
        music.songBuffer = nullptr;
        music.reportError(kErrCorrupted);
        return false;
    }
    return music.loadFromBuffer(music.songBuffer, size);
}

extern "C" {

YMMUSIC_API YmBool ymMusicLoad(YmMusic* music, const char* fileName) {
    std::lock_guard<std::mutex> guard(music->renderLock);
    beginLoad(*music);
    std::FILE* file = fileName ? std::fopen(fileName, "rb") : nullptr;
    if (!file) {
        music->reportError(kErrFileNotFound);
        return 0;
    }
    const bool loaded = loadSongFile(*music, file);
    std::fclose(file);
    return loaded ? 1 : 0;
}

YMMUSIC_API YmBool ymMusicLoadMemory(YmMusic* music, const void* data, YmU32 size) {
    std::lock_guard<std::mutex> guard(music->renderLock);
    beginLoad(*music);
    if (size > kMaxSongBytes) {
        music->reportError(kErrNoMemory);
        return 0;
    }
    music->songDataSize = static_cast<int32_t>(size);
    music->songBuffer = allocateSong(size);
    if (!music->songBuffer) {
        music->reportError(kErrNoMemory);
        return 0;
    }
    if (size) std::memcpy(music->songBuffer, data, size);
    return music->loadFromBuffer(music->songBuffer, size) ? 1 : 0;
}

}  // extern "C"
