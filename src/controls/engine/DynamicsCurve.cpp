#include "controls/engine/DynamicsCurve.h"

#include <cmath>

namespace dyncurve {

float RatioSlope(float r)
{
    const double angle = r == 0.0f ? std::atan(HUGE_VAL) : std::atan(static_cast<double>(1.0f / r));
    return static_cast<float>(std::tan(angle - QuarterPi));
}

float RatioFromEnd(float dx, float dy, float minratio, float maxratio)
{
    if (dx == 0.0f)
        return minratio;
    const float a = static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
    const float q = static_cast<float>(std::tan(static_cast<double>(a + QuarterPi)));
    if (q == 0.0f)
        return maxratio;
    if (q == maxratio)
        return minratio;
    return 1.0f / q;
}

} // namespace dyncurve
