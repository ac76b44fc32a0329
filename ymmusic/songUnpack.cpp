// The archive-member check of every load: a song packed as the first member
// of an LHA archive (level-0 header, "-lh5-") is unpacked into a new buffer;
// any other data pass through untouched.
#include "LhaMember.h"
#include "LzhDepacker.h"
#include "YmMusic.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

uint8_t* YmMusic::unpackArchivedSong(uint8_t* buffer, uint32_t loadedSize) {
    const LhaMember member = findLhaMember(buffer, loadedSize);
    if (member.kind == LhaMember::NoMember) return buffer;
    if (member.kind == LhaMember::WrongLevel) {
        std::free(buffer);
        reportError("LHARC Header must be 0 !");
        return nullptr;
    }

    const uint32_t unpackedSize = member.unpackedSize;
    songDataSize = static_cast<int32_t>(std::min(unpackedSize, uint32_t{INT32_MAX}));
    // An empty member unpacks to an empty song, which the format decoder
    // then refuses; one spare byte keeps the buffer a real allocation.
    uint8_t* unpacked = unpackedSize <= kMaxSongBytes
                            ? static_cast<uint8_t*>(std::malloc(std::max(unpackedSize, uint32_t{1})))
                            : nullptr;
    std::unique_ptr<LzhDepacker> depacker(unpacked ? new (std::nothrow) LzhDepacker : nullptr);
    if (!depacker) {
        std::free(unpacked);
        std::free(buffer);
        reportError("MALLOC Failed !");
        return nullptr;
    }

    if (!depacker->unpack(buffer + member.dataOffset, static_cast<int32_t>(std::min(member.packedSize, uint32_t{INT32_MAX})),
                          unpacked, static_cast<int32_t>(unpackedSize))) {
        std::free(unpacked);
        unpacked = nullptr;
        reportError("LH5 Depacking Error !");
    }
    std::free(buffer);
    return unpacked;
}
