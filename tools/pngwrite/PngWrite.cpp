/*
 * Encodes packed samples through libpng into a growing byte vector, which can then be saved to
 * disk. The encoder checks the sample size, points libpng at the rows and leaves the calls that
 * may fail to one helper, where libpng's errors land by longjmp and become a false return. An
 * empty vector means failure throughout, so the file is opened only once encoding has succeeded.
 */
#include "PngWrite.h"

#include <cstdio>

namespace vornexa {
namespace {

int channelsOf(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
    }
}

struct Output {
    std::vector<uint8_t>* bytes;
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* output = static_cast<Output*>(png_get_io_ptr(png));
    output->bytes->insert(output->bytes->end(), data, data + length);
}

// Memory needs no flushing, but with a null callback libpng would fall back to its stdio flush and
// treat the Output pointer as a FILE.
void flushNothing(png_structp) {}

// libpng requires that an error handler never returns.
[[noreturn]] void failQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

// No C++ object with a destructor lives in this frame: libpng leaves it by
// longjmp on an error.
bool writeImage(png_structp png, png_infop info, const PngDescription* d, png_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_IHDR(png, info, d->width, d->height, d->bitDepth, d->colourType,
                 d->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!d->palette.empty()) {
        png_set_PLTE(png, info, d->palette.data(), static_cast<int>(d->palette.size()));
    }
    if (!d->paletteAlpha.empty() || d->transparentColour) {
        png_color_16 colour = d->transparentColour.value_or(png_color_16{});
        png_set_tRNS(png, info, d->paletteAlpha.empty() ? nullptr : d->paletteAlpha.data(),
                     static_cast<int>(d->paletteAlpha.size()), d->transparentColour ? &colour : nullptr);
    }
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    // Lets png_write_image make the Adam7 passes itself from full-size rows.
    png_set_interlace_handling(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

// Rounds up to whole bytes: 10 pixels of 1-bit grey give (10 + 7) / 8 = 2.
std::size_t PngDescription::RowBytes() const {
    return (static_cast<std::size_t>(width) * channelsOf(colourType) * bitDepth + 7) / 8;
}

std::vector<uint8_t> EncodePng(const PngDescription& description) {
    std::vector<uint8_t> bytes;
    // The size must match exactly, since libpng reads RowBytes() bytes through each row pointer.
    if (description.width <= 0 || description.height <= 0 ||
        description.samples.size() != description.RowBytes() * description.height) {
        return bytes;
    }
    std::vector<png_bytep> rows(description.height);
    for (int y = 0; y < description.height; ++y) {
        rows[y] = const_cast<png_bytep>(description.samples.data()) + description.RowBytes() * y;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failQuietly, ignoreWarning);
    if (png == nullptr) {
        return bytes;
    }
    png_infop info = png_create_info_struct(png);
    Output output{&bytes};
    png_set_write_fn(png, &output, appendBytes, flushNothing);
    const bool written = info != nullptr && writeImage(png, info, &description, rows.data());
    // Reached after an error too, because the helper returns normally.
    png_destroy_write_struct(&png, &info);
    if (!written) {
        bytes.clear();
    }
    return bytes;
}

bool WritePngFile(const PngDescription& description, const std::string& path) {
    const std::vector<uint8_t> bytes = EncodePng(description);
    if (bytes.empty()) {
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool complete = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write.
    return std::fclose(file) == 0 && complete;
}

}  // namespace vornexa
