#include "deviceview/ViewScale.h"

#include <cmath>

namespace {

float viewScale = 100.0f;

// Far beyond any sheet the editor lays out, far inside int: widths and
// unions of such values cannot overflow either.
constexpr double kPixelLimit = 1 << 24;
// A few single-precision steps (one is 6e-8 of the value).
constexpr double FLOAT_TOLERANCE = 5e-7;

int Saturate(double v)
{
    if (std::isnan(v))
        return 0;
    if (v > kPixelLimit)
        return static_cast<int>(kPixelLimit);
    if (v < -kPixelLimit)
        return -static_cast<int>(kPixelLimit);
    return static_cast<int>(v); // truncates toward zero
}

} // namespace

float GetViewScale()
{
    return viewScale;
}

void SetViewScale(float scale)
{
    if (std::isfinite(scale) && scale > 0)
        viewScale = scale;
}

int MetresToPixels(float metres, float scale)
{
    const float product = metres * scale; // single precision, as the objects place themselves
    // A pixel turned into metres and back lands a float's hair below where it
    // was (20 px at 100 px/m gives 19.999998): within a few float steps the
    // whole pixel counts, so a resized object keeps its size at the next zoom.
    return Saturate(static_cast<double>(product) * (1 + FLOAT_TOLERANCE));
}

int MetresToPixelsD(double metres, double scale)
{
    return Saturate(metres * scale * (1 + 1e-9));
}

DRectI ToPixels(const LogicalRect& r, float scale)
{
    return DRectI{MetresToPixels(r.left, scale), MetresToPixels(r.top, scale), MetresToPixels(r.right, scale),
                  MetresToPixels(r.bottom, scale)};
}

float PixelsToMetres(int pixels, float scale)
{
    return static_cast<float>(pixels) * (1.0f / scale);
}

LogicalRect ToMetres(const DRectI& r, float scale)
{
    return LogicalRect{PixelsToMetres(r.left, scale), PixelsToMetres(r.right, scale), PixelsToMetres(r.top, scale),
                       PixelsToMetres(r.bottom, scale)};
}
