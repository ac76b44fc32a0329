/*
 * Draws into small off-screen images and reads single pixels back to pin down clipping, opaque and
 * alpha copies, region copies and null handling. Images are registered with the fixture as they
 * are created, and it frees them after each test. The alpha tests share one half-transparent
 * sprite, so a target pixel tells which source column reached it.
 */
#include "CairoDrawing.h"

#include <gtest/gtest.h>

namespace vornexa {
namespace {

constexpr Colour kBlack{0, 0, 0};
constexpr Colour kRed{255, 0, 0};
constexpr Colour kGrey{127, 127, 127};

class CairoDrawingTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the drawing object still exists when it frees the
    // images.
    void TearDown() override {
        for (Image* image : images) {
            drawing.freeImage(image);
        }
    }
    // A null image may be kept too, because freeImage accepts null.
    Image* keep(Image* image) {
        images.push_back(image);
        return image;
    }
    Colour at(const Image* image, int x, int y) { return CairoDrawing::pixel(image, x, y); }

    CairoDrawing drawing;
    std::vector<Image*> images;
};

TEST_F(CairoDrawingTest, FillsExactColoursClippedToTheTarget) {
    Image* target = keep(drawing.createImage(8, 6));
    ASSERT_NE(target, nullptr);
    drawing.beginDraw(target);
    drawing.fillRect(target, 0, 0, 8, 6, kBlack);
    // Of columns 6 to 15 and rows -2 to 1, only columns 6 and 7 in rows 0 and 1 lie on the 8 x 6
    // target. That is why (7, 1) is grey and (7, 2) is still black.
    drawing.fillRect(target, 6, -2, 10, 4, kGrey);  // runs off the top and the right
    drawing.fillRect(target, 1, 3, 1, 1, Colour{1, 254, 128});
    drawing.endDraw(target);

    EXPECT_EQ(at(target, 5, 0), kBlack);
    EXPECT_EQ(at(target, 6, 0), kGrey);
    EXPECT_EQ(at(target, 7, 1), kGrey);
    EXPECT_EQ(at(target, 7, 2), kBlack);
    EXPECT_EQ(at(target, 1, 3), (Colour{1, 254, 128}));
    EXPECT_EQ(at(target, 2, 3), kBlack);
}

TEST_F(CairoDrawingTest, NonPositiveSizesGiveNoImage) {
    EXPECT_EQ(drawing.createImage(0, 4), nullptr);
    EXPECT_EQ(drawing.createImage(4, -1), nullptr);
    Image* source = keep(drawing.createImage(4, 4));
    EXPECT_EQ(drawing.copyRegion(source, 0, 0, 0, 4), nullptr);
    EXPECT_EQ(drawing.copyRegion(nullptr, 0, 0, 4, 4), nullptr);
}

// A 4 x 2 ARGB sprite: left half transparent, right half opaque red.
class AlphaSourceTest : public CairoDrawingTest {
protected:
    // Cairo clears a new ARGB surface to transparent, so only the right half needs painting.
    void SetUp() override {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 2);
        cairo_t* context = cairo_create(surface);
        cairo_set_source_rgba(context, 1, 0, 0, 1);
        cairo_rectangle(context, 2, 0, 2, 2);
        cairo_fill(context);
        cairo_destroy(context);
        // The surface now belongs to the Image, which TearDown frees; the context was needed for
        // painting alone and is already gone.
        sprite = keep(new Image{surface, nullptr});
    }
    Image* sprite = nullptr;
};

TEST_F(AlphaSourceTest, AlphaDrawKeepsTheTargetWhereTheSourceIsTransparent) {
    Image* target = keep(drawing.createImage(6, 4));
    drawing.beginDraw(target);
    drawing.fillRect(target, 0, 0, 6, 4, kGrey);
    // Source columns 0 to 3 land on 3 to 6: the transparent pair on 3 and 4, one red column on 5,
    // and the last one outside.
    drawing.drawImageAlpha(target, sprite, 3, 1);  // partly off the right edge
    drawing.endDraw(target);

    EXPECT_EQ(at(target, 3, 1), kGrey);
    EXPECT_EQ(at(target, 4, 1), kGrey);
    EXPECT_EQ(at(target, 5, 1), kRed);
    EXPECT_EQ(at(target, 5, 2), kRed);
    EXPECT_EQ(at(target, 5, 3), kGrey);
    EXPECT_EQ(at(target, 2, 1), kGrey);
}

TEST_F(AlphaSourceTest, OpaqueDrawReplacesOnlyTheSourceRectangle) {
    Image* target = keep(drawing.createImage(6, 4));
    drawing.beginDraw(target);
    drawing.fillRect(target, 0, 0, 6, 4, kGrey);
    // The sprite covers columns 1 to 4 and rows 1 to 2, so (0, 1), (5, 2) and (4, 3) are
    // neighbours just outside it.
    drawing.drawImage(target, sprite, 1, 1);
    drawing.endDraw(target);

    EXPECT_EQ(at(target, 0, 1), kGrey);
    EXPECT_EQ(at(target, 1, 1), kBlack);  // transparent source pixels arrive as black
    EXPECT_EQ(at(target, 3, 2), kRed);
    EXPECT_EQ(at(target, 4, 2), kRed);
    EXPECT_EQ(at(target, 5, 2), kGrey);
    EXPECT_EQ(at(target, 4, 3), kGrey);
}

TEST_F(AlphaSourceTest, CopyRegionKeepsAlpha) {
    // Takes source columns 1 and 2, one from each side of the transparent edge, so the copy must
    // hold both alpha 0 and alpha 255.
    Image* cut = keep(drawing.copyRegion(sprite, 1, 0, 2, 2));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(CairoDrawing::width(cut), 2);
    EXPECT_EQ(CairoDrawing::height(cut), 2);
    EXPECT_EQ(CairoDrawing::alpha(cut, 0, 0), 0);
    EXPECT_EQ(CairoDrawing::alpha(cut, 1, 1), 255);
    EXPECT_EQ(at(cut, 1, 1), kRed);
}

TEST_F(AlphaSourceTest, NullImagesDrawNothing) {
    Image* target = keep(drawing.createImage(2, 2));
    // This fill runs outside a beginDraw and endDraw pair and must still take effect.
    drawing.fillRect(target, 0, 0, 2, 2, kGrey);
    drawing.drawImage(target, nullptr, 0, 0);
    drawing.drawImageAlpha(target, nullptr, 0, 0);
    drawing.drawImage(nullptr, sprite, 0, 0);
    drawing.fillRect(nullptr, 0, 0, 2, 2, kRed);
    drawing.freeImage(nullptr);
    // Grey here shows that the calls with a null source or target left this image alone.
    EXPECT_EQ(at(target, 1, 1), kGrey);
}

}  // namespace
}  // namespace vornexa
