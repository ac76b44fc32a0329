/*
 * Drawing here goes through cairo image surfaces, with an open context per image between beginDraw
 * and endDraw and a short-lived one for a step drawn outside that pair. Every new image passes
 * through wrapSurface, and the caller hands it back to freeImage. Decoded images hold
 * premultiplied colour, so decodePng multiplies alpha in and pixel divides it out again. Invalid
 * arguments such as null images or sizes that are not positive lead to a null, zero or no-op
 * result.
 */
#include "CairoDrawing.h"

#include "PngDecode.h"

namespace vornexa {
namespace {

// Takes over the surface. Cairo reports a failed creation through the surface's status and not by
// a null pointer, so the status is checked before an Image is built around it.
Image* wrapSurface(cairo_surface_t* surface) {
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return new Image{surface, nullptr};
}

// Runs a drawing step in the target's open context, or in a context of its
// own when the target is drawn on outside beginDraw / endDraw.
template <class Step>
void withContext(Image* target, Step step) {
    // Within beginDraw / endDraw the flush is left to endDraw; the path below flushes for itself,
    // so direct pixel reads see the result either way.
    if (target->context != nullptr) {
        step(target->context);
        return;
    }
    cairo_t* context = cairo_create(target->surface);
    step(context);
    cairo_destroy(context);
    cairo_surface_flush(target->surface);
}

void drawSurface(Image* target, const Image* source, int x, int y, cairo_operator_t op) {
    if (target == nullptr || source == nullptr) {
        return;
    }
    const int width = cairo_image_surface_get_width(source->surface);
    const int height = cairo_image_surface_get_height(source->surface);
    withContext(target, [&](cairo_t* context) {
        // The context may be the target's open one, so the operator and source set here must not
        // carry over into later steps.
        cairo_save(context);
        cairo_set_operator(context, op);
        cairo_set_source_surface(context, source->surface, x, y);
        // The fill is bounded to the source's size. A plain paint with CAIRO_OPERATOR_SOURCE would
        // also overwrite the target beyond the source with transparency.
        cairo_rectangle(context, x, y, width, height);
        cairo_fill(context);
        cairo_restore(context);
    });
}

// The 32-bit word of pixel (x, y), or null outside the image. Reading goes
// through a flush so that pending drawing has reached the pixels.
const uint32_t* pixelWord(const Image* image, int x, int y) {
    if (image == nullptr) {
        return nullptr;
    }
    cairo_surface_t* surface = image->surface;
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) || y >= cairo_image_surface_get_height(surface)) {
        return nullptr;
    }
    cairo_surface_flush(surface);
    // The stride counts bytes and may include padding, so the row is found in bytes before the
    // pointer becomes one to 32-bit pixels.
    const unsigned char* row = cairo_image_surface_get_data(surface) +
                               static_cast<std::ptrdiff_t>(cairo_image_surface_get_stride(surface)) * y;
    return reinterpret_cast<const uint32_t*>(row) + x;
}

// Rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 = 100. Alpha 255 leaves
// the value unchanged.
uint8_t premultiply(uint8_t value, uint8_t alpha) { return static_cast<uint8_t>((value * alpha + 127) / 255); }

// Needs a nonzero alpha and a value no larger than it. Rounding in both directions can lose a
// step: 200 at alpha 128 is stored as 100 and comes back as (25500 + 64) / 128 = 199.
uint8_t unpremultiply(uint32_t value, uint32_t alpha) {
    return static_cast<uint8_t>((value * 255 + alpha / 2) / alpha);
}

}  // namespace

template <class Interface>
Image* CairoDrawingOn<Interface>::createImage(int width, int height) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    return wrapSurface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
}

template <class Interface>
Image* CairoDrawingOn<Interface>::decodePng(const uint8_t* data, std::size_t size) {
    PngPixels decoded;
    if (!DecodePng(data, size, decoded)) {
        return nullptr;
    }
    Image* image = wrapSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, decoded.width, decoded.height));
    if (image == nullptr) {
        return nullptr;
    }
    cairo_surface_t* surface = image->surface;
    // Cairo asks for a flush before its pixels are written directly and for a mark_dirty
    // afterwards, so that it drops anything it has cached of them.
    cairo_surface_flush(surface);
    unsigned char* data32 = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The decoded bytes are tightly packed, so this pointer runs on from row to row, while the
    // output pointer is set anew from the stride.
    const uint8_t* in = decoded.rgba.data();
    for (int y = 0; y < decoded.height; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(data32 + static_cast<std::ptrdiff_t>(stride) * y);
        for (int x = 0; x < decoded.width; ++x, in += 4) {
            const uint8_t a = in[3];
            // Packs alpha, red, green and blue from the top byte down: RGBA (200, 100, 0, 128)
            // becomes 0x80643200.
            out[x] = uint32_t{a} << 24 | uint32_t{premultiply(in[0], a)} << 16 | uint32_t{premultiply(in[1], a)} << 8 |
                     premultiply(in[2], a);
        }
    }
    cairo_surface_mark_dirty(surface);
    return image;
}

template <class Interface>
Image* CairoDrawingOn<Interface>::copyRegion(const Image* source, int x, int y, int width, int height) {
    if (source == nullptr || width <= 0 || height <= 0) {
        return nullptr;
    }
    // The copy takes the source's format, so a region cut from an image with alpha keeps its
    // alpha.
    Image* copy =
        wrapSurface(cairo_image_surface_create(cairo_image_surface_get_format(source->surface), width, height));
    if (copy == nullptr) {
        return nullptr;
    }
    cairo_t* context = cairo_create(copy->surface);
    cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
    // The negative offset brings source pixel (x, y) to the copy's origin: with x = 32 and y = 64,
    // source pixel (40, 70) lands on (8, 6).
    cairo_set_source_surface(context, source->surface, -x, -y);
    cairo_paint(context);
    cairo_destroy(context);
    cairo_surface_flush(copy->surface);
    return copy;
}

template <class Interface>
void CairoDrawingOn<Interface>::freeImage(Image* image) {
    if (image == nullptr) {
        return;
    }
    // An image may be freed between beginDraw and endDraw; its open context is then released here.
    if (image->context != nullptr) {
        cairo_destroy(image->context);
    }
    cairo_surface_destroy(image->surface);
    delete image;
}

template <class Interface>
void CairoDrawingOn<Interface>::beginDraw(Image* target) {
    // Calls don't nest: a second beginDraw keeps the open context, and the first endDraw closes
    // it.
    if (target == nullptr || target->context != nullptr) {
        return;
    }
    target->context = cairo_create(target->surface);
}

template <class Interface>
void CairoDrawingOn<Interface>::endDraw(Image* target) {
    if (target == nullptr || target->context == nullptr) {
        return;
    }
    cairo_destroy(target->context);
    // Later steps test this pointer, so leaving it set would send them to a destroyed context.
    target->context = nullptr;
    cairo_surface_flush(target->surface);
}

template <class Interface>
void CairoDrawingOn<Interface>::fillRect(Image* target, int x, int y, int width, int height, Colour colour) {
    if (target == nullptr || width <= 0 || height <= 0) {
        return;
    }
    withContext(target, [&](cairo_t* context) {
        cairo_save(context);
        // The colour replaces what was there, which also makes the area opaque on an image with
        // alpha.
        cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgb(context, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
        cairo_rectangle(context, x, y, width, height);
        cairo_fill(context);
        cairo_restore(context);
    });
}

template <class Interface>
void CairoDrawingOn<Interface>::drawImage(Image* target, const Image* source, int x, int y) {
    drawSurface(target, source, x, y, CAIRO_OPERATOR_SOURCE);
}

template <class Interface>
void CairoDrawingOn<Interface>::drawImageAlpha(Image* target, const Image* source, int x, int y) {
    drawSurface(target, source, x, y, CAIRO_OPERATOR_OVER);
}

template <class Interface>
int CairoDrawingOn<Interface>::width(const Image* image) {
    return image == nullptr ? 0 : cairo_image_surface_get_width(image->surface);
}

template <class Interface>
int CairoDrawingOn<Interface>::height(const Image* image) {
    return image == nullptr ? 0 : cairo_image_surface_get_height(image->surface);
}

template <class Interface>
Colour CairoDrawingOn<Interface>::pixel(const Image* image, int x, int y) {
    const uint32_t* word = pixelWord(image, x, y);
    if (word == nullptr) {
        return Colour{0, 0, 0};
    }
    const uint32_t value = *word;
    const uint32_t r = value >> 16 & 0xff;
    const uint32_t g = value >> 8 & 0xff;
    const uint32_t b = value & 0xff;
    // The top byte of an RGB24 pixel is unused, so it must not be taken for an alpha to divide by.
    if (cairo_image_surface_get_format(image->surface) != CAIRO_FORMAT_ARGB32) {
        return Colour{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
    }
    const uint32_t a = value >> 24;
    // A fully transparent pixel holds no recoverable colour, and dividing by its alpha would be a
    // division by zero.
    if (a == 0) {
        return Colour{0, 0, 0};
    }
    return Colour{unpremultiply(r, a), unpremultiply(g, a), unpremultiply(b, a)};
}

template <class Interface>
uint8_t CairoDrawingOn<Interface>::alpha(const Image* image, int x, int y) {
    const uint32_t* word = pixelWord(image, x, y);
    if (word == nullptr) {
        return 0;
    }
    if (cairo_image_surface_get_format(image->surface) != CAIRO_FORMAT_ARGB32) {
        return 255;
    }
    return static_cast<uint8_t>(*word >> 24);
}

// The template bodies are visible in this file alone and the header declares these two
// instantiations extern, so a further Interface needs its own line in both places.
template class CairoDrawingOn<Drawing>;
template class CairoDrawingOn<Platform>;

}  // namespace vornexa
