// Reading what a subcommand works on: a regular file, or standard input for
// "-". Anything else (a directory, a FIFO, a device) is refused before it
// is read, and no input may be larger than the library's song bound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ymtool {

// False with a one-line message naming the input.
bool readInput(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// "standard input" for "-", else the path.
std::string inputName(const std::string& path);

}  // namespace ymtool
