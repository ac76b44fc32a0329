// Finds the first member of an LHA archive with a level-0 header packed with
// "-lh5-" in loaded bytes, reading nothing past them.
#pragma once

#include <cstdint>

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
};

LhaMember findLhaMember(const uint8_t* data, uint32_t size);
