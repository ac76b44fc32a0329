// The Drawing operations on cairo image surfaces, usable without a display.
// A windowing platform builds on them by deriving from CairoDrawingOn<Platform>
// and overriding what it needs (e.g. endDraw on its canvas).
#pragma once

#include "Platform.h"

#include <cairo.h>

namespace vornexa {

// An image is one cairo image surface: ARGB32 (premultiplied) for decoded
// images and the regions cut from them, RGB24 for images from createImage.
struct Image {
    cairo_surface_t* surface = nullptr;
    // The drawing context between beginDraw and endDraw, null otherwise.
    cairo_t* context = nullptr;
};

template <class Interface>
class CairoDrawingOn : public Interface {
public:
    // Null for a size that is not positive.
    Image* createImage(int width, int height) override;
    Image* decodePng(const uint8_t* data, std::size_t size) override;
    // Parts of the region outside the source come out transparent (black
    // for RGB24 images).
    Image* copyRegion(const Image* source, int x, int y, int width, int height) override;
    void freeImage(Image* image) override;

    void beginDraw(Image* target) override;
    // Flushes what was drawn into the surface's pixels.
    void endDraw(Image* target) override;
    void fillRect(Image* target, int x, int y, int width, int height, Colour colour) override;
    // Copies the source's pixels, alpha included, onto its rectangle of the target.
    void drawImage(Image* target, const Image* source, int x, int y) override;
    // Blends the source over the target by its per-pixel alpha.
    void drawImageAlpha(Image* target, const Image* source, int x, int y) override;

    // Reading images back, for tests and tools. pixel gives the colour with
    // the alpha divided out (black where alpha is 0); both return 0 outside
    // the image.
    static int width(const Image* image);
    static int height(const Image* image);
    static Colour pixel(const Image* image, int x, int y);
    static uint8_t alpha(const Image* image, int x, int y);
};

using CairoDrawing = CairoDrawingOn<Drawing>;

extern template class CairoDrawingOn<Drawing>;
extern template class CairoDrawingOn<Platform>;

}  // namespace vornexa
