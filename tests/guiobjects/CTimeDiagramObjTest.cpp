// The time diagram and UIP meter objects: one running channel, the plot and
// timer parameters, range updates that keep the colour, and timed sampling.

#include "ControlFixture.h"

#include "foundation/ManualGuiPump.h"
#include "TestGuiPump.h"
#include "guiobjects/CTimeDiagramObj.h"
#include "guiobjects/ObjectTypeMap.h"

#include <cstdlib>

using spec_dataobj::gain;

namespace {

struct CTimeDiagramObjTest : ControlFixture {
    TestGuiPump pump; // the diagrams' clock
    template <class O = CTimeDiagramObj<int>>
    std::unique_ptr<O> Make(uint32_t key, std::vector<std::pair<std::string, std::string>> params = {})
    {
        auto o = std::make_unique<O>();
        o->resize(204, 104);
        CInit r = Record(OT_TIMEDIAGRAM, key, "td");
        for (auto& [k, v] : params)
            r.params.Add(k, v);
        Bind(*o, r);
        return o;
    }
    static std::vector<int> Values(CTimeDiagram2& d)
    {
        std::vector<int> v;
        for (const auto& p : d.GetChannel(0)->points)
            v.push_back(p.value);
        return v; // newest first
    }
};

} // namespace

TEST_F(CTimeDiagramObjTest, BothHaveOneRunningChannelFromConstruction)
{
    CTimeDiagramObj<int> td;
    CUIPMeterObj<int> uip;
    EXPECT_EQ(td.GetChannelCount(), 1);
    EXPECT_EQ(uip.GetChannelCount(), 1);
    EXPECT_EQ(td.chart->SetValue(0, 3), 0) << "running";
    EXPECT_EQ(uip.chart->SetValue(0, 3), 0);
    EXPECT_EQ(td.GetTypeName(), "TIMEDIAGRAM");
    EXPECT_EQ(uip.GetTypeName(), "UIPMETER");
}

TEST_F(CTimeDiagramObjTest, WithoutParametersChannelZeroIsDarkRedFilledOverZeroTo1000)
{
    auto td = Make(kInt, {{"SetMax", "200"}});
    const TimeChannel* c = td->GetChannel(0);
    EXPECT_EQ(c->color, QColor(128, 0, 0));
    EXPECT_EQ(c->mode, 0);
    EXPECT_EQ(c->minValue, 0);
    EXPECT_EQ(c->maxValue, 1000) << "Init's range replaces SetMax";
    EXPECT_EQ(td->GetTimeMode(), 0);
    for (int v : {5, 7})
        Publish<int>(kInt, {v});
    EXPECT_EQ(Values(*td), (std::vector<int>{7, 5, 0})) << "one sample per received value";
}

TEST_F(CTimeDiagramObjTest, ARangeUpdateChangesOnlyTheRangeNotTheColour)
{
    auto td = Make(kInt, {{"color", "0,0,255"}});
    EXPECT_EQ(td->GetChannel(0)->color, QColor(0, 0, 255));
    td->SetMin(-50);
    td->SetMax(500);
    EXPECT_EQ(td->GetChannel(0)->color, QColor(0, 0, 255));
    EXPECT_EQ(td->GetChannel(0)->minValue, -50);
    EXPECT_EQ(td->GetChannel(0)->maxValue, 500);
    td->Refresh(); // the data object's range, -1000..1000
    EXPECT_EQ(td->GetChannel(0)->minValue, -1000);
    EXPECT_EQ(td->GetChannel(0)->color, QColor(0, 0, 255));
}

TEST_F(CTimeDiagramObjTest, TimerAndModeParametersAreRefusedOutsideTheirRanges)
{
    struct Case {
        const char* key;
        const char* text;
        int timeMode, periodMs;
    };
    for (const Case c : {Case{"TimerMs", "-500", 0, 500}, Case{"TimerMs", "50", 0, 1000},
                         Case{"TimerMs", "20000", 0, 1000}, Case{"TimerMs", "fast", 0, 1000},
                         Case{"TimeMode", "2", 0, 1000}, Case{"TimeMode", "1", 1, 1000}}) {
        log.clear();
        auto td = Make(kInt, {{c.key, c.text}});
        EXPECT_EQ(td->GetTimeMode(), c.timeMode) << c.key << " " << c.text;
        EXPECT_EQ(std::abs(td->GetPeriodMs()), c.periodMs) << c.key << " " << c.text;
        if (c.periodMs == 1000 && c.timeMode == 0) {
            EXPECT_TRUE(Logged(c.key)) << c.text;
        }
    }
    auto dots = Make(kInt, {{"Mode", "2"}});
    EXPECT_EQ(dots->GetChannel(0)->mode, 2);
}

TEST_F(CTimeDiagramObjTest, InTimeMode1EachPeriodAddsItsLastValueOrTheMinimum)
{
    auto td = Make<CUIPMeterObj<gain>>(kGain, {{"TimeMode", "1"}, {"TimerMs", "100"}});
    td->SetMin(gain{20}); // whole number 2
    Publish<int>(kGain, {50});
    Publish<int>(kGain, {70});
    EXPECT_EQ(Values(*td), (std::vector<int>{0})) << "only the value Init pulled, before the timer ran";
    pump.AdvanceTime(99);
    EXPECT_EQ(Values(*td).size(), 1u);
    pump.AdvanceTime(1);
    EXPECT_EQ(Values(*td), (std::vector<int>{7, 0})) << "the last value of the period, as a whole number";
    pump.AdvanceTime(100);
    EXPECT_EQ(Values(*td), (std::vector<int>{2, 7, 0})) << "a period without values: the minimum";
}
