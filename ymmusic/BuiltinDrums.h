// The 40 drum samples that YM2 songs name by number: unsigned 8-bit, centred
// on 128, stored one after the other in the library image.
#pragma once

#include <cstdint>

constexpr int kBuiltinDrumCount = 40;

// n must be below kBuiltinDrumCount.
const uint8_t* builtinDrumSamples(int n);
uint32_t builtinDrumSize(int n);
