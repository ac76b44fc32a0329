/*
 * Turns a path into a loaded music object and works out how long the song lasts. openSong()
 * creates the object and has loadSong() fill it; the step that fails prints the message, so
 * callers need only test the result.
 */
#include "SongFile.h"

#include "InputFile.h"
#include "LoadErrorText.h"

#include <cstdio>

namespace ymtool {

bool loadSong(YmMusic* music, const char* command, const std::string& path, std::vector<uint8_t>& bytes) {
    std::string error;
    if (!readInput(path, bytes, error)) {
        std::fprintf(stderr, "ymtool %s: %s\n", command, error.c_str());
        return false;
    }
    if (!ymMusicLoadMemory(music, bytes.data(), static_cast<YmU32>(bytes.size()))) {
        std::fprintf(stderr, "ymtool %s: %s: %s\n", command, inputName(path).c_str(),
                     explainLoadError(ymMusicGetLastError(music)).c_str());
        return false;
    }
    return true;
}

Music openSong(const char* command, const std::string& path, std::vector<uint8_t>* bytes) {
    Music music(ymMusicCreate(), ymMusicDestroy);
    std::vector<uint8_t> own;
    if (!music) {
        std::fprintf(stderr, "ymtool %s: out of memory\n", command);
    } else if (!loadSong(music.get(), command, path, bytes ? *bytes : own)) {
        // Destroys the object through ymMusicDestroy, so a failed load returns null and not an
        // empty player.
        music.reset();
    }
    return music;
}

YmSongDetails songDetails(YmMusic* music) {
    YmSongDetails details{};
    details.size = sizeof details;
    ymMusicGetSongDetails(music, &details);
    return details;
}

uint64_t songLengthMs(YmMusic* music) {
    const YmSongDetails details = songDetails(music);
    // 3,000 frames at 50 a second give 60,000 ms. Without both numbers the library's own duration
    // is used, and one that is not positive counts as 0.
    if (details.frameCount > 0 && details.frameRate > 0) return uint64_t{details.frameCount} * 1000 / details.frameRate;
    SongInfo info{};
    ymMusicGetInfo(music, &info);
    return info.durationMs > 0 ? static_cast<uint64_t>(info.durationMs) : 0;
}

}  // namespace ymtool
