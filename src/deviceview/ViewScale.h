#pragma once
// The device view's geometry: objects are measured in metres (single-precision
// floats, left, right, top, bottom) and their pixels are derived from one
// process-wide view scale, so zooming never loses the stored positions.
// Everything here runs on the GUI thread; none of it needs a display.

#include "controls/engine/DRectCtrlMath.h"

// A rectangle in metres, in the order the view keeps it.
struct LogicalRect {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;

    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    bool operator==(const LogicalRect&) const = default;
};

// Pixels per metre; 100 until the editor's zoom sets it. A scale that is not
// a positive finite number is refused and the old one kept.
float GetViewScale();
void SetViewScale(float scale);

// Pixel = truncation toward zero of metres x scale, in single precision as the
// objects place themselves; a product within a few float steps below a whole
// pixel counts as that pixel, so pixels turned into metres come back as they were. A product outside the range a widget
// can take (non-finite, or beyond about a million pixels) saturates instead of overflowing the integer.
int MetresToPixels(float metres, float scale);
// The same in double precision, for the drawing operations and the grid. The
// truncation allows a relative tolerance of 1e-9, so a sum of steps that lands
// a hair below a whole pixel (0.1 added seven times) still counts as it.
int MetresToPixelsD(double metres, double scale);

// Each coordinate converted on its own: a pixel width is
// trunc(right x s) - trunc(left x s), never trunc(width x s).
DRectI ToPixels(const LogicalRect& r, float scale);
// metres = pixels x (1 / scale), single precision.
LogicalRect ToMetres(const DRectI& r, float scale);
float PixelsToMetres(int pixels, float scale);
