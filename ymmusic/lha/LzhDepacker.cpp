/*
 * Decodes an lh5 stream of Huffman-coded blocks into a window that is handed to a sink chunk by
 * chunk. unpackTo resets the state and calls decodeChunk, which starts each chunk at window index
 * 0 and relies on the rest of the window still holding the previous chunk as history. Blocks and
 * matches may straddle a chunk end, so the codes left and the unfinished copy live in members.
 * startBlock rebuilds the tables whenever a block runs out, pulling bits through the same reader.
 */
#include "LzhDepacker.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

uint64_t loadBigEndian64(const uint8_t* p) {
    uint64_t value;
    std::memcpy(&value, p, sizeof value);
    return __builtin_bswap64(value);
}

// Unread bits sit at the top of the buffer, the next one in bit 63, so dropping n bits is a left
// shift. n has to stay below 64.
void consume(uint64_t& buffer, uint32_t& count, uint32_t n) {
    buffer <<= n;
    count -= n;
}

}  // namespace

bool LzhDepacker::unpack(const uint8_t* source, int32_t sourceSize, uint8_t* destination, int32_t destinationSize) {
    return unpackTo(source, sourceSize, destinationSize, [&destination](const uint8_t* bytes, int32_t size) {
        std::memcpy(destination, bytes, static_cast<size_t>(size));
        destination += size;
    });
}

// Negative sizes count as 0, and a destinationSize of 0 succeeds without decoding a block. On
// failure the sink has already received the chunks before the bad one, but nothing of the chunk
// that failed.
bool LzhDepacker::unpackTo(const uint8_t* source, int32_t sourceSize, int32_t destinationSize, const Sink& sink) {
    source_ = source;
    sourceLeft_ = std::max(sourceSize, 0);
    destinationLeft_ = std::max(destinationSize, 0);
    failed_ = false;
    stagingFill_ = 0;
    stagingIndex_ = 0;
    // A well-formed stream never reads a window byte before writing it;
    // zeroing keeps a malformed one deterministic.
    std::memset(window_, 0, sizeof window_);
    bits_ = {};
    refill(bits_);
    blockCodesLeft_ = 0;
    copyRemaining_ = 0;

    while (destinationLeft_ > 0) {
        // Every chunk but the last fills the whole window, which is what makes index 0 the right
        // place for the next one to start.
        const int32_t n = std::min(destinationLeft_, int32_t{kWindowSize});
        if (!decodeChunk(n)) {
            failed_ = true;
            break;
        }
        sink(window_, n);
        destinationLeft_ -= n;
    }
    return !failed_;
}

uint8_t LzhDepacker::fetchByte() {
    if (stagingIndex_ >= stagingFill_) {
        stagingIndex_ = 0;
        stagingFill_ = std::min(sourceLeft_, int32_t{kStagingRefill});
        if (stagingFill_ > 0) std::memcpy(staging_, source_, static_cast<size_t>(stagingFill_));
        source_ += stagingFill_;
        sourceLeft_ -= stagingFill_;
    }
    if (stagingIndex_ < stagingFill_) return staging_[stagingIndex_++];
    return 0;  // past the end of the input: zero bits
}

// Tops the reader up to at least 57 bits: one symbol, a distance and its
// extra bits need at most 44.
void LzhDepacker::refill(BitReader& bits) {
    if (bits.count > 56) return;
    if (stagingIndex_ + 8 <= stagingFill_) {
        // With 13 bits held, the load fills the 51 below them, the index moves 6 whole bytes and
        // count becomes 13 | 56 = 61. The 3 bits beyond count are real input too; the next refill
        // ORs the same values over them.
        bits.buffer |= loadBigEndian64(staging_ + stagingIndex_) >> bits.count;
        stagingIndex_ += static_cast<int32_t>((63 - bits.count) >> 3);
        bits.count |= 56;
        return;
    }
    bits = refillSlowly(bits);
}

// Byte by byte, across a refill of the staging block or past the input.
LzhDepacker::BitReader LzhDepacker::refillSlowly(BitReader bits) {
    while (bits.count <= 56) {
        bits.buffer |= static_cast<uint64_t>(fetchByte()) << (56 - bits.count);
        bits.count += 8;
    }
    return bits;
}

uint32_t LzhDepacker::takeBits(int n) {
    refill(bits_);
    // A shift by 64 is undefined, hence the separate case for n = 0.
    const uint32_t value = n ? static_cast<uint32_t>(bits_.buffer >> (64 - n)) : 0;
    consume(bits_.buffer, bits_.count, static_cast<uint32_t>(n));
    return value;
}

// Copies as much of the pending match as fits before n and returns the new write index. What is
// left over stays in copyRemaining_ and copySource_ for the next chunk.
int32_t LzhDepacker::copyMatch(int32_t r, int32_t n) {
    int32_t length = std::min(copyRemaining_, n - r);
    copyRemaining_ -= length;
    uint32_t from = copySource_;
    // Masking makes the difference right across the wrap: r = 0 with the source at the last window
    // byte gives 1, a run of one repeated byte.
    const uint32_t back = (static_cast<uint32_t>(r) - from) & kWindowMask;
    if (back == 1) {
        std::memset(window_ + r, window_[from], static_cast<size_t>(length));
        r += length;
        from = (from + static_cast<uint32_t>(length)) & kWindowMask;
        length = 0;
    }
    while (length > 0) {
        const int32_t piece = std::min(length, kWindowSize - static_cast<int32_t>(from));
        uint8_t* to = window_ + r;
        const uint8_t* in = window_ + from;
        int32_t i = 0;
        // Eight at a time only where every byte read was written before it.
        if (back >= 8 || from > static_cast<uint32_t>(r)) {
            for (; i + 8 <= piece; i += 8) {
                uint64_t eight;
                std::memcpy(&eight, in + i, 8);
                std::memcpy(to + i, &eight, 8);
            }
        }
        // Close overlaps rely on this byte order: with back = 3 the fourth byte copied is the
        // first one just written.
        for (; i < piece; ++i) to[i] = in[i];
        r += piece;
        length -= piece;
        from = (from + static_cast<uint32_t>(piece)) & kWindowMask;
    }
    copySource_ = from;
    return r;
}

// The reader's state is held in locals here: stores into the window could
// otherwise alias it and force a reload after every byte.
bool LzhDepacker::decodeChunk(int32_t n) {
    int32_t r = 0;
    if (copyRemaining_ > 0) {
        r = copyMatch(0, n);
        if (r == n) return true;
    }
    uint8_t* const window = window_;
    uint64_t buffer = 0;
    uint32_t count = 0;
    int32_t index = 0;
    int32_t fastLimit = 0;
    uint16_t codesLeft = 0;
    const auto load = [&] {
        buffer = bits_.buffer;
        count = bits_.count;
        index = stagingIndex_;
        fastLimit = stagingFill_ - 8;
        codesLeft = blockCodesLeft_;
    };
    const auto store = [&] {
        bits_ = {buffer, count};
        stagingIndex_ = index;
        blockCodesLeft_ = codesLeft;
    };
    const auto refill = [&] {
        if (count > 56) return;
        if (index <= fastLimit) {
            buffer |= loadBigEndian64(staging_ + index) >> count;
            index += static_cast<int32_t>((63 - count) >> 3);
            count |= 56;
            return;
        }
        // fetchByte works on stagingIndex_ and may reload the staging block, so the index goes out
        // to the member first, and both it and fastLimit are taken afresh afterwards.
        stagingIndex_ = index;
        const BitReader topped = refillSlowly({buffer, count});
        buffer = topped.buffer;
        count = topped.count;
        index = stagingIndex_;
        fastLimit = stagingFill_ - 8;
    };

    load();
    while (r < n) {
        refill();
        if (codesLeft == 0) {
            store();
            if (!startBlock()) return false;
            load();
            refill();
        }
        // As many symbols as the bits at hand surely hold.
        do {
            // The loop goes on while 16 bits remain, enough for the longest char code; with fewer,
            // the outer loop refills first.
            --codesLeft;
            // A value of kCharSymbols or more is a tree node, and the bits just below the table
            // index choose right or left until a symbol is reached.
            uint32_t c = charLookup_[buffer >> (64 - kCharTableBits)];
            for (uint64_t test = uint64_t{1} << (63 - kCharTableBits); c >= kCharSymbols; test >>= 1)
                c = (buffer & test) ? treeRight_[c] : treeLeft_[c];
            consume(buffer, count, charCodeLengths_[c]);
            if (c < 256) {
                window[r++] = static_cast<uint8_t>(c);
                continue;
            }
            // 28 bits cover a 16-bit distance code and 12 extra bits.
            if (count < 28) refill();
            uint32_t j = smallLookup_[buffer >> (64 - kSmallTableBits)];
            for (uint64_t test = uint64_t{1} << (63 - kSmallTableBits); j >= kDistanceSymbols; test >>= 1)
                j = (buffer & test) ? treeRight_[j] : treeLeft_[j];
            consume(buffer, count, smallCodeLengths_[j]);
            uint32_t distance = j;
            if (j > 0) {
                const uint32_t extra = j - 1;
                // j = 4 has 3 extra bits: 101 gives 8 + 5 = 13, which means 14 bytes back. The
                // shift is split in two because extra may be 0, and a single shift by 64 would be
                // undefined.
                distance = (uint32_t{1} << extra) + static_cast<uint32_t>((buffer >> 32) >> (32 - extra));
                consume(buffer, count, extra);
            }
            const uint32_t from = (static_cast<uint32_t>(r) - distance - 1) & kWindowMask;
            const int32_t length = static_cast<int32_t>(c) - lha::kMatchSymbolBase;
            // A match inside the chunk, eight bytes at a time where no byte
            // is read before it is written: the store past its end is undone.
            if (r + length + 8 <= n && static_cast<int32_t>(from) + length + 8 <= kWindowSize &&
                (distance >= 7 || from > static_cast<uint32_t>(r))) {
                uint8_t* to = window + r;
                const uint8_t* in = window + from;
                // Copying in eights overshoots: a length of 10 stores 16 bytes. The bytes past the
                // match may still be history from the previous chunk that a later match reads, so
                // they are saved and put back.
                uint64_t after;
                std::memcpy(&after, to + length, 8);
                for (int32_t i = 0; i < length; i += 8) {
                    uint64_t eight;
                    std::memcpy(&eight, in + i, 8);
                    std::memcpy(to + i, &eight, 8);
                }
                std::memcpy(to + length, &after, 8);
                r += length;
                continue;
            }
            copyRemaining_ = length;
            copySource_ = from;
            r = copyMatch(r, n);
        } while (count >= 16 && codesLeft != 0 && r < n);
    }
    store();
    return true;
}

// The order is fixed by the stream and by shared storage: the code-length set sits in the small
// tables while readCharLengths decodes with it, then the distance set overwrites it.
bool LzhDepacker::startBlock() {
    blockCodesLeft_ = static_cast<uint16_t>(takeBits(lha::kBlockSizeBits));
    if (!readSmallLengths(kCodeLengthSymbols, lha::kCodeLengthCountBits, 3) || !readCharLengths() ||
        !readSmallLengths(kDistanceSymbols, lha::kDistanceCountBits, -1)) {
        failed_ = true;
        return false;
    }
    return true;
}

// A count of 0 announces a set of one symbol. Every table entry then holds that symbol and its
// length is 0, so decoding it takes no bits.
bool LzhDepacker::readSmallLengths(int symbolCount, int countBits, int specialPosition) {
    const int k = static_cast<int>(takeBits(countBits));
    if (k == 0) {
        const uint32_t only = takeBits(countBits);
        if (only >= static_cast<uint32_t>(symbolCount)) return false;
        std::memset(smallCodeLengths_, 0, static_cast<size_t>(symbolCount));
        std::fill(std::begin(smallLookup_), std::end(smallLookup_), static_cast<uint16_t>(only));
        return true;
    }
    if (k > symbolCount) return false;
    int i = 0;
    while (i < k) {
        refill(bits_);
        const uint32_t top = static_cast<uint32_t>(bits_.buffer >> 48);
        // Lengths 0 to 6 take 3 bits; from 7 on, each further 1 adds one: 111110 is 7 + 2 = 9 and
        // takes 9 - 3 = 6 bits.
        uint32_t c = top >> 13;
        if (c == 7) {
            for (uint32_t test = 1u << 12; top & test; test >>= 1) ++c;
        }
        if (c > lha::kMaxCodeLength) return false;
        consume(bits_.buffer, bits_.count, c < 7 ? 3 : c - 3);
        smallCodeLengths_[i++] = static_cast<uint8_t>(c);
        // After the third length of the code-length set comes a 2-bit count of zero lengths, which
        // may carry i past k.
        if (i == specialPosition) {
            for (uint32_t zeros = takeBits(2); zeros > 0; --zeros) smallCodeLengths_[i++] = 0;
        }
    }
    while (i < symbolCount) smallCodeLengths_[i++] = 0;
    return buildTable(symbolCount, smallCodeLengths_, kSmallTableBits, smallLookup_);
}

bool LzhDepacker::readCharLengths() {
    const int k = static_cast<int>(takeBits(lha::kCharCountBits));
    if (k == 0) {
        const uint32_t only = takeBits(lha::kCharCountBits);
        if (only >= kCharSymbols) return false;
        std::memset(charCodeLengths_, 0, sizeof charCodeLengths_);
        std::fill(std::begin(charLookup_), std::end(charLookup_), static_cast<uint16_t>(only));
        return true;
    }
    if (k > kCharSymbols) return false;
    int i = 0;
    while (i < k) {
        refill(bits_);
        uint32_t c = smallLookup_[bits_.buffer >> (64 - kSmallTableBits)];
        // The small tables hold the code-length set at this point, so nodes start at
        // kCodeLengthSymbols here, not at kDistanceSymbols.
        for (uint64_t test = uint64_t{1} << (63 - kSmallTableBits); c >= kCodeLengthSymbols; test >>= 1)
            c = (bits_.buffer & test) ? treeRight_[c] : treeLeft_[c];
        consume(bits_.buffer, bits_.count, smallCodeLengths_[c]);
        if (c > 2) {
            charCodeLengths_[i++] = static_cast<uint8_t>(c - 2);
            continue;
        }
        const int zeros = c == 0 ? 1 : c == 1 ? static_cast<int>(takeBits(4)) + 3 : static_cast<int>(takeBits(9)) + 20;
        if (zeros > kCharSymbols - i) return false;
        std::memset(charCodeLengths_ + i, 0, static_cast<size_t>(zeros));
        i += zeros;
    }
    std::memset(charCodeLengths_ + i, 0, static_cast<size_t>(kCharSymbols - i));
    return buildTable(kCharSymbols, charCodeLengths_, kCharTableBits, charLookup_);
}

// Canonical Huffman decoder: codes up to tableBits long are resolved by one
// table access, longer ones continue through treeLeft/treeRight nodes
// numbered from symbolCount upward. Only complete codes are accepted: an
// incomplete one would leave entries unset and an over-subscribed one would
// run past the table, so both fail. A set with no codes at all decodes to
// symbol 0 without consuming bits.
bool LzhDepacker::buildTable(int symbolCount, const uint8_t* lengths, int tableBits, uint16_t* table) {
    const uint32_t tableSize = uint32_t{1} << tableBits;
    uint32_t count[17] = {};
    for (int i = 0; i < symbolCount; ++i) ++count[lengths[i]];

    uint32_t start[18];
    start[1] = 0;
    // Codes are kept left-aligned in 16 bits, so start[17] adds up the code space used: lengths 1,
    // 2, 2 give 32768 + 16384 + 16384 = 65536, a complete code.
    for (int i = 1; i <= 16; ++i) start[i + 1] = start[i] + (count[i] << (16 - i));
    if (start[17] == 0) {
        std::fill(table, table + tableSize, uint16_t{0});
        return true;
    }
    if (start[17] != (uint32_t{1} << 16)) return false;

    const int jut = 16 - tableBits;
    uint32_t weight[17];
    for (int i = 1; i <= tableBits; ++i) {
        start[i] >>= jut;
        weight[i] = uint32_t{1} << (tableBits - i);
    }
    for (int i = tableBits + 1; i <= 16; ++i) weight[i] = uint32_t{1} << (16 - i);

    const uint32_t firstLong = start[tableBits + 1] >> jut;
    // The entries of long codes are cleared because 0 stands for a node not yet allocated in the
    // loop below.
    if (firstLong != 0 && firstLong != tableSize) std::fill(table + firstLong, table + tableSize, uint16_t{0});

    // The char and distance trees share treeLeft_ and treeRight_ during decoding. A complete code
    // over n symbols has fewer than n inner nodes, so the distance nodes stay below twice
    // kDistanceSymbols, short of where the char nodes begin.
    uint16_t nextNode = static_cast<uint16_t>(symbolCount);
    const uint32_t nodeTest = uint32_t{1} << (15 - tableBits);
    for (int symbol = 0; symbol < symbolCount; ++symbol) {
        const int length = lengths[symbol];
        if (length == 0) continue;
        uint32_t code = start[length];
        const uint32_t next = code + weight[length];
        if (length <= tableBits) {
            std::fill(table + code, table + next, static_cast<uint16_t>(symbol));
        } else {
            // Bits beyond tableBits are followed one by one; shifting code left brings the next
            // one under nodeTest.
            uint16_t* entry = &table[code >> jut];
            for (int step = length - tableBits; step > 0; --step) {
                if (*entry == 0) {
                    treeLeft_[nextNode] = 0;
                    treeRight_[nextNode] = 0;
                    *entry = nextNode++;
                }
                entry = (code & nodeTest) ? &treeRight_[*entry] : &treeLeft_[*entry];
                code <<= 1;
            }
            *entry = static_cast<uint16_t>(symbol);
        }
        start[length] = next;
    }
    return true;
}
