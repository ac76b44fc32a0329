// Plays a parsed song frame by frame into the 16 register bytes per frame of
// a YM6 register dump.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "SongSource.h"

namespace songc {

using Frame = std::array<uint8_t, 16>;

// The chip's tone period of a pitch given in cents above MIDI note 0
// (period = clock / (16 * frequency), rounded, within the 12 bits).
int TonePeriod(uint32_t clockHz, int cents);

std::vector<Frame> SequenceFrames(const Song& song);

}  // namespace songc
