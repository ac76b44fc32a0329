/*
 * Recognises an lh5 member at the start of a buffer and unpacks it through LzhDepacker.
 * findLhaMember reads the header into an LhaMember, whose offset and sizes the two unpack
 * functions then apply to the same data pointer. The stored CRC and the outcome of the header
 * checksum are handed on in the member; unpacking does not consult them.
 */
#include "LhaMember.h"

#include "LhaFormat.h"
#include "LhaMessages.h"
#include "LzhDepacker.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace {

using namespace lha;

uint32_t readLittleEndian16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t readLittleEndian32(const uint8_t* p) { return readLittleEndian16(p) | readLittleEndian16(p + 2) << 16; }

}  // namespace

LhaMember findLhaMember(const uint8_t* data, uint32_t size) {
    LhaMember member;
    if (size < kFixedHeaderSize || data[0] == 0 || std::memcmp(data + kMethodOffset, kMethodLh5, kMethodLength) != 0)
        return member;
    const uint32_t dataOffset = kDataOffsetBeyondName + data[kNameLengthOffset];
    // The name length comes from the input, so the buffer is measured again before anything behind
    // the name is read.
    if (size < dataOffset) return member;
    if (data[kLevelOffset] != 0) {
        member.kind = LhaMember::WrongLevel;
        return member;
    }
    member.kind = LhaMember::Found;
    member.dataOffset = dataOffset;
    member.declaredPackedSize = readLittleEndian32(data + kPackedSizeOffset);
    // A cut file still counts as Found: with 100 bytes declared and 60 present, packedSize is 60
    // while declaredPackedSize stays 100.
    member.packedSize = std::min(member.declaredPackedSize, size - dataOffset);
    member.unpackedSize = readLittleEndian32(data + kUnpackedSizeOffset);
    member.storedCrc = static_cast<uint16_t>(readLittleEndian16(data + dataOffset - kCrcSize));
    const uint32_t headerEnd = kMethodOffset + data[kHeaderSizeOffset];
    member.headerChecksumMatches = headerEnd <= size && headerChecksum(data, headerEnd) == data[kChecksumOffset];
    return member;
}

const char* unpackLhaMember(const uint8_t* data, const LhaMember& member, uint32_t maxSize, std::vector<uint8_t>& out) {
    if (member.unpackedSize > maxSize) return kErrUnpackMemory;
    out.resize(member.unpackedSize);
    uint8_t* next = out.data();
    // The lambda holds next by reference, so each chunk lands behind the one before; a failure
    // discards the chunks already copied.
    const char* error = unpackLhaMemberTo(data, member, maxSize, [&next](const uint8_t* bytes, int32_t size) {
        std::memcpy(next, bytes, static_cast<std::size_t>(size));
        next += size;
    });
    if (error) out.clear();
    return error;
}

const char* unpackLhaMemberTo(const uint8_t* data, const LhaMember& member, uint32_t maxSize,
                              const std::function<void(const uint8_t*, int32_t)>& sink) {
    if (member.unpackedSize > maxSize) return kErrUnpackMemory;
    auto depacker = std::make_unique<LzhDepacker>();
    if (!depacker->unpackTo(data + member.dataOffset,
                            static_cast<int32_t>(std::min(member.packedSize, uint32_t{INT32_MAX})),
                            static_cast<int32_t>(member.unpackedSize), sink))
        return kErrDepacking;
    return nullptr;
}
