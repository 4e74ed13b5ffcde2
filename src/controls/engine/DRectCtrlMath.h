#pragma once
// The arithmetic of the selection frame: which handle a point grabs, how a drag
// of that handle changes the rectangle, and the rectangle's text form. Kept
// free of any toolkit so the device-view editor's rules can be checked without
// a display.

#include <cstdint>
#include <string>

// A rectangle as the device view stores it: right and bottom lie one past the
// last pixel, so the width is right - left.
struct DRectI {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const DRectI&) const = default;
};

namespace DRectMath {

// Handle codes: the edges that follow the pointer, plus the edges that move
// against it. The centre handle scales the rectangle around its centre.
enum Code : int {
    NONE = 0,
    LEFT = 1,
    RIGHT = 2,
    TOP = 4,
    BOTTOM = 8,
    LEFT_INV = 16,
    RIGHT_INV = 32,
    TOP_INV = 64,
    BOTTOM_INV = 128,
    TOPLEFT = TOP | LEFT,
    TOPRIGHT = TOP | RIGHT,
    BOTTOMLEFT = BOTTOM | LEFT,
    BOTTOMRIGHT = BOTTOM | RIGHT,
    MOVE = LEFT | RIGHT | TOP | BOTTOM,
    CENTRE = RIGHT | BOTTOM | LEFT_INV | TOP_INV,
};

// Key flags of a mouse event, as the frame passes them on to its owner.
enum Key : std::uint32_t {
    K_SHIFT = 1,
    K_CTRL = 2,
    K_ALT = 4,
    K_MOUSELEFT = 8,
    K_MOUSERIGHT = 16,
};

// The handle under (x, y). Grab margin m = handleSize + 2; "within m of a
// point" means point - m <= coordinate < point + m. The centre is tested
// before the corners, so a small rectangle can always be scaled.
int HitTest(const DRectI& r, int x, int y, int handleSize, bool resizable);

// The rectangle `r` after a drag by (dx, dy) of handle `code`. The delta snaps
// to the grid (truncating toward zero) unless K_ALT is held; K_CTRL keeps the
// aspect ratio; K_SHIFT mirrors every moved edge on its opposite edge. The
// result is not normalised (see Normalize). A zero or negative grid step does
// not snap; an aspect-ratio drag of a rectangle without width or height leaves
// it unchanged.
DRectI Resize(const DRectI& r, int dx, int dy, std::uint32_t keys, int code, int gridX, int gridY);

// Swaps left/right and top/bottom where they crossed.
DRectI Normalize(DRectI r);

// The cursor picture's name for a handle ("lr", "tb", "ltrb", "rtlb", "fr",
// "mv"); empty for the standard arrow. The move cursor shows only while the
// left button is down.
const char* CursorName(int code, bool buttonDown);

// "[left, top] - [right, bottom] : (width, height)".
std::string RectText(const DRectI& r);

} // namespace DRectMath
