/*
 * Unpacks the LHA member at the start of an archive and records what its checks found. The
 * streaming unpackMember does the work, and the other overload collects its pieces in a vector.
 * damage() turns the recorded fields into the first reason to reject the data, so it has to be
 * asked before the data are used.
 */
#include "PackedMember.h"

#include "LhaFormat.h"
#include "LhaMember.h"
#include "LhaMessages.h"
#include "LoadErrorText.h"
#include "ymMusic.h"

#include <cstdio>

namespace ymtool {

std::string PackedMember::damage() const {
    // The header's own faults first: they say the rest cannot be trusted.
    if (error == lha::kErrHeaderLevel) return explainLoadError(error);
    char text[160];
    // A wrong header level has to be handled before this test: unpackMember then returns with
    // headerChecksumMatches still false, which would be reported here as a checksum fault.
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

PackedMember unpackMember(const std::vector<uint8_t>& archive,
                          const std::function<void(const uint8_t*, std::size_t)>& write) {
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
    result.headerChecksumMatches = member.headerChecksumMatches;
    result.packedBytesDeclared = member.declaredPackedSize;
    result.packedBytesPresent = member.packedSize;
    result.storedCrc = member.storedCrc;
    // These cases end before the first write and leave error null, so damage() finds them by their
    // own fields.
    if (!result.headerChecksumMatches || !result.complete()) return result;
    uint16_t crc = 0;
    result.error = unpackLhaMemberTo(bytes, member, YM_MAX_SONG_BYTES, [&](const uint8_t* data, int32_t length) {
        // Each piece continues from the CRC of those before it, which gives the CRC of the whole
        // data.
        crc = lha::crc16(data, static_cast<std::size_t>(length), crc);
        write(data, static_cast<std::size_t>(length));
    });
    result.unpacked = result.error == nullptr;
    result.dataCrc = crc;
    return result;
}

PackedMember unpackMember(const std::vector<uint8_t>& archive) {
    std::vector<uint8_t> data;
    PackedMember result = unpackMember(
        archive, [&data](const uint8_t* bytes, std::size_t size) { data.insert(data.end(), bytes, bytes + size); });
    // A decoding error drops the partial data, but a CRC mismatch keeps them, so a filled vector
    // alone proves nothing.
    if (!result.error) result.data = std::move(data);
    return result;
}

}  // namespace ymtool
