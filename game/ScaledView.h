// Where the canvas image goes in a widget of any size: scaled to fit with its
// shape kept and bars around it, or at a chosen whole-number scale; and the
// way back from a pointer position in the widget to a canvas pixel.
#pragma once

#include <optional>

namespace vornexa {

struct CanvasPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const CanvasPoint&, const CanvasPoint&) = default;
};

struct Placement {
    double scale = 1;
    // The scaled image's rectangle in the widget.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // Whole-number scales are drawn nearest-neighbour, each canvas pixel a
    // square of scale x scale widget pixels.
    bool WholeScale() const;
    // The canvas pixel under a widget position; none over the bars.
    std::optional<CanvasPoint> ToCanvas(double widgetX, double widgetY) const;
    // The widget pixels a canvas rectangle covers, rounded outwards.
    void ToWidget(int canvasX, int canvasY, int canvasWidth, int canvasHeight, int& x, int& y, int& width,
                  int& height) const;
};

// zoom 0 fits the canvas to the widget; zoom 1 to 3 asks for that scale,
// which gives way to the fitting one where the widget is too small for it.
Placement PlaceCanvas(int canvasWidth, int canvasHeight, int widgetWidth, int widgetHeight, int zoom);

}  // namespace vornexa
