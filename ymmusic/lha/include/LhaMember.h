// Finds the first member of an LHA archive with a level-0 header packed with
// "-lh5-" in loaded bytes, reading nothing past them, and unpacks it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct LhaMember {
    enum Kind {
        NoMember,    // not such a member: the data are something else
        WrongLevel,  // a "-lh5-" member whose header level is not 0
        Found,
    };
    Kind kind = NoMember;
    uint32_t dataOffset = 0;    // first byte of the compressed data
    uint32_t packedSize = 0;    // compressed bytes, cut to those present
    uint32_t unpackedSize = 0;  // as the header declares it
    // What a load does not check, for tools that do.
    uint32_t declaredPackedSize = 0;     // as the header declares it
    uint16_t storedCrc = 0;              // the header's CRC-16 of the unpacked data
    bool headerChecksumMatches = false;  // false too for a header cut short
};

LhaMember findLhaMember(const uint8_t* data, uint32_t size);

// Unpacks a member that findLhaMember found in data into out, which then
// holds unpackedSize bytes. Null, or the fixed text of the failure: an
// unpacked size above maxSize (kErrUnpackMemory) or data that do not decode
// (kErrDepacking, out emptied). Throws std::bad_alloc when memory is short.
const char* unpackLhaMember(const uint8_t* data, const LhaMember& member, uint32_t maxSize, std::vector<uint8_t>& out);
// The same unpack handing the data to sink in order, in pieces of at most
// the window size, so that no buffer of their whole size is needed. On
// kErrDepacking sink has had the bytes decoded before the failure.
const char* unpackLhaMemberTo(const uint8_t* data, const LhaMember& member, uint32_t maxSize,
                              const std::function<void(const uint8_t*, int32_t)>& sink);
