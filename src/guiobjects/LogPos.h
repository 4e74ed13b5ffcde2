#pragma once
// Positions of GUI objects: each axis is one packed word that says how the
// object follows its parent's size, so screens keep their arrangement when the
// window is resized or zoomed.
//
// Word layout: bits 31-30 the alignment, bits 29-15 the first number a, bits
// 14-0 the second number b, each a 15-bit two's-complement value. For centred,
// left/top and right/bottom alignment a is the offset and b the size; with both
// edges fixed a and b are the distances from the two edges.

#include <cstdint>

class QWidget;
class QRect;
class QSize;

enum LogAlign : int {
    ALIGN_CENTER = 0,
    ALIGN_LEFT = 1,  // left or top
    ALIGN_RIGHT = 2, // right or bottom
    ALIGN_SIZE = 3,  // both edges fixed
};
constexpr int ALIGN_TOP = ALIGN_LEFT;
constexpr int ALIGN_BOTTOM = ALIGN_RIGHT;

constexpr int LOGPOS_MIN = -16384;
constexpr int LOGPOS_MAX = 16383;

struct LogPos {
    int align = ALIGN_LEFT;
    int a = 0;
    int b = 0;

    bool operator==(const LogPos&) const = default;
};

// Numbers outside -16384..16383 are clamped to the nearest limit: wrapping
// them would turn a large size into a negative one.
uint32_t PackPos(int align, int a, int b);
inline uint32_t PackPos(const LogPos& p)
{
    return PackPos(p.align, p.a, p.b);
}
LogPos UnpackPos(uint32_t word);

// The word of a record built from scratch: left/top, 0, 0.
constexpr uint32_t LOGPOS_DEFAULT = 0x40000000u;

// The span [start, start + length) of one axis inside a parent of that extent.
void PlaceSpan(const LogPos& p, int extent, int& start, int& length);
// The rectangle of a child with the two words inside a parent of that size.
QRect ComputeRect(uint32_t x, uint32_t y, const QSize& parentSize);

// Gives the child its two words and places it by them inside its parent, now
// and whenever the parent is resized or the child moves to another parent.
void SetLogPos(QWidget* child, uint32_t x, uint32_t y);
// False when the widget was never given words.
bool GetLogPos(const QWidget* child, uint32_t& x, uint32_t& y);
// Places every child of parent that carries words (a parent resized by hand).
void LayoutByLogPos(QWidget* parent);
