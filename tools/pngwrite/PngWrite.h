// Encoding raw samples as a PNG in memory, in whatever colour type, bit depth
// and interlacing the caller names.
#pragma once

#include <png.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vornexa {

struct PngDescription {
    int width = 0;
    int height = 0;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    // Packed samples as stored in the file, row after row, each row
    // RowBytes() long (16-bit samples big-endian).
    std::vector<uint8_t> samples;
    std::vector<png_color> palette;
    // tRNS: alphas of the first palette entries, or the transparent colour
    // of a grey or RGB image.
    std::vector<uint8_t> paletteAlpha;
    std::optional<png_color_16> transparentColour;

    std::size_t RowBytes() const;
};

// Empty when the description is inconsistent or libpng refuses it.
std::vector<uint8_t> EncodePng(const PngDescription& description);
bool WritePngFile(const PngDescription& description, const std::string& path);

}  // namespace vornexa
