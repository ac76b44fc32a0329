/*
 * Loads a song file into a library music object and turns failures into one line of text.
 * tryOpenSong creates the object, applies the load settings and only then calls loadSong, because
 * the flags govern the load itself. songLengthMs builds on songDetails and playedFrameRate, so it
 * needs an object with a song in it.
 */
#include "SongFile.h"

#include "InputFile.h"
#include "LoadErrorText.h"

#include <cstdio>

namespace ymtool {

void useToolSettings(YmMusic* music, bool strict) {
    ymMusicSetLoadFlags(music, strict ? 0 : YM_LOAD_ANY_CHECK_TEXT | YM_LOAD_VERIFY_CRC);
    ymMusicSetFrameTiming(music, YM_TIMING_STEADY);
}

bool loadSong(YmMusic* music, const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    if (!readInput(path, bytes, error)) return false;
    if (ymMusicLoadMemory(music, bytes.data(), static_cast<YmU32>(bytes.size()))) return true;
    const char* text = ymMusicGetLastError(music);
    // An empty input still goes through the library, whose message is then wrapped in a plainer
    // cause: nothing on standard input, or an empty file.
    const std::string explained = !bytes.empty() ? explainLoadError(text)
                                  : path == "-"  ? std::string("nothing came in (") + text + ")"
                                                 : std::string("the file is empty (") + text + ")";
    error = inputName(path) + ": " + explained;
    return false;
}

bool loadSong(YmMusic* music, const char* command, const std::string& path, std::vector<uint8_t>& bytes) {
    std::string error;
    if (loadSong(music, path, bytes, error)) return true;
    std::fprintf(stderr, "ymtool %s: %s\n", command, error.c_str());
    return false;
}

Music tryOpenSong(const std::string& path, bool strict, std::string& error, std::vector<uint8_t>* bytes) {
    Music music(ymMusicCreate(), ymMusicDestroy);
    std::vector<uint8_t> own;
    if (!music) {
        error = "out of memory";
    } else {
        useToolSettings(music.get(), strict);
        // A failed load destroys the object, so a caller has only null to test for.
        if (!loadSong(music.get(), path, bytes ? *bytes : own, error)) music.reset();
    }
    return music;
}

YmSongDetails songDetails(YmMusic* music) {
    YmSongDetails details{};
    // The size is set before the call; fields the library leaves alone stay zero.
    details.size = sizeof details;
    ymMusicGetSongDetails(music, &details);
    return details;
}

uint32_t playedFrameRate(const YmSongDetails& details) {
    return details.kind == YM_SONG_KIND_TRACKER ? 50 : details.frameRate;
}

uint64_t songLengthMs(YmMusic* music) {
    const YmSongDetails details = songDetails(music);
    const uint32_t rate = playedFrameRate(details);
    // Widening comes before the multiplication, since a 32-bit product would wrap past 4,294,967
    // frames. 3000 frames at 50 a second give 60000 ms.
    if (details.frameCount > 0 && rate > 0) return uint64_t{details.frameCount} * 1000 / rate;
    SongInfo info{};
    ymMusicGetInfo(music, &info);
    return info.durationMs > 0 ? static_cast<uint64_t>(info.durationMs) : 0;
}

}  // namespace ymtool
