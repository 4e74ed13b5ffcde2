#include "controls/CTimeDiagram2.h"

#include "foundation/ManualGuiPump.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// The manual pump is the diagram's clock; it also keeps count of the time
// callbacks that are still armed.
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

std::vector<int> Values(CTimeDiagram2& d, int ch)
{
    std::vector<int> v;
    for (const auto& p : d.GetChannel(ch)->points)
        v.push_back(p.value);
    return v; // newest first
}

bool IsRed(QColor c)
{
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

struct TimeDiagram : ::testing::Test {
    CountingPump pump;
    CTimeDiagram2 d;
    TimeDiagram() { d.resize(204, 104); } // plot 200 x 100
};

} // namespace

TEST_F(TimeDiagram, ResultCodesOfTheSetters)
{
    EXPECT_EQ(d.SetValue(0, 1), -1);
    EXPECT_EQ(d.SetChannelCount(0), -2);
    EXPECT_EQ(d.SetChannelCount(2), 0);
    EXPECT_EQ(d.SetChannelCount(3), -1);
    EXPECT_EQ(d.GetChannelCount(), 2);
    EXPECT_EQ(d.SetValue(2, 1), -2);
    EXPECT_EQ(d.SetValue(-1, 1), -2);
    EXPECT_EQ(d.SetValue(1, 1), 0);
    EXPECT_EQ(d.SetChannel(2, Qt::blue, 1, 0, 10), -1);
    EXPECT_EQ(d.SetChannel(0, Qt::blue, 1, 5, 5), -2); // no span to scale onto
    EXPECT_EQ(d.SetChannel(0, Qt::blue, 2, -10, 10), 0);
    int lo = 0, hi = 0;
    EXPECT_EQ(d.GetChannelRange(0, lo, hi), 0);
    EXPECT_EQ(lo, -10);
    EXPECT_EQ(hi, 10);
    EXPECT_EQ(d.GetChannelRange(1, lo, hi), 0);
    EXPECT_EQ(hi, 1000);
    EXPECT_EQ(d.GetChannelRange(2, lo, hi), -1);
    EXPECT_EQ(d.GetChannelRange(-1, lo, hi), -1);
    EXPECT_EQ(d.SetTimeMode(2), -1);
    EXPECT_EQ(d.SetMode(1), 0);
    EXPECT_EQ(d.GetChannel(1)->mode, 1);
}

TEST_F(TimeDiagram, PeriodBoundsIgnoreTheSign)
{
    struct Case {
        int period;
        int result;
        int stored;
    } cases[] = {
        {-500, 0, -500},    {500, 0, -500},      {99, -1, -500},        {-99, -1, -500}, {100, 0, -100},
        {10000, 0, -10000}, {10001, -2, -10000}, {INT_MIN, -2, -10000}, {0, -1, -10000},
    };
    EXPECT_EQ(d.GetPeriodMs(), -1000);
    for (const Case& c : cases) {
        EXPECT_EQ(d.SetTimerMs(c.period), c.result) << c.period;
        EXPECT_EQ(d.GetPeriodMs(), c.stored) << c.period;
    }
}

TEST_F(TimeDiagram, EventModePlotsEveryValueNewestFirst)
{
    ASSERT_EQ(d.SetChannelCount(1), 0);
    for (int v : {5, 7, 9})
        d.SetValue(0, v);
    EXPECT_EQ(Values(d, 0), (std::vector<int>{9, 7, 5}));
    pump.AdvanceTime(5000);
    EXPECT_EQ(Values(d, 0).size(), 3u);
    EXPECT_FALSE(d.IsSampling());
}

TEST_F(TimeDiagram, TimedModeKeepsTheLastValueOfEachPeriodOrTheMinimum)
{
    ASSERT_EQ(d.SetTimeMode(1), 0);
    ASSERT_EQ(d.SetChannelCount(2), 0);
    ASSERT_EQ(d.SetChannel(1, Qt::blue, 1, 10, 1000), 0);
    EXPECT_TRUE(d.IsSampling());
    d.SetValue(0, 5);
    d.SetValue(0, 7);
    d.SetValue(1, 300);
    EXPECT_TRUE(d.GetChannel(0)->points.empty());
    pump.AdvanceTime(999);
    EXPECT_TRUE(d.GetChannel(0)->points.empty());
    pump.AdvanceTime(1);
    EXPECT_EQ(Values(d, 0), (std::vector<int>{7}));
    EXPECT_EQ(Values(d, 1), (std::vector<int>{300}));
    pump.AdvanceTime(1000); // a period without values
    EXPECT_EQ(Values(d, 0), (std::vector<int>{0, 7}));
    EXPECT_EQ(Values(d, 1), (std::vector<int>{10, 300}));

    ASSERT_EQ(d.SetTimerMs(-500), 0); // restarts at the new pace
    pump.AdvanceTime(1000);
    EXPECT_EQ(Values(d, 0).size(), 4u);
    ASSERT_EQ(d.SetTimeMode(0), 0);
    EXPECT_FALSE(d.IsSampling());
    pump.AdvanceTime(3000);
    EXPECT_EQ(Values(d, 0).size(), 4u);
    EXPECT_TRUE(pump.armed.empty());
}

TEST_F(TimeDiagram, TheRingKeepsTheLargerOfHistoryAndWidth)
{
    ASSERT_EQ(d.SetChannelCount(1), 0);
    for (int i = 0; i < 1500; ++i)
        d.SetValue(0, i);
    ASSERT_EQ(d.GetChannel(0)->points.size(), 1001u); // history 1000, then the new one
    EXPECT_EQ(d.GetChannel(0)->points.front().value, 1499);
    EXPECT_EQ(d.GetChannel(0)->points.back().value, 499);

    CTimeDiagram2 wide;
    wide.resize(1504, 50);
    ASSERT_EQ(wide.SetChannelCount(1), 0);
    for (int i = 0; i < 2000; ++i)
        wide.SetValue(0, i);
    EXPECT_EQ(wide.GetChannel(0)->points.size(), 1501u);
}

TEST_F(TimeDiagram, ValuesAreScaledOntoThePlotHeightAndRescaledWhenItChanges)
{
    ASSERT_EQ(d.SetChannelCount(1), 0);
    d.SetValue(0, 250);
    d.SetValue(0, 1000);
    d.SetValue(0, -100);
    EXPECT_EQ(d.GetPlotHeight(), 100);
    const auto& pts = d.GetChannel(0)->points;
    EXPECT_EQ(pts[2].height, 25);
    EXPECT_EQ(pts[1].height, 100);
    EXPECT_EQ(pts[0].height, -10);
    d.resize(204, 204);
    EXPECT_EQ(d.GetChannel(0)->points[2].height, 50);

    CUIPMeter uip;
    uip.resize(24, 100);
    EXPECT_EQ(uip.GetPlotHeight(), 100); // the full height
    EXPECT_EQ(uip.GetPlotWidth(), 20);
}

TEST_F(TimeDiagram, BarsAreDrawnFromTheValueDownToTheBottom)
{
    d.resize(24, 104);
    ASSERT_EQ(d.SetChannelCount(1), 0);
    for (int i = 0; i < 20; ++i)
        d.SetValue(0, 250);
    QImage img = d.grab().toImage();
    // 25 of 100 pixels high: rows 75..99 of the plot, which sits at (2, 2).
    for (int x = 2; x < 22; ++x) {
        EXPECT_TRUE(IsRed(img.pixelColor(x, 2 + 76))) << x;
        EXPECT_TRUE(IsRed(img.pixelColor(x, 2 + 99))) << x;
        EXPECT_FALSE(IsRed(img.pixelColor(x, 2 + 73))) << x;
    }
}

TEST_F(TimeDiagram, ThePlainMeterDrawsTheSameGeometryWithoutSmoothing)
{
    CUIPMeter uip;
    uip.resize(24, 100);
    ASSERT_EQ(uip.SetChannelCount(1), 0);
    uip.SetMode(1);
    for (int i = 0; i < 20; ++i)
        uip.SetValue(0, 250); // 25 of 100 pixels: row 75
    QImage img = uip.grab().toImage();
    EXPECT_EQ(img.pixelColor(12, 2 + 75), QColor(255, 0, 0));
    EXPECT_FALSE(IsRed(img.pixelColor(12, 2 + 74)));
    EXPECT_FALSE(IsRed(img.pixelColor(12, 2 + 76)));
}

TEST_F(TimeDiagram, ASinglePointDrawsNothing)
{
    for (int mode : {0, 1, 2}) {
        CTimeDiagram2 one;
        one.resize(24, 104);
        ASSERT_EQ(one.SetChannelCount(1), 0);
        one.SetMode(mode);
        one.SetValue(0, 500);
        QImage img = one.grab().toImage();
        int red = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                red += IsRed(img.pixelColor(x, y));
        EXPECT_EQ(red, 0) << mode;
        one.SetValue(0, 500);
        img = one.grab().toImage();
        EXPECT_TRUE(IsRed(img.pixelColor(21, 2 + 51)) || IsRed(img.pixelColor(20, 2 + 50))) << mode;
    }
}

TEST_F(TimeDiagram, DotsRunFromTheNewestAtTheLeftToTheOlderOnes)
{
    d.resize(14, 104); // plot 10 x 100
    ASSERT_EQ(d.SetChannelCount(1), 0);
    d.SetMode(2);
    d.SetValue(0, 0);   // older: right of the newest
    d.SetValue(0, 900); // newest: at x0 = 8
    QImage img = d.grab().toImage();
    EXPECT_TRUE(IsRed(img.pixelColor(2 + 8, 2 + 10)));
    EXPECT_FALSE(IsRed(img.pixelColor(2 + 9, 2 + 10)));
}

TEST(DiagramTimer, DestroyingTheControlStopsItsSampling)
{
    CountingPump pump;
    auto d = std::make_unique<CTimeDiagram2>();
    auto u = std::make_unique<CUIPMeter>();
    ASSERT_EQ(d->SetTimeMode(1), 0);
    ASSERT_EQ(d->SetChannelCount(1), 0);
    ASSERT_EQ(u->SetChannelCount(1), 0);
    ASSERT_EQ(u->SetTimeMode(1), 0);
    EXPECT_EQ(pump.armed.size(), 2u);
    d.reset();
    u.reset();
    EXPECT_TRUE(pump.armed.empty());
    pump.AdvanceTime(10000); // nothing left to call into a dead control
}
