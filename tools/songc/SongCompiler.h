// The whole compiler: song source text in, "YM6!" song bytes out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace songc {

// Raises SongError on malformed text.
std::vector<uint8_t> CompileSong(const std::string& text);

}  // namespace songc
