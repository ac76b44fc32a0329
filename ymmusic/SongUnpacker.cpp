#include "SongUnpacker.h"

#include "LhaMember.h"
#include "LzhDepacker.h"
#include "Messages.h"
#include "ymMusic.h"

#include <algorithm>
#include <memory>
#include <new>

const char* unpackArchivedSong(std::vector<uint8_t>& bytes) {
    const LhaMember member = findLhaMember(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (member.kind == LhaMember::NoMember) return nullptr;
    if (member.kind == LhaMember::WrongLevel) return kErrHeaderLevel;

    const uint32_t unpackedSize = member.unpackedSize;
    if (unpackedSize > YM_MAX_SONG_BYTES) return kErrUnpackMemory;
    std::vector<uint8_t> unpacked;
    std::unique_ptr<LzhDepacker> depacker;
    try {
        unpacked.resize(unpackedSize);
        depacker = std::make_unique<LzhDepacker>();
    } catch (const std::bad_alloc&) {
        return kErrUnpackMemory;
    }
    if (!depacker->unpack(bytes.data() + member.dataOffset,
                          static_cast<int32_t>(std::min(member.packedSize, uint32_t{INT32_MAX})), unpacked.data(),
                          static_cast<int32_t>(unpackedSize)))
        return kErrDepacking;
    bytes = std::move(unpacked);
    return nullptr;
}
