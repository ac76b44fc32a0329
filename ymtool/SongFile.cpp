#include "SongFile.h"

#include <cstdio>

namespace ymtool {

Music openSong(const char* command, const char* path) {
    Music music(ymMusicCreate(), ymMusicDestroy);
    if (!music) {
        std::fprintf(stderr, "ymtool %s: out of memory\n", command);
    } else if (!ymMusicLoad(music.get(), path)) {
        std::fprintf(stderr, "ymtool %s: %s: %s\n", command, path, ymMusicGetLastError(music.get()));
        music.reset();
    }
    return music;
}

}  // namespace ymtool
