// The jlha-made archives in tests/ymmusic/lha/data and the files they hold.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<uint8_t> readFixture(const std::string& name) {
    std::ifstream in(std::string(VORNEXA_SOURCE_DIR) + "/tests/ymmusic/lha/data/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Fixture {
    const char* archive;
    const char* original;
};

inline constexpr Fixture kFixtures[] = {
    {"text.lzh", "text.txt"},
    {"binary.lzh", "binary.bin"},
    {"runs.lzh", "runs.bin"},
    {"registers.lzh", "registers.bin"},
};

// Level-0 header: the compressed data start after the name and its CRC-16.
inline size_t memberDataOffset(const std::vector<uint8_t>& archive) { return 24u + archive[21]; }
inline uint32_t memberPackedSize(const std::vector<uint8_t>& archive) {
    return archive[7] | archive[8] << 8 | archive[9] << 16 | uint32_t{archive[10]} << 24;
}
