/*
 * Feeds LzhDepacker with archives made by another packer and with streams written bit by bit
 * through BitWriter. The handmade blocks follow the order the decoder reads: a 16-bit symbol
 * count, the code-length set, the char set, the distance set, then the coded symbols. A wrong
 * field width in one put shifts everything after it. The depack helper uses a new depacker for
 * each stream and takes the wanted output length from the size of the vector it is given.
 */
#include "BitWriter.h"
#include "Fixtures.h"
#include "LzhDepacker.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

bool depack(const std::vector<uint8_t>& source, std::vector<uint8_t>& out) {
    auto depacker = std::make_unique<LzhDepacker>();
    return depacker->unpack(source.data(), static_cast<int32_t>(source.size()), out.data(),
                            static_cast<int32_t>(out.size()));
}

// A block whose three sets each hold one symbol: every code is that symbol
// and takes no bits.
void singleSymbolBlock(BitWriter& w, uint32_t count, uint32_t symbol, uint32_t distance = 0) {
    w.put(count, 16);
    w.put(0, 5);
    w.put(0, 5);
    w.put(0, 9);
    w.put(symbol, 9);
    w.put(0, 4);
    w.put(distance, 4);
}

TEST(LzhDepacker, DecodesJlhaArchivesByteForByte) {
    for (const Fixture& fixture : kFixtures) {
        SCOPED_TRACE(fixture.archive);
        const std::vector<uint8_t> archive = readFixture(fixture.archive);
        const std::vector<uint8_t> original = readFixture(fixture.original);
        ASSERT_GT(archive.size(), 30u);
        // More than 8192 bytes, so that decoding has to go on past the first chunk.
        ASSERT_GT(original.size(), 8192u);
        const std::vector<uint8_t> data(archive.begin() + memberDataOffset(archive),
                                        archive.begin() + memberDataOffset(archive) + memberPackedSize(archive));
        std::vector<uint8_t> out(original.size());
        ASSERT_TRUE(depack(data, out));
        EXPECT_EQ(out, original);
    }
}

TEST(LzhDepacker, SingleSymbolSetsConsumeNoBits) {
    BitWriter w;
    singleSymbolBlock(w, 3, 'A');
    // This header starts at bit 52, in the middle of a byte. Had the three 'A' symbols taken even
    // one bit, it would be read from the wrong place.
    singleSymbolBlock(w, 2, 'B');
    std::vector<uint8_t> out(5);
    ASSERT_TRUE(depack(w.bytes(), out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "AAABB");
}

TEST(LzhDepacker, InputPastTheEndReadsAsZeroBits) {
    // All-zero bits make a block of one-symbol sets that emit literal 0.
    std::vector<uint8_t> out(20000, 0xEE);
    ASSERT_TRUE(depack({}, out));
    EXPECT_EQ(out, std::vector<uint8_t>(20000, 0));
}

TEST(LzhDepacker, MatchCutByTheChunkEndGoesOnInTheNextChunk) {
    // Literal 'x' (code 0), literal 'y' (10) and a 256-byte match (11) at
    // distance 0. 'x' and 32 matches end one byte into the second chunk; 'y'
    // must come after that byte.
    BitWriter w;
    w.put(34, 16);
    w.put(5, 5);  // code-length set: symbols 2, 3, 4 with lengths 1, 2, 2
    w.put(0, 3);
    w.put(0, 3);
    w.put(1, 3);
    // After the third code length comes a 2-bit field with the number of zero lengths to skip,
    // here none.
    w.put(0, 2);
    w.put(2, 3);
    w.put(2, 3);
    // Lengths follow for symbols 0 to 509. Code-length symbol 2 is a zero run of 20 plus a 9-bit
    // value: 100 + 20 = 120 reaches 'x', and 367 + 20 = 387 leads from 122 to 509. Symbols 3 and 4
    // mean lengths 1 and 2.
    w.put(510, 9);
    w.put(0b0, 1);  // 120 zero lengths
    w.put(100, 9);
    w.put(0b10, 2);  // 'x': 1
    w.put(0b11, 2);  // 'y': 2
    w.put(0b0, 1);   // 387 zero lengths
    w.put(367, 9);
    w.put(0b11, 2);  // symbol 509: 2
    w.put(0, 4);
    w.put(0, 4);
    w.put(0b0, 1);
    // Symbol 509 is a match of 509 - 256 + 3 = 256 bytes, so the output stands at 1 + 32 x 256 =
    // 8193 before 'y'.
    for (int i = 0; i < 32; ++i) w.put(0b11, 2);
    w.put(0b10, 2);

    std::vector<uint8_t> out(8194);
    ASSERT_TRUE(depack(w.bytes(), out));
    std::vector<uint8_t> expected(8194, 'x');
    expected.back() = 'y';
    EXPECT_EQ(out, expected);
}

TEST(LzhDepacker, SetWithoutCodesReplacesThePreviousTable) {
    BitWriter w;
    singleSymbolBlock(w, 1, 'A');
    w.put(1, 16);
    w.put(3, 5);  // code-length set: three zero lengths
    w.put(0, 3);
    w.put(0, 3);
    w.put(0, 3);
    w.put(0, 2);
    // The char set ends up without codes and yields symbol 0. A table left over from the first
    // block would give a second 'A'.
    w.put(5, 9);  // five zero char lengths, each a code of no bits
    w.put(0, 4);
    w.put(0, 4);
    std::vector<uint8_t> out(2);
    ASSERT_TRUE(depack(w.bytes(), out));
    EXPECT_EQ(out, (std::vector<uint8_t>{'A', 0}));
}

TEST(LzhDepacker, RefusesStreamsThatBreakTheirSets) {
    const auto codeLengthsOnly = [](BitWriter& w) {
        w.put(1, 16);
        w.put(0, 5);
        w.put(0, 5);
    };
    const auto throughChars = [&](BitWriter& w) {
        codeLengthsOnly(w);
        w.put(0, 9);
        w.put('A', 9);
    };
    // Besides counts and symbols out of range, these are sets whose codes do not exactly fill the
    // code space. On a scale where a full set sums to 65,536, four codes of length 1 make 131,072
    // and 510 make 16,711,680. Both are 0 in 16 bits, just like a full set, so a 16-bit total
    // could not tell them apart.
    const struct {
        const char* name;
        std::function<void(BitWriter&)> write;
    } cases[] = {
        {"code-length count above 19", [](BitWriter& w) { w.put(1, 16), w.put(20, 5); }},
        {"char count above 510", [&](BitWriter& w) { codeLengthsOnly(w), w.put(511, 9); }},
        {"distance count above 14", [&](BitWriter& w) { throughChars(w), w.put(15, 4); }},
        {"single code-length symbol outside the set", [](BitWriter& w) { w.put(1, 16), w.put(0, 5), w.put(19, 5); }},
        {"single char symbol outside the set", [&](BitWriter& w) { codeLengthsOnly(w), w.put(0, 9), w.put(510, 9); }},
        {"single distance symbol outside the set", [&](BitWriter& w) { throughChars(w), w.put(0, 4), w.put(14, 4); }},
        {"code length 17", [](BitWriter& w) { w.put(1, 16), w.put(1, 5), w.put(7, 3), w.put(0x3FF, 10), w.put(0, 1); }},
        {"code length 20", [](BitWriter& w) { w.put(1, 16), w.put(1, 5), w.put(0xFFFF, 16); }},
        {"zero run past the char set",
         [](BitWriter& w) { w.put(1, 16), w.put(0, 5), w.put(2, 5), w.put(510, 9), w.put(511, 9); }},
        {"incomplete code-length set", [](BitWriter& w) { w.put(1, 16), w.put(1, 5), w.put(1, 3); }},
        {"four code lengths of 1",
         [](BitWriter& w) {
             w.put(1, 16), w.put(4, 5), w.put(1, 3), w.put(1, 3), w.put(1, 3), w.put(0, 2), w.put(1, 3);
         }},
        {"four char codes of length 1", [](BitWriter& w) { w.put(1, 16), w.put(0, 5), w.put(3, 5), w.put(4, 9); }},
        {"510 char codes of length 1", [](BitWriter& w) { w.put(1, 16), w.put(0, 5), w.put(3, 5), w.put(510, 9); }},
        {"three distance codes of length 1",
         [&](BitWriter& w) { throughChars(w), w.put(3, 4), w.put(1, 3), w.put(1, 3), w.put(1, 3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BitWriter w;
        c.write(w);
        std::vector<uint8_t> out(100);
        EXPECT_FALSE(depack(w.bytes(), out));
    }
}

}  // namespace
