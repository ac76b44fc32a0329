/*
 * Encodes small PNG images from a description, decodes them and compares single RGBA pixels,
 * covering palette, grey, 16-bit and interlaced input. Damaged byte sequences must be refused both
 * by the decoder and by the drawing object that turns PNG data into an image. Expected values are
 * written out by hand or computed by the same formula that filled the samples, so encoder and
 * decoder are checked together.
 */
#include "CairoDrawing.h"
#include "PngDecode.h"
#include "PngWrite.h"

#include <gtest/gtest.h>

#include <array>

namespace vornexa {
namespace {

using Rgba = std::array<uint8_t, 4>;

Rgba rgbaAt(const PngPixels& pixels, int x, int y) {
    // Four bytes per pixel, row after row: in an image 4 wide, (2, 1) starts at (1 * 4 + 2) * 4 =
    // 24.
    const uint8_t* p = &pixels.rgba[(static_cast<std::size_t>(y) * pixels.width + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

PngPixels decodeOrFail(const PngDescription& description) {
    const std::vector<uint8_t> bytes = EncodePng(description);
    // EXPECT is used because GoogleTest's ASSERT macros return without a value, which a function
    // returning pixels cannot do.
    EXPECT_FALSE(bytes.empty());
    PngPixels pixels;
    EXPECT_TRUE(DecodePng(bytes.data(), bytes.size(), pixels));
    EXPECT_EQ(pixels.width, description.width);
    EXPECT_EQ(pixels.height, description.height);
    return pixels;
}

TEST(PngDecode, PaletteBecomesRgbWithTransparencyAsAlpha) {
    PngDescription png;
    png.width = 4;
    png.height = 1;
    png.colourType = PNG_COLOR_TYPE_PALETTE;
    // At two bits per index the four pixels fill one byte, the leftmost in the highest bits.
    png.bitDepth = 2;
    png.palette = {{0, 0, 0}, {255, 128, 0}, {227, 108, 9}, {10, 20, 30}};
    png.paletteAlpha = {0, 255, 128};  // the fourth entry stays opaque
    png.samples = {0b00011011};        // indices 0, 1, 2, 3
    const PngPixels pixels = decodeOrFail(png);
    EXPECT_EQ(rgbaAt(pixels, 0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(rgbaAt(pixels, 1, 0), (Rgba{255, 128, 0, 255}));
    EXPECT_EQ(rgbaAt(pixels, 2, 0), (Rgba{227, 108, 9, 128}));
    EXPECT_EQ(rgbaAt(pixels, 3, 0), (Rgba{10, 20, 30, 255}));
}

TEST(PngDecode, GreyBecomesRgb) {
    PngDescription eightBit;
    eightBit.width = 3;
    eightBit.height = 1;
    eightBit.colourType = PNG_COLOR_TYPE_GRAY;
    eightBit.samples = {0, 77, 255};
    // The last field is the grey level to treat as transparent, so the middle pixel keeps its
    // colour 77 but gets alpha 0.
    eightBit.transparentColour = png_color_16{0, 0, 0, 0, 77};
    PngPixels pixels = decodeOrFail(eightBit);
    EXPECT_EQ(rgbaAt(pixels, 0, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(pixels, 1, 0), (Rgba{77, 77, 77, 0}));
    EXPECT_EQ(rgbaAt(pixels, 2, 0), (Rgba{255, 255, 255, 255}));

    PngDescription oneBit;
    oneBit.width = 3;
    oneBit.height = 1;
    oneBit.colourType = PNG_COLOR_TYPE_GRAY;
    oneBit.bitDepth = 1;
    // Only the top three bits are pixels, 1, 0 and 1; the rest pad the byte. A set bit must become
    // 255, not 1.
    oneBit.samples = {0b10100000};
    pixels = decodeOrFail(oneBit);
    EXPECT_EQ(rgbaAt(pixels, 0, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(rgbaAt(pixels, 1, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(pixels, 2, 0), (Rgba{255, 255, 255, 255}));
}

TEST(PngDecode, SixteenBitSamplesKeepTheirHighByte) {
    PngDescription png;
    png.width = 2;
    png.height = 1;
    png.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    png.bitDepth = 16;
    // Samples are stored high byte first. The green sample 0x34ff must give 0x34 and the last
    // alpha 0x7fff must give 0x7f, so the low byte is cut off without rounding up.
    png.samples = {0x12, 0xab, 0x34, 0xff, 0x56, 0x00, 0xff, 0xff, 0x00, 0x01, 0xfe, 0x80, 0x80, 0x7f, 0x7f, 0xff};
    const PngPixels pixels = decodeOrFail(png);
    EXPECT_EQ(rgbaAt(pixels, 0, 0), (Rgba{0x12, 0x34, 0x56, 0xff}));
    EXPECT_EQ(rgbaAt(pixels, 1, 0), (Rgba{0x00, 0xfe, 0x80, 0x7f}));
}

TEST(PngDecode, InterlacedImageIsReadInAllPasses) {
    PngDescription png;
    // Neither side is a multiple of 8, so the interlace pattern is cut off at the right and bottom
    // edges.
    png.width = 13;
    png.height = 11;
    png.colourType = PNG_COLOR_TYPE_RGB;
    png.interlaced = true;
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) {
            // The largest values are 228, 230 and 120, so nothing wraps and each position has its
            // own colour; a misplaced pixel is noticed.
            png.samples.insert(png.samples.end(), {uint8_t(x * 19), uint8_t(y * 23), uint8_t(x * y)});
        }
    }
    const PngPixels pixels = decodeOrFail(png);
    int wrong = 0;
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) {
            wrong += rgbaAt(pixels, x, y) != Rgba{uint8_t(x * 19), uint8_t(y * 23), uint8_t(x * y), 255};
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(PngDecode, DamagedDataGiveNoImage) {
    PngDescription png;
    png.width = 8;
    png.height = 8;
    png.colourType = PNG_COLOR_TYPE_RGB;
    for (int i = 0; i < 8 * 8 * 3; ++i) {
        png.samples.push_back(static_cast<uint8_t>(i * 37));
    }
    const std::vector<uint8_t> valid = EncodePng(png);
    ASSERT_FALSE(valid.empty());

    // After 8 signature bytes, 8 of length and type and 13 of header data, the stored CRC occupies
    // bytes 29 to 32. Changing byte 30 leaves the header fields themselves intact.
    std::vector<uint8_t> badCrc = valid;
    badCrc[30] ^= 0x40;  // inside the IHDR chunk, whose CRC no longer matches
    std::vector<uint8_t> garbage(200);
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        garbage[i] = static_cast<uint8_t>(i * 131 + 7);
    }
    std::vector<uint8_t> signatureThenGarbage(valid.begin(), valid.begin() + 8);
    signatureThenGarbage.insert(signatureThenGarbage.end(), garbage.begin(), garbage.end());

    // The end chunk takes 12 bytes, so cutting 12 removes exactly that chunk, while cutting 20
    // also takes the image chunk's CRC and its last 4 data bytes.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"signature only", std::vector<uint8_t>(valid.begin(), valid.begin() + 8)},
        {"cut in the image data", std::vector<uint8_t>(valid.begin(), valid.end() - 20)},
        {"no end chunk", std::vector<uint8_t>(valid.begin(), valid.end() - 12)},
        {"bad header CRC", badCrc},
        {"garbage", garbage},
        {"signature then garbage", signatureThenGarbage},
    };
    CairoDrawing drawing;
    for (const auto& c : cases) {
        PngPixels pixels;
        EXPECT_FALSE(DecodePng(c.bytes.data(), c.bytes.size(), pixels)) << c.name;
        EXPECT_EQ(drawing.decodePng(c.bytes.data(), c.bytes.size()), nullptr) << c.name;
    }
    PngPixels pixels;
    // The undamaged bytes must decode, which ties the refusals above to the damage.
    EXPECT_TRUE(DecodePng(valid.data(), valid.size(), pixels));
}

TEST(PngDecode, DrawingImageCarriesColoursAndAlpha) {
    PngDescription png;
    png.width = 3;
    png.height = 1;
    png.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    png.samples = {255, 128, 0, 255, 227, 108, 9, 0, 200, 100, 50, 255};
    const std::vector<uint8_t> bytes = EncodePng(png);
    CairoDrawing drawing;
    Image* image = drawing.decodePng(bytes.data(), bytes.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(CairoDrawing::width(image), 3);
    EXPECT_EQ(CairoDrawing::height(image), 1);
    EXPECT_EQ(CairoDrawing::pixel(image, 0, 0), (Colour{255, 128, 0}));
    EXPECT_EQ(CairoDrawing::alpha(image, 0, 0), 255);
    // Cairo stores colours multiplied by alpha, so a fully transparent pixel has no colour left to
    // compare; only its alpha is checked.
    EXPECT_EQ(CairoDrawing::alpha(image, 1, 0), 0);
    EXPECT_EQ(CairoDrawing::pixel(image, 2, 0), (Colour{200, 100, 50}));
    drawing.freeImage(image);
}

}  // namespace
}  // namespace vornexa
