/*
 * PlaceCanvas picks a scale and centres the scaled canvas in the widget. The resulting Placement
 * then converts both ways, pointer positions to canvas pixels and canvas rectangles to widget
 * pixels.
 */
#include "ScaledView.h"

#include <algorithm>
#include <cmath>

namespace vornexa {

bool Placement::WholeScale() const { return scale >= 1 && scale == std::floor(scale); }

std::optional<CanvasPoint> Placement::ToCanvas(double widgetX, double widgetY) const {
    // The right and bottom edges are exclusive. The empty placement has width and height 0, so no
    // position lies inside it.
    if (scale <= 0 || widgetX < x || widgetY < y || widgetX >= x + width || widgetY >= y + height) return std::nullopt;
    // The placement stores no canvas size, so it is worked back from the scaled one: 960 at scale
    // 1.5 gives 640.
    const int canvasWidth = static_cast<int>(std::lround(width / scale));
    const int canvasHeight = static_cast<int>(std::lround(height / scale));
    // The last widget pixel of a rounded width may lie a hair past the image.
    return CanvasPoint{std::min(static_cast<int>((widgetX - x) / scale), canvasWidth - 1),
                       std::min(static_cast<int>((widgetY - y) / scale), canvasHeight - 1)};
}

void Placement::ToWidget(int canvasX, int canvasY, int canvasWidth, int canvasHeight, int& outX, int& outY,
                         int& outWidth, int& outHeight) const {
    // At scale 1.5, canvas column 1 spans 1.5 to 3.0, which becomes widget pixels 1 and 2.
    // Neighbouring rectangles may therefore share a pixel.
    const int left = x + static_cast<int>(std::floor(canvasX * scale));
    const int top = y + static_cast<int>(std::floor(canvasY * scale));
    const int right = x + static_cast<int>(std::ceil((canvasX + canvasWidth) * scale));
    const int bottom = y + static_cast<int>(std::ceil((canvasY + canvasHeight) * scale));
    outX = left;
    outY = top;
    outWidth = right - left;
    outHeight = bottom - top;
}

Placement PlaceCanvas(int canvasWidth, int canvasHeight, int widgetWidth, int widgetHeight, int zoom) {
    Placement placement;
    if (canvasWidth <= 0 || canvasHeight <= 0 || widgetWidth <= 0 || widgetHeight <= 0) return placement;
    const double fitting = std::min(static_cast<double>(widgetWidth) / canvasWidth,
                                    static_cast<double>(widgetHeight) / canvasHeight);
    // The smaller ratio keeps both sides inside the widget. With a fitting scale of 2.5, zoom 2 is
    // kept, while zoom 3 and zoom 0 both give 2.5.
    placement.scale = zoom >= 1 && zoom <= fitting ? zoom : fitting;
    placement.width = static_cast<int>(std::lround(canvasWidth * placement.scale));
    placement.height = static_cast<int>(std::lround(canvasHeight * placement.scale));
    // An odd spare pixel goes to the right or bottom bar: 5 spare pixels leave 2 before the image
    // and 3 after it.
    placement.x = (widgetWidth - placement.width) / 2;
    placement.y = (widgetHeight - placement.height) / 2;
    return placement;
}

}  // namespace vornexa
