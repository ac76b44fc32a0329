#include "LhaMember.h"

#include <algorithm>
#include <cstring>

namespace {

// Offsets in a level-0 member header; multi-byte fields are little-endian.
constexpr uint32_t kMethodOffset = 2;
constexpr uint32_t kPackedSizeOffset = 7;
constexpr uint32_t kUnpackedSizeOffset = 11;
constexpr uint32_t kLevelOffset = 20;
constexpr uint32_t kNameLengthOffset = 21;
constexpr uint32_t kFixedHeaderSize = 22;
// The name is followed by the CRC-16 of the data, which is not checked, and
// the data always start right after it.
constexpr uint32_t kDataOffsetBeyondName = 24;

uint32_t readLittleEndian32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

LhaMember findLhaMember(const uint8_t* data, uint32_t size) {
    LhaMember member;
    if (size < kFixedHeaderSize || data[0] == 0 || std::memcmp(data + kMethodOffset, "-lh5-", 5) != 0) return member;
    const uint32_t dataOffset = kDataOffsetBeyondName + data[kNameLengthOffset];
    if (size < dataOffset) return member;
    if (data[kLevelOffset] != 0) {
        member.kind = LhaMember::WrongLevel;
        return member;
    }
    member.kind = LhaMember::Found;
    member.dataOffset = dataOffset;
    member.packedSize = std::min(readLittleEndian32(data + kPackedSizeOffset), size - dataOffset);
    member.unpackedSize = readLittleEndian32(data + kUnpackedSizeOffset);
    return member;
}
