#include "controls/engine/DynamicsCurve.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dyncurve;

TEST(DynamicsCurve, SlopeFollowsTheRatioIdentity)
{
    // tan(atan(1/r) − π/4) = (1 − r)/(1 + r)
    for (float r : {0.001f, 0.1f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 10.0f, 1000.0f}) {
        const double expected = (1.0 - r) / (1.0 + r);
        EXPECT_NEAR(RatioSlope(r), expected, 2e-6) << r;
    }
    EXPECT_NEAR(RatioSlope(0.0f), 1.0, 1e-6); // 1/0 is infinite: no compression
    EXPECT_NEAR(RatioSlope(1.0f), 0.0, 1e-6);
}

TEST(DynamicsCurve, RatioFromTheEndHandleInvertsTheSlope)
{
    for (float r : {0.05f, 0.3f, 0.5f, 0.9f, 1.0f, 3.0f}) {
        const float dx = 40.0f;
        const float dy = dx * static_cast<float>((1.0 - r) / (1.0 + r));
        EXPECT_NEAR(RatioFromEnd(dx, dy, 0.0f, 1e9f), r, 2e-5 * (1 + r)) << r;
    }
    EXPECT_NEAR(RatioFromEnd(40, 0, 0, 1e9f), 1.0f, 1e-6);  // flat: limiting
    EXPECT_NEAR(RatioFromEnd(40, 40, 0, 1e9f), 0.0f, 1e-6); // the diagonal
    EXPECT_EQ(RatioFromEnd(0, 5, 0.25f, 1e9f), 0.25f);      // no distance: the lowest ratio
}
