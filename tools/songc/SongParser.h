// Reads the song source text. Malformed input raises SongError naming the
// line.
#pragma once

#include <stdexcept>
#include <string>

#include "SongSource.h"

namespace songc {

class SongError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Song ParseSong(const std::string& text);

}  // namespace songc
