#include "PackedMember.h"

#include "LhaFormat.h"
#include "LhaMember.h"
#include "LhaMessages.h"
#include "LoadErrorText.h"
#include "LzhDepacker.h"
#include "ymMusic.h"

#include <cstdio>
#include <memory>

namespace ymtool {
namespace {

uint32_t le16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

}  // namespace

std::string PackedMember::damage() const {
    // The header's own faults first: they say the rest cannot be trusted.
    if (error == lha::kErrHeaderLevel) return explainLoadError(error);
    char text[160];
    if (!headerChecksumMatches) return "damaged archive: the member header's checksum does not match";
    if (!complete()) {
        std::snprintf(text, sizeof text, "damaged archive: cut short, %u of %u packed bytes present",
                      packedBytesPresent, packedBytesDeclared);
        return text;
    }
    if (error) return explainLoadError(error);
    if (!crcMatches()) {
        std::snprintf(text, sizeof text, "damaged archive: the unpacked data's CRC-16 is %04x, the header says %04x",
                      dataCrc, storedCrc);
        return text;
    }
    return "";
}

PackedMember unpackMember(const std::vector<uint8_t>& archive) {
    PackedMember result;
    const uint8_t* bytes = archive.data();
    const auto size = static_cast<uint32_t>(archive.size());
    const LhaMember member = findLhaMember(bytes, size);
    if (member.kind == LhaMember::NoMember) return result;
    result.found = true;
    if (member.kind == LhaMember::WrongLevel) {
        result.error = lha::kErrHeaderLevel;
        return result;
    }
    const uint32_t headerEnd = lha::kMethodOffset + bytes[lha::kHeaderSizeOffset];
    uint32_t sum = 0;
    for (uint32_t i = lha::kMethodOffset; i < headerEnd && i < size; ++i) sum += bytes[i];
    result.headerChecksumMatches = headerEnd <= size && (sum & 0xFF) == bytes[lha::kChecksumOffset];
    result.packedBytesDeclared = le32(bytes + lha::kPackedSizeOffset);
    result.packedBytesPresent = member.packedSize;
    result.storedCrc = static_cast<uint16_t>(le16(bytes + member.dataOffset - lha::kCrcSize));
    if (member.unpackedSize > YM_MAX_SONG_BYTES) {
        result.error = lha::kErrUnpackMemory;
        return result;
    }
    result.data.resize(member.unpackedSize);
    auto depacker = std::make_unique<LzhDepacker>();
    if (!depacker->unpack(bytes + member.dataOffset, static_cast<int32_t>(member.packedSize), result.data.data(),
                          static_cast<int32_t>(member.unpackedSize))) {
        result.error = lha::kErrDepacking;
        result.data.clear();
        return result;
    }
    result.dataCrc = lha::crc16(result.data.data(), result.data.size());
    return result;
}

}  // namespace ymtool
