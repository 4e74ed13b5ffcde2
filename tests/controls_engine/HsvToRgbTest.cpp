#include "controls/engine/HsvToRgb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(HsvToRgbTest, PrimariesGreysAndOutOfRangeHues)
{
    struct Case {
        float h, s, v;
        RgbColor rgb;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {0, 1, 1, {255, 0, 0}},
        {120, 1, 1, {0, 255, 0}},
        {240, 1, 0.5f, {0, 0, 127}},
        {60, 1, 1, {255, 255, 0}},
        {300, 1, 1, {255, 0, 255}},
        {30, 0.5f, 1, {255, 191, 127}},
        // Saturation 0 or hue -1: the grey of the value, whatever the hue.
        {0, 0, 0.5f, {127, 127, 127}},
        {200, 0, 0.5f, {127, 127, 127}},
        {-1, 1, 0.5f, {127, 127, 127}},
        // Other hues outside 0..<360: the saturation as every component.
        {360, 0.5f, 1, {127, 127, 127}},
        {-30, 1, 1, {255, 255, 255}},
        {nan, 0.25f, 1, {63, 63, 63}},
        // Components are cut to their low 8 bits; nothing undefined for
        // values far out of range.
        {0, 1, 2, {254, 0, 0}},
        {0, 0, std::numeric_limits<float>::infinity(), {0, 0, 0}},
        {0, 0, nan, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const RgbColor rgb = HsvToRgb(c.h, c.s, c.v);
        EXPECT_EQ(rgb.red, c.rgb.red) << c.h << " " << c.s << " " << c.v;
        EXPECT_EQ(rgb.green, c.rgb.green) << c.h << " " << c.s << " " << c.v;
        EXPECT_EQ(rgb.blue, c.rgb.blue) << c.h << " " << c.s << " " << c.v;
    }
}

} // namespace
