/*
 * Gathers a song's bytes into one vector, from a path, an open stdio file or memory, and passes
 * them on to be unpacked and decoded. A path load goes through the file load, and file and memory
 * loads meet in unpackAndDecode. Failures come back as a fixed text without a song, so each resize
 * catches bad_alloc itself.
 */
#include "SongLoader.h"

#include "Messages.h"
#include "SongUnpacker.h"
#include "ymMusic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>

namespace {

DecodeResult failure(const char* message) {
    DecodeResult result;
    result.error = message;
    return result;
}

DecodeResult unpackAndDecode(std::vector<uint8_t> bytes, uint32_t flags) {
    // Works on bytes in place: after a null result they hold the unpacked member, or the original
    // data if there was no archive.
    if (const char* error = unpackArchivedSong(bytes, (flags & YM_LOAD_VERIFY_CRC) != 0)) return failure(error);
    return decodeSong(std::move(bytes), flags);
}

}  // namespace

DecodeResult loadSongPath(const char* fileName, uint32_t flags) {
    // The first look opens nothing, since opening some devices already acts.
    // The open never waits, not even for a FIFO swapped in meanwhile, and
    // the second look, at what was opened, refuses whatever was swapped in.
    struct stat status {};
    if (!fileName || ::stat(fileName, &status) != 0) return failure(kErrFileNotFound);
    if (!S_ISREG(status.st_mode)) return failure(kErrNotRegularFile);
    const int fd = ::open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failure(kErrFileNotFound);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return failure(kErrNotRegularFile);
    }
    // On success the stream owns fd, and fclose closes both; on failure fd must still be closed
    // here.
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return failure(kErrNoMemory);
    }
    DecodeResult result = loadSongFile(file, flags);
    std::fclose(file);
    return result;
}

DecodeResult loadSongFile(std::FILE* file, uint32_t flags) {
    // Stays -1 if the seek fails, so one test below covers a failed seek and a failed ftell.
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) return failure(kErrCorrupted);
    if (static_cast<unsigned long>(length) > YM_MAX_SONG_BYTES) return failure(kErrNoMemory);
    const auto size = static_cast<std::size_t>(length);
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return failure(kErrNoMemory);
    }
    // A file that shrank since it was measured gives a short read and is refused.
    if (size && std::fread(bytes.data(), 1, size, file) != size) return failure(kErrCorrupted);
    return unpackAndDecode(std::move(bytes), flags);
}

DecodeResult loadSongMemory(const void* data, uint32_t size, uint32_t flags) {
    if (size > YM_MAX_SONG_BYTES) return failure(kErrNoMemory);
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return failure(kErrNoMemory);
    }
    // An empty song skips the copy, as memcpy must not get a null pointer even for zero bytes.
    if (size) std::memcpy(bytes.data(), data, size);
    return unpackAndDecode(std::move(bytes), flags);
}
