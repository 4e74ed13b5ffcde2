// The crossover diagram object: its slopes' sub-ids and labels, handle limits
// from the data objects, values received without echo, drags written with the
// drag flag and once at release, and the read-only switch both ways.

#include "DiagramObjFixture.h"

#include "guiobjects/ObjectTypeMap.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace slopemag;

namespace {

struct CXOVDiagramObjTest : DiagramObjFixture {
    CXOVDiagramObj o;

    CXOVDiagramObj& Bound(std::vector<std::string> bands, std::vector<std::pair<std::string, std::string>> more = {},
                          int height = 300)
    {
        for (auto& b : bands)
            more.emplace_back("Band", b);
        return Bind(o, Record(OT_XOVDIAGRAM, XOV, 10, more, height));
    }
    std::vector<int> SubIds() const
    {
        std::vector<int> out;
        for (const auto& s : o.GetSubscriptions())
            out.push_back(s.sid);
        return out;
    }
    float Range(int k)
    {
        float r[4];
        o.Control()->GetRange(r[0], r[1], r[2], r[3]);
        return r[k];
    }
};

TEST_F(CXOVDiagramObjTest, BandsTakeFourSubIdsEachSkippingRepeatsAndNumbersOutside0To14)
{
    SetDevice();
    Bound({"3", "0", " 3", "15", "-1", "x", "14abc"});
    EXPECT_EQ(o.Bands(), (std::vector<int>{22, 10, 66}));
    EXPECT_EQ(SubIds(), (std::vector<int>{10, 22, 23, 24, 25, 10, 11, 12, 13, 66, 67, 68, 69}));
    // The summation record and one record (plus its curve) per slope.
    ASSERT_NE(o.Control()->GetGraph(22), nullptr);
    EXPECT_EQ(o.Control()->GetGraph(10)->name, "1") << "slope 0's type arrived: labelled by b + 1";
    EXPECT_EQ(o.Control()->GetGraph(10)->type, BWHP24);
    EXPECT_EQ(o.Control()->GetGraph(22)->type, FilterDiagramBase::BYPASS) << "no type object for slope 3";

    Publish<int>(XOV, 22, BSTP12);
    EXPECT_EQ(o.Control()->GetGraph(22)->type, BSTP12);
    EXPECT_EQ(o.Control()->GetGraph(22)->name, "4");
    EXPECT_EQ(o.GetTypeName(), "XOVDIAGRAM");
}

TEST_F(CXOVDiagramObjTest, WithoutSlopeDataObjectsTheStartLimitsAndRangeHold)
{
    SetDevice();
    Bound({"5"});
    XOverDiagram& c = *o.Control();
    EXPECT_EQ(c.minfreq, 20.0f);
    EXPECT_EQ(c.maxfreq, 80000.0f);
    EXPECT_EQ(c.mingain, -20.0f);
    EXPECT_EQ(c.maxgain, 20.0f);
    EXPECT_EQ(c.minq, 0.05f);
    EXPECT_EQ(c.maxq, 100.0f);
    EXPECT_EQ(Range(0), 10.0f);
    EXPECT_EQ(Range(1), 160000.0f) << "beyond the scroll bound of 100000";
    EXPECT_EQ(Range(2), -60.0f);
    EXPECT_EQ(Range(3), 5.0f);
    EXPECT_TRUE(c.uselimits);
    EXPECT_EQ(c.limits[DiagramAxes::XMAX], 100000.0f);
}

TEST_F(CXOVDiagramObjTest, TheFirstRangeReplacesAndLaterOnesWiden)
{
    struct Case {
        Ranges r;
        std::vector<std::string> bands;
        float lo, hi;
    };
    const Case cases[] = {
        {{}, {"0", "1"}, 10.0f, 24000.0f},
        {{}, {"0"}, 20.0f, 20000.0f},
        {{100, 5000, 200, 30000}, {"1", "0"}, 100.0f, 30000.0f},
    };
    uint32_t dev = 20;
    for (const Case& k : cases) {
        d.SetObjectList(++dev, List(k.r));
        CXOVDiagramObj x;
        std::vector<std::pair<std::string, std::string>> p;
        for (auto& b : k.bands)
            p.emplace_back("Band", b);
        Bind(x, Record(OT_XOVDIAGRAM, XOV, 10, p), dev);
        EXPECT_EQ(x.Control()->minfreq, k.lo);
        EXPECT_EQ(x.Control()->maxfreq, k.hi);
        float r[4];
        x.Control()->GetRange(r[0], r[1], r[2], r[3]);
        EXPECT_EQ(r[1], 2 * k.hi);
        // gain -150..150 tenths, Q 500..2000 thousandths, divided in floating point
        EXPECT_EQ(x.Control()->mingain, -15.0f);
        EXPECT_EQ(x.Control()->maxq, 2.0f);
        EXPECT_EQ(x.Control()->minq, 0.5f);
    }
}

TEST_F(CXOVDiagramObjTest, ALowWindowGetsTheCoarseGrid)
{
    SetDevice();
    Bound({"0"}, {}, 80);
    EXPECT_EQ(o.Control()->ysteps, (std::vector<float>{20.0f}));
    CXOVDiagramObj tall;
    Bind(tall, Record(OT_XOVDIAGRAM, XOV, 10, {{"Band", "0"}}, 100));
    EXPECT_EQ(tall.Control()->ysteps, (std::vector<float>{1, 3, 6, 10}));
}

TEST_F(CXOVDiagramObjTest, ReceivedValuesMoveTheHandlesAndAreNeverWrittenBack)
{
    SetDevice();
    Bound({"0", "1"});
    XOverDiagram& c = *o.Control();
    EXPECT_EQ(c.GetFreq(10), 100.0f);
    EXPECT_FLOAT_EQ(c.GetGain(14), -3.5f) << "tenths divided in floating point";
    EXPECT_FLOAT_EQ(c.GetQ(10), 0.707f) << "Q 707 is not 0";
    const size_t before = handler.entries.size();
    Publish<int>(XOV, 11, 250);
    Publish<int>(XOV, 12, 25);
    Publish<int>(XOV, 13, 1414);
    Publish<int>(XOV, 14, BWTP12);
    Publish<int>(XOV, 14, BWTP12);
    EXPECT_EQ(c.GetFreq(10), 250.0f);
    EXPECT_FLOAT_EQ(c.GetGain(10), 2.5f);
    EXPECT_FLOAT_EQ(c.GetQ(10), 1.414f);
    EXPECT_EQ(c.GetGraph(14)->type, BWTP12);
    EXPECT_EQ(handler.entries.size(), before) << "nothing echoed (the handler is not told of its own publishes)";
    // The sum follows the new corner.
    EXPECT_EQ(o.LastDispatchResult(), 0);
}

TEST_F(CXOVDiagramObjTest, TheNumberingTruncatesTowardZero)
{
    SetDevice();
    Bound({"0"});
    struct Case {
        uint16_t sid;
        int result;
    };
    // 7: d = -3, b = 0, part -3; 2 and 6 land on part 0 of records that do not exist.
    for (const Case k : {Case{7, -1}, Case{9, -1}, Case{2, 0}, Case{6, 0}, Case{11, 0}}) {
        ObjectT<int> obj(XOV, k.sid);
        obj.data = {5};
        static_cast<CDispatchObject<int>&>(o).OnDispatch(kDev, obj, 0);
        EXPECT_EQ(o.LastDispatchResult(), k.result) << k.sid;
    }
    ObjectT<int> empty(XOV, 11);
    empty.data.clear();
    static_cast<CDispatchObject<int>&>(o).OnDispatch(kDev, empty, 0);
    EXPECT_EQ(o.LastDispatchResult(), -1);
}

TEST_F(CXOVDiagramObjTest, ListenerWritesTruncatedValuesWithTheDragFlagWhileHeld)
{
    SetDevice();
    Bound({"0"});
    XOverDiagram& c = *o.Control();
    probe.Subscribe(kDev, XOV, 11);
    probe.Subscribe(kDev, XOV, 12);
    probe.Subscribe(kDev, XOV, 13);
    struct Case {
        int code;
        float value;
        uint16_t sid;
        int written;
    };
    const Case cases[] = {{2, 999.9f, 11, 999},  {2, 2499.7f, 11, 2499}, {3, 2.57f, 12, 25},
                          {3, -3.05f, 12, -30},  {4, 0.7071f, 13, 707},  {4, 0.5f, 13, 500}};
    for (const Case& k : cases) {
        if (k.code == 2)
            c.SetFreq(10, k.value, true, false);
        else if (k.code == 3)
            c.SetGain(10, k.value, true, false);
        else
            c.SetQ(10, k.value, true, false);
        const size_t h = handler.entries.size(), p = probe.entries.size();
        o.ParamChangeCB(10, k.code, Held);
        ASSERT_EQ(probe.entries.size(), p + 1);
        EXPECT_EQ(probe.entries.back().values, std::vector<double>{double(k.written)}) << k.value;
        EXPECT_EQ(probe.entries.back().flags & DF_OBJECT_ONLY, DF_OBJECT_ONLY);
        EXPECT_EQ(handler.entries.size(), h) << "a move while held never reaches the device handler";
        o.ParamChangeCB(10, k.code, 0);
        ASSERT_EQ(handler.entries.size(), h + 1);
        EXPECT_EQ(handler.entries.back().key, ObjectKey::Make(XOV, k.sid));
        EXPECT_EQ(handler.entries.back().values, std::vector<double>{double(k.written)});
        EXPECT_EQ(handler.entries.back().flags & DF_OBJECT_ONLY, 0u);
    }
    // Records that are not slopes of the object, and other codes, write nothing.
    const size_t h = handler.entries.size();
    o.ParamChangeCB(0, 2, 0);
    o.ParamChangeCB(14, 2, 0);
    o.ParamChangeCB(10, 1, 0);
    o.ParamChangeCB(10, 0, 0);
    EXPECT_EQ(handler.entries.size(), h);
}

TEST_F(CXOVDiagramObjTest, AMouseDragWritesEveryMoveFlaggedAndTheReleaseOnce)
{
    SetDevice();
    Bound({"1"});
    o.resize(600, 360);
    o.show();
    QApplication::processEvents();
    XOverDiagram& c = *o.Control();
    probe.Subscribe(kDev, XOV, 15);
    const QPoint at = Px(c, c.GetFreq(14), c.GetGain(14));
    const size_t h = handler.entries.size();
    const std::vector<DiagramPoint> before = c.GetGraph(c.LinkedCurveOf(14))->points;
    QTest::mousePress(&c, Qt::LeftButton, {}, at);
    for (int k = 1; k <= 5; ++k)
        MoveHeld(c, at + QPoint(10 * k, 0));
    const std::vector<DiagramPoint>& during = c.GetGraph(c.LinkedCurveOf(14))->points;
    ASSERT_EQ(during.size(), before.size());
    int moved = 0;
    for (size_t k = 0; k < during.size(); ++k)
        moved += during[k].y != before[k].y;
    EXPECT_GT(moved, 0) << "the slope's curve follows its handle while it is dragged";
    EXPECT_EQ(handler.entries.size(), h) << "nothing reaches the device while the button is held";
    ASSERT_GE(probe.entries.size(), 5u);
    for (const auto& e : probe.entries)
        EXPECT_TRUE(e.flags & DF_OBJECT_ONLY);
    QTest::mouseRelease(&c, Qt::LeftButton, {}, at + QPoint(50, 0));
    // One write per changed value (the gain may move by a pixel's rounding).
    std::map<uint32_t, int> perKey;
    for (const WriteEntry& e : Writes(h)) {
        ++perKey[e.key];
        EXPECT_EQ(e.flags, 0u);
    }
    for (const auto& [key, n] : perKey)
        EXPECT_EQ(n, 1) << key;
    ASSERT_EQ(perKey[ObjectKey::Make(XOV, 15)], 1);
    std::vector<int> stored;
    ASSERT_TRUE(d.GetValues<int>(kDev, ObjectKey::Make(XOV, 15), stored));
    EXPECT_EQ(stored[0], static_cast<int>(std::trunc(c.GetFreq(14))));
    EXPECT_GT(stored[0], 2000);
}

TEST_F(CXOVDiagramObjTest, ReadOnlyLocksAndUnlocksTheDiagram)
{
    SetDevice();
    Bound({"0"}, {{"Readonly", ""}});
    XOverDiagram& c = *o.Control();
    EXPECT_TRUE(o.IsReadOnly());
    EXPECT_FALSE(c.IsEditable());
    EXPECT_FALSE(c.isEnabled());
    EXPECT_TRUE(c.testAttribute(Qt::WA_TransparentForMouseEvents));
    o.SetReadOnly(false);
    EXPECT_FALSE(o.IsReadOnly());
    EXPECT_TRUE(c.IsEditable());
    EXPECT_TRUE(c.isEnabled()) << "unlocking hands the diagram back to the user";
    EXPECT_FALSE(c.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(CXOVDiagramObjTest, BeforeInitNothingIsShownOrWritten)
{
    SetDevice();
    o.SetDispatcher(&d);
    EXPECT_FALSE(o.AddBand(0));
    EXPECT_FALSE(o.Refresh());
    const size_t h = handler.entries.size();
    o.ParamChangeCB(10, 2, 0);
    EXPECT_EQ(handler.entries.size(), h);
    // A device without an object list: Refresh refuses and changes nothing.
    CXOVDiagramObj x;
    Bind(x, Record(OT_XOVDIAGRAM, XOV, 10, {{"Band", "0"}}), 99);
    EXPECT_FALSE(x.Refresh());
    EXPECT_EQ(x.Bands(), std::vector<int>{10});
}

TEST_F(CXOVDiagramObjTest, TitleAndCloneFollowTheRecord)
{
    SetDevice();
    SetDevice({}, kDev2);
    Bound({"0", "1"});
    EXPECT_STREQ(o.GetText(), "XOverDiagram");
    o.SetLabel("Out 1");
    EXPECT_STREQ(o.GetText(), "Out 1");
    std::unique_ptr<CXOVDiagramObj> copy(o.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Bands(), o.Bands());
    EXPECT_EQ(copy->init, o.init);
    copy->SetDeviceId(kDev2);
    copy->Refresh();
    Publish<int>(XOV, 11, 400, kDev2);
    EXPECT_EQ(copy->Control()->GetFreq(10), 400.0f);
    EXPECT_EQ(o.Control()->GetFreq(10), 100.0f) << "the source stays on its own device";
    std::unique_ptr<CBase> base(static_cast<CBase&>(o).Clone());
    EXPECT_EQ(typeid(*base), typeid(CXOVDiagramObj));
}

TEST_F(CXOVDiagramObjTest, EveryValueTypeBuildsTheOneClass)
{
    for (int vc = 0; vc < VALUE_CLASS_COUNT; ++vc) {
        std::unique_ptr<CBase> b(CreateControlObject(OT_XOVDIAGRAM, static_cast<ValueClass>(vc)));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(typeid(*b), typeid(CXOVDiagramObj));
    }
    EXPECT_TRUE(HasControlClass(OT_XOVDIAGRAM));
}

} // namespace
