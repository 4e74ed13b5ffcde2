// The dynamics diagram object: curves numbered from the element's own sub-id,
// the kind chosen by "Dynamic", limits from the data objects, values received
// without echo, drags written with the drag flag and once at release, and
// ratios written only in the data object's own type.

#include "DiagramObjFixture.h"

#include "guiobjects/ObjectTypeMap.h"

#include <cmath>

namespace {

struct CLimExpDiagramObjTest : DiagramObjFixture {
    CLimExpDiagramObj o;

    CLimExpDiagramObj& Bound(std::vector<std::string> bands,
                             std::vector<std::pair<std::string, std::string>> more = {}, uint16_t sid = 20,
                             int height = 300)
    {
        for (auto& b : bands)
            more.emplace_back("Band", b);
        return Bind(o, Record(OT_LIMEXPDIAGRAM, DYN, sid, more, height));
    }
    std::vector<int> SubIds() const
    {
        std::vector<int> out;
        for (const auto& s : o.GetSubscriptions())
            out.push_back(s.sid);
        return out;
    }
};

TEST_F(CLimExpDiagramObjTest, CurvesAreNumberedFromTheElementsOwnSubId)
{
    SetDevice();
    Bound({"0", "2", "2", "15", "no"});
    EXPECT_EQ(o.Bands(), (std::vector<int>{20, 40}));
    EXPECT_EQ(SubIds(), (std::vector<int>{20, 20, 26, 40, 46}));
    EXPECT_EQ(o.Control()->GetGraph(20)->name, "") << "curves carry no label";
    EXPECT_EQ(o.GetTypeName(), "LIMEXPDIAGRAM");
}

TEST_F(CLimExpDiagramObjTest, OnlyTheExactTextTrueGivesDynamicCurves)
{
    struct Case {
        const char* value; // null: no parameter
        int type;
        float threshold;
    };
    const Case cases[] = {{"true", LimExpAgcDiagram::DYNEQ, -10.0f},
                          {"True", LimExpAgcDiagram::RMSLIM, -30.0f},
                          {"1", LimExpAgcDiagram::RMSLIM, -30.0f},
                          {nullptr, LimExpAgcDiagram::RMSLIM, -30.0f}};
    // A device without the curves' objects shows the start values.
    d.SetObjectList(kDev, std::make_unique<ObjectList>());
    for (const Case& k : cases) {
        CLimExpDiagramObj x;
        std::vector<std::pair<std::string, std::string>> p = {{"Band", "0"}, {"Band", "2"}};
        if (k.value)
            p.emplace_back("Dynamic", k.value);
        Bind(x, Record(OT_LIMEXPDIAGRAM, DYN, 20, p));
        for (int id : {20, 40}) {
            EXPECT_EQ(x.Control()->GetGraph(id)->type, k.type) << (k.value ? k.value : "none");
            EXPECT_EQ(x.Control()->GetThreshold(id), k.threshold);
        }
    }
}

TEST_F(CLimExpDiagramObjTest, LimitsComeFromTheThresholdAndFloatRatioObjects)
{
    d.SetObjectList(kDev, std::make_unique<ObjectList>());
    Bound({"0", "2"});
    LimExpAgcDiagram& c = *o.Control();
    EXPECT_EQ(c.minthreshold, -120.0f);
    EXPECT_EQ(c.maxthreshold, 20.0f);
    EXPECT_EQ(c.minratio, 0.0f);
    EXPECT_EQ(c.maxratio, 1.0f);
    float r[4];
    c.GetRange(r[0], r[1], r[2], r[3]);
    // The plot shows the limits with the same room around them on both
    // axes, so a handle on a limit lies whole inside it.
    const float m = -120.0f - r[0];
    EXPECT_GT(m, 0.0f);
    EXPECT_FLOAT_EQ(r[1], 20.0f + m);
    EXPECT_FLOAT_EQ(r[2], -120.0f - m);
    EXPECT_FLOAT_EQ(r[3], 20.0f + m);

    d.SetObjectList(kDev2, List());
    CLimExpDiagramObj x;
    Bind(x, Record(OT_LIMEXPDIAGRAM, DYN, 20, {{"Band", "0"}, {"Band", "2"}}), kDev2);
    EXPECT_EQ(x.Control()->minthreshold, -100.0f);
    EXPECT_EQ(x.Control()->maxthreshold, 20.0f);
    x.Control()->GetRange(r[0], r[1], r[2], r[3]);
    const float m2 = -100.0f - r[0];
    EXPECT_GT(m2, 0.0f);
    EXPECT_FLOAT_EQ(r[1], 20.0f + m2);
    // Only the float ratio gives a range; the whole-number one is shown but adds none.
    EXPECT_EQ(x.Control()->minratio, 0.0f);
    EXPECT_EQ(x.Control()->maxratio, 1.0f);
    EXPECT_FALSE(c.uselimits) << "no scroll bounds on this diagram";
}

TEST_F(CLimExpDiagramObjTest, ALowWindowGetsTheCoarseGridOnBothAxes)
{
    SetDevice();
    Bound({"0"}, {}, 20, 60);
    EXPECT_EQ(o.Control()->ysteps, std::vector<float>{30.0f});
    EXPECT_EQ(o.Control()->xsteps, std::vector<float>{30.0f});
}

TEST_F(CLimExpDiagramObjTest, ReceivedValuesAreAppliedEveryTimeAndNeverWrittenBack)
{
    SetDevice();
    Bound({"0", "2"}, {{"Dynamic", "true"}});
    LimExpAgcDiagram& c = *o.Control();
    EXPECT_FLOAT_EQ(c.GetThreshold(20), -20.0f);
    EXPECT_FLOAT_EQ(c.GetRatio(20), 0.5f);
    const size_t before = handler.entries.size();
    Publish<int>(DYN, 20, -125);
    EXPECT_FLOAT_EQ(c.GetThreshold(20), -12.5f) << "tenths divided in floating point";
    c.SetThreshold(20, -50.0f, true, false);
    Publish<int>(DYN, 20, -125);
    EXPECT_FLOAT_EQ(c.GetThreshold(20), -12.5f) << "the same value is applied again";
    Publish<float>(DYN, 26, 0.25f);
    EXPECT_FLOAT_EQ(c.GetRatio(20), 0.25f);
    EXPECT_EQ(handler.entries.size(), before) << "nothing echoed";

    // Parts other than threshold and ratio, and empty objects, give -1.
    struct Case {
        uint16_t sid;
        bool isFloat;
        int result;
    };
    for (const Case k : {Case{21, false, -1}, Case{26, false, 0}, Case{20, true, 0}, Case{27, true, -1},
                         Case{46, true, 0}}) {
        if (k.isFloat) {
            ObjectT<float> obj(DYN, k.sid);
            obj.data = {0.5f};
            static_cast<CDispatchObject<float>&>(o).OnDispatch(kDev, obj, 0);
        } else {
            ObjectT<int> obj(DYN, k.sid);
            obj.data = {1};
            static_cast<CDispatchObject<int>&>(o).OnDispatch(kDev, obj, 0);
        }
        EXPECT_EQ(o.LastDispatchResult(), k.result) << k.sid;
    }
    // A float threshold is never taken.
    const float t = c.GetThreshold(20);
    ObjectT<float> ft(DYN, 20);
    ft.data = {-3.0f};
    static_cast<CDispatchObject<float>&>(o).OnDispatch(kDev, ft, 0);
    EXPECT_EQ(c.GetThreshold(20), t);
    ObjectT<int> empty(DYN, 20);
    empty.data.clear();
    static_cast<CDispatchObject<int>&>(o).OnDispatch(kDev, empty, 0);
    EXPECT_EQ(o.LastDispatchResult(), -1);
}

TEST_F(CLimExpDiagramObjTest, ThresholdAndFloatRatioAreWrittenFlaggedWhileHeldAndOnceAtRelease)
{
    SetDevice();
    Bound({"0"}, {{"Dynamic", "true"}});
    LimExpAgcDiagram& c = *o.Control();
    probe.Subscribe(kDev, DYN, 20);
    probe.Subscribe(kDev, DYN, 26);

    c.SetThreshold(20, -12.35f, true, false);
    size_t h = handler.entries.size();
    o.ParamChangeCB(20, 2, Held);
    ASSERT_EQ(probe.entries.size(), 1u);
    EXPECT_EQ(probe.entries[0].values, std::vector<double>{-123.0});
    EXPECT_TRUE(probe.entries[0].flags & DF_OBJECT_ONLY);
    EXPECT_EQ(handler.entries.size(), h);
    o.ParamChangeCB(20, 2, 0);
    ASSERT_EQ(handler.entries.size(), h + 1);
    EXPECT_EQ(handler.entries.back().key, ObjectKey::Make(DYN, 20));
    EXPECT_EQ(handler.entries.back().values, std::vector<double>{-123.0});
    EXPECT_EQ(handler.entries.back().flags, 0u);

    c.SetRatio(20, 0.3125f, true, false);
    h = handler.entries.size();
    o.ParamChangeCB(20, 3, 0);
    ASSERT_EQ(handler.entries.size(), h + 1);
    EXPECT_EQ(handler.entries.back().key, ObjectKey::Make(DYN, 26));
    EXPECT_EQ(handler.entries.back().values, std::vector<double>{0.3125});
    std::vector<float> stored;
    ASSERT_TRUE(d.GetValues<float>(kDev, ObjectKey::Make(DYN, 26), stored)) << "written as a float";
    EXPECT_EQ(stored, std::vector<float>{0.3125f});
}

TEST_F(CLimExpDiagramObjTest, AWholeNumberRatioKeepsItsHandleFixedAndGetsNoFloat)
{
    SetDevice();
    Bound({"2"}, {{"Dynamic", "true"}});
    LimExpAgcDiagram& c = *o.Control();
    EXPECT_TRUE(o.IsRatioLocked(40));
    EXPECT_FALSE(o.IsRatioLocked(20));
    EXPECT_TRUE(Logged("ratio sub-id 46 is held as a whole number"));
    const DiagramPoint& end = c.GetGraph(40)->points[2];
    EXPECT_TRUE(end.flags & DiagramPoint::Fixed);
    EXPECT_FLOAT_EQ(c.GetRatio(40), c.maxratio) << "shown as received, inside the handle limits";
    const size_t h = handler.entries.size();
    o.ParamChangeCB(40, 3, 0);
    EXPECT_EQ(handler.entries.size(), h);
    std::vector<int> stored;
    ASSERT_TRUE(d.GetValues<int>(kDev, ObjectKey::Make(DYN, 46), stored));
    EXPECT_EQ(stored, std::vector<int>{4});
    // Still fixed after the limits are applied again.
    o.Refresh();
    EXPECT_TRUE(c.GetGraph(40)->points[2].flags & DiagramPoint::Fixed);
}

TEST_F(CLimExpDiagramObjTest, AMouseDragOfTheThresholdWritesEveryMoveFlaggedAndTheReleaseOnce)
{
    SetDevice();
    Bound({"0"}, {{"Dynamic", "true"}});
    o.resize(500, 400);
    o.show();
    QApplication::processEvents();
    LimExpAgcDiagram& c = *o.Control();
    probe.Subscribe(kDev, DYN, 20);
    const float t = c.GetThreshold(20);
    const QPoint at = Px(c, t, t);
    const size_t h = handler.entries.size();
    QTest::mousePress(&c, Qt::LeftButton, {}, at);
    for (int k = 1; k <= 4; ++k)
        MoveHeld(c, at + QPoint(8 * k, -8 * k));
    EXPECT_EQ(handler.entries.size(), h);
    ASSERT_GE(probe.entries.size(), 4u);
    for (const auto& e : probe.entries)
        EXPECT_TRUE(e.flags & DF_OBJECT_ONLY);
    QTest::mouseRelease(&c, Qt::LeftButton, {}, at + QPoint(32, -32));
    const auto w = Writes(h);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].key, ObjectKey::Make(DYN, 20));
    EXPECT_EQ(w[0].values[0], std::trunc(double(c.GetThreshold(20)) * 10.0));
    EXPECT_GT(c.GetThreshold(20), t);
}

TEST_F(CLimExpDiagramObjTest, ReadOnlyOnlyStopsEditingAndBeforeInitNothingHappens)
{
    SetDevice();
    CLimExpDiagramObj early;
    early.SetDispatcher(&d);
    EXPECT_FALSE(early.AddBand(0));
    EXPECT_FALSE(early.Refresh());
    Bound({"0"}, {{"Readonly", "no"}});
    EXPECT_TRUE(o.IsReadOnly());
    EXPECT_TRUE(o.Control()->isEnabled());
    o.SetReadOnly(false);
    EXPECT_TRUE(o.Control()->IsEditable());
    std::unique_ptr<CLimExpDiagramObj> copy(o.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Bands(), o.Bands());
    EXPECT_TRUE(copy->IsReadOnly()) << "the copy reads the record's Readonly again";
    for (int vc = 0; vc < VALUE_CLASS_COUNT; ++vc) {
        std::unique_ptr<CBase> b(CreateControlObject(OT_LIMEXPDIAGRAM, static_cast<ValueClass>(vc)));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(typeid(*b), typeid(CLimExpDiagramObj));
    }
}

} // namespace
