#include "deviceview/GridLines.h"
#include "deviceview/ViewScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ViewGeometry, PixelsAreTruncatedPerCoordinateAndTheMetresStay)
{
    const LogicalRect r{1.234f, 1.999f, 2.5f, 3.0f}; // left, right, top, bottom
    const struct {
        float scale;
        DRectI pixels;
    } cases[] = {
        {100.0f, {123, 250, 199, 300}},
        {250.0f, {308, 625, 499, 750}},
        {1.0f, {1, 2, 1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(ToPixels(r, c.scale), c.pixels);
    }
    EXPECT_EQ(r, (LogicalRect{1.234f, 1.999f, 2.5f, 3.0f}));
}

TEST(ViewGeometry, APixelWidthIsTheDifferenceOfTruncatedEdges)
{
    // 0.012 m at 100 px/m would be 1 pixel as a width, but its edges fall on
    // pixels 1 and 3.
    const DRectI p = ToPixels(LogicalRect{0.019f, 0.031f, 0, 1}, 100.0f);
    EXPECT_EQ(p.Width(), 2);
}

TEST(ViewGeometry, PixelsToMetresAndBack)
{
    const LogicalRect m = ToMetres(DRectI{150, 20, 360, 95}, 100.0f);
    EXPECT_FLOAT_EQ(m.left, 1.5f);
    EXPECT_FLOAT_EQ(m.right, 3.6f);
    EXPECT_FLOAT_EQ(m.top, 0.2f);
    EXPECT_FLOAT_EQ(m.bottom, 0.95f);
    EXPECT_EQ(ToPixels(m, 100.0f), (DRectI{150, 20, 360, 95}));
}

TEST(ViewGeometry, ValuesBeyondAnyScreenSaturateInsteadOfOverflowing)
{
    const float inf = std::numeric_limits<float>::infinity();
    const DRectI p = ToPixels(LogicalRect{-1e30f, 1e30f, std::nanf(""), inf}, 100.0f);
    EXPECT_LT(p.left, 0);
    EXPECT_GT(p.right, 0);
    EXPECT_EQ(p.top, 0);
    EXPECT_GT(p.bottom, 0);
    EXPECT_GT(p.Width(), 0); // the width itself fits an int
    EXPECT_EQ(MetresToPixelsD(1e300, 1e10), MetresToPixels(1e30f, 100.0f));
}

TEST(ViewGeometry, DoubleConversionToleratesASumLandingBelowAPixel)
{
    double x = 0;
    for (int i = 0; i < 7; ++i)
        x += 0.1; // 0.7999999999999999
    EXPECT_EQ(MetresToPixelsD(x + 0.1, 100.0), 80);
    EXPECT_EQ(MetresToPixelsD(0.29, 100.0), 29);
    EXPECT_EQ(MetresToPixelsD(-0.29, 100.0), -29);
}

TEST(ViewGeometry, TheViewScaleRefusesWhatCannotScale)
{
    SetViewScale(100.0f);
    for (float bad : {0.0f, -3.0f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
        SetViewScale(bad);
        EXPECT_EQ(GetViewScale(), 100.0f) << bad;
    }
    SetViewScale(250.0f);
    EXPECT_EQ(GetViewScale(), 250.0f);
    SetViewScale(100.0f);
}

TEST(GridLinesTest, TenByTenSheetWithMetreSpacing)
{
    const GridLines g = ComputeGridLines(10.0, 10.0, 1.0, 1.0, 100.0);
    ASSERT_EQ(g.vertical.size(), 10u);
    ASSERT_EQ(g.horizontal.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(g.vertical[i], (GridLine{i * 100, 0, i * 100, 1000}));
        EXPECT_EQ(g.horizontal[i], (GridLine{0, i * 100, 1000, i * 100}));
    }
}

TEST(GridLinesTest, HorizontalLinesRunToTheWholeMetresOfTheWidth)
{
    const GridLines g = ComputeGridLines(10.7, 2.5, 1.0, 1.0, 100.0);
    ASSERT_EQ(g.vertical.size(), 11u); // 0 .. 10 m
    EXPECT_EQ(g.vertical.back(), (GridLine{1000, 0, 1000, 250}));
    ASSERT_EQ(g.horizontal.size(), 3u);
    EXPECT_EQ(g.horizontal.back(), (GridLine{0, 200, 1000, 200}));
}

TEST(GridLinesTest, SummedStepsNeverDrawAtTheSheetEdge)
{
    // Ten steps of 0.1 sum to a hair below 1.0.
    const GridLines g = ComputeGridLines(1.0, 1.0, 0.1, 0.1, 100.0);
    ASSERT_EQ(g.vertical.size(), 10u);
    EXPECT_EQ(g.vertical[8].x1, 80);
    EXPECT_EQ(g.vertical.back().x1, 90);
    EXPECT_EQ(g.horizontal.size(), 10u);
}

TEST(GridLinesTest, StepsAndSheetsThatCannotMakeAGridDrawNothingAndEnd)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double w, h, gx, gy;
        std::size_t vertical, horizontal;
    } cases[] = {
        {10, 10, 0, 1, 0, 10},    {10, 10, 1, -1, 10, 0},
        {10, 10, nan, inf, 0, 0}, {0, 10, 1, 1, 0, 10},
        {-5, -5, 1, 1, 0, 0},     {nan, 10, 1, 1, 0, 0},
        {inf, 10, 1, 1, 0, 0},    {10, 10, 1e-12, 1e-300, MAX_GRID_LINES, MAX_GRID_LINES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " step " << c.gx << "," << c.gy);
        const GridLines g = ComputeGridLines(c.w, c.h, c.gx, c.gy, 100.0);
        EXPECT_EQ(g.vertical.size(), c.vertical);
        EXPECT_EQ(g.horizontal.size(), c.horizontal);
    }
}

} // namespace

namespace {

TEST(ViewGeometry, EveryPixelSurvivesTheWayThroughMetres)
{
    for (float scale : {100.0f, 250.0f, 37.5f, 1000.0f})
        for (int px = -3000; px <= 3000; ++px)
            ASSERT_EQ(MetresToPixels(PixelsToMetres(px, scale), scale), px) << px << " at " << scale;
}

} // namespace
