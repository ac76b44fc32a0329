#include "LhaMember.h"

#include "LhaFormat.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace lha;

uint32_t readLittleEndian32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

LhaMember findLhaMember(const uint8_t* data, uint32_t size) {
    LhaMember member;
    if (size < kFixedHeaderSize || data[0] == 0 || std::memcmp(data + kMethodOffset, kMethodLh5, kMethodLength) != 0)
        return member;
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
