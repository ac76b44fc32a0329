/*
 * Checks how a 640 by 480 canvas is placed in a widget and how positions are carried both ways
 * between them. PlaceCanvas settles the scale and the bars. The Placement it returns maps pointer
 * positions to canvas pixels, rounding down, and canvas rectangles to widget pixels, rounding
 * outwards.
 */
#include "ScaledView.h"

#include <gtest/gtest.h>

namespace vornexa {
namespace {

// Widget size and zoom are the input, the rest is the expected placement. Zoom 0 asks for the
// largest scale that fits.
struct PlacementCase {
    int widgetWidth;
    int widgetHeight;
    int zoom;
    double scale;
    int x;
    int y;
    int width;
    int height;
    bool whole;
};

TEST(ScaledView, PlacesTheCanvasCentredInItsShapeWithBars) {
    // For 1000 by 700 the scale is the smaller of 1000 / 640 = 1.5625 and 700 / 480 = 1.4583. The
    // width becomes 933, and half of the 67 pixels left over puts x at 33.
    const PlacementCase cases[] = {
        {640, 480, 0, 1, 0, 0, 640, 480, true},           // the designed size: pixel for pixel
        {1280, 960, 0, 2, 0, 0, 1280, 960, true},         // fits exactly at 2x
        {1280, 962, 0, 2, 0, 1, 1280, 960, true},         // bars above and below
        {1920, 960, 0, 2, 320, 0, 1280, 960, true},       // wider than 4:3: bars left and right
        {1000, 700, 0, 1.4583, 33, 0, 933, 700, false},   // between whole scales
        {1920, 1080, 2, 2, 320, 60, 1280, 960, true},     // 2x asked for in a larger window
        {1920, 1080, 3, 2.25, 240, 0, 1440, 1080, false}, // 3x does not fit: the fitting scale
        {640, 480, 3, 1, 0, 0, 640, 480, true},
    };
    for (const PlacementCase& c : cases) {
        const Placement p = PlaceCanvas(640, 480, c.widgetWidth, c.widgetHeight, c.zoom);
        SCOPED_TRACE(std::to_string(c.widgetWidth) + "x" + std::to_string(c.widgetHeight) + " zoom " +
                     std::to_string(c.zoom));
        EXPECT_NEAR(p.scale, c.scale, 1e-4);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_EQ(p.WholeScale(), c.whole);
    }
    EXPECT_EQ(PlaceCanvas(640, 480, 0, 0, 0).width, 0) << "a widget not laid out yet shows nothing";
}

TEST(ScaledView, PointerPositionsMapBackToTheCanvasPixelUnderThem) {
    const Placement wide = PlaceCanvas(640, 480, 1920, 960, 0);  // 2x, bars of 320 on each side
    EXPECT_EQ(wide.ToCanvas(320, 0), (CanvasPoint{0, 0}));
    EXPECT_EQ(wide.ToCanvas(321.9, 1.9), (CanvasPoint{0, 0}));
    EXPECT_EQ(wide.ToCanvas(322, 2), (CanvasPoint{1, 1}));
    // (1599.5 - 320) / 2 is 639.75, which still belongs to column 639.
    EXPECT_EQ(wide.ToCanvas(1599.5, 959.5), (CanvasPoint{639, 479}));
    EXPECT_EQ(wide.ToCanvas(319.9, 10), std::nullopt) << "over the left bar";
    EXPECT_EQ(wide.ToCanvas(1600, 10), std::nullopt) << "over the right bar";
    EXPECT_EQ(wide.ToCanvas(400, 960), std::nullopt) << "below the image";

    const Placement odd = PlaceCanvas(640, 480, 1000, 700, 0);
    // The width of 933 is rounded, so its right edge must still map inside the canvas: 932.99 /
    // 1.4583 is about 639.8.
    for (double y = 0; y < 700; y += 0.5) {
        const auto point = odd.ToCanvas(odd.x + odd.width - 0.01, y);
        ASSERT_TRUE(point.has_value()) << y;
        EXPECT_LT(point->x, 640);
        EXPECT_LT(point->y, 480);
    }
    const Placement designed = PlaceCanvas(640, 480, 640, 480, 0);
    EXPECT_EQ(designed.ToCanvas(100.5, 200.5), (CanvasPoint{100, 200}));
}

TEST(ScaledView, CanvasRectanglesCoverEveryWidgetPixelTheyTouch) {
    const Placement odd = PlaceCanvas(640, 480, 1000, 700, 0);
    int x = 0, y = 0, width = 0, height = 0;
    odd.ToWidget(0, 0, 640, 480, x, y, width, height);
    EXPECT_EQ(x, odd.x);
    EXPECT_EQ(y, odd.y);
    EXPECT_GE(x + width, odd.x + odd.width);
    EXPECT_GE(y + height, odd.y + odd.height);
    // Columns 81 to 97 fall at 151.125 and 174.46 in the widget, so the result must reach from 151
    // or less to 175 or more. The 97 in the last check is the right edge, 81 + 16.
    odd.ToWidget(81, 97, 16, 16, x, y, width, height);
    EXPECT_LE(x, odd.x + 81 * odd.scale);
    EXPECT_GE(x + width, odd.x + 97 * odd.scale);
    const Placement twice = PlaceCanvas(640, 480, 1280, 960, 0);
    twice.ToWidget(80, 96, 32, 32, x, y, width, height);
    EXPECT_EQ((std::array{x, y, width, height}), (std::array{160, 192, 64, 64}));
}

}  // namespace
}  // namespace vornexa
