// The first member of a level-0 "-lh5-" LHA archive unpacked the way every
// load unpacks it, and checked as a song load does not: the header checksum,
// the packed size against the bytes present and the CRC-16 of the data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ymtool {

struct PackedMember {
    bool found = false;           // the bytes begin with such a member
    const char* error = nullptr;  // why it does not unpack at all (the archive library's text)
    bool headerChecksumMatches = false;
    uint32_t packedBytesDeclared = 0;
    uint32_t packedBytesPresent = 0;
    uint16_t storedCrc = 0;
    uint16_t dataCrc = 0;
    std::vector<uint8_t> data;

    bool complete() const { return packedBytesPresent >= packedBytesDeclared; }
    bool crcMatches() const { return storedCrc == dataCrc; }
    // Of a member that was found, the first reason not to use the data (a
    // fault of the header, missing bytes, data that do not unpack or do not
    // match their CRC), or "" when they are sound.
    std::string damage() const;
};

PackedMember unpackMember(const std::vector<uint8_t>& archive);

}  // namespace ymtool
