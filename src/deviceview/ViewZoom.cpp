#include "deviceview/ViewZoom.h"

#include <algorithm>
#include <cmath>

namespace ViewZoom {

double FitFloor(int width, int height, double sheetWidth, double sheetHeight, double current)
{
    if (width <= 0 || height <= 0 || !(sheetWidth > 0) || !(sheetHeight > 0))
        return current;
    return std::max(1.0, std::min(width / sheetWidth, height / sheetHeight)) * 0.01;
}

float ScaleOf(double level, double fitFloor)
{
    return static_cast<float>(std::max(fitFloor, level) * UnitScale);
}

float WheelStep(float wheelZoom, int delta, double fitFloor)
{
    float z = delta > 0 ? wheelZoom * WheelUp : wheelZoom / WheelUp;
    z = std::clamp(z, WheelMin, WheelMax);
    return std::max(z, static_cast<float>(fitFloor * UnitScale));
}

CanvasSize CanvasPixels(double sheetWidth, double sheetHeight, float scale)
{
    // Far beyond any sheet the editor lays out; a widget takes no more.
    constexpr double limit = 1 << 24;
    auto px = [&](double metres) {
        const double v = metres * scale;
        return std::isfinite(v) ? static_cast<int>(std::clamp(v, 0.0, limit)) : 0;
    };
    return {px(sheetWidth), px(sheetHeight)};
}

} // namespace ViewZoom
