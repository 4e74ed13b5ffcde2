// The meter bridge object over its real bridge: the step parameters on every
// meter, the scale's labels and font height, received vectors shown meter by
// meter, and the one vector its SetValue writes.

#include "ControlFixture.h"

#include "guiobjects/CMeterBridgeObj.h"
#include "guiobjects/ObjectTypeMap.h"

using spec_dataobj::gain;

// The fixture's device with a six-element gain level parameter.
struct CMeterBridgeObjTest : ControlFixture {
    static constexpr uint32_t kLevels = ObjectKey::Make(3, 40);
    CMeterBridgeObjTest()
    {
        auto o = std::make_unique<ObjectT<int>>(ObjectKey::Id(kLevels), ObjectKey::Sid(kLevels));
        o->SetDtype(DT_GAIN);
        o->data = {0, 0, 0, 0, 0, 0};
        o->SetMin(-600);
        o->SetMax(0);
        o->flags = OF_READABLE | OF_WRITEABLE;
        d.GetObjectList(kDev)->AddObject(kLevels, std::move(o));
    }
    static std::vector<CMeter*> Meters(MeterBridge& b)
    {
        std::vector<CMeter*> all{&b.Scale()};
        for (int i = 0; i < b.GetLevelCount(); ++i)
            all.push_back(&b.Level(i));
        return all;
    }
};

TEST_F(CMeterBridgeObjTest, StepsGoToEveryMeterReversedAndTheScaleLabelsThemByIndex)
{
    CMeterBridgeObj<gain> o;
    Bind(o, With(Record(OT_DEVICEMETER, kLevels), {{"Steps", "0,-6,-12,-24"}, {"Steps", "1,2"}}));
    for (CMeter* m : Meters(o)) {
        EXPECT_EQ(m->GetSteps(), (std::vector<double>{-24, -12, -6, 0}));
        EXPECT_EQ(m->GetFlags() & (CMeter::STEPS | CMeter::EQUALSTEPS), CMeter::STEPS | CMeter::EQUALSTEPS);
    }
    const auto& marks = o.Scale().marks;
    ASSERT_EQ(marks.size(), 4u);
    const double index[] = {3, 2, 1, 0};
    const char* text[] = {"0", "-6", "-12", "-24"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(marks[k].value, index[k]) << k;
        EXPECT_EQ(marks[k].text, text[k]) << k;
        EXPECT_EQ(marks[k].color, QColor(255, 0, 0));
    }
    for (int i = 0; i < 6; ++i) {
        ASSERT_FALSE(o.Level(i).marks.empty());
        EXPECT_EQ(o.Level(i).marks[0].text, " ");
        EXPECT_DOUBLE_EQ(o.Level(i).marks[0].value, 0.0);
    }
}

TEST_F(CMeterBridgeObjTest, EmptyStepsSwitchModesAndEmptyTheScaleWhileNoStepsChangesNothing)
{
    CMeterBridgeObj<int> plain;
    Bind(plain, Record(OT_DEVICEMETER, kLevels));
    for (CMeter* m : Meters(plain))
        EXPECT_FALSE(m->GetFlags() & CMeter::STEPS);
    EXPECT_EQ(plain.Scale().marks.size(), 1u) << "the control's own entry stays";

    CMeterBridgeObj<int> empty;
    Bind(empty, With(Record(OT_DEVICEMETER, kLevels), {{"Steps", ",,"}}));
    for (CMeter* m : Meters(empty))
        EXPECT_TRUE(m->GetFlags() & CMeter::EQUALSTEPS);
    EXPECT_TRUE(empty.Scale().marks.empty());
    EXPECT_EQ(empty.Scale().GetSteps(), std::vector<double>{empty.Scale().GetMax()});
}

TEST_F(CMeterBridgeObjTest, FontHeightIsTakenOnlyFromOneTo199)
{
    struct Case {
        const char* text;
        bool taken;
    };
    const Case cases[] = {{"12", true}, {"199", true}, {"0", false}, {"70000", false}, {"-3", false}, {"x", false}};
    for (const Case& c : cases) {
        CMeterBridgeObj<int> o;
        const int before = o.Scale().GetFont().pixelSize();
        Bind(o, With(Record(OT_DEVICEMETER, kLevels), {{"SetFontHeight", c.text}}));
        EXPECT_EQ(o.Scale().GetFont().pixelSize(), c.taken ? std::atoi(c.text) : before) << c.text;
    }
}

TEST_F(CMeterBridgeObjTest, ElementIGoesToLevelMeterIAndTheRangeToEveryMeter)
{
    CMeterBridgeObj<gain> o;
    Bind(o, Record(OT_DEVICEMETER, kLevels));
    for (CMeter* m : Meters(o)) {
        EXPECT_DOUBLE_EQ(m->GetMin(), -60.0);
        EXPECT_DOUBLE_EQ(m->GetMax(), 0.0);
    }
    EXPECT_DOUBLE_EQ(o.Scale().GetData(), -60.0) << "the scale stands at its minimum";
    handler.entries.clear();
    Publish<int>(kLevels, {-10, -20, -30, -400, -500, -35});
    const double want[] = {-1, -2, -3, -40, -50, -3.5};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(o.Level(i).GetData(), want[i], 1e-6) << i;
    EXPECT_TRUE(handler.entries.empty()) << "received levels never write";
    EXPECT_EQ(o.GetValue().value, 0);
}

TEST_F(CMeterBridgeObjTest, SetValueWritesOneVectorOfSixCopiesAndShowsNothing)
{
    CMeterBridgeObj<gain> o;
    Bind(o, Record(OT_DEVICEMETER, kLevels));
    handler.entries.clear();
    const double before = o.Level(0).GetData();
    o.SetValue(gain{-15});
    ASSERT_EQ(handler.entries.size(), 1u);
    EXPECT_EQ(handler.entries[0].values, std::vector<double>(6, -15.0));
    EXPECT_DOUBLE_EQ(o.Level(0).GetData(), before);
    // Clones are whole bridges of their own.
    std::unique_ptr<CMeterBridgeObj<gain>> c(o.Clone());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetLevelCount(), 6);
    EXPECT_NE(&c->Level(0), &o.Level(0));
}
