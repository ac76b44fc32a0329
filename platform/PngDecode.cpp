/*
 * Turns a PNG in memory into RGBA pixels by letting libpng pull its input through a bounds-checked
 * reader. DecodePng checks the signature, sets up libpng and owns every resource, while readImage
 * does the part that a libpng error can leave by longjmp. The two share a RawImage in DecodePng's
 * frame, so buffers reserved before an error can still be freed there. The caller's pixels are
 * written only after the whole file has been read.
 */
#include "PngDecode.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

namespace vornexa {
namespace {

// Larger images are refused before any pixel memory is reserved, so corrupt
// headers cannot ask for gigabytes.
constexpr png_uint_32 kMaxSide = 8192;

struct MemoryReader {
    const uint8_t* data;
    std::size_t size;
    std::size_t offset;
};

// The offset never passes size, so the subtraction cannot wrap: with size 100 and offset 90, a
// request for 10 bytes succeeds and one for 11 ends the decode.
void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->size - reader->offset) {
        png_error(png, "truncated");
    }
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
}

// Errors end the decode silently; warnings are dropped.
[[noreturn]] void failQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

// Plain C buffers only: libpng leaves through longjmp on an error, which must
// not skip any destructor. The caller frees both buffers either way.
struct RawImage {
    png_uint_32 width;
    png_uint_32 height;
    unsigned char* pixels;
    png_bytep* rows;
};

bool readImage(png_structp png, png_infop info, RawImage* image) {
    // An error in a later libpng call returns here with a nonzero value.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    // The limits must be set before png_read_info, which checks the header against them.
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    // This adds the fourth byte only where there is no alpha, so it leaves alpha from the file or
    // from tRNS alone.
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // The transformations take effect here, so png_get_rowbytes now gives the converted row size:
    // 12 bytes for a width of 3.
    png_read_update_info(png, info);

    const png_size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != std::size_t{width} * 4) {
        return false;
    }
    image->width = width;
    image->height = height;
    image->pixels = static_cast<unsigned char*>(std::malloc(rowBytes * height));
    image->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (image->pixels == nullptr || image->rows == nullptr) {
        return false;
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        image->rows[y] = image->pixels + rowBytes * y;
    }
    png_read_image(png, image->rows);
    // Reading on to the end chunk makes data cut off after the last pixel row fail too.
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool DecodePng(const uint8_t* data, std::size_t size, PngPixels& pixels) {
    constexpr std::size_t kSignatureSize = 8;
    if (data == nullptr || size < kSignatureSize || png_sig_cmp(data, 0, kSignatureSize) != 0) {
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failQuietly, ignoreWarning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Reading starts at offset 8 because the signature was checked directly; png_set_sig_bytes
    // tells libpng not to expect it again.
    MemoryReader reader{data, size, kSignatureSize};
    png_set_read_fn(png, &reader, readFromMemory);
    png_set_sig_bytes(png, kSignatureSize);

    RawImage image{0, 0, nullptr, nullptr};
    const bool decoded = readImage(png, info, &image);
    png_destroy_read_struct(&png, &info, nullptr);
    if (decoded) {
        pixels.width = static_cast<int>(image.width);
        pixels.height = static_cast<int>(image.height);
        pixels.rgba.assign(image.pixels, image.pixels + std::size_t{image.width} * image.height * 4);
    }
    // Both pointers are still null if the decode failed before the allocations, and free accepts
    // that.
    std::free(image.rows);
    std::free(image.pixels);
    return decoded;
}

}  // namespace vornexa
