/*
 * Checks how the canvas widget scales and centres a 640 by 480 canvas in windows of several sizes,
 * and how clicks map back to it. The patterned fixture paints each canvas pixel from its
 * coordinates, so a sampled widget pixel can be compared with the canvas pixel expected there.
 * Tests change the zoom or window size, let GTK process the result, then draw the widget into an
 * image and read it. Clicks travel through the X server and return as platform events.
 */
#include "WindowFixture.h"

#include <string>

namespace vornexa {
namespace {

using ScaledCanvasTest = WindowFixture;

constexpr Colour kBlack{0, 0, 0};

// A test picture: every pixel of the canvas its own colour from its place.
Colour PatternAt(int x, int y) {
    // Red and green hold the low eight bits of x and y, and blue holds the rest, so no two canvas
    // pixels share a colour. For (639, 479) that is red 127, green 223 and blue 2 * 16 + 1 = 33.
    return Colour{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>((x >> 8) * 16 + (y >> 8))};
}

// What the canvas widget shows, drawn off-screen through its own handler.
struct Shown {
    cairo_surface_t* surface;
    int width;
    int height;

    explicit Shown(GtkWidget* widget)
        : width(gtk_widget_get_allocated_width(widget)), height(gtk_widget_get_allocated_height(widget)) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* context = cairo_create(surface);
        gtk_widget_draw(widget, context);
        cairo_destroy(context);
        // Cairo requires a flush before the pixel memory is read directly.
        cairo_surface_flush(surface);
    }
    ~Shown() { cairo_surface_destroy(surface); }
    Colour at(int x, int y) const {
        // The stride is in bytes, so the row is found through a byte pointer before the cast to
        // 32-bit pixels.
        const uint8_t* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
        return Colour{static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel)};
    }
};

class PatternedCanvas : public ScaledCanvasTest {
protected:
    void SetUp() override {
        ScaledCanvasTest::SetUp();
        Image* picture = platform.createImage(640, 480);
        platform.beginDraw(picture);
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) platform.fillRect(picture, x, y, 1, 1, PatternAt(x, y));
        }
        platform.endDraw(picture);
        platform.beginDraw(canvas);
        platform.drawImage(canvas, picture, 0, 0);
        platform.endDraw(canvas);
        platform.freeImage(picture);
    }

    void ResizeCanvasTo(int width, int height) {
        int windowWidth = 0, windowHeight = 0;
        gtk_window_get_size(window, &windowWidth, &windowHeight);
        // On the screen whole, so that the pointer reaches every part.
        gtk_window_move(window, 0, 0);
        // GTK sizes the window, not the canvas, so the space the window needs beyond the canvas is
        // kept and the wanted size added. If a 640 by 480 canvas sat in a 640 by 530 window,
        // asking for 1400 by 960 would request 1400 by 1010.
        gtk_window_resize(window, windowWidth - gtk_widget_get_allocated_width(canvasWidget) + width,
                          windowHeight - gtk_widget_get_allocated_height(canvasWidget) + height);
        // The resize arrives asynchronously, so this waits up to about three seconds. Only the
        // width is watched; the extra pumping afterwards gives the height time to follow.
        for (int i = 0; i < 300 && gtk_widget_get_allocated_width(canvasWidget) != width; ++i) Pump(10);
        Pump(30);
        ASSERT_EQ(gtk_widget_get_allocated_width(canvasWidget), width);
        ASSERT_EQ(gtk_widget_get_allocated_height(canvasWidget), height);
    }

    // The releases that reached the canvas, clicking at widget positions.
    std::string ClicksAt(const std::vector<std::pair<int, int>>& points) {
        for (const auto& [x, y] : points) {
            PointAt(x, y);
            Xdotool("click 1");
        }
        // The Escape sent here comes after the clicks and marks the end of their events. Each
        // click that lands adds "3:0 "; an empty string means that nothing was reported.
        return Describe(UntilEscape());
    }
};

TEST_F(PatternedCanvas, AtTheDesignedSizeEveryPixelIsTheCanvasOwn) {
    const Shown shown(canvasWidget);
    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(shown.height, 480);
    // Mismatches are counted so that a broken scale gives one failure, not one for each of 307200
    // pixels.
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) wrong += !(shown.at(x, y) == PatternAt(x, y));
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(platform.windowState(), WindowState{}) << "the designed window is nothing to keep";
}

TEST_F(PatternedCanvas, ZoomTwoSizesTheWindowAndDoublesEveryPixel) {
    gtk_window_move(window, 0, 0);
    platform.sizeWindowForZoom(2);
    for (int i = 0; i < 300 && gtk_widget_get_allocated_width(canvasWidget) != 1280; ++i) Pump(10);
    Pump(30);
    const Shown shown(canvasWidget);
    ASSERT_EQ(shown.width, 1280);
    ASSERT_EQ(shown.height, 960);
    int wrong = 0;
    for (int y = 0; y < 960; ++y) {
        for (int x = 0; x < 1280; ++x) wrong += !(shown.at(x, y) == PatternAt(x / 2, y / 2));
    }
    EXPECT_EQ(wrong, 0);
    const std::optional<WindowState> state = platform.windowState();
    ASSERT_TRUE(state.has_value());
    // The state describes the window, which also holds the menu and status bars, hence strictly
    // taller than the canvas.
    EXPECT_GE(state->width, 1280);
    EXPECT_GT(state->height, 960);
    EXPECT_FALSE(state->maximised);
    // Clicks map back through the scale; the last canvas pixel is still on it.
    EXPECT_EQ(ClicksAt({{1279, 959}, {0, 0}}), "3:0 3:0 ");
}

TEST_F(PatternedCanvas, AWiderWindowShowsBlackBarsBesideTheFittedImage) {
    ResizeCanvasTo(1400, 960);
    const Shown shown(canvasWidget);
    // 2x fits exactly in height: bars of 60 on either side.
    for (int y : {0, 500, 959}) {
        EXPECT_EQ(shown.at(0, y), kBlack);
        EXPECT_EQ(shown.at(59, y), kBlack);
        EXPECT_EQ(shown.at(1340, y), kBlack);
        EXPECT_EQ(shown.at(1399, y), kBlack);
    }
    EXPECT_EQ(shown.at(60, 0), PatternAt(0, 0));
    EXPECT_EQ(shown.at(61, 1), PatternAt(0, 0));
    // With the bar of 60 taken off, (62 - 60) / 2 = 1 and 3 / 2 = 1. Canvas pixel (0, 0) is itself
    // black like the bars, so this sample shows that the image has begun.
    EXPECT_EQ(shown.at(62, 3), PatternAt(1, 1));
    EXPECT_EQ(shown.at(1339, 959), PatternAt(639, 479));
    EXPECT_EQ(ClicksAt({{30, 400}, {1370, 400}}), "") << "the bars are no canvas";
    EXPECT_EQ(ClicksAt({{61, 400}}), "3:0 ");
}

TEST_F(PatternedCanvas, AZoomAskedForHoldsInALargerWindowAndFitGrowsTheImage) {
    platform.setCanvasZoom(1);
    ResizeCanvasTo(1000, 800);
    {
        const Shown shown(canvasWidget);
        // At zoom 1 the margins are (1000 - 640) / 2 = 180 and (800 - 480) / 2 = 160, so the image
        // covers 180 to 819 across and 160 to 639 down.
        EXPECT_EQ(shown.at(179, 159), kBlack);
        EXPECT_EQ(shown.at(180, 160), PatternAt(0, 0));
        EXPECT_EQ(shown.at(819, 639), PatternAt(639, 479));
        EXPECT_EQ(shown.at(820, 640), kBlack);
    }
    platform.setCanvasZoom(0);
    const Shown fitted(canvasWidget);
    // 1000 / 640 = 1.5625 fits the width: bars of 25 above and below only,
    // the image's edge not faded into them.
    EXPECT_EQ(fitted.at(500, 0), kBlack);
    EXPECT_EQ(fitted.at(500, 24), kBlack);
    EXPECT_EQ(fitted.at(500, 775), kBlack);
    // Row 400 lies 375 below the bar, and 375 / 1.5625 = 240, the expected green. Scaling by a
    // fraction may blend neighbouring pixels, hence the tolerance of 1; an edge faded into black
    // would fall far outside it.
    const Colour left = fitted.at(0, 400);
    EXPECT_LE(left.red, 1);
    EXPECT_NEAR(left.green, 240, 1);
    EXPECT_NEAR(fitted.at(999, 400).red, 639 % 256, 1);
}

TEST_F(ScaledCanvasTest, TheWindowNeverShrinksBelowTheDesignedCanvas) {
    gtk_window_resize(window, 300, 200);
    // No change is expected that a loop could wait for, so the window simply gets a fixed time to
    // react.
    Pump(100);
    EXPECT_EQ(gtk_widget_get_allocated_width(canvasWidget), 640);
    EXPECT_EQ(gtk_widget_get_allocated_height(canvasWidget), 480);
}

TEST_F(ScaledCanvasTest, FullscreenAndBackLeavesTheWindowAsItWas) {
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    platform.setFullscreen(true);
    // The canvas must be seen to leave 640 first; otherwise the second loop could find the old
    // width and end before fullscreen had even begun.
    for (int i = 0; i < 300 && gtk_widget_get_allocated_width(canvasWidget) == 640; ++i) Pump(10);
    platform.setFullscreen(false);
    for (int i = 0; i < 300 && gtk_widget_get_allocated_width(canvasWidget) != 640; ++i) Pump(10);
    Pump(50);
    int after = 0, afterHeight = 0;
    gtk_window_get_size(window, &after, &afterHeight);
    EXPECT_EQ(after, width);
    EXPECT_EQ(afterHeight, height);
    EXPECT_EQ(platform.windowState(), WindowState{});
}

}  // namespace
}  // namespace vornexa
