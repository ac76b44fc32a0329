#include "Random.h"

#include <chrono>

namespace vornexa {

Random::Random()
    : engine_(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() ^
                                    std::chrono::system_clock::now().time_since_epoch().count())) {}

void Random::seed(uint32_t value) { engine_.seed(value); }

int32_t Random::next(int32_t upper) {
    // Rejects the top values of the 32-bit output that would favour the low
    // results, then reduces the rest.
    const uint64_t range = static_cast<uint64_t>(upper) + 1;
    const uint64_t limit = (uint64_t{1} << 32) - (uint64_t{1} << 32) % range;
    uint64_t value = engine_();
    while (value >= limit) {
        value = engine_();
    }
    return static_cast<int32_t>(value % range);
}

}  // namespace vornexa
