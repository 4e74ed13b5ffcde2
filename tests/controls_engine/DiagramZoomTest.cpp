#include "controls/engine/DiagramAxes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Zoom : ::testing::Test {
    DiagramAxes axes;
    const float full[4] = {0, 100, 20, -60};
    void SetUp() override { ASSERT_EQ(axes.SetRange(full, true), 0); }
    static void ExpectRange(const float* got, std::initializer_list<float> want)
    {
        int i = 0;
        for (float w : want) {
            EXPECT_NEAR(got[i], w, std::fabs(w) * 1e-5 + 1e-4) << "index " << i;
            ++i;
        }
    }
};

TEST_F(Zoom, AroundAPointScalesBothSpansAroundIt)
{
    struct Case {
        float cx, cy, f;
        std::initializer_list<float> want;
    };
    const Case cases[] = {
        {50, -20, 2, {25, 75, 0, -40}},
        {50, -20, 0.5f, {-50, 150, 60, -100}},
        {20, 0, 2, {10, 60, 10, -30}},
        // A centre below 0 stays where the user pointed when no limits are set.
        {50, -40, 2, {25, 75, -10, -50}},
        {0, 20, 4, {0, 25, 20, 0}},
    };
    for (const auto& c : cases) {
        float out[4];
        ASSERT_TRUE(axes.ZoomedRange(full, c.cx, c.cy, c.f, out)) << c.cx << "," << c.cy;
        ExpectRange(out, c.want);
    }
    float out[4];
    EXPECT_FALSE(axes.ZoomedRange(full, 50, 0, 0, out));
    EXPECT_FALSE(axes.ZoomedRange(full, 50, 0, -2, out));
    EXPECT_FALSE(axes.ZoomedRange(full, NAN, 0, 2, out));
}

TEST_F(Zoom, LimitsNarrowTheStartAndRefuseZoomingOut)
{
    axes.SetLimits(0, 100, -60, 20);
    float out[4];
    EXPECT_FALSE(axes.ZoomedRange(full, 50, -20, 0.5f, out)); // would leave the limits
    ASSERT_TRUE(axes.ZoomedRange(full, 10, -50, 2, out));
    ExpectRange(out, {5, 55, -15, -55});
    // A start beyond the limits is narrowed to them first.
    const float wide[4] = {-100, 200, 50, -100};
    ASSERT_TRUE(axes.ZoomedRange(wide, 50, -20, 2, out));
    ExpectRange(out, {25, 75, 0, -40});
    // A centre below the lower limits is moved onto them.
    axes.SetLimits(10, 100, -60, 20);
    ASSERT_TRUE(axes.ZoomedRange(full, 0, -100, 2, out));
    ExpectRange(out, {10, 55, -20, -60});

    // Through SetRange: a refused zoom changes nothing.
    EXPECT_EQ(axes.ZoomAround(full, 50, -20, 0.5f), -1);
    EXPECT_EQ(axes.range[0], 0);
    EXPECT_EQ(axes.ZoomAround(axes.range, 55, -20, 2), 0);
    EXPECT_NEAR(axes.range[0], 32.5f, 1e-4);
}

TEST_F(Zoom, LogarithmicAxesZoomInDecades)
{
    const float r[4] = {10, 10000, 1000, 1};
    axes.SetRange(r, false);
    axes.SetLogX(true);
    axes.SetLogY(true);
    float out[4];
    ASSERT_TRUE(axes.ZoomedRange(r, 100, 10, 2, out));
    ExpectRange(out, {std::pow(10.0f, 1.5f), 1000, 100, std::pow(10.0f, 0.5f)});
    EXPECT_FALSE(axes.ZoomedRange(r, 0, 10, 2, out));
    EXPECT_FALSE(axes.ZoomedRange(r, 100, -1, 2, out));
}

TEST_F(Zoom, ScrollingFollowsTheMouseAndStopsAtTheLimits)
{
    struct Case {
        bool limits;
        float r[4];
        float fx, fy;
        std::initializer_list<float> want;
    };
    const Case cases[] = {
        // Dragging right lowers the x values, dragging down raises the y values.
        {false, {0, 100, 20, -60}, 0.1f, 0.5f, {-10, 90, 60, -20}},
        {false, {0, 100, 20, -60}, -0.25f, -0.25f, {25, 125, 0, -80}},
        // Held at the limits with the span kept.
        {true, {10, 60, 20, -60}, 0.5f, 0, {0, 50, 20, -60}},
        {true, {10, 60, 20, -60}, -0.9f, 0, {50, 100, 20, -60}},
        {true, {0, 100, 20, -60}, 0.1f, 0, {0, 100, 20, -60}},
        {true, {10, 60, 0, -40}, 0, -0.5f, {10, 60, -20, -60}},
        {true, {10, 60, 0, -40}, 0, 0.75f, {10, 60, 20, -20}},
    };
    for (const auto& c : cases) {
        axes.uselimits = false;
        if (c.limits)
            axes.SetLimits(0, 100, -60, 20);
        float out[4];
        axes.ScrolledRange(c.r, c.fx, c.fy, out);
        ExpectRange(out, c.want);
    }
}

TEST_F(Zoom, LogarithmicScrollKeepsTheDecades)
{
    const float r[4] = {10, 10000, 20, -60};
    axes.SetRange(r, false);
    axes.SetLogX(true);
    float out[4];
    axes.ScrolledRange(r, 0.25f, 0, out);
    EXPECT_LT(out[0], 10);
    EXPECT_NEAR(out[1] / out[0], 1000, 0.5);
    axes.ScrolledRange(r, -0.25f, 0, out);
    EXPECT_GT(out[0], 10);
    EXPECT_NEAR(out[1] / out[0], 1000, 0.5);
}

TEST_F(Zoom, RubberBandRangesKeepTheSmallestSpans)
{
    float out[4];
    EXPECT_FALSE(axes.RectRange(5, 5, 10, 0, out));
    EXPECT_FALSE(axes.RectRange(5, 6, 3, 3, out));
    ASSERT_TRUE(axes.RectRange(20, 40, 10, -10, out));
    ExpectRange(out, {20, 40, 10, -10});
    axes.minxspan = 5;
    axes.minyspan = 4;
    ASSERT_TRUE(axes.RectRange(20, 21, 10, 9, out));
    ExpectRange(out, {20, 25, 10, 6});
    axes.useminxspan = false;
    axes.useminyspan = false;
    ASSERT_TRUE(axes.RectRange(20, 21, 10, 9, out));
    ExpectRange(out, {20, 21, 10, 9});
    // Widened past a limit: held at it, as wide as the limits allow.
    axes.useminxspan = true;
    axes.useminyspan = true;
    axes.SetLimits(0, 100, -60, 20);
    ASSERT_TRUE(axes.RectRange(98, 99, -58, -59, out));
    ExpectRange(out, {95, 100, -56, -60});
}

} // namespace
