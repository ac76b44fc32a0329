// The archive-member check of every load: a song packed as the first member
// of an LHA archive (level-0 header, "-lh5-") is unpacked into a new buffer;
// any other data pass through untouched.
#include "LzhDepacker.h"
#include "YmMusic.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Offsets in a level-0 member header; multi-byte fields are little-endian.
constexpr uint32_t kMethodOffset = 2;
constexpr uint32_t kPackedSizeOffset = 7;
constexpr uint32_t kUnpackedSizeOffset = 11;
constexpr uint32_t kLevelOffset = 20;
constexpr uint32_t kNameLengthOffset = 21;
constexpr uint32_t kFixedHeaderSize = 22;
// The name is followed by the CRC-16 of the data, which is not checked.
constexpr uint32_t kDataOffsetBeyondName = 24;

uint32_t readLittleEndian32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

uint8_t* YmMusic::unpackArchivedSong(uint8_t* buffer, uint32_t loadedSize) {
    if (loadedSize < kFixedHeaderSize || buffer[0] == 0 || std::memcmp(buffer + kMethodOffset, "-lh5-", 5) != 0)
        return buffer;
    const uint32_t dataOffset = kDataOffsetBeyondName + buffer[kNameLengthOffset];
    if (loadedSize < dataOffset) return buffer;

    if (buffer[kLevelOffset] != 0) {
        std::free(buffer);
        reportError("LHARC Header must be 0 !");
        return nullptr;
    }

    const uint32_t unpackedSize = readLittleEndian32(buffer + kUnpackedSizeOffset);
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

    const uint32_t packedSize = std::min(readLittleEndian32(buffer + kPackedSizeOffset), loadedSize - dataOffset);
    if (!depacker->unpack(buffer + dataOffset, static_cast<int32_t>(std::min(packedSize, uint32_t{INT32_MAX})),
                          unpacked, static_cast<int32_t>(unpackedSize))) {
        std::free(unpacked);
        unpacked = nullptr;
        reportError("LH5 Depacking Error !");
    }
    std::free(buffer);
    return unpacked;
}
