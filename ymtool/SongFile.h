// Opening a song for a subcommand: the file (or standard input) read within
// the song bound and loaded into a music object, or a message on standard
// error; and what the library tells about the loaded song.
#pragma once

#include "Command.h"
#include "ymMusic.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ymtool {

using Music = std::unique_ptr<YmMusic, void (*)(YmMusic*)>;

// What ymtool asks of the library for info, render and play: songs with any
// check text load, damaged packed members do not, and every frame plays
// from its first sample whatever the request sizes. strict (--strict)
// keeps the library's own load checks.
void useToolSettings(YmMusic* music, bool strict);

// The --strict option of info, render and play.
inline constexpr Option kStrictOption = {"strict", 0, nullptr, nullptr,
                                         "load as the library does by default: refuse a song\n"
                                         "whose check text is not the standard one, and play\n"
                                         "a packed song cut short or failing its CRC-16"};

// Reads path ("-" for standard input) into bytes and loads them into music;
// false with error set to "NAME: <what went wrong>".
bool loadSong(YmMusic* music, const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
// The same, printing "ymtool COMMAND: NAME: <what went wrong>" on a failure.
bool loadSong(YmMusic* music, const char* command, const std::string& path, std::vector<uint8_t>& bytes);

// A new music object with ymtool's settings and the song loaded; null with
// error set. bytes, when given, receives the song file's bytes.
Music tryOpenSong(const std::string& path, bool strict, std::string& error, std::vector<uint8_t>* bytes = nullptr);

YmSongDetails songDetails(YmMusic* music);

// Frames per second as the song plays: a tracker song plays 50 lines a
// second whatever its frame rate says.
uint32_t playedFrameRate(const YmSongDetails& details);

// The song's length in milliseconds, from its frames where it has them, in
// 64 bits: never negative, and exact for songs longer than a YmS32 holds.
uint64_t songLengthMs(YmMusic* music);

}  // namespace ymtool
