// Song texts come in no declared encoding: valid UTF-8 is kept, and any
// other byte is taken as Latin-1.
#pragma once

#include <cstddef>
#include <string>

namespace ymtool {

// Length of the valid UTF-8 sequence of two or more bytes at p (at most n
// bytes), or 0.
std::size_t utf8Length(const unsigned char* p, std::size_t n);

// The text as UTF-8: valid sequences as they are, other bytes from Latin-1.
std::string toUtf8(const char* text);

}  // namespace ymtool
