#include "deviceview/DeviceObjectGeometry.h"

#include <algorithm>
#include <cmath>

namespace DeviceObjectGeometry {

namespace {

float Limit(float s)
{
    return s < MinButton ? MinButton : std::min(s, MaxButton);
}

int ClampMillimetres(float metres)
{
    const float mm = metres * 1000.0f;
    if (!(mm > 0)) // negative, zero or not a number
        return 0;
    if (mm >= static_cast<float>(MaxMillimetres))
        return MaxMillimetres;
    return static_cast<int>(mm);
}

} // namespace

std::vector<LogicalRect> GroupButtonRects(float w, float h, int n, ButtonLayout layout)
{
    std::vector<LogicalRect> out;
    if (n <= 0)
        return out;
    out.reserve(static_cast<std::size_t>(n));
    const float count = static_cast<float>(n);
    if (w >= h) {
        const float s = Limit(std::min(w / count, h));
        for (int i = 0; i < n; ++i) {
            const float left = static_cast<float>(i) * s + (w - count * s) / 2;
            const float top = (h - s) / 2;
            out.push_back({left, left + s, top, top + s});
        }
        return out;
    }
    float s = std::min(h / count, w);
    if (layout == ButtonLayout::Box)
        s = Limit(s);
    const float offset = layout == ButtonLayout::Box ? (h - count * s) / 2 : 0.0f;
    for (int i = 0; i < n; ++i) {
        const float left = (w - s) / 2;
        const float top = static_cast<float>(i) * s + offset;
        out.push_back({left, left + s, top, top + s});
    }
    return out;
}

int RackUnits(double height)
{
    return static_cast<int>(height * 22.497 + 0.5);
}

float RackHeight(int units)
{
    return static_cast<float>(units * 0.5 * 0.0889);
}

PixelEllipse SmallDriver(int cx, int cy)
{
    return {static_cast<int>(0.25 * cx), static_cast<int>(0.2 * cy), static_cast<int>(0.25 * cx),
            static_cast<int>(0.2 * cy)};
}

PixelEllipse LargeDriver(int cx, int cy)
{
    return {static_cast<int>(0.3 * cx), static_cast<int>(0.5 * cy), static_cast<int>(0.5 * cx),
            static_cast<int>(0.4 * cy)};
}

int PackPosition(float left, float top)
{
    const auto x = static_cast<std::uint32_t>(ClampMillimetres(left));
    const auto y = static_cast<std::uint32_t>(ClampMillimetres(top));
    return static_cast<int>((y << 16) | x);
}

Millimetres UnpackPosition(int word)
{
    const auto w = static_cast<std::uint32_t>(word);
    return {static_cast<int>(w & 0xFFFFu), static_cast<int>(w >> 16)};
}

std::vector<int> MakeParams(float left, float top, bool locked, bool captionShown)
{
    return {PackPosition(left, top), (locked ? FLAG_LOCKED : 0) | (captionShown ? FLAG_CAPTION : 0), 0, 0};
}

bool HasFlags(const std::vector<int>& params)
{
    return params.size() >= 2;
}

} // namespace DeviceObjectGeometry
