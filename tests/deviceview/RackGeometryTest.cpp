// The rack's measures against the 19-inch standard, and the 3D boxes.
#include "deviceview/RackGeometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>

namespace {

TEST(RackGeometry, MeasuresFollowTheNineteenInchStandard)
{
    using namespace RackGeometry;
    EXPECT_DOUBLE_EQ(Unit, 0.04445);          // 1 U = 44.45 mm
    EXPECT_NEAR(OpeningWidth, 0.4826, 1e-12); // 482.6 mm between the rails' outer edges
    EXPECT_NEAR(OpeningRight, 0.5126, 1e-12);
    EXPECT_NEAR(RailWidth, 0.015875, 1e-12);
    EXPECT_NEAR(RightRailX, 0.496725, 1e-12);
    EXPECT_NEAR(HolePitch, 0.03175, 1e-12);
    // 42 U, the common full-height cabinet, is 1.8669 m of rails.
    EXPECT_NEAR(UnitsHeight(42), 1.8669, 1e-12);
    // The first hole's centre sits 1/4 inch below the unit's top; unit 3's a
    // further 3 U down.
    EXPECT_NEAR(HoleTop(0.03, 0) + HoleDiameter / 2, 0.03 + 0.00635, 1e-12);
    EXPECT_NEAR(HoleTop(0.03, 3) - HoleTop(0.03, 0), 3 * 0.04445, 1e-12);
}

TEST(RackGeometry, UnitCountsFromAFileAreHeldToOneToTwenty)
{
    const std::pair<long long, int> cases[] = {{0, 1}, {1, 1}, {2, 2}, {20, 20}, {25, 20}, {-7, 1}, {INT_MIN, 1}};
    for (const auto& [given, held] : cases)
        EXPECT_EQ(RackGeometry::ClampUnits(given), held) << given;
}

TEST(RackGeometry, TheBoxSpansOneAndAHalfTimesTheObject)
{
    // Left 1.0, top 2.0, 0.6 x 1.0 m, depth 1.0.
    const RackGeometry::Box3D b = RackGeometry::BoxOf(LogicalRect{1.0f, 1.6f, 2.0f, 3.0f}, 1.0f);
    EXPECT_NEAR(b.x1, 0.7f, 1e-6);
    EXPECT_NEAR(b.x2, 1.6f, 1e-6);
    EXPECT_NEAR(b.y1, -0.5f, 1e-6);
    EXPECT_NEAR(b.y2, 1.0f, 1e-6);
    EXPECT_NEAR(b.z1, 7.5f, 1e-6);
    EXPECT_NEAR(b.z2, 9.0f, 1e-6);
}

} // namespace
