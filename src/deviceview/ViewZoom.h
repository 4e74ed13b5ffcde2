#pragma once
// The device view's zoom arithmetic: the toolbar's zoom levels, the smallest
// zoom at which the whole sheet still fits the scroll area (the fit floor),
// the wheel's own zoom and the canvas size at a scale. Toolkit-free, so the
// figures can be checked without a display.

#include <array>

namespace ViewZoom {

struct Level {
    const char* text; // the toolbar entry
    double level;     // the zoom factor; the scale is 100 pixels per metre per unit
};

// The toolbar's zoom entries in their order.
inline constexpr std::array<Level, 6> ToolbarLevels{{
    {"Tiny", 0.5},
    {"Small", 0.75},
    {"Normal", 1.0},
    {"Large", 2.0},
    {"VeryLarge", 4.0},
    {"Extreme", 8.0},
}};

// Pixels per metre of one zoom unit.
inline constexpr double UnitScale = 100.0;
// The wheel's bounds in pixels per metre, and its steps.
inline constexpr float WheelMin = 50.0f;
inline constexpr float WheelMax = 800.0f;
inline constexpr float WheelUp = 1.5f;

// The fit floor for a scroll area of width x height pixels on a sheet of
// sheetWidth x sheetHeight metres: max(1, min(w / sheetW, h / sheetH)) x 0.01.
// An area without a positive size (not laid out yet) keeps the current floor.
double FitFloor(int width, int height, double sheetWidth, double sheetHeight, double current);

// The sheet scale (pixels per metre) of a zoom level: never below the fit floor.
float ScaleOf(double level, double fitFloor);

// One wheel step from the wheel's own value: up (delta > 0) x 1.5, down the
// inverse (/ 1.5, not x 0.666, which lost a thousandth at every turn in and
// out); then held to 50 .. 800 and to at least the fit floor's scale.
float WheelStep(float wheelZoom, int delta, double fitFloor);

struct CanvasSize {
    int width = 0;
    int height = 0;
    bool operator==(const CanvasSize&) const = default;
};

// The canvas in pixels for the sheet at a scale (truncated).
CanvasSize CanvasPixels(double sheetWidth, double sheetHeight, float scale);

} // namespace ViewZoom
