#pragma once
// The measures of the device objects of the view (amplifiers, controllers,
// self-powered loudspeakers): their group channel buttons, their size from
// the type record, the loudspeaker symbol drawn when a type has no picture,
// and the view parameters that travel with the device. Metres throughout,
// toolkit-free, so the arithmetic is checked without a display.

#include "deviceview/ViewScale.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace DeviceObjectGeometry {

// A button is never smaller than 1 mm, and in a row never larger than 0.1 m.
constexpr float MinButton = 0.001f;
constexpr float MaxButton = 0.1f;

// How the buttons of an object of w x h metres are laid out: a row when
// w >= h, else a column.
enum class ButtonLayout {
    // Amplifiers and controllers: the row centred and limited; the column
    // starts at the top edge and its buttons are as wide as the object.
    Amp,
    // Loudspeakers: limited and centred both ways.
    Box,
};

// The rectangles of n buttons relative to the object (left, right, top,
// bottom in metres); empty for n <= 0.
std::vector<LogicalRect> GroupButtonRects(float w, float h, int n, ButtonLayout layout);

// An amplifier or controller is a 19-inch unit: 0.4826 m wide, 0.04445 m per
// rack unit. A type's height becomes units as trunc(height x 22.497 + 0.5).
constexpr float RackWidth = 0.4826f;
constexpr float RackUnitHeight = 0.04445f;
int RackUnits(double height);
// The height of that many units (units x 0.5 x 0.0889).
float RackHeight(int units);

// The loudspeaker symbol of a loudspeaker without a picture in a control of
// cx x cy pixels: the small and the large driver (x, y, width, height),
// every product truncated.
struct PixelEllipse {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelEllipse&) const = default;
};
PixelEllipse SmallDriver(int cx, int cy);
PixelEllipse LargeDriver(int cx, int cy);

// ---- View parameters: the short int vector stored with a device
// [0] the top-left corner in millimetres, x in the low and y in the high 16
// bits; [1] the flag word; [2] and [3] zero.
constexpr int ParamCount = 4;
constexpr int FLAG_LOCKED = 1;
constexpr int FLAG_CAPTION = 2;
// Each coordinate held to 0 .. 65000 mm, so a far position never wraps
// into another one.
constexpr int MaxMillimetres = 65000;
int PackPosition(float left, float top);
struct Millimetres {
    int x = 0, y = 0;
    bool operator==(const Millimetres&) const = default;
};
Millimetres UnpackPosition(int word);
std::vector<int> MakeParams(float left, float top, bool locked, bool captionShown);
// The flag word of a vector, or none when the vector has none (empty or a
// single entry).
bool HasFlags(const std::vector<int>& params);

} // namespace DeviceObjectGeometry
