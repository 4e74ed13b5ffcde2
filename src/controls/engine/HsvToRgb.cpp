#include "controls/engine/HsvToRgb.h"

#include <cmath>
#include <cstdint>

namespace {

// Truncated and cut to 8 bits; a component that is not finite or far outside
// 0..1 is held to the int range first, so the conversion is always defined.
int Component(float c)
{
    float v = c * 255.0f;
    if (!std::isfinite(v))
        return 0;
    if (v > 2147483520.0f)
        v = 2147483520.0f;
    if (v < -2147483520.0f)
        v = -2147483520.0f;
    return static_cast<int>(static_cast<uint32_t>(static_cast<int>(v)) & 0xFFu);
}

} // namespace

RgbColor HsvToRgb(float h, float s, float v)
{
    if (s == 0 || h == -1) {
        const int g = Component(v);
        return {g, g, g};
    }
    const float sector = h / 60.0f;
    // A hue that is not finite or outside 0..<360 is "any other" sector.
    const int i = (std::isfinite(sector) && sector >= 0 && sector < 6) ? static_cast<int>(std::floor(sector)) : -1;
    const float f = sector - static_cast<float>(i);
    const float p = (1 - s) * v;
    const float q = (1 - f * s) * v;
    const float t = (1 - (1 - f) * s) * v;
    float r, g, b;
    // One line a sector reads as the table it is.
    // clang-format off
    switch (i) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: r = g = b = s; break;
    }
    // clang-format on
    return {Component(r), Component(g), Component(b)};
}
