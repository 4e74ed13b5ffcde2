#pragma once
// The measures of a 19-inch equipment rack as the device view draws it, and
// the box in which the 3D view shows racks and the devices standing in them.
// Metres throughout; toolkit-free, so the arithmetic is checked without a
// display.

#include "deviceview/ViewScale.h"

namespace RackGeometry {

constexpr double Inch = 0.0254;
// One rack unit is 1.75 inch.
constexpr double Unit = 1.75 * Inch;
// The opening between the rails' outer edges: 19 inch, from x = 0.03.
constexpr double OpeningLeft = 0.03;
constexpr double OpeningTop = 0.03;
constexpr double OpeningWidth = 19 * Inch;
constexpr double OpeningRight = OpeningLeft + OpeningWidth;
// A rail is 5/8 inch wide; the right one ends at the opening's right edge.
constexpr double RailWidth = 0.625 * Inch;
constexpr double LeftRailX = OpeningLeft;
constexpr double RightRailX = OpeningRight - RailWidth;
// Two mounting holes per unit, 1.25 inch apart, the first 1/4 inch (to its
// centre) below the unit's top.
constexpr double HoleDiameter = 0.01;
constexpr double HolePitch = 1.25 * Inch;
constexpr double HoleOffset = 0.25 * Inch - HoleDiameter / 2;
// The castor strip at the bottom of the cabinet.
constexpr double CastorHeight = 0.1;
// How deep a rack stands in the room.
constexpr double Depth = 1.0;
// The unit counts a view takes from a file.
constexpr int MinUnits = 1;
constexpr int MaxUnits = 20;
constexpr int DefaultUnits = 2;

// The height of n units.
constexpr double UnitsHeight(int n)
{
    return n * Unit;
}
// The top of the first hole of unit u (0 = the topmost) of a rail starting at y.
constexpr double HoleTop(double y, int u)
{
    return y + u * Unit + HoleOffset;
}
// A unit count read from a file: absent gives DefaultUnits, any other value is
// held to MinUnits .. MaxUnits.
int ClampUnits(long long n);

// The 3D box of an object of the sheet. Its vertical extent is the object's
// height on the sheet, its depth the object's depth; the sheet's top runs
// towards the room's wall at z = 10. Each side is one and a half times the
// object's, reaching half a side before the object's left, floor and front:
// devices may rely on that placement, so it stays as the boxes were always
// drawn.
struct Box3D {
    float x1 = 0, x2 = 0;
    float y1 = 0, y2 = 0;
    float z1 = 0, z2 = 0;
};
Box3D BoxOf(const LogicalRect& r, float depth);

} // namespace RackGeometry
