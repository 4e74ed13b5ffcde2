#include "beam/CBeamCtrl2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using Ints = std::vector<int>;

struct Engine : ::testing::Test {
    CBeamCtrl2 beam;
    void SetUp() override { ASSERT_EQ(beam.SetArrayCount(2), 0); }
    Ints Delays(int i, int fs = 96000)
    {
        Ints out{99};
        EXPECT_EQ(beam.GetDelay_Samples(i, out, fs), 0);
        return out;
    }
    Ints Gains(int i)
    {
        Ints out{99};
        EXPECT_EQ(beam.GetGains(i, out), 0);
        return out;
    }
};

// A straight, steered array: element k is delayed by k spacings projected onto
// the steering direction.
Ints SteeringRamp(int n, double spacing, double degrees, int fs)
{
    Ints r;
    for (int k = 0; k < n; ++k)
        r.push_back(static_cast<int>(fs * k * spacing * std::sin(degrees * std::numbers::pi / 180.0) / 333.0 + 0.5));
    return r;
}

} // namespace

TEST_F(Engine, DefaultArrayGivesTheArcDelaysAndShadingOfAThirtyDegreeSpread)
{
    const BeamArray* a = beam.GetArray(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->elementCount, 8);
    EXPECT_NEAR(a->spacing, 0.1, 1e-6);
    EXPECT_NEAR(a->spread / 0.64, 0.8181, 1e-4);
    EXPECT_NEAR(a->arcRadius, 0.8800, 1e-3);
    EXPECT_EQ(Delays(0), (Ints{21, 10, 4, 0, 0, 4, 10, 21}));
    EXPECT_EQ(Gains(0), (Ints{-135, -44, -9, 0, 0, -9, -44, -135}));
    // Both arrays start alike.
    EXPECT_EQ(Delays(1), Delays(0));
    EXPECT_EQ(Gains(1), Gains(0));
}

TEST_F(Engine, TiltDelaysTheEndThatItsSignSelects)
{
    ASSERT_EQ(beam.SetSpread(0, 0.0f), 0);
    ASSERT_EQ(beam.SetTilt(0, 10.0f), 0);
    const Ints up = SteeringRamp(8, 0.1, 10.0, 96000);
    EXPECT_EQ(up.front(), 0);
    EXPECT_EQ(Delays(0), up);

    ASSERT_EQ(beam.SetTilt(0, -10.0f), 0);
    EXPECT_EQ(Delays(0), Ints(up.rbegin(), up.rend()));
    // The same at the other sample rate the handlers use.
    const Ints up48 = SteeringRamp(8, 0.1, 10.0, 48000);
    EXPECT_EQ(Delays(0, 48000), Ints(up48.rbegin(), up48.rend()));
}

TEST_F(Engine, StraightArrayPlaysEveryElementAtFullLevel)
{
    for (float spread : {0.0f, -5.0f}) {
        SCOPED_TRACE(spread);
        ASSERT_EQ(beam.SetSpread(0, spread), 0);
        for (int mid : {-100, 0, 37, 100}) {
            ASSERT_EQ(beam.SetMidpoint(0, mid), 0);
            EXPECT_EQ(Gains(0), Ints(8, 0));
            EXPECT_EQ(Delays(0), Ints(8, 0));
        }
    }
}

TEST_F(Engine, MidpointMovesTheShadingCentre)
{
    // At 100 % the forward run is empty and the backward run starts at the
    // last element, which thus plays at full level and the first least.
    ASSERT_EQ(beam.SetMidpoint(0, 100), 0);
    Ints g = Gains(0);
    ASSERT_EQ(g.size(), 8u);
    EXPECT_EQ(g[7], 0);
    for (int k = 0; k < 7; ++k)
        EXPECT_LT(g[k], g[k + 1]) << k;

    ASSERT_EQ(beam.SetMidpoint(0, -100), 0);
    g = Gains(0);
    EXPECT_EQ(g[0], 0);
    for (int k = 0; k < 7; ++k)
        EXPECT_GT(g[k], g[k + 1]) << k;

    // Refused values keep the old midpoint.
    EXPECT_EQ(beam.SetMidpoint(0, 101), -2);
    EXPECT_EQ(beam.SetMidpoint(0, -101), -2);
    EXPECT_EQ(Gains(0), g);
    EXPECT_FLOAT_EQ(beam.GetArray(0)->midpoint, 0.0f);
}

TEST_F(Engine, OddElementCountsHaveOneCentreElement)
{
    ASSERT_EQ(beam.SetElementCount(0, 9), 0);
    ASSERT_EQ(beam.SetLength(0, 0.9f), 0);
    const Ints d = Delays(0);
    const Ints g = Gains(0);
    ASSERT_EQ(d.size(), 9u);
    ASSERT_EQ(g.size(), 9u);
    EXPECT_EQ(d[4], 0);
    EXPECT_EQ(g[4], 0);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(d[4 - k], d[4 + k]) << k;
        EXPECT_EQ(g[4 - k], g[4 + k]) << k;
        EXPECT_GT(d[4 + k], d[4 + k - 1]) << k;
    }
}

TEST_F(Engine, LevelAndOnOffApplyToTheResults)
{
    const Ints base = Gains(0);
    ASSERT_EQ(beam.SetLevel(0, -60), 0);
    EXPECT_EQ(beam.GetLevel(0), -60);
    const Ints lowered = Gains(0);
    ASSERT_EQ(lowered.size(), base.size());
    for (size_t k = 0; k < base.size(); ++k)
        EXPECT_NEAR(lowered[k], base[k] - 60, 1) << k;

    // A level that drives the product below the floor stops at -120 dB.
    ASSERT_EQ(beam.SetLevel(0, -3000), 0);
    EXPECT_EQ(Gains(0), Ints(8, -1200));

    ASSERT_EQ(beam.SetCbt(0, false), 0);
    EXPECT_EQ(beam.GetCbt(0), 0);
    EXPECT_EQ(beam.IsEnabled(0), 0);
    EXPECT_EQ(Delays(0), Ints(8, 0));
    EXPECT_EQ(Gains(0), Ints(8, -1200));
    EXPECT_EQ(beam.IsEnabled(1), 1);
}

TEST_F(Engine, TooFewElementsGiveNoResults)
{
    for (int n : {0, 1, 3}) {
        SCOPED_TRACE(n);
        ASSERT_EQ(beam.SetElementCount(0, n), 0);
        EXPECT_TRUE(Gains(0).empty());
        EXPECT_TRUE(Delays(0).empty());
    }
    ASSERT_EQ(beam.SetElementCount(0, 0), 0);
    EXPECT_EQ(beam.Compute(0), -1);
    EXPECT_EQ(beam.SetElementCount(0, -1), -2);
    EXPECT_EQ(beam.GetArray(0)->elementCount, 0);

    // Back to four or more, the results are those of the new count.
    ASSERT_EQ(beam.SetElementCount(0, 8), 0);
    EXPECT_EQ(Gains(0), (Ints{-135, -44, -9, 0, 0, -9, -44, -135}));
}

TEST_F(Engine, EverySetterIsReflectedByTheNextResultWithoutCompute)
{
    // The sequence a line-array handler runs when one value changes: no
    // explicit Compute anywhere.
    ASSERT_EQ(beam.SetElementCount(0, 16), 0);
    ASSERT_EQ(beam.SetLength(0, 1.6f), 0);
    EXPECT_EQ(Gains(0).size(), 16u);
    const Ints d16 = Delays(0);
    ASSERT_EQ(d16.size(), 16u);

    ASSERT_EQ(beam.SetTilt(0, 5.0f), 0);
    const Ints tilted = Delays(0);
    EXPECT_NE(tilted, d16);

    ASSERT_EQ(beam.SetLength(0, 3.2f), 0);
    EXPECT_NE(Delays(0), tilted);
    EXPECT_NEAR(beam.GetArray(0)->spacing, 0.2, 1e-6);

    const Ints g = Gains(0);
    ASSERT_EQ(beam.SetSpread(0, 60.0f), 0);
    EXPECT_NE(Gains(0), g);

    // An explicit Compute changes nothing further.
    const Ints before = Delays(0);
    ASSERT_EQ(beam.Compute(0), 0);
    EXPECT_EQ(Delays(0), before);
}

TEST_F(Engine, HostileValuesGiveDefinedResults)
{
    // Values as a device object may carry them: no NaN turns into an
    // undefined integer, no index runs off the lists.
    ASSERT_EQ(beam.SetLength(0, 0.0f), 0);
    EXPECT_EQ(Delays(0), Ints(8, 0));
    const Ints g = Gains(0);
    ASSERT_EQ(g.size(), 8u);
    for (int v : g)
        EXPECT_GE(v, -1200);

    ASSERT_EQ(beam.SetLength(0, 0.8f), 0);
    ASSERT_EQ(beam.SetTilt(0, std::nanf("")), 0);
    ASSERT_EQ(beam.SetSpread(0, 170.0f), 0);
    EXPECT_EQ(Delays(0).size(), 8u);
    EXPECT_EQ(Gains(0).size(), 8u);
    ASSERT_EQ(beam.SetLength(0, 1e30f), 0);
    ASSERT_EQ(beam.SetTilt(0, 90.0f), 0);
    for (int v : Delays(0))
        EXPECT_GE(v, 0);
}

TEST_F(Engine, BadIndicesAndRepeatedCreationAreRefused)
{
    Ints out{7};
    for (int i : {-1, 2}) {
        EXPECT_EQ(beam.SetTilt(i, 1.0f), -1);
        EXPECT_EQ(beam.SetElementCount(i, 8), -1);
        EXPECT_EQ(beam.Compute(i), -1);
        EXPECT_EQ(beam.IsEnabled(i), -1);
        EXPECT_EQ(beam.GetGains(i, out), -1);
        EXPECT_EQ(beam.GetDelay_Samples(i, out, 96000), -1);
        EXPECT_EQ(beam.GetArray(i), nullptr);
    }
    EXPECT_EQ(out, Ints{7});
    EXPECT_EQ(beam.SetArrayCount(2), -1);
    EXPECT_EQ(beam.SetArrayCount(5), -1);
    EXPECT_EQ(beam.GetArrayCount(), 2);
}

TEST_F(Engine, SettersStoreInTheirUnits)
{
    ASSERT_EQ(beam.SetFrequency(0, 1500.9f), 0);
    EXPECT_FLOAT_EQ(beam.GetArray(0)->frequency, 1500.0f);
    ASSERT_EQ(beam.SetAngle(0, 90.0f), 0);
    EXPECT_NEAR(beam.GetArray(0)->angle, std::numbers::pi / 2, 1e-6);

    bool feet = false;
    beam.SetFeetUnitQuery([&] { return feet; });
    ASSERT_EQ(beam.SetPositionX(0, 10.0f), 0);
    EXPECT_FLOAT_EQ(beam.GetArray(0)->posX, 10.0f);
    feet = true;
    ASSERT_EQ(beam.SetPositionY(0, 10.0f), 0);
    EXPECT_FLOAT_EQ(beam.GetArray(0)->posY, 3.048f);
}

TEST(RoundViaInt, RoundsHalvesUpAndTowardZeroBelow)
{
    const struct {
        double in, out;
    } cases[] = {{2.5, 3}, {2.4, 2}, {-2.5, -2}, {-0.4, 0}, {-2.7, -2}};
    for (const auto& c : cases)
        EXPECT_EQ(CBeamCtrl2::RoundViaInt(c.in), c.out) << c.in;
}

namespace {

struct RecordingBeam : CBeamCtrl2 {
    int refreshes = 0;
    int updates = 0;
    void RefreshCursors() override { ++refreshes; }
    void OnUpdated() override { ++updates; }
};

} // namespace

TEST(BeamEngineView, ViewHearsOfReadoutChangesAndUpdates)
{
    RecordingBeam beam;
    ASSERT_EQ(beam.SetArrayCount(2), 0);
    beam.SetTilt(0, 3.0f);   // no readout change
    beam.SetLength(0, 1.0f); // no readout change
    EXPECT_EQ(beam.refreshes, 0);
    beam.SetEnabled(0, true);
    beam.SetLevel(0, 10);
    beam.SetSpread(0, 20.0f);
    beam.SetFrequency(0, 1000.0f);
    beam.SetPositionX(0, 1.0f);
    beam.SetPositionY(0, 1.0f);
    EXPECT_EQ(beam.refreshes, 6);
    beam.SetTilt(7, 3.0f);
    beam.SetSpread(7, 3.0f);
    EXPECT_EQ(beam.refreshes, 6);
    beam.Update();
    EXPECT_EQ(beam.updates, 1);
}
