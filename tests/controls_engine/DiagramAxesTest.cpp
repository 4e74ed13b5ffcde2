#include "controls/engine/DiagramAxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Ticks = std::vector<DiagramTick>;
const std::vector<float> Steps125{1, 2, 5, 10};

std::vector<float> Values(const Ticks& t)
{
    std::vector<float> v;
    for (const auto& k : t)
        v.push_back(k.value);
    return v;
}

std::vector<std::string> Labels(const Ticks& t)
{
    std::vector<std::string> v;
    for (const auto& k : t)
        v.push_back(k.label);
    return v;
}

// "%g" in the C locale, whatever the process's: a stream's default form of a
// double, with the classic locale's point.
std::string G(double v)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << v;
    return out.str();
}

TEST(DiagramTicks, LinearAxesTakeTheNiceStepAndStartAtAMultipleOfIt)
{
    struct Case {
        float min, max;
        int count;
        std::vector<float> values;
    };
    const Case cases[] = {
        {0, 100, 10, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        // The first tick lies below a positive start that is no multiple of the step.
        {10, 20000, 10, {0, 2000, 4000, 6000, 8000, 10000, 12000, 14000, 16000, 18000, 20000}},
        {-60, 20, 10, {-60, -50, -40, -30, -20, -10, 0, 10, 20}},
        // C remainder: for a negative start the first tick lies above it.
        {-65, 20, 10, {-60, -50, -40, -30, -20, -10, 0, 10, 20}},
        // A count below 1 means 10.
        {0, 50, 0, {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50}},
        // Mantissa 3.3 is below the midpoint 3.5: step 2.
        {0, 10, 3, {0, 2, 4, 6, 8, 10}},
    };
    for (const auto& c : cases) {
        Ticks t;
        DiagramAxes::MakeTicks(c.min, c.max, c.count, Steps125, t, false);
        EXPECT_EQ(Values(t), c.values) << c.min << ".." << c.max;
        for (const auto& k : t)
            EXPECT_EQ(k.label, G(k.value));
    }
}

TEST(DiagramTicks, LinearTicksAreFloatsWithoutDrift)
{
    Ticks t;
    DiagramAxes::MakeTicks(0, 1, 10, Steps125, t, false);
    ASSERT_EQ(t.size(), 11u);
    // Each tick is start + k * step in floats, so the last one is exactly max
    // and the labels are the short texts.
    for (int k = 0; k <= 10; ++k)
        EXPECT_EQ(t[k].value, static_cast<float>(k) * 0.1f) << k;
    EXPECT_EQ(t.back().value, 1.0f);
    EXPECT_EQ(Labels(t)[3], "0.3");
}

TEST(DiagramTicks, StepMantissaFollowsTheStepList)
{
    struct Case {
        std::vector<float> steps;
        float expectStep; // 0: no ticks
    };
    // 0..100 over 10 ticks: s = 10, mantissa 1.
    const Case cases[] = {
        {{}, 0},      // empty list: mantissa 0, no step, no ticks
        {{2.5f}, 25}, // one entry: always that one
        {{1, 2, 5, 10}, 10},
        {{3, 4}, 30},      // midpoint 3.5 exceeds 1
        {{0.1f, 0.2f}, 2}, // no midpoint exceeds 1: the last entry
    };
    for (const auto& c : cases) {
        Ticks t{{42, "old"}};
        DiagramAxes::MakeTicks(0, 100, 10, c.steps, t, false);
        if (c.expectStep == 0) {
            EXPECT_TRUE(t.empty());
            continue;
        }
        ASSERT_GE(t.size(), 2u);
        EXPECT_FLOAT_EQ(t[1].value - t[0].value, c.expectStep) << c.steps.size();
    }
}

TEST(DiagramTicks, LogarithmicAxisFrom10To20000)
{
    Ticks t;
    DiagramAxes::MakeTicks(10, 20000, 10, Steps125, t, true);
    std::vector<float> values;
    std::vector<std::string> labels;
    for (float decade : {10.0f, 100.0f, 1000.0f}) {
        for (int k = 1; k < 10; ++k) {
            values.push_back(decade * k);
            labels.push_back(k == 1 ? G(decade) : "");
        }
    }
    // The last decade only reaches 20000: at most four steps of 10000 and of
    // 5000 fit, so it is stepped by 2000.
    for (float v : {10000.0f, 12000.0f, 14000.0f, 16000.0f, 18000.0f}) {
        values.push_back(v);
        labels.push_back(v == 10000 ? "10000" : "");
    }
    EXPECT_EQ(Values(t), values);
    EXPECT_EQ(Labels(t), labels);
}

TEST(DiagramTicks, LogarithmicLastDecadeSteps)
{
    struct Case {
        float min, max;
        std::vector<float> tail; // ticks after the last power of ten
    };
    const Case cases[] = {
        // A full last decade keeps the step of 10000.
        {10, 100000, {20000, 30000, 40000, 50000, 60000, 70000, 80000, 90000}},
        {10, 60000, {20000, 30000, 40000, 50000}}, // five steps of 10000 fit
        // Two steps of 10000 and four of 5000: steps of 2000.
        {10, 30000, {12000, 14000, 16000, 18000, 20000, 22000, 24000, 26000, 28000}},
        {10, 15000, {12000, 14000}},
    };
    for (const auto& c : cases) {
        Ticks t;
        DiagramAxes::MakeTicks(c.min, c.max, 10, Steps125, t, true);
        std::vector<float> tail;
        bool after = false;
        for (const auto& k : t) {
            if (after)
                tail.push_back(k.value);
            if (k.value == 10000)
                after = true;
        }
        EXPECT_TRUE(after) << c.max;
        EXPECT_EQ(tail, c.tail) << c.max;
    }
}

TEST(DiagramTicks, FineLogarithmicAxisLabelsEveryOtherStep)
{
    // One decade or less: step 10^round(log10(span / 20)), labels where the
    // integral value is a multiple of two steps.
    Ticks t;
    DiagramAxes::MakeTicks(150, 250, 10, Steps125, t, true);
    std::vector<float> values;
    std::vector<std::string> labels;
    for (int v = 150; v < 250; v += 10) {
        values.push_back(static_cast<float>(v));
        labels.push_back(v % 20 == 0 ? std::to_string(v) : "");
    }
    EXPECT_EQ(Values(t), values);
    EXPECT_EQ(Labels(t), labels);
}

TEST(DiagramTicks, RefusedAxesKeepTheirTicks)
{
    const Ticks old{{1, "1"}, {2, "2"}};
    struct Case {
        float min, max;
        bool log;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {5, 5, false},
        {5, 5, true},
        {0, 100, true},
        {-10, 100, true},
        {1, inf, false},
        {1, inf, true},
        {std::nanf(""), 10, false},
    };
    for (const auto& c : cases) {
        Ticks t = old;
        DiagramAxes::MakeTicks(c.min, c.max, 10, Steps125, t, c.log);
        EXPECT_EQ(Values(t), Values(old)) << c.min << ".." << c.max << " log " << c.log;
    }
}

TEST(DiagramTicks, DeepZoomOnALargeValueEndsWithBoundedTicks)
{
    // A span of 1e-6 relative to the value, and spans whose step is far below
    // the float spacing of the value: the list ends and stays bounded.
    const std::pair<float, float> spans[] = {
        {1e6f, 1e6f + 1}, {1e9f, 1e9f + 1024}, {1e30f, 1.000001e30f}, {3e-30f, 3.000001e-30f}, {1e-3f, 1e30f}};
    for (auto [lo, hi] : spans) {
        for (bool log : {false, true}) {
            Ticks t;
            DiagramAxes::MakeTicks(lo, hi, 10, Steps125, t, log);
            EXPECT_LE(t.size(), static_cast<size_t>(DiagramAxes::MaxTicks)) << lo << " log " << log;
            for (const auto& k : t)
                EXPECT_TRUE(std::isfinite(k.value));
        }
    }
}

struct Axes : ::testing::Test {
    DiagramAxes axes;
    PixelRect plot{10, 0, 110, 50}; // 100 wide, 50 high
};

TEST_F(Axes, SetRangeSortsPairsAndRefusesEqualOrNonFiniteBounds)
{
    const float reversed[4] = {100, 10, -60, 20};
    ASSERT_EQ(axes.SetRange(reversed, false), 0);
    EXPECT_EQ(axes.range[0], 10);
    EXPECT_EQ(axes.range[1], 100);
    EXPECT_EQ(axes.range[2], 20);
    EXPECT_EQ(axes.range[3], -60);
    float xmin, xmax, ymin, ymax;
    EXPECT_TRUE(axes.GetRange(xmin, xmax, ymin, ymax));
    EXPECT_EQ(xmin, 10);
    EXPECT_EQ(xmax, 100);
    EXPECT_EQ(ymin, -60);
    EXPECT_EQ(ymax, 20);
    const auto ticks = axes.xticks;

    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    const float refused[][4] = {{5, 5, 0, 1}, {0, 1, 7, 7}, {nan, 1, 0, 1}, {0, inf, 0, 1}, {0, 1, -inf, 1}};
    for (const auto& r : refused) {
        EXPECT_EQ(axes.SetRange(r, true), -1);
        EXPECT_EQ(axes.range[0], 10);
        EXPECT_EQ(axes.range[1], 100);
        EXPECT_EQ(axes.range[3], -60);
        EXPECT_EQ(Values(axes.xticks), Values(ticks));
    }
}

TEST_F(Axes, DefaultRangeSetsTheCursorsAndTellsTheOwner)
{
    int calls = 0;
    axes.WhenCursor = [&] { ++calls; };
    const float r[4] = {20, 2000, 10, -30};
    axes.SetRange(r, false);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(axes.defrange[0], 10); // the constructor's default
    axes.SetRange(r, true);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(axes.xcursors[0].value, 20);
    EXPECT_EQ(axes.xcursors[1].value, 2000);
    EXPECT_EQ(axes.ycursors[0].value, -30);
    EXPECT_EQ(axes.ycursors[1].value, 10);
    EXPECT_EQ(axes.xcursors[0].name, "X1");
    EXPECT_EQ(axes.ycursors[1].name, "Y2");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(axes.defrange[i], axes.range[i]);
    const float equal[4] = {1, 1, 0, 1};
    EXPECT_EQ(axes.SetRange(equal, true), -1);
    EXPECT_EQ(calls, 1);
}

TEST_F(Axes, LogRangeFloorsValuesNotAboveZero)
{
    const float r[4] = {-5, 1000, 100, 0};
    axes.SetRange(r, false);
    EXPECT_FLOAT_EQ(axes.logrange[0], -12);
    EXPECT_FLOAT_EQ(axes.logrange[1], 3);
    EXPECT_FLOAT_EQ(axes.logrange[2], 2);
    EXPECT_FLOAT_EQ(axes.logrange[3], -12);
}

TEST_F(Axes, LogSwitchRebuildsTheTicksOfItsAxis)
{
    const float r[4] = {10, 20000, 20, -60};
    axes.SetRange(r, false);
    EXPECT_EQ(axes.xticks.front().value, 0); // linear: 0, 2000, ...
    axes.SetLogX(true);
    EXPECT_EQ(axes.xticks.front().value, 10);
    EXPECT_EQ(axes.xticks.size(), 32u);
    // A logarithmic y axis over negative values keeps the linear ticks.
    const auto yticks = Values(axes.yticks);
    axes.SetLogY(true);
    EXPECT_EQ(Values(axes.yticks), yticks);
    axes.SetLogX(false);
    EXPECT_EQ(axes.xticks.front().value, 0);
}

TEST_F(Axes, LinearMappingPutsXminLeftAndYmaxTop)
{
    const float r[4] = {0, 100, 20, -30};
    axes.SetRange(r, false);
    struct Case {
        float x, y;
        int px, py;
    };
    const Case cases[] = {{0, 20, 10, 0}, {100, -30, 110, 50}, {50, -5, 60, 25}, {33.3f, 0, 43, 20}, {-10, 30, 0, -10}};
    for (const auto& c : cases) {
        EXPECT_EQ(axes.XToPixel(plot, c.x), c.px) << c.x;
        EXPECT_EQ(axes.YToPixel(plot, c.y), c.py) << c.y;
    }
    EXPECT_FLOAT_EQ(axes.PixelToX(plot, 60), 50);
    EXPECT_FLOAT_EQ(axes.PixelToY(plot, 25), -5);
    EXPECT_FLOAT_EQ(axes.PixelToX(plot, 10), 0);
    EXPECT_FLOAT_EQ(axes.PixelToY(plot, 50), -30);
}

TEST_F(Axes, LogarithmicMappingOnBothAxes)
{
    const float r[4] = {10, 10000, 1000, 1};
    axes.SetRange(r, false);
    axes.SetLogX(true);
    axes.SetLogY(true);
    // Three decades over 100 pixels in x and over 50 in y; ymax at the top.
    EXPECT_EQ(axes.XToPixel(plot, 10), 10);
    EXPECT_EQ(axes.XToPixel(plot, 10000), 110);
    EXPECT_EQ(axes.XToPixel(plot, 1000), 76);
    EXPECT_EQ(axes.YToPixel(plot, 1000), 0);
    EXPECT_EQ(axes.YToPixel(plot, 1), 50);
    EXPECT_EQ(axes.YToPixel(plot, 10), 33);
    EXPECT_NEAR(axes.PixelToX(plot, 60), std::pow(10.0f, 1 + 1.5f), 0.5);
    EXPECT_NEAR(axes.PixelToY(plot, 25), std::pow(10.0f, 1.5f), 0.01);
}

TEST_F(Axes, ToPixelStatus)
{
    const float r[4] = {0, 100, 20, -30};
    axes.SetRange(r, false);
    struct Case {
        float x, y;
        bool clamp;
        int status;
        int px, py;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {50, -5, false, 0, 60, 25},
        {50, -5, true, 0, 60, 25},
        {150, -5, false, -1, 160, 25}, // outside: pixel still computed
        {150, -5, true, 1, 110, 25},
        {-10, 40, true, 1, 10, 0},
        {50, -80, false, -1, 60, 100},
        {nan, 0, false, -2, 7, 7},
        {0, std::numeric_limits<float>::infinity(), true, -2, 7, 7},
    };
    for (const auto& c : cases) {
        PixelPoint out{7, 7};
        EXPECT_EQ(axes.ToPixel(plot, DiagramPoint(c.x, c.y), out, c.clamp), c.status) << c.x << "," << c.y;
        EXPECT_EQ(out.x, c.px) << c.x;
        EXPECT_EQ(out.y, c.py) << c.y;
    }
    PixelPoint out{7, 7};
    EXPECT_EQ(axes.ToPixel(PixelRect{0, 0, 0, 50}, DiagramPoint(50, 0), out, false), -1);
    EXPECT_EQ(axes.ToPixel(PixelRect{0, 0, 100, 0}, DiagramPoint(50, 0), out, true), -1);
    EXPECT_EQ(out.x, 7);

    // Logarithmic axes: values not above 0 have no pixel.
    const float logr[4] = {10, 1000, 100, 1};
    axes.SetRange(logr, false);
    axes.SetLogX(true);
    axes.SetLogY(true);
    EXPECT_EQ(axes.ToPixel(plot, DiagramPoint(100, 10), out, false), 0);
    EXPECT_EQ(out.x, 60);
    EXPECT_EQ(out.y, 25);
    EXPECT_EQ(axes.ToPixel(plot, DiagramPoint(100, 0), out, true), -2);
    EXPECT_EQ(axes.ToPixel(plot, DiagramPoint(-1, 10), out, false), -2);
}

TEST_F(Axes, PixelsOfHugeOrUndefinedValuesStayBounded)
{
    const float r[4] = {0, 1e-30f, 1, 0};
    axes.SetRange(r, false);
    // 1e30 plot widths away: held to a bound, never undefined behaviour.
    const int px = axes.XToPixel(plot, 1e10f);
    EXPECT_GT(px, 1000000);
    EXPECT_LT(axes.XToPixel(plot, -1e10f), -1000000);
    const float logr[4] = {10, 1000, 1, 0};
    axes.SetRange(logr, false);
    axes.SetLogX(true);
    EXPECT_LT(axes.XToPixel(plot, 0), -1000000);
    EXPECT_EQ(axes.XToPixel(plot, -1), 0); // log of a negative value: NaN -> 0
}

TEST(DiagramPointTest, DefaultFlagsAndLabels)
{
    EXPECT_EQ(DiagramPoint().flags, 6u);
    EXPECT_EQ(DiagramPoint(1, 2).flags, 6u);
    struct Case {
        uint32_t flags;
        std::string label;
    };
    const Case cases[] = {
        {0, ""},
        {DiagramPoint::LabelX, "1.5"},
        {DiagramPoint::LabelY | DiagramPoint::LabelX, "1.5,-20"},
        {DiagramPoint::LabelName | DiagramPoint::LabelIndex | DiagramPoint::LabelX | DiagramPoint::LabelY,
         "Band,3,1.5,-20"},
        {DiagramPoint::LabelIndex, "3"},
    };
    for (const auto& c : cases) {
        DiagramPoint p(1.5f, -20);
        p.flags = c.flags;
        EXPECT_EQ(DiagramAxes::PointLabel(p, 3, "Band"), c.label) << c.flags;
    }
    DiagramPoint p(0.1f, 1000000);
    p.flags = DiagramPoint::LabelX | DiagramPoint::LabelY;
    EXPECT_EQ(DiagramAxes::PointLabel(p, 0, ""), "0.1,1000000");
}

TEST_F(Axes, LimitsAreStoredSorted)
{
    axes.SetLimits(100, 10, 20, -60);
    EXPECT_TRUE(axes.uselimits);
    EXPECT_EQ(axes.limits[0], 10);
    EXPECT_EQ(axes.limits[1], 100);
    EXPECT_EQ(axes.limits[2], 20);
    EXPECT_EQ(axes.limits[3], -60);
}

} // namespace
