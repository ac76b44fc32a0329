// Loading a song from an opened file; ymMusicLoad opens the file and calls
// it, tests hand it streams of their own.
#pragma once

#include <cstdio>

struct YmMusic;

// Reads the whole file into the object's song buffer and runs the rest of
// the load. The caller holds renderLock, has emptied the object and closes
// the file.
bool loadSongFile(YmMusic& music, std::FILE* file);
