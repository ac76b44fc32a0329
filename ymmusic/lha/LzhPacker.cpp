#include "LzhPacker.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <utility>

namespace lha {
namespace {

constexpr uint32_t kMaxBlockSymbols = (1u << kBlockSizeBits) - 1;

constexpr int kHashBits = 15;
constexpr int kChainMask = 2 * kWindowSize - 1;
constexpr int kMaxChainSteps = 1024;
// Matches kept per position: each longer than the one before.
constexpr size_t kMaxMatchesPerPosition = 16;
// The positions a match of the greatest length covers are not searched,
// which keeps long runs cheap.
// Input is parsed in segments of this size, so the match lists stay small.
constexpr size_t kSegmentSize = 256 * 1024;
// Block splitting starts from blocks of this many symbols and merges
// neighbours while that saves bits.
constexpr uint32_t kInitialBlockSymbols = 256;
// What the parse assumes a symbol costs that the current code lacks.
constexpr uint32_t kUnusedSymbolBits = 15;
constexpr uint32_t kInfinity = std::numeric_limits<uint32_t>::max();

// One parsed symbol: a literal (length 1, value the byte) or a match
// (length 3..256, value the distance code: bytes back minus one).
struct Symbol {
    uint16_t length;
    uint16_t value;
};

struct Match {
    uint16_t length;
    uint16_t distance;
};

int distanceSymbol(uint32_t distance) { return distance == 0 ? 0 : std::bit_width(distance); }

class BitWriter {
public:
    void put(uint32_t value, int bits) {
        accumulator_ = (accumulator_ << bits) | (value & ((uint32_t{1} << bits) - 1));
        count_ += bits;
        while (count_ >= 8) {
            count_ -= 8;
            bytes_.push_back(static_cast<uint8_t>(accumulator_ >> count_));
        }
    }
    std::vector<uint8_t> finish() {
        if (count_ > 0) bytes_.push_back(static_cast<uint8_t>(accumulator_ << (8 - count_)));
        count_ = 0;
        return std::move(bytes_);
    }

private:
    std::vector<uint8_t> bytes_;
    uint64_t accumulator_ = 0;
    int count_ = 0;
};

struct BitCounter {
    void put(uint32_t, int bits) { total += static_cast<uint64_t>(bits); }
    uint64_t total = 0;
};

// Code lengths of an optimal prefix code limited to kMaxCodeLength bits.
// Fewer than two used symbols get no lengths; such sets are written in the
// one-symbol form.
template <size_t N>
std::array<uint8_t, N> huffmanLengths(const std::array<uint32_t, N>& frequencies) {
    std::array<uint8_t, N> lengths{};
    // Used symbols by ascending frequency, the symbol in the low bits.
    std::array<uint64_t, N> leaves;
    size_t used = 0;
    for (size_t i = 0; i < N; ++i)
        if (frequencies[i]) leaves[used++] = uint64_t{frequencies[i]} << 16 | i;
    if (used < 2) return lengths;
    std::sort(leaves.begin(), leaves.begin() + static_cast<std::ptrdiff_t>(used));

    // Two-queue construction: merged nodes come out in ascending weight, so
    // the next lightest is at the front of one of the two queues. Nodes
    // 0..used-1 are the leaves, the rest are merged nodes.
    std::array<uint64_t, 2 * N> weight;
    std::array<uint16_t, 2 * N> parent;
    for (size_t i = 0; i < used; ++i) weight[i] = leaves[i] >> 16;
    size_t nextLeaf = 0, nextMerged = used, end = used;
    const auto lightest = [&] {
        if (nextLeaf < used && (nextMerged >= end || weight[nextLeaf] <= weight[nextMerged])) return nextLeaf++;
        return nextMerged++;
    };
    while (end < 2 * used - 1) {
        const size_t a = lightest();
        const size_t b = lightest();
        weight[end] = weight[a] + weight[b];
        parent[a] = parent[b] = static_cast<uint16_t>(end);
        ++end;
    }
    // Depths from the root down, clamped to the limit and counted per length.
    std::array<uint8_t, 2 * N> depth;
    depth[end - 1] = 0;
    std::array<uint32_t, kMaxCodeLength + 1> count{};
    for (size_t node = end - 1; node-- > 0;) {
        depth[node] = static_cast<uint8_t>(std::min(depth[parent[node]] + 1, 255));
        if (node < used) ++count[std::min<int>(depth[node], kMaxCodeLength)];
    }
    // Clamping over-subscribes the code; deepen shorter codes until the Kraft
    // sum is exactly one again.
    uint64_t kraft = 0;
    for (int i = 1; i <= kMaxCodeLength; ++i) kraft += uint64_t{count[i]} << (kMaxCodeLength - i);
    while (kraft > (uint64_t{1} << kMaxCodeLength)) {
        --count[kMaxCodeLength];
        for (int i = kMaxCodeLength - 1; i >= 1; --i) {
            if (count[i]) {
                --count[i];
                count[i + 1] += 2;
                break;
            }
        }
        --kraft;
    }
    // The most frequent symbols get the shortest codes.
    size_t next = used;
    for (int length = 1; length <= kMaxCodeLength; ++length)
        for (uint32_t i = 0; i < count[length]; ++i) lengths[leaves[--next] & 0xFFFF] = static_cast<uint8_t>(length);
    return lengths;
}

// A canonical code as the decoder rebuilds it from the lengths, or the
// one-symbol form (single >= 0) that takes no bits per symbol.
template <size_t N>
struct Code {
    std::array<uint8_t, N> lengths{};
    std::array<uint16_t, N> codes{};
    int single = -1;

    explicit Code(const std::array<uint32_t, N>& frequencies) : lengths(huffmanLengths(frequencies)) {
        if (std::all_of(lengths.begin(), lengths.end(), [](uint8_t length) { return length == 0; })) {
            single = 0;
            for (size_t i = 0; i < N; ++i)
                if (frequencies[i]) single = static_cast<int>(i);
            return;
        }
        std::array<uint32_t, kMaxCodeLength + 1> count{};
        for (uint8_t length : lengths) ++count[length];
        std::array<uint32_t, kMaxCodeLength + 1> nextCode{};
        uint32_t start = 0;
        for (int length = 1; length <= kMaxCodeLength; ++length) {
            nextCode[length] = start >> (kMaxCodeLength - length);
            start += count[length] << (kMaxCodeLength - length);
        }
        for (size_t i = 0; i < N; ++i)
            if (lengths[i]) codes[i] = static_cast<uint16_t>(nextCode[lengths[i]]++);
    }
    template <class Sink>
    void put(Sink& out, int symbol) const {
        if (single < 0) out.put(codes[symbol], lengths[symbol]);
    }
    // Bits a symbol costs in a parse that uses this code.
    uint32_t cost(int symbol) const {
        if (single >= 0) return symbol == single ? 1 : kUnusedSymbolBits;
        return lengths[symbol] ? lengths[symbol] : kUnusedSymbolBits;
    }
};

struct Histogram {
    std::array<uint32_t, kCharSymbols> chars{};
    std::array<uint32_t, kDistanceSymbols> distances{};
    uint32_t symbols = 0;

    void add(const Symbol& symbol) {
        ++symbols;
        if (symbol.length == 1) {
            ++chars[symbol.value];
        } else {
            ++chars[symbol.length + kMatchSymbolBase];
            ++distances[distanceSymbol(symbol.value)];
        }
    }
    void add(const Histogram& other) {
        for (int i = 0; i < kCharSymbols; ++i) chars[i] += other.chars[i];
        for (int i = 0; i < kDistanceSymbols; ++i) distances[i] += other.distances[i];
        symbols += other.symbols;
    }
};

// One item of the char code lengths as the code-length set spells them:
// symbol 0 one zero, 1 a run of 3..18 zeros, 2 a run of 20..531 zeros,
// 3..18 the lengths 1..16.
struct LengthItem {
    uint8_t symbol;
    uint8_t extraBits;
    uint16_t extra;
};

std::vector<LengthItem> spellCharLengths(const std::array<uint8_t, kCharSymbols>& lengths, int count) {
    std::vector<LengthItem> items;
    int i = 0;
    while (i < count) {
        if (lengths[i]) {
            items.push_back({static_cast<uint8_t>(lengths[i] + 2), 0, 0});
            ++i;
            continue;
        }
        int run = 0;
        while (i + run < count && lengths[i + run] == 0) ++run;
        i += run;
        if (run == 19) {
            items.push_back({0, 0, 0});
            run = 18;
        }
        if (run <= 2) {
            for (int k = 0; k < run; ++k) items.push_back({0, 0, 0});
        } else if (run <= 18) {
            items.push_back({1, 4, static_cast<uint16_t>(run - 3)});
        } else {
            items.push_back({2, 9, static_cast<uint16_t>(run - 20)});
        }
    }
    return items;
}

template <size_t N>
int usedCount(const std::array<uint8_t, N>& lengths) {
    int count = static_cast<int>(N);
    while (count > 0 && lengths[count - 1] == 0) --count;
    return count;
}

// Lengths of the code-length and distance sets: 3 bits for 0..6, then
// 7 and up as "111", one 1-bit per step above 7 and a 0-bit.
template <class Sink, size_t N>
void putSmallLengths(Sink& out, const Code<N>& code, int countBits, int specialPosition) {
    if (code.single >= 0) {
        out.put(0, countBits);
        out.put(static_cast<uint32_t>(code.single), countBits);
        return;
    }
    const int count = usedCount(code.lengths);
    out.put(static_cast<uint32_t>(count), countBits);
    int i = 0;
    while (i < count) {
        const int length = code.lengths[i++];
        if (length < 7) {
            out.put(static_cast<uint32_t>(length), 3);
        } else {
            out.put(7, 3);
            out.put(((uint32_t{1} << (length - 7)) - 1) << 1, length - 6);
        }
        if (i == specialPosition) {
            int zeros = 0;
            while (zeros < 3 && i + zeros < count && code.lengths[i + zeros] == 0) ++zeros;
            out.put(static_cast<uint32_t>(zeros), 2);
            i += zeros;
        }
    }
}

// Everything of one block but its symbols.
struct BlockCodes {
    Code<kCharSymbols> chars;
    Code<kDistanceSymbols> distances;
    std::vector<LengthItem> charItems;
    int charCount = 0;
    Code<kCodeLengthSymbols> lengthCode;

    static std::array<uint32_t, kCodeLengthSymbols> itemFrequencies(const std::vector<LengthItem>& items) {
        std::array<uint32_t, kCodeLengthSymbols> frequencies{};
        for (const LengthItem& item : items) ++frequencies[item.symbol];
        return frequencies;
    }

    explicit BlockCodes(const Histogram& histogram)
        : chars(histogram.chars),
          distances(histogram.distances),
          charItems(chars.single < 0 ? spellCharLengths(chars.lengths, usedCount(chars.lengths))
                                     : std::vector<LengthItem>{}),
          charCount(usedCount(chars.lengths)),
          lengthCode(itemFrequencies(charItems)) {}

    template <class Sink>
    void putHeader(Sink& out, uint32_t symbols) const {
        out.put(symbols, kBlockSizeBits);
        if (chars.single >= 0) {
            out.put(0, kCodeLengthCountBits);
            out.put(0, kCodeLengthCountBits);
            out.put(0, kCharCountBits);
            out.put(static_cast<uint32_t>(chars.single), kCharCountBits);
        } else {
            putSmallLengths(out, lengthCode, kCodeLengthCountBits, 3);
            out.put(static_cast<uint32_t>(charCount), kCharCountBits);
            for (const LengthItem& item : charItems) {
                lengthCode.put(out, item.symbol);
                out.put(item.extra, item.extraBits);
            }
        }
        putSmallLengths(out, distances, kDistanceCountBits, -1);
    }

    uint64_t blockBits(const Histogram& histogram) const {
        BitCounter counter;
        putHeader(counter, histogram.symbols);
        uint64_t bits = counter.total;
        if (chars.single < 0)
            for (int i = 0; i < kCharSymbols; ++i) bits += uint64_t{histogram.chars[i]} * chars.lengths[i];
        for (int j = 0; j < kDistanceSymbols; ++j) {
            const uint32_t codeBits = distances.single < 0 ? distances.lengths[j] : 0;
            bits += uint64_t{histogram.distances[j]} * (codeBits + static_cast<uint32_t>(j > 0 ? j - 1 : 0));
        }
        return bits;
    }
};

uint64_t blockBits(const Histogram& histogram) { return BlockCodes(histogram).blockBits(histogram); }

// Bits per literal, per match length and per distance code (with its extra
// bits) that the parse minimises.
struct CostModel {
    std::array<uint32_t, 256> literal;
    std::array<uint32_t, kMaxMatch + 1> length;
    std::array<uint32_t, kDistanceSymbols> distance;

    explicit CostModel(const Histogram& histogram) {
        const BlockCodes codes(histogram);
        for (int c = 0; c < 256; ++c) literal[c] = codes.chars.cost(c);
        length[0] = length[1] = length[2] = kInfinity;
        for (int l = kMinMatch; l <= kMaxMatch; ++l) length[l] = codes.chars.cost(l + kMatchSymbolBase);
        for (int j = 0; j < kDistanceSymbols; ++j)
            distance[j] = codes.distances.cost(j) + static_cast<uint32_t>(j > 0 ? j - 1 : 0);
    }
};

// Hash chains over three-byte prefixes, nearest candidate first.
class MatchFinder {
public:
    MatchFinder(const uint8_t* data, size_t size)
        : data_(data), size_(size), head_(size_t{1} << kHashBits, -1), previous_(kChainMask + 1, -1) {}

    // Appends the matches at pos, each longer than the one before and at
    // the nearest distance reaching its length.
    void find(size_t pos, std::vector<Match>& out) const {
        const size_t limit = std::min<size_t>(kMaxMatch, size_ - pos);
        if (limit < kMinMatch) return;
        const uint8_t* here = data_ + pos;
        size_t best = kMinMatch - 1;
        const size_t first = out.size();
        int steps = kMaxChainSteps;
        for (int64_t candidate = head_[hash(pos)]; candidate >= 0 && steps-- > 0;
             candidate = previous_[candidate & kChainMask]) {
            const size_t back = pos - static_cast<size_t>(candidate);
            if (back > kWindowSize) break;
            const uint8_t* there = data_ + candidate;
            if (there[best] != here[best]) continue;
            size_t length = 0;
            while (length < limit && there[length] == here[length]) ++length;
            if (length <= best) continue;
            best = length;
            if (out.size() - first == kMaxMatchesPerPosition)
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(first));
            out.push_back({static_cast<uint16_t>(length), static_cast<uint16_t>(back - 1)});
            if (length == limit) break;
        }
    }
    void insert(size_t pos) {
        if (pos + kMinMatch > size_) return;
        int32_t& head = head_[hash(pos)];
        previous_[pos & kChainMask] = head;
        head = static_cast<int32_t>(pos);
    }

private:
    uint32_t hash(size_t pos) const {
        const uint32_t key = data_[pos] | uint32_t{data_[pos + 1]} << 8 | uint32_t{data_[pos + 2]} << 16;
        return (key * 2654435761u) >> (32 - kHashBits);
    }

    const uint8_t* data_;
    size_t size_;
    std::vector<int32_t> head_;
    std::vector<int32_t> previous_;
};

// One segment of the input with the matches at each of its positions.
class Segment {
public:
    Segment(const uint8_t* data, size_t begin, size_t end, MatchFinder& finder)
        : data_(data), begin_(begin), offsets_(end - begin + 1) {
        size_t skipUntil = begin;
        for (size_t pos = begin; pos < end; ++pos) {
            offsets_[pos - begin] = static_cast<uint32_t>(matches_.size());
            if (pos >= skipUntil) {
                finder.find(pos, matches_);
                const size_t found = matches_.size() - offsets_[pos - begin];
                if (found && matches_.back().length == kMaxMatch) skipUntil = pos + matches_.back().length;
            }
            finder.insert(pos);
        }
        offsets_.back() = static_cast<uint32_t>(matches_.size());
    }

    // The cheapest symbols for positions [from, to) of the segment under the
    // model: a shortest path over literal and match edges.
    std::vector<Symbol> parse(size_t from, size_t to, const CostModel& model) const {
        const size_t n = to - from;
        std::vector<uint32_t> cost(n + 1, kInfinity);
        std::vector<Symbol> choice(n + 1);
        cost[0] = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t base = cost[i];
            const uint8_t byte = data_[from + i];
            if (base + model.literal[byte] < cost[i + 1]) {
                cost[i + 1] = base + model.literal[byte];
                choice[i + 1] = {1, byte};
            }
            const size_t at = from + i - begin_;
            const size_t room = n - i;
            size_t previous = kMinMatch - 1;
            for (uint32_t m = offsets_[at]; m < offsets_[at + 1] && previous < room; ++m) {
                const Match match = matches_[m];
                const size_t longest = std::min<size_t>(match.length, room);
                const uint32_t distanceCost = base + model.distance[distanceSymbol(match.distance)];
                for (size_t length = previous + 1; length <= longest; ++length) {
                    const uint32_t total = distanceCost + model.length[length];
                    if (total < cost[i + length]) {
                        cost[i + length] = total;
                        choice[i + length] = {static_cast<uint16_t>(length), match.distance};
                    }
                }
                previous = longest;
            }
        }
        std::vector<Symbol> symbols;
        for (size_t i = n; i > 0; i -= choice[i].length) symbols.push_back(choice[i]);
        std::reverse(symbols.begin(), symbols.end());
        return symbols;
    }

    // Longest match at each step, unless the next position has a longer one.
    std::vector<Symbol> lazyParse(size_t from, size_t to) const {
        std::vector<Symbol> symbols;
        size_t pos = from;
        while (pos < to) {
            const Match here = longestAt(pos, to);
            if (here.length >= kMinMatch && !(pos + 1 < to && longestAt(pos + 1, to).length > here.length)) {
                symbols.push_back({here.length, here.distance});
                pos += here.length;
            } else {
                symbols.push_back({1, data_[pos]});
                ++pos;
            }
        }
        return symbols;
    }

private:
    Match longestAt(size_t pos, size_t to) const {
        const size_t at = pos - begin_;
        if (offsets_[at] == offsets_[at + 1]) return {0, 0};
        Match match = matches_[offsets_[at + 1] - 1];
        match.length = static_cast<uint16_t>(std::min<size_t>(match.length, to - pos));
        // A cut match keeps the nearest distance that still reaches it.
        for (uint32_t m = offsets_[at]; m < offsets_[at + 1]; ++m) {
            if (matches_[m].length >= match.length) {
                match.distance = matches_[m].distance;
                break;
            }
        }
        return match;
    }

    const uint8_t* data_;
    size_t begin_;
    std::vector<uint32_t> offsets_;
    std::vector<Match> matches_;
};

Histogram histogramOf(const Symbol* symbols, size_t count) {
    Histogram histogram;
    for (size_t i = 0; i < count; ++i) histogram.add(symbols[i]);
    return histogram;
}

struct Block {
    size_t begin, end;  // input positions
    std::vector<Symbol> symbols;
    Histogram histogram;
    uint64_t bits;
};

// Splits parsed symbols into blocks: start small, then merge the neighbours
// whose merge saves the most bits while any merge saves some.
std::vector<Block> splitIntoBlocks(const std::vector<Symbol>& symbols, size_t inputBegin) {
    struct Piece {
        size_t first, count;  // symbols
        Histogram histogram;
        uint64_t bits;
        int64_t saving;  // of merging with the next piece
    };
    std::vector<Piece> pieces;
    for (size_t first = 0; first < symbols.size(); first += kInitialBlockSymbols) {
        const size_t count = std::min<size_t>(kInitialBlockSymbols, symbols.size() - first);
        Piece piece{first, count, histogramOf(&symbols[first], count), 0, 0};
        piece.bits = blockBits(piece.histogram);
        pieces.push_back(piece);
    }
    const auto mergeSaving = [](const Piece& a, const Piece& b) -> int64_t {
        if (a.count + b.count > kMaxBlockSymbols) return -1;
        Histogram both = a.histogram;
        both.add(b.histogram);
        return static_cast<int64_t>(a.bits + b.bits) - static_cast<int64_t>(blockBits(both));
    };
    for (size_t i = 0; i + 1 < pieces.size(); ++i) pieces[i].saving = mergeSaving(pieces[i], pieces[i + 1]);
    if (!pieces.empty()) pieces.back().saving = -1;

    for (;;) {
        size_t best = 0;
        for (size_t i = 1; i < pieces.size(); ++i)
            if (pieces[i].saving > pieces[best].saving) best = i;
        if (pieces.empty() || pieces[best].saving <= 0) break;
        Piece& merged = pieces[best];
        merged.count += pieces[best + 1].count;
        merged.histogram.add(pieces[best + 1].histogram);
        merged.bits = blockBits(merged.histogram);
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(best) + 1);
        merged.saving = best + 1 < pieces.size() ? mergeSaving(merged, pieces[best + 1]) : -1;
        if (best > 0) pieces[best - 1].saving = mergeSaving(pieces[best - 1], merged);
    }

    std::vector<Block> blocks;
    size_t position = inputBegin;
    for (const Piece& piece : pieces) {
        Block block{position,
                    position,
                    {symbols.begin() + static_cast<std::ptrdiff_t>(piece.first),
                     symbols.begin() + static_cast<std::ptrdiff_t>(piece.first + piece.count)},
                    piece.histogram,
                    piece.bits};
        for (const Symbol& symbol : block.symbols) block.end += symbol.length;
        position = block.end;
        blocks.push_back(std::move(block));
    }
    return blocks;
}

void putBlock(BitWriter& out, const Block& block) {
    const BlockCodes codes(block.histogram);
    codes.putHeader(out, static_cast<uint32_t>(block.symbols.size()));
    for (const Symbol& symbol : block.symbols) {
        if (symbol.length == 1) {
            codes.chars.put(out, symbol.value);
            continue;
        }
        codes.chars.put(out, symbol.length + kMatchSymbolBase);
        const int j = distanceSymbol(symbol.value);
        codes.distances.put(out, j);
        if (j > 1) out.put(symbol.value - (uint32_t{1} << (j - 1)), j - 1);
    }
}

}  // namespace

std::vector<uint8_t> compressLh5(const uint8_t* data, size_t size) {
    BitWriter out;
    MatchFinder finder(data, size);
    for (size_t begin = 0; begin < size; begin += kSegmentSize) {
        const size_t end = std::min(size, begin + kSegmentSize);
        const Segment segment(data, begin, end, finder);

        // Statistics from a quick parse seed the cost model; two rounds of
        // the cheapest parse refine it.
        std::vector<Symbol> symbols = segment.lazyParse(begin, end);
        for (int round = 0; round < 2; ++round) {
            const std::vector<Symbol> next =
                segment.parse(begin, end, CostModel(histogramOf(symbols.data(), symbols.size())));
            symbols = next;
        }

        // Each block is parsed once more under its own codes, kept if smaller.
        for (Block& block : splitIntoBlocks(symbols, begin)) {
            for (int round = 0; round < 2; ++round) {
                std::vector<Symbol> reparsed = segment.parse(block.begin, block.end, CostModel(block.histogram));
                if (reparsed.size() > kMaxBlockSymbols) break;
                const Histogram histogram = histogramOf(reparsed.data(), reparsed.size());
                const uint64_t bits = blockBits(histogram);
                if (bits >= block.bits) break;
                block.symbols = std::move(reparsed);
                block.histogram = histogram;
                block.bits = bits;
            }
            putBlock(out, block);
        }
    }
    return out.finish();
}

std::vector<uint8_t> makeLhaArchive(const std::string& name, uint32_t dosTime, const uint8_t* data, size_t size) {
    const std::vector<uint8_t> packed = compressLh5(data, size);
    const size_t nameLength = std::min(name.size(), kMaxMemberName);
    const auto put32 = [](std::vector<uint8_t>& out, uint64_t value) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    std::vector<uint8_t> out{static_cast<uint8_t>(kHeaderSizeBeyondName + nameLength), 0};
    for (std::size_t i = 0; i < kMethodLength; ++i) out.push_back(static_cast<uint8_t>(kMethodLh5[i]));
    put32(out, packed.size());
    put32(out, size);
    put32(out, dosTime);
    out.push_back(kArchiveAttribute);
    out.push_back(0);  // header level
    out.push_back(static_cast<uint8_t>(nameLength));
    out.insert(out.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(nameLength));
    const uint16_t crc = crc16(data, size);
    out.push_back(static_cast<uint8_t>(crc));
    out.push_back(static_cast<uint8_t>(crc >> 8));
    out[kChecksumOffset] = headerChecksum(out.data(), out.size());
    out.insert(out.end(), packed.begin(), packed.end());
    out.push_back(0);
    return out;
}

}  // namespace lha
