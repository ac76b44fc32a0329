// Writes frames as a "YM6!" song: header, texts, the frames stored register
// by register (interleaved), then "End!".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FrameSequencer.h"

namespace songc {

struct Ym6Header {
    uint32_t clockHz = 0;
    uint16_t frameRate = 0;
    uint32_t loopFrame = 0;
    std::string title;
    std::string author;
    std::string comment;
};

std::vector<uint8_t> WriteYm6(const Ym6Header& header, const std::vector<Frame>& frames);

}  // namespace songc
