#include "beam/BeamLevelMap.h"
#include "beam/CBeamCtrl2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <set>

using namespace BeamSoundField;

namespace {

constexpr double kPi = std::numbers::pi;

// Two arrays of 16 elements as the view's owner sets them up, with a tilt and
// a spreading so that phases and shading are not trivial.
std::vector<BeamArray> TwoArrays()
{
    CBeamCtrl2 engine;
    engine.SetArrayCount(2);
    for (int i = 0; i < 2; ++i) {
        engine.SetElementCount(i, 16);
        engine.SetLength(i, 1.6f);
        engine.SetFrequency(i, 2000.0f);
        engine.SetSpread(i, 20.0f);
    }
    engine.SetTilt(0, -10.0f);
    engine.SetPositionX(1, 14.0f);
    engine.SetAngle(1, 180.0f);
    engine.SetRefPoint(1, 14.0f, 10.0f);
    engine.Update();
    return {*engine.GetArray(0), *engine.GetArray(1)};
}

// The same model written independently, in double precision with complex numbers.
double ReferencePressure(const BeamArray& a, double r, double theta, double rc)
{
    if (!a.enabled)
        return 1e-6;
    const double k = 2 * kPi * a.frequency / 340.0;
    std::complex<double> sum;
    for (int i = 0; i < a.elementCount; ++i)
        sum += double(a.gainsCentred[i]) *
               std::polar(1.0, i * double(a.spacing) * k * std::sin(theta - a.tilt) + a.phases[i]);
    const double m = std::abs(sum) / a.elementCount;
    if (r <= 1.0)
        return m;
    return (rc >= r ? 1.0 / r : rc / (r * r)) * m;
}

} // namespace

TEST(BeamSoundField, PressureIsThePhasorSumWithTheDistanceLaw)
{
    const auto arrays = TwoArrays();
    const BeamArray& a = arrays[0];
    const float rc = TransitionDistance(a);
    EXPECT_NEAR(rc, 1.6 * 1.6 * 2000 / 680.0, 1e-3);
    struct Probe {
        float r, theta;
    } probes[] = {{0.5f, 0.0f},      {1.0f, 0.3f},   {3.0f, -0.2f}, {rc, 0.1f},
                  {rc + 0.5f, 0.1f}, {20.0f, -0.7f}, {50.0f, 1.2f}, {7.0f, 3.0f}};
    for (const auto& p : probes) {
        const double want = ReferencePressure(a, p.r, p.theta, rc);
        EXPECT_NEAR(ArrayPressure(a, p.r, p.theta, rc), want, 1e-5 + 1e-4 * want) << p.r << " " << p.theta;
    }
    // The tilt steers the maximum: on the steered axis all elements of a
    // straight, unshaded array add up.
    BeamArray straight = a;
    straight.phases.assign(16, 0.0f);
    straight.gainsCentred.assign(16, 1.0f);
    EXPECT_NEAR(ArrayPressure(straight, 0.5f, straight.tilt, rc), 1.0f, 1e-5);
    EXPECT_LT(ArrayPressure(straight, 0.5f, straight.tilt + 0.3f, rc), 0.5f);

    BeamArray off = a;
    off.enabled = false;
    EXPECT_FLOAT_EQ(ArrayPressure(off, 3.0f, 0.0f, rc), 0.000001f);
}

TEST(BeamSoundField, FrequencyZeroStaysFinite)
{
    auto arrays = TwoArrays();
    arrays[0].frequency = 0.0f;
    arrays[1].frequency = 0.0f;
    const float rc = TransitionDistance(arrays[0]);
    EXPECT_EQ(rc, 0.0f);
    for (float r : {0.5f, 1.5f, 10.0f})
        EXPECT_TRUE(std::isfinite(ArrayPressure(arrays[0], r, 0.2f, rc))) << r;
    BeamLevelMap map;
    map.Setup(arrays, 15, 8, 60, 40);
    map.ComputeRows(1);
    for (int y = 0; y < 40; y += 7)
        for (int x = 0; x < 60; x += 7) {
            EXPECT_TRUE(std::isfinite(map.LevelAt(x, y)));
            EXPECT_TRUE(std::isfinite(map.CursorLevel(x, y)));
        }
}

TEST(BeamSoundField, LevelsAndTheirColours)
{
    EXPECT_FLOAT_EQ(LevelOf(1.0f), 120.0f);
    EXPECT_FLOAT_EQ(LevelOf(0.001f), 90.0f);
    EXPECT_EQ(LevelOf(0.0f), 0.0f);
    EXPECT_EQ(LevelOf(-1.0f), 0.0f);
    EXPECT_EQ(LevelOf(NAN), 0.0f);
    EXPECT_EQ(LevelOf(INFINITY), 0.0f);
    struct Case {
        float level;
        std::uint32_t colour;
    } cases[] = {
        {0.0f, 0xFF0000FF},   {70.0f, 0xFF0000FF},  {71.9f, 0xFF0000FF}, {72.9f, 0xFF0044FF},  // 3 dB steps
        {73.0f, 0xFF0044FF},  {75.0f, 0xFF00AAFF},  {85.0f, 0xFF00FF22}, {100.0f, 0xFFFF2200}, // 100 cuts to 99
        {102.0f, 0xFFFF0000}, {130.0f, 0xFFFF0000}, {NAN, 0xFF0000FF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LevelColour(c.level), c.colour) << c.level;
    EXPECT_EQ(HueColour(0.0f), 0xFFFF0000u);
    EXPECT_EQ(HueColour(1.0f / 3.0f), 0xFF00FF00u);
    EXPECT_EQ(HueColour(2.0f / 3.0f), 0xFF0000FFu);
}

TEST(BeamSoundField, HelpersOfTheView)
{
    EXPECT_NEAR(MetersToFeet(3.048), 10.0, 1e-12);
    int x = 20, y = 10;
    RotatePoint(x, y, 10, 10, static_cast<float>(kPi / 2));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(ToPixel(NAN), 0);
    EXPECT_EQ(ToPixel(-2.7), -2);
    EXPECT_GT(ToPixel(INFINITY), 1000000);
    struct Case {
        bool selected;
        double length;
        int range;
    } cases[] = {{false, 5, 30}, {true, 23.4, 30}, {true, 30, 30}, {true, 30.5, 30},
                 {true, 31, 40}, {true, 0.5, 0},   {true, 1, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(DistanceRange(c.selected, c.length), c.range) << c.length;
}

TEST(BeamLevelMap, PlacesTheArraysOnTheMap)
{
    BeamLevelMap map;
    map.Setup(TwoArrays(), 15, 8, 300, 160); // 20 px per metre
    EXPECT_FLOAT_EQ(map.MetresPerPixelX(), 0.05f);
    const BeamArrayPixels& p = map.Placement(0);
    EXPECT_EQ(p.symbolPix, 3);
    EXPECT_EQ(p.pixX, 0);
    EXPECT_EQ(p.pixY, 160 - 200);
    EXPECT_EQ(p.lengthPix, 32);
    EXPECT_EQ(p.midPixX, 0);
    EXPECT_EQ(p.midPixY, 160 - 216);
    // Array 1 turned half a turn about its own lower end stays there.
    const BeamArrayPixels& q = map.Placement(1);
    EXPECT_EQ(q.pixX, 280);
    EXPECT_NEAR(q.midPixX, 280, 1);
    EXPECT_NEAR(q.midPixY, 160 - 200 + 16, 1);
    float mx, my;
    map.MetresAt(100, 40, mx, my);
    EXPECT_FLOAT_EQ(mx, 5.0f);
    EXPECT_FLOAT_EQ(my, 6.0f);
}

TEST(BeamLevelMap, ParallelRowsEqualOneThreadExactly)
{
    BeamLevelMap one, many;
    one.Setup(TwoArrays(), 15, 8, 123, 77);
    many.Setup(TwoArrays(), 15, 8, 123, 77);
    one.ComputeRows(1);
    many.ComputeRows(4);
    ASSERT_EQ(one.Pixels().size(), 123u * 77u);
    EXPECT_EQ(one.Pixels(), many.Pixels());
    // The map is not one flat colour: the beams show.
    std::set<std::uint32_t> colours(one.Pixels().begin(), one.Pixels().end());
    EXPECT_GT(colours.size(), 4u);
    // A row is what ComputeRow gives for it.
    std::vector<std::uint32_t> row(123);
    one.ComputeRow(30, row.data());
    EXPECT_TRUE(std::equal(row.begin(), row.end(), one.Pixels().begin() + 30 * 123));
}

TEST(BeamLevelMap, EmptyMapsAndTooManyArrays)
{
    BeamLevelMap map;
    map.Setup(TwoArrays(), 15, 8, 0, 50);
    map.ComputeRows(3);
    EXPECT_TRUE(map.Pixels().empty());
    map.Setup(TwoArrays(), 15, 8, -5, -5);
    EXPECT_EQ(map.Width(), 0);
    map.ComputeRows(1);
    EXPECT_TRUE(map.Pixels().empty());

    std::vector<BeamArray> eleven(11, TwoArrays()[0]);
    map.Setup(eleven, 15, 8, 8, 2);
    std::vector<std::uint32_t> row(8, 0x12345678);
    map.ComputeRow(0, row.data());
    EXPECT_EQ(row, std::vector<std::uint32_t>(8, 0x12345678));
}

TEST(BeamLevelMap, ReadoutLevelsMatchTheModel)
{
    const auto arrays = TwoArrays();
    BeamLevelMap map;
    map.Setup(arrays, 15, 8, 300, 160);
    const int x = 100, y = 80;
    double sum = 0;
    for (int i = 0; i < 2; ++i) {
        const BeamArrayPixels& p = map.Placement(i);
        const double dx = (x - p.midPixX) * 0.05, dy = (y - p.midPixY) * 0.05;
        const double theta = std::atan2(-dy, dx);
        sum +=
            ReferencePressure(arrays[i], std::hypot(dx, dy), theta + arrays[i].angle, TransitionDistance(arrays[i])) *
            arrays[i].levelFactor;
    }
    EXPECT_NEAR(map.LevelAt(x, y), 10 * std::log10(sum) + 120, 0.01);
    // Array 1 faces away after its half turn: the cursor rule leaves it out.
    BeamLevelMap only0;
    only0.Setup({arrays[0]}, 15, 8, 300, 160);
    EXPECT_NEAR(map.CursorLevel(x, y), only0.CursorLevel(x, y), 1e-4);
}

TEST(BeamLevelMap, AreaCurveCombinesTheFirstTwoArrays)
{
    const auto arrays = TwoArrays();
    BeamLevelMap map;
    map.Setup(arrays, 15, 8, 300, 160);
    BeamListeningArea area{1, 5, 20, 5};
    const int range = DistanceRange(true, area.Length());
    EXPECT_EQ(range, 20);
    const auto curve = map.AreaCurve(area, range, 260);
    ASSERT_EQ(curve.size(), static_cast<std::size_t>(19.0f / 20.0f * 260 + 1));
    EXPECT_FLOAT_EQ(curve[0].distance, 0.0f);
    const auto& pt = curve[100];
    const double px = 1 + pt.distance, py = 5;
    const double dx = px - arrays[0].posX, dy = py - arrays[0].posY - arrays[0].midpoint / 100 * arrays[0].length;
    const double r = std::hypot(dx, dy), th = std::atan2(dy, dx);
    const double rc = TransitionDistance(arrays[0]);
    const double mean = (ReferencePressure(arrays[0], r, th, rc) * arrays[0].levelFactor +
                         ReferencePressure(arrays[1], r, th, rc) * arrays[1].levelFactor) /
                        2;
    EXPECT_NEAR(pt.level, 10 * std::log10(mean) + 120, 0.01);

    BeamLevelMap single;
    single.Setup({arrays[0]}, 15, 8, 300, 160);
    EXPECT_TRUE(single.AreaCurve(area, range, 260).empty());
    EXPECT_TRUE(map.AreaCurve(area, 0, 260).empty());
}
