#include "controls/engine/DRectCtrlMath.h"

#include <utility>

namespace DRectMath {

namespace {

bool Near(int x, int y, int px, int py, int m)
{
    return x >= px - m && x < px + m && y >= py - m && y < py + m;
}

int Snap(int d, int step)
{
    if (step <= 0)
        return d;
    return d - d % step; // C++ remainders truncate toward zero, as the grid does
}

} // namespace

int HitTest(const DRectI& r, int x, int y, int handleSize, bool resizable)
{
    const int m = handleSize + 2;
    if (x < r.left - m || x >= r.right + m || y < r.top - m || y >= r.bottom + m)
        return NONE;
    if (!resizable)
        return MOVE;
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    if (Near(x, y, cx, cy, m))
        return CENTRE;
    const struct {
        int px, py, code;
    } handles[] = {
        {r.left, r.top, TOPLEFT},   {r.right, r.bottom, BOTTOMRIGHT},
        {r.right, r.top, TOPRIGHT}, {r.left, r.bottom, BOTTOMLEFT},
        {r.left, cy, LEFT},         {r.right, cy, RIGHT},
        {cx, r.top, TOP},           {cx, r.bottom, BOTTOM},
    };
    for (const auto& h : handles)
        if (Near(x, y, h.px, h.py, m))
            return h.code;
    return MOVE;
}

DRectI Resize(const DRectI& r, int dx, int dy, std::uint32_t keys, int code, int gridX, int gridY)
{
    if (code == NONE)
        return r;
    int set = code;
    if (!(keys & K_ALT)) {
        dx = Snap(dx, gridX);
        dy = Snap(dy, gridY);
    }
    if (keys & K_CTRL) {
        const double w = r.Width();
        const double h = r.Height();
        const int c = code == CENTRE ? BOTTOMRIGHT : code;
        const bool needsW = c == TOP || c == BOTTOM;
        const bool needsH =
            c == LEFT || c == RIGHT || c == TOPLEFT || c == BOTTOMRIGHT || c == TOPRIGHT || c == BOTTOMLEFT;
        // The ratio divides by the extent it scales from: a rectangle without
        // it keeps its shape rather than jumping to infinity.
        if ((needsH && w == 0) || (needsW && h == 0))
            return r;
        switch (c) {
        case LEFT:
            set |= TOP;
            dy = static_cast<int>(h * dx / w);
            break;
        case RIGHT:
            set |= BOTTOM;
            dy = static_cast<int>(h * dx / w);
            break;
        case TOP:
            set |= LEFT;
            dx = static_cast<int>(w * dy / h);
            break;
        case BOTTOM:
            set |= RIGHT;
            dx = static_cast<int>(w * dy / h);
            break;
        case TOPLEFT:
        case BOTTOMRIGHT:
            dy = static_cast<int>(h * dx / w);
            break;
        case TOPRIGHT:
        case BOTTOMLEFT:
            dy = -static_cast<int>(h * dx / w);
            break;
        default:
            break;
        }
    }
    // A move has every edge following the pointer already; mirroring would
    // cancel it, so Shift only acts on resizing handles.
    if ((keys & K_SHIFT) && code != MOVE) {
        if (set & LEFT)
            set |= RIGHT_INV;
        if (set & RIGHT)
            set |= LEFT_INV;
        if (set & TOP)
            set |= BOTTOM_INV;
        if (set & BOTTOM)
            set |= TOP_INV;
    }
    DRectI out = r;
    if (set & LEFT)
        out.left += dx;
    if (set & RIGHT)
        out.right += dx;
    if (set & TOP)
        out.top += dy;
    if (set & BOTTOM)
        out.bottom += dy;
    if (set & LEFT_INV)
        out.left -= dx;
    if (set & RIGHT_INV)
        out.right -= dx;
    if (set & TOP_INV)
        out.top -= dy;
    if (set & BOTTOM_INV)
        out.bottom -= dy;
    return out;
}

DRectI Normalize(DRectI r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

const char* CursorName(int code, bool buttonDown)
{
    switch (code) {
    case LEFT:
    case RIGHT:
        return "lr";
    case TOP:
    case BOTTOM:
        return "tb";
    case TOPLEFT:
    case BOTTOMRIGHT:
        return "ltrb";
    case TOPRIGHT:
    case BOTTOMLEFT:
        return "rtlb";
    case CENTRE:
        return "fr";
    case MOVE:
        return buttonDown ? "mv" : "";
    default:
        return "";
    }
}

std::string RectText(const DRectI& r)
{
    return "[" + std::to_string(r.left) + ", " + std::to_string(r.top) + "] - [" + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "] : (" + std::to_string(r.Width()) + ", " + std::to_string(r.Height()) + ")";
}

} // namespace DRectMath
