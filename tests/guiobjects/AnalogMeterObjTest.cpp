// The analog meter object over the real needle dial: its whole-unit bounds,
// the settings Init writes, the guard on a scale step that would never end,
// and that a value set with the mouse writes once.

#include "ControlFixture.h"

#include "guiobjects/CAnalogMeterObj.h"
#include "guiobjects/ObjectTypeMap.h"

#include <QTest>

using spec_dataobj::gain;

using CAnalogMeterObjTest = ControlFixture;

TEST_F(CAnalogMeterObjTest, StartsOnZeroToHundredAndWithoutParametersKeepsTheDialDefaults)
{
    CAnalogMeterObj<gain> fresh;
    EXPECT_EQ(fresh.minimum, 0);
    EXPECT_EQ(fresh.maximum, 100);
    EXPECT_DOUBLE_EQ(fresh.meter->GetMin(), 0.0);
    EXPECT_DOUBLE_EQ(fresh.meter->GetMax(), 100.0);
    EXPECT_EQ(fresh.GetTypeName(), "ANALOGMETER");

    CAnalogMeterObj<gain> m;
    Bind(m, Record(OT_ANALOGMETER, kGain, "Level A"));
    EXPECT_DOUBLE_EQ(m.GetStep(), 20.0);
    EXPECT_DOUBLE_EQ(m.GetPeak(), 80.0);
    EXPECT_DOUBLE_EQ(m.GetAngleBegin(), 120.0);
    EXPECT_DOUBLE_EQ(m.GetAngleEnd(), 40.0);
    EXPECT_EQ(m.GetColorType(), 0);
    EXPECT_EQ(m.GetCaption(), "Level A");
    EXPECT_EQ(m.GetNeedleResolution(), 1);
    // The data object's -100.0 .. 100.0 dB, as whole dB on object and dial.
    EXPECT_EQ(m.minimum, -100);
    EXPECT_EQ(m.maximum, 100);
    EXPECT_DOUBLE_EQ(m.meter->GetMin(), -100.0);
    EXPECT_EQ(m.GetMax().value, 1000);
}

TEST_F(CAnalogMeterObjTest, ClassParametersAreWholeDisplayUnitsAndTheFirstEntryCounts)
{
    CAnalogMeterObj<gain> m;
    Bind(m, With(Record(OT_ANALOGMETER, kGain), {{"Steps", "5"},
                                                 {"Peak", "3"},
                                                 {"Angle_begin", "45deg"},
                                                 {"Angle_end", "2.5"},
                                                 {"Peak", "9"},
                                                 {"SetMin", "-12.5"},
                                                 {"SetMax", "12.5"}}));
    EXPECT_DOUBLE_EQ(m.GetStep(), 5.0);
    EXPECT_DOUBLE_EQ(m.GetPeak(), 3.0) << "3 dB, not 0.3";
    EXPECT_DOUBLE_EQ(m.GetAngleBegin(), 45.0);
    EXPECT_DOUBLE_EQ(m.GetAngleEnd(), 2.0);
    EXPECT_EQ(m.minimum, -12);
    EXPECT_EQ(m.maximum, 12);
    EXPECT_DOUBLE_EQ(m.meter->GetMin(), -12.0) << "the dial's bounds are the object's";
    EXPECT_DOUBLE_EQ(m.meter->GetMax(), 12.0);
    EXPECT_EQ(m.GetMin().value, -120);

    struct Case {
        const char* text;
        int type;
    };
    for (const Case c : {Case{"0", 0}, Case{"1", 1}, Case{"2", 2}, Case{"-1", -1}}) {
        CAnalogMeterObj<int> o;
        Bind(o, With(Record(OT_ANALOGMETER, kInt), {{"colortype", c.text}}));
        EXPECT_EQ(o.GetColorType(), c.type);
        EXPECT_EQ(o.FaceColor() == CAnalogMeterObj<int>().FaceColor(), c.type == 0) << c.text;
    }
}

TEST_F(CAnalogMeterObjTest, AStepThatWouldNeverEndIsIgnored)
{
    for (const char* text : {"0", "-5", "none"}) {
        CAnalogMeterObj<int> m;
        Bind(m, With(Record(OT_ANALOGMETER, kInt), {{"Steps", text}}));
        EXPECT_DOUBLE_EQ(m.GetStep(), 20.0) << text;
        m.resize(200, 200);
        (void)m.grab(); // paints in bounded time
    }
    EXPECT_TRUE(Logged("Steps"));
}

TEST_F(CAnalogMeterObjTest, AValueSetWithTheMouseWritesOnceAndReceivedValuesNever)
{
    CAnalogMeterObj<gain> m;
    m.resize(200, 200);
    Bind(m, With(Record(OT_ANALOGMETER, kGain), {{"SetMin", "-20"}, {"SetMax", "20"}}));
    handler.entries.clear();
    Publish<int>(kGain, {-35});
    EXPECT_DOUBLE_EQ(m.GetData(), static_cast<double>(-35.0f / 10.0f));
    EXPECT_TRUE(handler.entries.empty());

    // Straight up from the centre lies the middle of the default scale.
    const QPointF c = m.Centre();
    QTest::mouseClick(&m, Qt::LeftButton, Qt::NoModifier, QPoint(int(c.x()) + 30, int(c.y()) - 60));
    ASSERT_EQ(handler.entries.size(), 1u);
    EXPECT_EQ(handler.entries[0].key, kGain);
    // The dial shows what was written.
    EXPECT_DOUBLE_EQ(ValueTraits<gain>::Shown(gain{static_cast<int>(handler.entries[0].values.at(0))}), m.GetData());
    EXPECT_GT(m.GetData(), 0.0);

    CAnalogMeterObj<gain> ro;
    ro.resize(200, 200);
    Bind(ro, With(Record(OT_ANALOGMETER, kGain), {{"Readonly", ""}}));
    handler.entries.clear();
    QTest::mouseClick(&ro, Qt::LeftButton, Qt::NoModifier, QPoint(int(c.x()) + 30, int(c.y()) - 60));
    EXPECT_TRUE(handler.entries.empty());
}
