#include "deviceview/ViewZoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

TEST(ViewZoom, ToolbarLevelsGiveTheirScalesAboveTheFitFloor)
{
    const struct {
        const char* entry;
        double fitFloor;
        float scale;
        ViewZoom::CanvasSize canvas; // a 10 x 10 m sheet
    } cases[] = {
        {"Extreme", 0.01, 800.0f, {8000, 8000}},
        {"Normal", 0.01, 100.0f, {1000, 1000}},
        {"Tiny", 0.01, 50.0f, {500, 500}},
        {"Tiny", 0.6, 60.0f, {600, 600}}, // the floor wins
        {"Tiny", 0.3, 50.0f, {500, 500}},
        {"Small", 0.6, 75.0f, {750, 750}},
    };
    for (const auto& c : cases) {
        const auto* level = std::find_if(ViewZoom::ToolbarLevels.begin(), ViewZoom::ToolbarLevels.end(),
                                         [&](const ViewZoom::Level& l) { return std::string(l.text) == c.entry; });
        ASSERT_NE(level, ViewZoom::ToolbarLevels.end()) << c.entry;
        const float scale = ViewZoom::ScaleOf(level->level, c.fitFloor);
        EXPECT_FLOAT_EQ(scale, c.scale) << c.entry << " at floor " << c.fitFloor;
        EXPECT_EQ(ViewZoom::CanvasPixels(10.0, 10.0, scale), c.canvas) << c.entry;
    }
}

TEST(ViewZoom, TheToolbarListsSixLevelsInOrder)
{
    const char* texts[] = {"Tiny", "Small", "Normal", "Large", "VeryLarge", "Extreme"};
    const double levels[] = {0.5, 0.75, 1.0, 2.0, 4.0, 8.0};
    for (std::size_t i = 0; i < ViewZoom::ToolbarLevels.size(); ++i) {
        EXPECT_STREQ(ViewZoom::ToolbarLevels[i].text, texts[i]);
        EXPECT_DOUBLE_EQ(ViewZoom::ToolbarLevels[i].level, levels[i]);
    }
}

TEST(ViewZoom, TheFitFloorFollowsTheScrollArea)
{
    const struct {
        int width, height;
        double sheetW, sheetH;
        double floor;
    } cases[] = {
        {600, 800, 10, 10, 0.6},
        {300, 500, 10, 10, 0.3},
        {800, 600, 10, 10, 0.6},
        {5, 5, 10, 10, 0.01},   // never below 1 pixel per metre x 0.01
        {600, 800, 20, 10, 0.3}, // the narrower fit decides
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ViewZoom::FitFloor(c.width, c.height, c.sheetW, c.sheetH, 1.0), c.floor, 1e-12)
            << c.width << " x " << c.height;
    // An area not laid out yet (or an empty sheet) keeps the floor it had.
    for (auto [w, h] : {std::pair{0, 800}, std::pair{600, 0}, std::pair{-1, -1}})
        EXPECT_DOUBLE_EQ(ViewZoom::FitFloor(w, h, 10, 10, 0.42), 0.42);
    EXPECT_DOUBLE_EQ(ViewZoom::FitFloor(600, 800, 0, 10, 0.42), 0.42);
}

TEST(ViewZoom, TheWheelStepsByHalvesAndThirdsWithinItsBounds)
{
    const struct {
        float from;
        int delta;
        double fitFloor;
        float to;
    } cases[] = {
        {100, 120, 0.5, 150},
        {150, 120, 0.5, 225},
        {60, -120, 0.5, 50},              // not 39.96
        {600, 120, 0.5, 800},             // not 900
        {100, -120, 0.01, 100.0f / 1.5f}, // a step down undoes a step up
        {150, -120, 0.01, 100},
        {100, -120, 0.8, 80}, // the fit floor holds the wheel too
        {800, 120, 0.01, 800},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ViewZoom::WheelStep(c.from, c.delta, c.fitFloor), c.to, 1e-3)
            << c.from << (c.delta > 0 ? " up" : " down");
}

TEST(ViewZoom, CanvasSizesAreTruncatedAndBounded)
{
    EXPECT_EQ(ViewZoom::CanvasPixels(10.0, 7.5, 66.5f), (ViewZoom::CanvasSize{665, 498}));
    EXPECT_EQ(ViewZoom::CanvasPixels(1e30, 1.0, 800.0f).width, 1 << 24);
    EXPECT_EQ(ViewZoom::CanvasPixels(NAN, -3.0, 100.0f), (ViewZoom::CanvasSize{0, 0}));
}

} // namespace
