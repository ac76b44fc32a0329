#include "Random.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vornexa {
namespace {

TEST(Random, SeedGivesTheSameDrawsEverywhere) {
    // The first 25 draws from 0 to 3 after seeding with 1234, worked out with
    // an independent implementation of the Mersenne Twister (MT19937).
    const std::vector<int32_t> expected = {3, 3, 2, 1, 0, 0, 0, 1, 3, 1, 3, 1, 2, 2, 3, 2, 0, 0, 2, 2, 2, 0, 0, 0, 1};
    Random random;
    random.next(3);
    random.seed(1234);
    std::vector<int32_t> draws;
    for (int i = 0; i < 25; ++i) draws.push_back(random.next(3));
    EXPECT_EQ(draws, expected);

    // The bounded draw rejects rather than folds: from 0 to 5 the same seed
    // gives these, skipping outputs at the top of the 32-bit range.
    random.seed(1234);
    std::vector<int32_t> sixes;
    for (int i = 0; i < 10; ++i) sixes.push_back(random.next(5));
    EXPECT_EQ(sixes, (std::vector<int32_t>{3, 3, 0, 5, 2, 4, 0, 3, 1, 3}));
}

TEST(Random, DrawsStayInRangeAndAreUnbiased) {
    Random random;
    random.seed(99);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(random.next(0), 0);

    std::array<int, 4> counts{};
    for (int i = 0; i < 4000; ++i) {
        const int32_t draw = random.next(3);
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, 3);
        ++counts[draw];
    }
    for (int count : counts) EXPECT_GT(count, 850);

    // With 0x60000000 results, folding the 32-bit output by a remainder would
    // put 3/4 of the draws below 0x40000000; uniform draws put 2/3 there.
    const int32_t upper = 0x5FFFFFFF;
    int low = 0;
    const int total = 30000;
    for (int i = 0; i < total; ++i) {
        const int32_t draw = random.next(upper);
        ASSERT_LE(draw, upper);
        low += draw < 0x40000000;
    }
    EXPECT_NEAR(static_cast<double>(low) / total, 2.0 / 3.0, 0.015);
}

}  // namespace
}  // namespace vornexa
