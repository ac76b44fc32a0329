/*
 * Unpacks the first member while noting what its header promised and what was found, then lets
 * damage() compare the two and word the first mismatch. unpackMember() returns early on some
 * faults and leaves later fields at their defaults, so the tests in damage() must keep an order
 * that reports such a fault before reading those fields.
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
    if (!headerChecksumMatches) return "damaged archive: the member header's checksum does not match";
    // Tested ahead of the unpacking error, as a cut-short archive may also fail to unpack and the
    // missing bytes explain why.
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
        // headerChecksumMatches is still false here, which is why damage() tests for this error
        // before the checksum.
        result.error = lha::kErrHeaderLevel;
        return result;
    }
    result.headerChecksumMatches = member.headerChecksumMatches;
    result.packedBytesDeclared = member.declaredPackedSize;
    result.packedBytesPresent = member.packedSize;
    result.storedCrc = member.storedCrc;
    result.error = unpackLhaMember(bytes, member, YM_MAX_SONG_BYTES, result.data);
    // dataCrc stays 0 on this path; damage() reports the error before it compares the CRCs.
    if (result.error) return result;
    result.dataCrc = lha::crc16(result.data.data(), result.data.size());
    return result;
}

}  // namespace ymtool
