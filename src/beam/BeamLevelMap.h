#pragma once
// The sound field of the beam-steering view: the level that a few line arrays
// produce in a room section, as a colour map, as readouts at single points and
// along a listening area. Toolkit-free; the view draws what this computes.
//
// Model: the pressure of one array is the phasor sum of its elements (centred
// shading, arc phases) divided by the element count, times a distance law of
// 1/r up to the transition distance rc = L^2 f / (2c) and 1/r^2 beyond. Levels
// are 10 log10(sum) + 120 dB. Everything runs in single precision, as the
// drawn map is compared with what the devices were set up with.
//
// A map works on a snapshot of the arrays: rows computed on worker threads read
// only the snapshot and write only their own row.

#include "beam/BeamArray.h"

#include <cstdint>
#include <vector>

namespace BeamSoundField {

constexpr float SpeedOfSound = 340.0f;
constexpr float RefDistance = 1.0f;

// L^2 f / (2c); 0 or less for a silent array, which the distance law handles.
float TransitionDistance(const BeamArray& a, float speedOfSound = SpeedOfSound);

// Relative pressure of array `a` at distance r (metres) in direction theta
// (radians, 0 toward larger x, positive upward). A switched-off array gives
// 0.000001. Always finite for finite arguments, also for frequency 0.
float ArrayPressure(const BeamArray& a, float r, float theta, float rc, float refDistance = RefDistance,
                    float speedOfSound = SpeedOfSound);

// 10 log10(sum) + 120, or 0 when the sum is not positive or not finite.
float LevelOf(float sum);

// The map's colour of a level: 3 dB steps, 70 dB and below blue, 100 dB and
// above red, hue in between. Opaque 0xAARRGGBB.
std::uint32_t LevelColour(float level);
// Full-saturation, full-value colour of hue h (0..1), as 0xFFRRGGBB.
std::uint32_t HueColour(float h);

// Truncation toward zero that stays defined for non-finite and huge values.
int ToPixel(double v);
// Rotation of (x, y) about (cx, cy) by a radians, in single precision, truncated.
void RotatePoint(int& x, int& y, int cx, int cy, float a);

double MetersToFeet(double metres);

// The distance axis of the area plot: 30 m without an area, else the area's
// length rounded up to whole tens of metres.
int DistanceRange(bool areaSelected, double length);

} // namespace BeamSoundField

struct BeamListeningArea {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // metres
    int px1 = 0, py1 = 0, px2 = 0, py2 = 0; // pixels, set by the view's paint
    double Length() const;
};

// Where an array lands on a map of a given size (all in map pixels).
struct BeamArrayPixels {
    int symbolPix = 0, pixX = 0, pixY = 0, lengthPix = 0, refPixX = 0, refPixY = 0, midPixX = 0, midPixY = 0;
};

class BeamLevelMap {
public:
    // Takes the arrays and the view's extent (metres) for a map of w x h
    // pixels (negative sizes count as 0) and places the arrays on it. Rows are
    // not computed yet.
    void Setup(std::vector<BeamArray> arrays, float viewWidth, float viewDepth, int w, int h);

    // Computes every row: with threads > 1 the rows are spread over that many
    // workers of the foundation's pool and the call returns when all are done.
    // The result does not depend on the number of threads.
    void ComputeRows(int threads);
    // One row into `row` (width pixels); with more than 10 arrays it is left as it is.
    void ComputeRow(int y, std::uint32_t* row) const;

    int Width() const { return width; }
    int Height() const { return height; }
    float MetresPerPixelX() const { return mppX; }
    float MetresPerPixelY() const { return mppY; }
    const std::vector<std::uint32_t>& Pixels() const { return pixels; }
    const std::vector<BeamArray>& Arrays() const { return arrays; }
    const BeamArrayPixels& Placement(int i) const { return placed[static_cast<std::size_t>(i)]; }

    // Level in dB at map pixel (x, y) for the mouse and the cursors: every
    // enabled array, without the direction factors of the map.
    float LevelAt(int x, int y) const;
    // The same after a parameter change: an array counts only when the point
    // lies within a quarter turn of its steering direction.
    float CursorLevel(int x, int y) const;
    // Position in metres of map pixel (x, y): x from the left, height above the floor.
    void MetresAt(int x, int y, float& mx, float& my) const;

    // The level along a listening area, as pairs (distance from its first end
    // in metres, level in dB), pw being the plot's width in pixels. Needs two
    // arrays (array 0 and 1 combined); empty with fewer, or when range is 0.
    struct CurvePoint {
        float distance;
        float level;
    };
    std::vector<CurvePoint> AreaCurve(const BeamListeningArea& area, int range, int pw) const;

private:
    float Sum(int x, int y, bool cursorRule) const;

    std::vector<BeamArray> arrays;
    std::vector<BeamArrayPixels> placed;
    std::vector<float> rcs; // transition distance per array, computed once per map
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    float viewWidth = 15.0f;
    float viewDepth = 8.0f;
    float mppX = 0.0f;
    float mppY = 0.0f;
};
