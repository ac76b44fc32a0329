// Opening a song file for a subcommand: a music object with the song loaded,
// or a message on standard error.
#pragma once

#include "ymMusic.h"

#include <memory>

namespace ymtool {

using Music = std::unique_ptr<YmMusic, void (*)(YmMusic*)>;

// Null after printing "ymtool COMMAND: PATH: <the library's last error>".
Music openSong(const char* command, const char* path);

}  // namespace ymtool
