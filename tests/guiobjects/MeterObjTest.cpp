// The level meter and bar graph objects over their real controls: what
// Init makes of the class parameters, what a received value shows, and that
// only a user's move of the meter writes, once.

#include "ControlFixture.h"

#include "guiobjects/CBarGraphObj.h"
#include "guiobjects/CMeterObj.h"
#include "guiobjects/ObjectTypeMap.h"
#include "guiobjects/ParseColor.h"

#include <QTest>

#include <functional>
#include <map>
#include <typeinfo>

using spec_dataobj::gain;
using spec_dataobj::voltage;

// The fixture's device with a six-element level parameter beside the others.
struct CMeterObjTest : ControlFixture {
    static constexpr uint32_t kFour = ObjectKey::Make(3, 41);
    CMeterObjTest()
    {
        auto o = std::make_unique<ObjectT<int>>(ObjectKey::Id(kFour), ObjectKey::Sid(kFour));
        o->data = {0, 0, 0, 0};
        o->SetMin(-1000);
        o->SetMax(1000);
        o->flags = OF_READABLE | OF_WRITEABLE;
        d.GetObjectList(kDev)->AddObject(kFour, std::move(o));
    }
};

TEST_F(CMeterObjTest, StartsVerticalWithoutTextOnZeroToHundredAndHasNoStepEntriesAfterInit)
{
    CMeterObj<int> fresh;
    EXPECT_EQ(fresh.GetMin(), 0);
    EXPECT_EQ(fresh.GetMax(), 100);
    EXPECT_TRUE(fresh.GetFlags() & CMeter::VERTICAL);
    EXPECT_FALSE(fresh.GetFlags() & CMeter::SHOWTEXT);
    EXPECT_EQ(fresh.GetTypeName(), "METER");

    CMeterObj<int> m;
    Bind(m, Record(OT_METER, kInt));
    EXPECT_TRUE(m.marks.empty()) << "the control's own entry is gone";
    EXPECT_TRUE(m.GetFlags() & CMeter::VERTICAL);
    EXPECT_DOUBLE_EQ(m.meter->GetMin(), -1000.0) << "the data object's range";
    EXPECT_DOUBLE_EQ(m.meter->GetMax(), 1000.0);
}

TEST_F(CMeterObjTest, HorizontalCountsByPresenceAndMinMaxReplaceTheDataRange)
{
    for (const char* text : {"", "0", "yes"}) {
        CMeterObj<gain> m;
        Bind(m, With(Record(OT_METER, kGain), {{"Horizontal", text}, {"SetMin", "-20"}, {"SetMax", "6"}}));
        EXPECT_FALSE(m.GetFlags() & CMeter::VERTICAL) << '"' << text << '"';
        EXPECT_DOUBLE_EQ(m.meter->GetMin(), -20.0);
        EXPECT_DOUBLE_EQ(m.meter->GetMax(), 6.0);
    }
}

TEST_F(CMeterObjTest, StepsAreHeldReversedInDisplayUnits)
{
    {
        CMeterObj<int> m;
        Bind(m, With(Record(OT_METER, kInt), {{"Steps", "0,-6,-12"}}));
        EXPECT_EQ(m.GetSteps(), (std::vector<double>{-12, -6, 0}));
        EXPECT_EQ(m.GetFlags() & (CMeter::STEPS | CMeter::EQUALSTEPS), CMeter::STEPS | CMeter::EQUALSTEPS);
    }
    {
        CMeterObj<gain> m;
        Bind(m, With(Record(OT_METER, kGain), {{"Steps", "0,-20"}}));
        EXPECT_EQ(m.GetSteps(), (std::vector<double>{-20.0, 0.0})) << "read in dB, not tenths";
    }
    {
        CMeterObj<voltage> m;
        Bind(m, With(Record(OT_METER, kVolt), {{"Steps", "0,,-6,"}}));
        EXPECT_EQ(m.GetSteps(), (std::vector<double>{-6.0, 0.0})) << "empty pieces dropped";
    }
    {
        CMeterObj<char> m;
        Bind(m, With(Record(OT_METER, kChar), {{"Steps", "200,10"}}));
        EXPECT_EQ(m.GetSteps(), (std::vector<double>{10, -56})) << "signed bytes";
    }
    {
        CMeterObj<int> m;
        Bind(m, With(Record(OT_METER, kInt), {{"Steps", ",,"}}));
        EXPECT_EQ(m.GetFlags() & (CMeter::STEPS | CMeter::EQUALSTEPS), CMeter::STEPS | CMeter::EQUALSTEPS);
        EXPECT_EQ(m.GetSteps().size(), 1u) << "the step list it had";
    }
    {
        CMeterObj<int> m;
        Bind(m, With(Record(OT_METER, kInt), {{"Steps", "0,abc,-6"}, {"IncDecToSteps", ""}}));
        EXPECT_EQ(m.GetSteps(), (std::vector<double>{-6, 0}));
        EXPECT_TRUE(Logged("Steps", "abc"));
        EXPECT_TRUE(m.GetFlags() & CMeter::INCDECTOSTEPS);
    }
}

TEST_F(CMeterObjTest, OtherElementsBecomeMarkersInEightHuesAndOneElementLeavesThem)
{
    CMeterObj<int> m;
    Bind(m, With(Record(OT_METER, kFour), {{"elem", "1"}}));
    handler.entries.clear();
    Publish<int>(kFour, {10, 20, 30, 40});
    EXPECT_DOUBLE_EQ(m.GetData(), 20.0);
    ASSERT_EQ(m.marks.size(), 3u);
    const int hues[] = {0, 45, 90};
    const double values[] = {10, 30, 40};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(m.marks[k].color.hsvHue(), hues[k]) << k;
        EXPECT_EQ(m.marks[k].color.saturation(), 255);
        EXPECT_DOUBLE_EQ(m.marks[k].value, values[k]) << k;
    }
    Publish<int>(kFour, {1, 2, 3, 4});
    ASSERT_EQ(m.marks.size(), 3u);
    EXPECT_DOUBLE_EQ(m.marks[2].value, 4.0);
    // A parameter of two elements gives one marker.
    CMeterObj<int> two;
    Bind(two, Record(OT_METER, kTriple));
    Publish<int>(kTriple, {5, 6, 7});
    ASSERT_EQ(two.marks.size(), 2u);
    EXPECT_DOUBLE_EQ(two.marks[0].value, 6.0);
    EXPECT_DOUBLE_EQ(two.marks[1].value, 7.0);
    // A one-element object leaves the markers it finds.
    CMeterObj<int> one;
    Bind(one, Record(OT_METER, kInt));
    one.marks.emplace_back(9.0);
    Publish<int>(kInt, {7});
    EXPECT_DOUBLE_EQ(one.GetData(), 7.0);
    EXPECT_EQ(one.marks.size(), 1u);
    EXPECT_TRUE(handler.entries.empty()) << "received values never write";
}

TEST_F(CMeterObjTest, AUserMoveWritesTheConvertedValueOnceAndReadonlyTakesNoMouse)
{
    CMeterObj<gain> m;
    m.resize(30, 200);
    Bind(m, With(Record(OT_METER, kGain), {{"SetMin", "-20"}, {"SetMax", "0"}}));
    handler.entries.clear();
    QTest::mouseClick(&m, Qt::LeftButton, Qt::ControlModifier, QPoint(15, 100));
    ASSERT_EQ(handler.entries.size(), 1u);
    const double shown = m.GetData();
    EXPECT_LT(shown, -1.0);
    EXPECT_EQ(handler.entries[0].key, kGain);
    // The meter shows what was written.
    EXPECT_DOUBLE_EQ(ValueTraits<gain>::Shown(gain{static_cast<int>(handler.entries[0].values.at(0))}), shown);

    CMeterObj<gain> ro;
    ro.resize(30, 200);
    Bind(ro, With(Record(OT_METER, kGain), {{"Readonly", "1"}}));
    EXPECT_FALSE(ro.isEnabled());
    handler.entries.clear();
    const double before = ro.GetData();
    QTest::mouseClick(&ro, Qt::LeftButton, Qt::ControlModifier, QPoint(15, 20));
    EXPECT_DOUBLE_EQ(ro.GetData(), before);
    EXPECT_TRUE(handler.entries.empty());
}

using CBarGraphObjTest = ControlFixture;

namespace {

struct BuiltIn {
    const char* name;
    std::vector<float> bounds;
    int yellow;
    QColor dark[3];
    std::map<float, QString> labels;
};

std::vector<float> Down(float from, float to, float step)
{
    std::vector<float> v;
    for (float x = from; x >= to; x -= step)
        v.push_back(x);
    return v;
}

std::vector<float> Cat(std::vector<std::vector<float>> parts)
{
    std::vector<float> v;
    for (auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

} // namespace

TEST_F(CBarGraphObjTest, TheFourBuiltInSetsAreExact)
{
    const QColor grey(128, 128, 128), r2(148, 111, 111), y2(134, 130, 95), g2(119, 136, 119);
    const std::vector<BuiltIn> sets = {
        {"medium",
         {-0.5f, -1, -2, -3, -4, -5, -6, -8, -10, -12, -15, -18, -21, -24, -30, -36, -42, -48, -54, -60, -90},
         6,
         {grey, grey, grey},
         {{-1, "- 1"}, {-4, "- 4"}, {-6, "- 6"}, {-12, "-12"}, {-24, "-24"}, {-36, "-36"}, {-48, "-48"}, {-60, "-60"}}},
        {"dynamic",
         Cat({{-1, -2, -3, -4, -5, -6, -7, -8, -9, -10}, Down(-12, -40, 2), {-50, -60}}),
         5,
         {grey, grey, grey},
         {{-2, "dB"}, {-5, " -5"}, {-10, "-10"}, {-20, "-20"}, {-30, "-30"}, {-40, "-40"}}},
        {"dynamic2",
         Cat({{-1, -2, -3, -4, -5, -6, -7, -8, -9, -10}, Down(-12, -50, 2), {-60}}),
         5,
         {r2, y2, g2},
         {{-2, "dB"}, {-5, " -5"}, {-10, "-10"}, {-20, "-20"}, {-30, "-30"}, {-40, "-40"}, {-50, "-50"}}},
        {"dynamic3",
         Cat({Down(-1, -30, 1), Down(-32, -50, 2), {-55, -60, -65, -70}}),
         5,
         {r2, y2, g2},
         {{-2, " dB"},
          {-5, " -5"},
          {-10, "-10"},
          {-15, " -15"},
          {-20, "-20"},
          {-25, " -25"},
          {-30, "-30"},
          {-40, "-40"},
          {-50, "-50"},
          {-55, " "},
          {-60, "-60"},
          {-65, " "},
          {-70, "-70"}}},
    };
    const size_t counts[] = {21, 27, 31, 44};
    for (size_t s = 0; s < sets.size(); ++s) {
        const BuiltIn& want = sets[s];
        ASSERT_EQ(want.bounds.size(), counts[s]) << want.name << ": the table of this test";
        CBarGraphObj<gain> b;
        Bind(b, With(Record(OT_BARGRAPH, kGain), {{"DefaultSetting", want.name}}));
        const auto& got = b.GetElements();
        ASSERT_EQ(got.size(), counts[s]) << want.name;
        const QColor lit[3] = {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 128, 0)};
        for (size_t i = 0; i < got.size(); ++i) {
            const int zone = i == 0 ? 0 : (static_cast<int>(i) <= want.yellow ? 1 : 2);
            const auto label = want.labels.find(want.bounds[i]);
            EXPECT_EQ(got[i].lo, want.bounds[i]) << want.name << " " << i;
            EXPECT_EQ(got[i].hi, 100.0f);
            EXPECT_EQ(got[i].oncolor, lit[zone]) << want.name << " " << i;
            EXPECT_EQ(got[i].offcolor, want.dark[zone]) << want.name << " " << i;
            EXPECT_EQ(got[i].text, label == want.labels.end() ? QString() : label->second) << want.name << " " << i;
        }
        EXPECT_EQ(b.GetFontHeight(), 10);
        EXPECT_EQ(b.align, s == 0 ? 1 : 2);
        EXPECT_EQ(b.textcolor, QColor(255, 255, 255));
        EXPECT_EQ(b.GetFrameSize(), 1);
        EXPECT_TRUE(b.segments.empty()) << "the object's own list keeps only AddVal segments";
    }
}

TEST_F(CBarGraphObjTest, ABuiltInSetIsCaseExactOverridesEarlierParametersAndShowsTheCurrentValue)
{
    Publish<int>(kGain, {-35});
    {
        CBarGraphObj<gain> b;
        Bind(b, With(Record(OT_BARGRAPH, kGain),
                     {{"DefaultSetting", "dynamic"}, {"Fontsize", "20"}, {"Align", "0"}, {"Framesize", "5"}}));
        EXPECT_EQ(b.GetFontHeight(), 10);
        EXPECT_EQ(b.align, 2);
        EXPECT_EQ(b.GetFrameSize(), 1);
        EXPECT_DOUBLE_EQ(b.GetData(), -3.5) << "the value is shown after the set, not -100";
    }
    {
        CBarGraphObj<gain> b;
        Bind(b, With(Record(OT_BARGRAPH, kGain), {{"DefaultSetting", "Medium"}, {"Fontsize", "20"}}));
        EXPECT_TRUE(b.GetElements().empty());
        EXPECT_EQ(b.GetFontHeight(), 20);
    }
}

TEST_F(CBarGraphObjTest, AddValSegmentsNeedFourPiecesAndRepeatedInitDoesNotAccumulate)
{
    CBarGraphObj<int> b;
    const CInit r = With(Record(OT_BARGRAPH, kInt), {{"AddVal", "0/-3,100,ltred,gray,-3/0/-20,100,green,gray/"},
                                                     {"AddVal", "0/-10,,100,green,gray/1/-10,100,green/"}});
    Bind(b, r);
    b.Init(kDev, r);
    const auto& got = b.GetElements();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].lo, -3.0f);
    EXPECT_EQ(got[0].hi, 100.0f);
    EXPECT_EQ(got[0].oncolor, QColor(255, 0, 0));
    EXPECT_EQ(got[0].offcolor, QColor(128, 128, 128));
    EXPECT_EQ(got[0].text, "-3");
    EXPECT_EQ(got[1].lo, -20.0f);
    EXPECT_EQ(got[1].oncolor, QColor(0, 128, 0));
    EXPECT_TRUE(got[1].text.isEmpty());
    EXPECT_EQ(got[2].lo, -10.0f) << "the empty piece is dropped";
    EXPECT_EQ(got[2].hi, 100.0f);
    EXPECT_EQ(b.segments.size(), 3u);
}

TEST_F(CBarGraphObjTest, BitElemShowsOneOrMinusOneForItsBit)
{
    struct Case {
        const char* bit;
        int value;
        double shown;
    };
    const Case cases[] = {{"3", 8, 1}, {"3", 7, -1}, {"35", 8, 1}, {"35", 7, -1}, {"x", 7, 7}, {"0", -1, 1}};
    for (const Case& c : cases) {
        CBarGraphObj<int> b;
        Bind(b, With(Record(OT_BARGRAPH, kInt), {{"bit_elem", c.bit}}));
        Publish<int>(kInt, {c.value});
        EXPECT_DOUBLE_EQ(b.GetData(), c.shown) << c.bit << " " << c.value;
    }
    CBarGraphObj<gain> g;
    Bind(g, With(Record(OT_BARGRAPH, kGain), {{"bit_elem", "0"}}));
    Publish<int>(kGain, {15});
    EXPECT_DOUBLE_EQ(g.GetData(), 1.0) << "bit 0 of 1.5 dB";
    Publish<int>(kGain, {25});
    EXPECT_DOUBLE_EQ(g.GetData(), -1.0) << "bit 0 of 2.5 dB";
}

TEST_F(CBarGraphObjTest, SizesAreTakenOnlyInsideTheirRanges)
{
    struct Case {
        const char* key;
        const char* text;
        std::function<int(CBar&)> get;
        int want;
    };
    auto font = [](CBar& b) { return b.GetFontHeight(); };
    auto frame = [](CBar& b) { return b.GetFrameSize(); };
    auto align = [](CBar& b) { return b.align; };
    const Case cases[] = {
        {"Fontsize", "199", font, 199}, {"Fontsize", "200", font, 15}, {"Fontsize", "0", font, 15},
        {"Framesize", "9", frame, 9},   {"Framesize", "10", frame, 1}, {"Framesize", "-1", frame, 1},
        {"Align", "0", align, 0},       {"Align", "2", align, 2},      {"Align", "7", align, 7},
    };
    for (const Case& c : cases) {
        CBarGraphObj<int> b;
        Bind(b, With(Record(OT_BARGRAPH, kInt), {{c.key, c.text}}));
        EXPECT_EQ(c.get(b), c.want) << c.key << " " << c.text;
    }
    CBarGraphObj<int> b;
    Bind(b, With(Record(OT_BARGRAPH, kInt),
                 {{"Color", "red"}, {"SetMin", "5"}, {"SetMax", "6"}, {"Readonly", "1"}, {"Fontname", "Serif"}}));
    EXPECT_EQ(b.textcolor, ParseColor("red", QColor()));
    EXPECT_TRUE(b.textcolor.isValid());
    EXPECT_EQ(b.GetFont().family(), "Serif");
    EXPECT_EQ(b.GetMin(), 0) << "a bar keeps no range";
}

TEST_F(CBarGraphObjTest, BarledAndBargraphBuildTheSameClass)
{
    EXPECT_EQ(GetObjectTypeId("BARLED"), OT_BARGRAPH);
    EXPECT_EQ(GetObjectTypeId("BARGRAPH"), OT_BARGRAPH);
    std::unique_ptr<CBase> o(CreateObject<gain>(GetObjectTypeId("BARLED")));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(typeid(*o), typeid(CBarGraphObj<gain>));
    EXPECT_EQ(o->GetTypeName(), "BARGRAPH");
}

TEST_F(CMeterObjTest, ACloneIsInitialisedAgainFromTheSameRecordAndOutlivesItsTemplate)
{
    auto* meter = new CMeterObj<gain>;
    Bind(*meter, With(Record(OT_METER, kGain), {{"Steps", "0,-20"}, {"Horizontal", ""}}));
    auto* bar = new CBarGraphObj<int>;
    Bind(*bar, With(Record(OT_BARGRAPH, kInt), {{"AddVal", "0/-3,100,red,gray/"}, {"bit_elem", "1"}}));
    std::unique_ptr<CMeterObj<gain>> meterCopy(meter->Clone());
    std::unique_ptr<CBarGraphObj<int>> barCopy(bar->Clone());
    ASSERT_TRUE(meterCopy && barCopy);
    delete meter;
    delete bar;
    EXPECT_EQ(meterCopy->GetSteps(), (std::vector<double>{-20.0, 0.0}));
    EXPECT_FALSE(meterCopy->GetFlags() & CMeter::VERTICAL);
    EXPECT_EQ(barCopy->GetElements().size(), 1u);
    Publish<int>(kGain, {-55});
    Publish<int>(kInt, {2});
    EXPECT_DOUBLE_EQ(meterCopy->GetData(), -20.0) << "the step reached by -5.5 dB";
    EXPECT_DOUBLE_EQ(barCopy->GetData(), 1.0);
}
