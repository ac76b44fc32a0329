// Decoder of "-lh5-" compressed data: LZ77 over an 8,192-byte window with
// canonical Huffman codes that change block by block. All state lives in
// fixed-size members; one instance serves one unpack call.
#pragma once

#include "LhaFormat.h"

#include <cstdint>
#include <functional>

class LzhDepacker {
public:
    // Receives the decoded bytes in order, in pieces of at most the window
    // size; the bytes are valid during the call only.
    using Sink = std::function<void(const uint8_t* bytes, int32_t size)>;

    // Decodes exactly destinationSize bytes, reading at most sourceSize bytes;
    // input past the end reads as zero bits. False when a block's code
    // lengths are inconsistent or break the sizes of their set.
    bool unpack(const uint8_t* source, int32_t sourceSize, uint8_t* destination, int32_t destinationSize);
    // The same decode, handing the bytes to sink instead of a buffer of
    // their whole size; sink has the bytes up to a failure.
    bool unpackTo(const uint8_t* source, int32_t sourceSize, int32_t destinationSize, const Sink& sink);

private:
    static constexpr int kWindowSize = lha::kWindowSize;
    static constexpr uint32_t kWindowMask = kWindowSize - 1;
    static constexpr int kStagingSize = 4096;
    static constexpr int kStagingRefill = 4064;
    static constexpr int kCharSymbols = lha::kCharSymbols;
    static constexpr int kCodeLengthSymbols = lha::kCodeLengthSymbols;
    static constexpr int kDistanceSymbols = lha::kDistanceSymbols;
    static constexpr int kCharTableBits = 12;
    static constexpr int kSmallTableBits = 8;
    static constexpr int kTreeSize = 2 * kCharSymbols - 1;

    // The next bits of the stream, most significant first. Bits below the
    // counted ones are already the true following stream bits or zero.
    struct BitReader {
        uint64_t buffer;
        uint32_t count;
    };

    uint8_t fetchByte();
    void refill(BitReader& bits);
    BitReader refillSlowly(BitReader bits);
    uint32_t takeBits(int n);
    bool decodeChunk(int32_t n);
    int32_t copyMatch(int32_t r, int32_t n);
    bool startBlock();
    bool readSmallLengths(int symbolCount, int countBits, int specialPosition);
    bool readCharLengths();
    bool buildTable(int symbolCount, const uint8_t* lengths, int tableBits, uint16_t* table);

    const uint8_t* source_ = nullptr;
    int32_t sourceLeft_ = 0;
    int32_t destinationLeft_ = 0;

    uint8_t staging_[kStagingSize + 8];
    int32_t stagingFill_ = 0;
    int32_t stagingIndex_ = 0;

    uint8_t window_[kWindowSize];
    BitReader bits_{};
    uint16_t blockCodesLeft_ = 0;
    int32_t copyRemaining_ = 0;
    uint32_t copySource_ = 0;

    uint8_t charCodeLengths_[kCharSymbols];
    uint8_t smallCodeLengths_[kCodeLengthSymbols];
    uint16_t charLookup_[1 << kCharTableBits];
    uint16_t smallLookup_[1 << kSmallTableBits];
    uint16_t treeLeft_[kTreeSize];
    uint16_t treeRight_[kTreeSize];
    bool failed_ = false;
};
