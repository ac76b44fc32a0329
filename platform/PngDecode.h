// Decoding a PNG held in memory into 8-bit RGBA pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vornexa {

struct PngPixels {
    int width = 0;
    int height = 0;
    // Row by row, four bytes per pixel: red, green, blue and straight
    // (not premultiplied) alpha.
    std::vector<uint8_t> rgba;
};

// Palette and grey images come out as RGB, 16-bit samples are cut to 8, a
// tRNS chunk becomes alpha and images without alpha get 255; interlaced images
// are read in all their passes. False, with pixels untouched, when the data
// are no complete, valid PNG.
bool DecodePng(const uint8_t* data, std::size_t size, PngPixels& pixels);

}  // namespace vornexa
