/*
 * Swaps an LHA-packed song for its unpacked bytes, leaving the caller's vector alone until
 * unpacking and the requested checks have succeeded.
 */
#include "SongUnpacker.h"

#include "LhaFormat.h"
#include "LhaMember.h"
#include "Messages.h"
#include "ymMusic.h"

#include <new>

const char* unpackArchivedSong(std::vector<uint8_t>& bytes, bool verify) {
    const LhaMember member = findLhaMember(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (member.kind == LhaMember::NoMember) return nullptr;
    if (member.kind == LhaMember::WrongLevel) return kErrHeaderLevel;
    // Missing bytes would otherwise decode as zero bits.
    if (verify && member.packedSize < member.declaredPackedSize) return kErrPackedCutShort;
    // A separate vector, because the member is read from bytes while it unpacks.
    std::vector<uint8_t> unpacked;
    try {
        if (const char* error = unpackLhaMember(bytes.data(), member, YM_MAX_SONG_BYTES, unpacked)) return error;
    } catch (const std::bad_alloc&) {
        return kErrUnpackMemory;
    }
    // The stored CRC covers the unpacked bytes, so this check can only follow the unpacking.
    if (verify && lha::crc16(unpacked.data(), unpacked.size()) != member.storedCrc) return kErrPackedCrc;
    bytes = std::move(unpacked);
    return nullptr;
}
