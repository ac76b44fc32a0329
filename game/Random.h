// The scramble's random generator: a Mersenne Twister with a bounded draw of
// our own, so that a given seed yields the same draws with every standard
// library.
#pragma once

#include "Board.h"

#include <cstdint>
#include <random>

namespace vornexa {

class Random : public RandomSource {
public:
    // Seeded from the clock, so that the draws before the first seed() differ
    // from run to run.
    Random();
    void seed(uint32_t value);
    // Uniformly from 0 to upper inclusive (upper >= 0).
    int32_t next(int32_t upper) override;

private:
    std::mt19937 engine_;
};

}  // namespace vornexa
