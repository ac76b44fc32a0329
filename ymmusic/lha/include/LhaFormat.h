// The LHA archive layout this library reads and writes: members with a
// level-0 header, compressed with the "-lh5-" method, and the constants of
// that method's LZ77 + Huffman stream. The depacker, the member reader and
// the packer all take their numbers from here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lha {

// A level-0 member header; multi-byte fields are little-endian.
//   0  header size (bytes after this field and the checksum)
//   1  checksum: the low byte of the sum of the header bytes from offset 2
//   2  method, five characters such as "-lh5-"
//   7  packed size       11  unpacked size       15  MS-DOS time stamp
//  19  file attribute    20  header level        21  name length N
//  22  name (N bytes), then the CRC-16 of the unpacked data (2 bytes)
// The compressed data start right after the CRC.
constexpr uint32_t kHeaderSizeOffset = 0;
constexpr uint32_t kChecksumOffset = 1;
constexpr uint32_t kMethodOffset = 2;
constexpr uint32_t kPackedSizeOffset = 7;
constexpr uint32_t kUnpackedSizeOffset = 11;
constexpr uint32_t kTimeStampOffset = 15;
constexpr uint32_t kAttributeOffset = 19;
constexpr uint32_t kLevelOffset = 20;
constexpr uint32_t kNameLengthOffset = 21;
constexpr uint32_t kNameOffset = 22;
constexpr uint32_t kCrcSize = 2;
constexpr uint32_t kFixedHeaderSize = kNameOffset;
// The whole header, and so the data offset, is this plus N bytes.
constexpr uint32_t kDataOffsetBeyondName = kNameOffset + kCrcSize;
// The header size byte counts from offset 2 to the CRC: this plus N.
constexpr uint32_t kHeaderSizeBeyondName = kDataOffsetBeyondName - kMethodOffset;
// Longest name whose header size still fits its byte.
constexpr std::size_t kMaxMemberName = 255 - kHeaderSizeBeyondName;

constexpr char kMethodLh5[] = "-lh5-";
constexpr std::size_t kMethodLength = 5;
constexpr uint8_t kArchiveAttribute = 0x20;

// CRC-16 of member data (polynomial 0x8005, reflected, initial value 0).
// Passing the CRC of the bytes before as crc continues it over data.
uint16_t crc16(const uint8_t* data, std::size_t size, uint16_t crc = 0);
// The header checksum: the low byte of the sum of the header bytes from
// kMethodOffset up to headerEnd (the end of the CRC).
uint8_t headerChecksum(const uint8_t* header, std::size_t headerEnd);

// The "-lh5-" stream.
constexpr int kWindowSize = 8192;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 256;
// Literal/length symbols: 256 bytes, then a match of length l as symbol
// l + kMatchSymbolBase.
constexpr int kMatchSymbolBase = 256 - kMinMatch;
constexpr int kCharSymbols = kMaxMatch + kMatchSymbolBase + 1;
constexpr int kCodeLengthSymbols = 19;
constexpr int kDistanceSymbols = 14;
constexpr int kMaxCodeLength = 16;
// Bits of the field counting a block's symbols, and of the set counts.
constexpr int kBlockSizeBits = 16;
constexpr int kCharCountBits = 9;
constexpr int kCodeLengthCountBits = 5;
constexpr int kDistanceCountBits = 4;

}  // namespace lha
