// The first member of a level-0 "-lh5-" LHA archive unpacked the way every
// load unpacks it, and checked as a song load does not: the header checksum,
// the packed size against the bytes present and the CRC-16 of the data.
#pragma once

#include <cstdint>
#include <functional>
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
    bool unpacked = false;  // the data were decoded whole, and dataCrc is theirs
    uint16_t dataCrc = 0;
    std::vector<uint8_t> data;

    bool complete() const { return packedBytesPresent >= packedBytesDeclared; }
    bool crcMatches() const { return unpacked && storedCrc == dataCrc; }
    // Of a member that was found, the first reason not to use the data (a
    // fault of the header, missing bytes, data that do not unpack or do not
    // match their CRC), or "" when they are sound.
    std::string damage() const;
};

PackedMember unpackMember(const std::vector<uint8_t>& archive);
// The same checks, handing the data to write in order, piece by piece,
// instead of keeping them in data: a large member needs no buffer of its
// size. A member whose header is at fault or that is cut short is not
// unpacked; on any damage write may have had part of the data.
PackedMember unpackMember(const std::vector<uint8_t>& archive,
                          const std::function<void(const uint8_t*, std::size_t)>& write);

}  // namespace ymtool
