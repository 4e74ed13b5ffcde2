#include "deviceview/GridLines.h"

#include "deviceview/ViewScale.h"

#include <cmath>

namespace {

bool Usable(double step)
{
    return std::isfinite(step) && step > 0;
}

} // namespace

GridLines ComputeGridLines(double sheetWidth, double sheetHeight, double gridX, double gridY, double scale)
{
    GridLines g;
    if (!std::isfinite(sheetWidth) || !std::isfinite(sheetHeight) || !std::isfinite(scale))
        return g;
    if (Usable(gridX)) {
        const int bottom = MetresToPixelsD(sheetHeight, scale);
        // A sum of steps that lands a hair below the sheet's edge is the edge,
        // where no line goes.
        const double end = sheetWidth * (1 - 1e-9);
        for (double x = 0; x < end && g.vertical.size() < MAX_GRID_LINES; x += gridX) {
            const int px = MetresToPixelsD(x, scale);
            g.vertical.push_back({px, 0, px, bottom});
        }
    }
    if (Usable(gridY)) {
        const int right = MetresToPixelsD(std::trunc(sheetWidth), scale);
        const double end = sheetHeight * (1 - 1e-9);
        for (double y = 0; y < end && g.horizontal.size() < MAX_GRID_LINES; y += gridY) {
            const int py = MetresToPixelsD(y, scale);
            g.horizontal.push_back({0, py, right, py});
        }
    }
    return g;
}
