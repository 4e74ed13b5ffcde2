// The measures of amplifier, controller and loudspeaker objects: channel
// buttons, rack size, the loudspeaker symbol and the view parameters.
#include "deviceview/DeviceObjectGeometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

using namespace DeviceObjectGeometry;

TEST(DeviceObjectGeometry, ChannelButtonsInRowsAndColumns)
{
    const struct {
        const char* what;
        float w, h;
        int n;
        ButtonLayout layout;
        float size;       // every button is size x size
        float firstLeft;  // button 0
        float firstTop;
        float stepX, stepY; // from one button to the next
    } cases[] = {
        // a row: w / 4 = 0.2 is limited to 0.1, the row centred
        {"amp row", 0.8f, 0.2f, 4, ButtonLayout::Amp, 0.1f, 0.2f, 0.05f, 0.1f, 0},
        {"amp column", 0.1f, 0.4f, 4, ButtonLayout::Amp, 0.1f, 0, 0, 0, 0.1f},
        {"amp column of 8", 0.1f, 0.4f, 8, ButtonLayout::Amp, 0.05f, 0.025f, 0, 0, 0.05f},
        // a column of an amplifier is not limited: 0.6 m wide, 2 m high, 4 channels
        {"amp wide column", 0.6f, 2.0f, 4, ButtonLayout::Amp, 0.5f, 0.05f, 0, 0, 0.5f},
        {"flat row", 1.0f, 0.0005f, 4, ButtonLayout::Amp, 0.001f, 0.498f, -0.00025f, 0.001f, 0},
        {"box column", 0.1f, 0.6f, 2, ButtonLayout::Box, 0.1f, 0, 0.2f, 0, 0.1f},
        {"box row", 0.3f, 0.3f, 2, ButtonLayout::Box, 0.1f, 0.05f, 0.1f, 0.1f, 0},
        {"box wide column", 0.6f, 2.0f, 4, ButtonLayout::Box, 0.1f, 0.25f, 0.8f, 0, 0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<LogicalRect> r = GroupButtonRects(c.w, c.h, c.n, c.layout);
        ASSERT_EQ(r.size(), static_cast<std::size_t>(c.n));
        for (int i = 0; i < c.n; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(r[i].Width(), c.size, 1e-6);
            EXPECT_NEAR(r[i].Height(), c.size, 1e-6);
            EXPECT_NEAR(r[i].left, c.firstLeft + i * c.stepX, 1e-6);
            EXPECT_NEAR(r[i].top, c.firstTop + i * c.stepY, 1e-6);
        }
    }
    EXPECT_TRUE(GroupButtonRects(1, 1, 0, ButtonLayout::Amp).empty());
    EXPECT_TRUE(GroupButtonRects(1, 1, -3, ButtonLayout::Box).empty());
}

TEST(DeviceObjectGeometry, RackUnitsFromATypesHeight)
{
    EXPECT_EQ(RackUnits(0.3), 7); // 0.3 x 22.497 + 0.5 = 7.249
    EXPECT_NEAR(RackHeight(7), 0.31115f, 1e-6);
    EXPECT_EQ(RackUnits(0.088), 2);
    EXPECT_EQ(RackUnits(0), 0);
}

TEST(DeviceObjectGeometry, TheLoudspeakerSymbolOfA200By100Control)
{
    EXPECT_EQ(SmallDriver(200, 100), (PixelEllipse{50, 20, 50, 20}));
    EXPECT_EQ(LargeDriver(200, 100), (PixelEllipse{60, 50, 100, 40}));
    EXPECT_EQ(LargeDriver(3, 3), (PixelEllipse{0, 1, 1, 1}));
}

TEST(DeviceObjectGeometry, PositionsArePackedInMillimetresHeldTo65Metres)
{
    const struct {
        float left, top;
        Millimetres mm;
    } cases[] = {
        {0.5f, 1.0f, {500, 1000}},
        {1.2345f, 0.0019f, {1234, 1}},
        {65.535f, 2.0f, {65000, 2000}}, // was wrapped to 65535 before
        {70.0f, 70.0f, {65000, 65000}}, // 70 m would have wrapped to 4.464 m
        {-1.0f, -0.5f, {0, 0}},
        {NAN, INFINITY, {0, 65000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top);
        EXPECT_EQ(UnpackPosition(PackPosition(c.left, c.top)), c.mm);
    }
    // Low half x, high half y.
    EXPECT_EQ(PackPosition(0.5f, 1.0f), (1000 << 16) | 500);
    EXPECT_EQ(UnpackPosition(static_cast<int>(0xFDE8FDE8u)), (Millimetres{65000, 65000}));
}

TEST(DeviceObjectGeometry, ViewParametersCarryPositionAndFlags)
{
    EXPECT_EQ(MakeParams(0.5f, 1.0f, true, true), (std::vector<int>{(1000 << 16) | 500, 3, 0, 0}));
    EXPECT_EQ(MakeParams(0, 0, false, true), (std::vector<int>{0, 2, 0, 0}));
    EXPECT_EQ(MakeParams(0, 0, true, false)[1], FLAG_LOCKED);
    EXPECT_FALSE(HasFlags({}));
    EXPECT_FALSE(HasFlags({7}));
    EXPECT_TRUE(HasFlags({7, 0}));
}

} // namespace
