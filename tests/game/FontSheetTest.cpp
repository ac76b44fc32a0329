/*
 * Decodes the embedded font PNG from memory with libpng and checks its format and its pixels. The
 * test hands libpng a reader over the byte array, collects the stored samples without any
 * conversion, and then walks the sheet cell by cell. It counts inked pixels, pixels outside the
 * permitted frame and pixels of a fourth colour.
 */
#include "embedded_font_png.h"

#include <png.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

struct RawSheet {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
    bool hasTransparency = false;
    png_color_16 transparent{};
    std::vector<uint8_t> samples;  // as stored, no transformations
};

struct Reader {
    const unsigned char* data;
    std::size_t size;
    std::size_t offset;
};

void readBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    // The offset never passes the size, so the subtraction cannot wrap around. png_error does not
    // return; it jumps back to the setjmp in readSheet.
    if (length > reader->size - reader->offset) {
        png_error(png, "truncated");
    }
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
}

bool readSheet(png_structp png, png_infop info, RawSheet* sheet, std::vector<png_bytep>* rows) {
    // A libpng error lands here a second time and becomes false. The sheet and the row list belong
    // to the caller, so the jump skips no destructor of theirs.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);
    png_get_IHDR(png, info, &sheet->width, &sheet->height, &sheet->bitDepth, &sheet->colourType, &sheet->interlace,
                 nullptr, nullptr);
    png_color_16p transparent = nullptr;
    if (png_get_tRNS(png, info, nullptr, nullptr, &transparent) != 0 && transparent != nullptr) {
        sheet->hasTransparency = true;
        sheet->transparent = *transparent;
    }
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    // Bounds the allocation before any sample is read.
    if (sheet->height > 4096 || rowBytes > 65536) {
        return false;
    }
    sheet->samples.resize(rowBytes * sheet->height);
    rows->resize(sheet->height);
    // The row pointers point into samples, which must not be resized from here on.
    for (png_uint_32 y = 0; y < sheet->height; ++y) {
        (*rows)[y] = sheet->samples.data() + rowBytes * y;
    }
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    return true;
}

TEST(FontSheet, IsAnRgbSheetOfTenBySixCellsInThreeColours) {
    RawSheet sheet;
    std::vector<png_bytep> rows;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reader reader{vornexa_data::font_png, vornexa_data::font_png_size, 0};
    png_set_read_fn(png, &reader, readBytes);
    const bool read = readSheet(png, info, &sheet, &rows);
    // Frees the libpng structs before the assertion, which would leave the test on failure.
    png_destroy_read_struct(&png, &info, nullptr);
    ASSERT_TRUE(read);

    EXPECT_EQ(sheet.width, 320u);
    EXPECT_EQ(sheet.height, 192u);
    EXPECT_EQ(sheet.bitDepth, 8);
    EXPECT_EQ(sheet.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(sheet.interlace, PNG_INTERLACE_NONE);
    ASSERT_TRUE(sheet.hasTransparency);
    EXPECT_EQ(sheet.transparent.red, 0);
    EXPECT_EQ(sheet.transparent.green, 0);
    EXPECT_EQ(sheet.transparent.blue, 0);
    ASSERT_EQ(sheet.samples.size(), 320u * 192u * 3u);

    using Rgb = std::array<uint8_t, 3>;
    const Rgb black{0, 0, 0};
    const Rgb orange{255, 128, 0};
    const Rgb darkOrange{227, 108, 9};
    int otherColours = 0;
    // Sixty codes fill the cells row by row. 'A' is 65, so 65 - 32 = 33 gives column 3 and row 3,
    // with its corner at (96, 96).
    for (int code = 32; code <= 91; ++code) {
        const int left = 32 * ((code - 32) % 10);
        const int top = 32 * ((code - 32) / 10);
        int inked = 0;
        int outsideFrame = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const uint8_t* p = &sheet.samples[(std::size_t(top + y) * 320 + left + x) * 3];
                const Rgb rgb{p[0], p[1], p[2]};
                otherColours += rgb != black && rgb != orange && rgb != darkOrange;
                if (rgb != black) {
                    ++inked;
                    // Ink may lie in columns 0 to 29 and rows 1 to 29 of a cell, which keeps
                    // neighbouring glyphs apart.
                    outsideFrame += x > 29 || y < 1 || y > 29;
                }
            }
        }
        // These three cells must be blank, and each other cell must hold some ink.
        const bool empty = code == ' ' || code == '@' || code == '[';
        EXPECT_EQ(inked == 0, empty) << "cell of code " << code;
        EXPECT_EQ(outsideFrame, 0) << "cell of code " << code;
    }
    EXPECT_EQ(otherColours, 0);
}

}  // namespace
