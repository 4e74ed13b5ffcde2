#include "controls/AnalogMeter.h"

#include "foundation/ManualGuiPump.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

class CountingPump : public ManualGuiPump {
public:
    std::set<const void*> armed;
    void SetTimeCallback(int ms, std::function<void()> fn, const void* id) override
    {
        if (id && ms < 0)
            armed.insert(id);
        ManualGuiPump::SetTimeCallback(ms, std::move(fn), id);
    }
    void KillTimeCallback(const void* id) override
    {
        armed.erase(id);
        ManualGuiPump::KillTimeCallback(id);
    }
};

bool Near(QColor a, QColor b, int tol = 40)
{
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
           std::abs(a.blue() - b.blue()) <= tol;
}

// The dial of the start-up window: 0 to 9, peak 9, step 1, from 180 to 0
// degrees, the needle jumping.
struct LoadingDial : ::testing::Test {
    CountingPump pump;
    AnalogMeter m;
    int actions = 0;
    LoadingDial()
    {
        m.resize(200, 200);
        m.SetMin(0);
        m.SetMax(9);
        m.SetPeak(9);
        m.SetStep(1);
        m.SetAngleBegin(180);
        m.SetAngleEnd(0);
        m.SetNeedleResolution(1);
        m.WhenAction = [this] { ++actions; };
    }
    QColor NeedleAt(double degrees)
    {
        QImage img = m.grab().toImage();
        const QPointF c = m.Centre();
        const double r = m.Radius() * 0.5;
        return img.pixelColor(QPoint(static_cast<int>(std::lround(c.x() + r * std::cos(degrees * M_PI / 180))),
                                     static_cast<int>(std::lround(c.y() - r * std::sin(degrees * M_PI / 180)))));
    }
};

} // namespace

TEST(AnalogMeterDefaults, TheSettingsAtConstruction)
{
    AnalogMeter m;
    EXPECT_EQ(m.GetMin(), 0);
    EXPECT_EQ(m.GetMax(), 100);
    EXPECT_EQ(m.GetStep(), 20);
    EXPECT_EQ(m.GetPeak(), 80);
    EXPECT_EQ(m.GetAngleBegin(), 120);
    EXPECT_EQ(m.GetAngleEnd(), 40);
    EXPECT_EQ(m.GetColorType(), 0);
    EXPECT_EQ(m.GetNeedleResolution(), 30);
    EXPECT_DOUBLE_EQ(m.Sweep(), 80);
    EXPECT_DOUBLE_EQ(m.AngleOf(50), 80);
}

TEST(AnalogMeterDefaults, SettingsThatWouldLeaveTheMarksWithoutAnEndAreRefused)
{
    AnalogMeter m;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(m.SetStep(0), -1);
    EXPECT_EQ(m.SetStep(-5), -1);
    EXPECT_EQ(m.SetStep(nan), -1);
    EXPECT_EQ(m.SetStep(inf), -1);
    EXPECT_EQ(m.GetStep(), 20);
    EXPECT_EQ(m.SetMin(-inf), -1);
    EXPECT_EQ(m.SetMax(nan), -1);
    EXPECT_EQ(m.SetPeak(inf), -1);
    EXPECT_EQ(m.SetAngleBegin(nan), -1);
    EXPECT_EQ(m.SetAngleEnd(inf), -1);
    EXPECT_EQ(m.SetNeedleResolution(0), -1);
    EXPECT_EQ(m.GetMin(), 0);
    EXPECT_EQ(m.GetMax(), 100);
    EXPECT_EQ(m.SetStep(1e-12), 0); // far too many marks: only the ends are drawn
    m.resize(100, 100);
    m.grab();
    EXPECT_EQ(m.SetMin(-20), 0);
    EXPECT_EQ(m.GetData(), -20);
}

TEST_F(LoadingDial, TheNeedlePointsLeftAtTheLowerAndRightAtTheUpperBound)
{
    EXPECT_DOUBLE_EQ(m.AngleOf(0), 180);
    EXPECT_DOUBLE_EQ(m.AngleOf(9), 0);
    EXPECT_DOUBLE_EQ(m.AngleOf(4.5), 90);
    const QColor needle = m.NeedleColor();
    EXPECT_TRUE(Near(NeedleAt(180), needle));
    EXPECT_FALSE(Near(NeedleAt(0), needle));
    EXPECT_FALSE(m.IsPeakLit());
    m.SetData(9);
    EXPECT_TRUE(Near(NeedleAt(0), needle));
    EXPECT_FALSE(Near(NeedleAt(180), needle));
    EXPECT_TRUE(m.IsPeakLit());
    m.SetData(4.5);
    EXPECT_TRUE(Near(NeedleAt(90), needle));
    EXPECT_EQ(actions, 0); // values set by code
}

TEST_F(LoadingDial, ADarkDialForEveryColourTypeButZero)
{
    QImage light = m.grab().toImage();
    const QPoint face(100, 150);
    EXPECT_GT(light.pixelColor(face).lightness(), 200);
    for (int type : {1, 2, -1}) {
        m.SetColorType(type);
        EXPECT_LT(m.grab().toImage().pixelColor(face).lightness(), 60) << type;
    }
}

TEST_F(LoadingDial, TheMouseSetsTheValueAndReportsIt)
{
    const QPointF c = m.Centre();
    QTest::mouseClick(&m, Qt::LeftButton, {}, QPoint(static_cast<int>(c.x()), static_cast<int>(c.y()) - 60)); // top
    EXPECT_NEAR(m.GetData(), 4.5, 0.01);
    EXPECT_EQ(m.GetNeedle(), m.GetData());
    EXPECT_EQ(actions, 1);
    QTest::mouseClick(&m, Qt::LeftButton, {}, QPoint(static_cast<int>(c.x()) + 60, static_cast<int>(c.y()) + 5));
    EXPECT_DOUBLE_EQ(m.GetData(), 9); // below the scale on the right: the nearer end
    QTest::mouseClick(&m, Qt::LeftButton, {}, QPoint(static_cast<int>(c.x()) - 60, static_cast<int>(c.y()) + 30));
    EXPECT_DOUBLE_EQ(m.GetData(), 0);
    EXPECT_EQ(actions, 3);
}

TEST(AnalogMeterNeedle, TheNeedleCrossesTheScaleInResolutionTicksAndStopsWithTheControl)
{
    CountingPump pump;
    auto m = std::make_unique<AnalogMeter>();
    m->SetData(100); // resolution 30
    EXPECT_EQ(m->GetData(), 100);
    EXPECT_EQ(m->GetNeedle(), 0);
    pump.AdvanceTime(AnalogMeter::NeedleTickMs);
    EXPECT_NEAR(m->GetNeedle(), 100.0 / 30, 1e-9);
    pump.AdvanceTime(28 * AnalogMeter::NeedleTickMs);
    EXPECT_NEAR(m->GetNeedle(), 100.0 * 29 / 30, 1e-9);
    pump.AdvanceTime(AnalogMeter::NeedleTickMs);
    EXPECT_EQ(m->GetNeedle(), 100);
    EXPECT_TRUE(pump.armed.empty());
    m->SetData(0);
    EXPECT_EQ(pump.armed.size(), 1u);
    m.reset();
    EXPECT_TRUE(pump.armed.empty());
    pump.AdvanceTime(1000);
}
