/*
 * Checks that reads advance through a byte buffer in either byte order, and that a read past the
 * end yields zero or an empty result and leaves the reader failed.
 */
#include "ByteReader.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteReader, ReadsBothByteOrdersTextsAndSpans) {
    const uint8_t data[] = {0x12, 0x34, 0x56, 0x78, 0x12, 0x34, 0x56, 0x78, 0xAB, 'h', 'i', 0, 0, 7, 8, 9};
    ByteReader in(data, sizeof data);
    EXPECT_EQ(in.be32(), 0x12345678u);
    EXPECT_EQ(in.le32(), 0x78563412u);
    EXPECT_EQ(in.u8(), 0xABu);
    EXPECT_EQ(in.text(), "hi");
    // The second zero byte is a text of its own: empty, yet valid.
    EXPECT_EQ(in.text(), "");
    const auto span = in.bytes(2);
    ASSERT_EQ(span.size(), 2u);
    EXPECT_EQ(span[0], 7);
    EXPECT_EQ(in.le16(), 0u);  // only one byte left
    EXPECT_FALSE(in.ok());
}

TEST(ByteReader, StaysFailedAfterAReadPastTheEnd) {
    const uint8_t data[] = {1, 2, 3, 4, 5};
    ByteReader in(data, sizeof data);
    in.skip(4);
    EXPECT_TRUE(in.has(1));
    EXPECT_FALSE(in.has(2));
    EXPECT_EQ(in.be16(), 0u);
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(in.u8(), 0u);  // the byte that is there is no longer handed out
    EXPECT_TRUE(in.bytes(0).empty());
    // One byte is still unread, but a failed reader reports none.
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(ByteReader, RefusesHugeCountsAndUnterminatedTexts) {
    const uint8_t data[] = {'a', 'b', 'c'};
    ByteReader big(data, sizeof data);
    // The count far exceeds the three bytes and must be refused without reading.
    EXPECT_TRUE(big.bytes(0xFFFFFFFFull).empty());
    EXPECT_FALSE(big.ok());

    ByteReader text(data, sizeof data);
    EXPECT_EQ(text.text(), "");
    EXPECT_FALSE(text.ok());

    ByteReader empty(nullptr, 0);
    EXPECT_EQ(empty.text(), "");
    EXPECT_FALSE(empty.ok());
}

}  // namespace
