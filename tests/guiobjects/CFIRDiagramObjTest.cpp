// The FIR diagram object: the response points at the device's rate, the floor,
// the write-back of moved points from the held magnitudes, the bands' sub-ids,
// limits and drags, and the read-only and coarse-grid parameters.

#include "DiagramObjFixture.h"

#include "guiobjects/CFIRDiagramObj.h"
#include "guiobjects/ObjectTypeMap.h"

#include <cmath>

namespace {

constexpr uint16_t FIR = 40;

struct CFIRDiagramObjTest : DiagramObjFixture {
    CFIRDiagramObj o;

    static std::unique_ptr<ObjectList> FirList()
    {
        auto l = std::make_unique<ObjectList>();
        l->type = kType;
        AddInt(*l, FIR, 1, 96000, 48000, 192000);
        AddInt(*l, FIR, 10, 0, 0, 12);
        AddInt(*l, FIR, 11, 1000, 20, 20000);
        AddInt(*l, FIR, 12, 0, -150, 150);
        AddInt(*l, FIR, 13, 1000, 100, 20000);
        auto m = std::make_unique<ObjectT<float>>(FIR, 101);
        m->data.clear(); // no response until the device sends one
        m->flags = OF_READABLE | OF_WRITEABLE;
        m->SetMaxCount(4096);
        l->AddObject(ObjectKey::Make(FIR, 101), std::move(m));
        return l;
    }
    CFIRDiagramObj& Bound(std::vector<std::pair<std::string, std::string>> params, uint16_t sid = 1,
                          uint32_t y = PackPos(ALIGN_LEFT, 0, 300))
    {
        d.SetObjectList(kDev, FirList());
        handler.Subscribe(kDev, 0xFFFF, 0xFFFF);
        CInit r = Record(OT_FIRDIAGRAM, FIR, sid, params);
        r.y = y;
        return Bind(o, r);
    }
    std::vector<DiagramPoint>& Points() { return o.Control()->GetGraph(o.ResponseId())->points; }
    void PublishVec(std::vector<float> m)
    {
        const uint32_t key = ObjectKey::Make(FIR, 101);
        d.SetValue<float>(kDev, &key, m, DF_FORCE, &handler);
    }
};

TEST_F(CFIRDiagramObjTest, BeforeAnyResponseTheTapsLayTheGrid)
{
    Bound({});
    ASSERT_EQ(Points().size(), 256u);
    EXPECT_EQ(Points()[0].x, 1.0f) << "point 0 at 1 Hz";
    EXPECT_EQ(Points()[1].x, 187.5f);
    EXPECT_EQ(Points()[255].x, 47812.5f);
    CFIRDiagramObj none;
    Bind(none, Record(OT_FIRDIAGRAM, FIR, 1, {{"Taps", "none"}}));
    EXPECT_TRUE(none.Control()->GetGraph(none.ResponseId())->points.empty());
}

TEST_F(CFIRDiagramObjTest, ResponsePointsLieAtRateTimesKOverLength)
{
    Bound({});
    PublishVec(std::vector<float>(512, 1.0f));
    ASSERT_EQ(Points().size(), 512u);
    EXPECT_EQ(o.Length(), 1024);
    EXPECT_EQ(Points()[0].x, 0.0f);
    EXPECT_EQ(Points()[1].x, 93.75f);
    EXPECT_EQ(Points()[511].x, 47906.25f);
    // Same count: new values, same frequencies.
    std::vector<float> m(512, 0.1f);
    PublishVec(m);
    EXPECT_EQ(Points()[1].x, 93.75f);
    EXPECT_FLOAT_EQ(Points()[1].y, -20.0f);
    // Another count re-lays the points.
    PublishVec(std::vector<float>(256, 1.0f));
    ASSERT_EQ(Points().size(), 256u);
    EXPECT_EQ(Points()[1].x, 187.5f);
    // Sending nothing of the response stays put.
    PublishVec({});
    EXPECT_EQ(Points().size(), 256u);
}

TEST_F(CFIRDiagramObjTest, ANewSampleRateMovesThePointsAtOnce)
{
    Bound({}); // sid 1: the element's own key is the rate
    PublishVec(std::vector<float>(512, 0.5f));
    Publish<int>(FIR, 1, 48000);
    EXPECT_EQ(o.SampleRate(), 48000);
    EXPECT_EQ(Points()[1].x, 46.875f) << "rebuilt on the rate change, not at the next length change";
    EXPECT_FLOAT_EQ(Points()[1].y, static_cast<float>(20 * std::log10(0.5)));
    for (int bad : {9599, 200001, -1}) {
        Publish<int>(FIR, 1, bad);
        EXPECT_EQ(o.SampleRate(), 48000) << bad;
    }
    Publish<int>(FIR, 1, 192000);
    EXPECT_EQ(Points()[1].x, 187.5f);
}

TEST_F(CFIRDiagramObjTest, MagnitudesAtOrBelowTheFloorShowAt130dBDown)
{
    Bound({});
    const std::vector<float> m = {0.0f, -1.0f, 1e-7f, 3.1e-7f, 1.0f, 10.0f, 1e-6f};
    PublishVec(m);
    const float want[] = {-130, -130, -130, -130, 0, 20, -120};
    for (size_t k = 0; k < m.size(); ++k)
        EXPECT_NEAR(Points()[k].y, want[k], 1e-4) << k;
}

TEST_F(CFIRDiagramObjTest, AMovedPointReplacesOnlyItsOwnMagnitude)
{
    Bound({});
    const std::vector<float> m = {0.0f, -0.5f, 2e-7f, 0.5f, 1.25f};
    PublishVec(m);
    const size_t h = handler.entries.size();
    // The user drags point 3 to -6 dB; the release reports the record.
    IIRDiagram& c = *o.Control();
    const int index = c.FindGraph(o.ResponseId());
    const DiagramPoint start = Points()[3];
    Points()[3].y = -6.0f;
    c.MoveHandleByIndex(index, 3, &start, 0);
    ASSERT_EQ(handler.entries.size(), h + 1);
    const WriteEntry& w = handler.entries.back();
    EXPECT_EQ(w.key, ObjectKey::Make(FIR, 101));
    EXPECT_EQ(w.flags & DF_OBJECT_ONLY, 0u);
    ASSERT_EQ(w.values.size(), 5u);
    EXPECT_EQ(w.values[0], 0.0);
    EXPECT_EQ(w.values[1], -0.5) << "a held negative magnitude is not turned into the floor's 3.16e-7";
    EXPECT_EQ(w.values[2], double(2e-7f));
    EXPECT_FLOAT_EQ(float(w.values[3]), float(std::pow(10.0, -0.3)));
    EXPECT_EQ(w.values[4], 1.25);
    EXPECT_EQ(o.Magnitudes(), m) << "the held magnitudes wait for the device's answer";
}

TEST_F(CFIRDiagramObjTest, BandsSubIdsLimitsAndWrites)
{
    Bound({{"Band", "3"}, {"Band", "3"}, {"Band", "15"}, {"Band", "0"}});
    EXPECT_EQ(o.Bands(), (std::vector<int>{22, 10}));
    std::vector<int> sids;
    for (const auto& s : o.GetSubscriptions())
        sids.push_back(s.sid);
    EXPECT_EQ(sids, (std::vector<int>{1, 101, 22, 23, 24, 25, 10, 11, 12, 13}));
    Publish<int>(FIR, 22, 3);
    EXPECT_EQ(o.Control()->GetGraph(22)->name, "4");
    // Band 0's objects give the limits; band 3 has none.
    EXPECT_EQ(o.Control()->minfreq, 20.0f);
    EXPECT_EQ(o.Control()->maxfreq, 20000.0f);
    EXPECT_EQ(o.Control()->minq, 0.1f);
    float r[4];
    o.Control()->GetRange(r[0], r[1], r[2], r[3]);
    EXPECT_EQ(r[0], 10.0f);
    EXPECT_EQ(r[1], 50000.0f);
    EXPECT_EQ(r[2], -90.0f);

    Publish<int>(FIR, 10, 1);
    probe.Subscribe(kDev, FIR, 12);
    IIRDiagram& c = *o.Control();
    struct Case {
        int code;
        float value;
        uint16_t sid;
        int written;
    };
    for (const Case k : {Case{2, 999.9f, 11, 999}, Case{3, 2.57f, 12, 25}, Case{4, 0.7071f, 13, 707}}) {
        if (k.code == 2)
            c.SetFreq(10, k.value, true, false);
        else if (k.code == 3)
            c.SetGain(10, k.value, true, false);
        else
            c.SetQ(10, k.value, true, false);
        const size_t h = handler.entries.size();
        o.ParamChangeCB(10, k.code, Held);
        EXPECT_EQ(handler.entries.size(), h);
        o.ParamChangeCB(10, k.code, 0);
        ASSERT_EQ(handler.entries.size(), h + 1);
        EXPECT_EQ(handler.entries.back().key, ObjectKey::Make(FIR, k.sid));
        EXPECT_EQ(handler.entries.back().values, std::vector<double>{double(k.written)});
    }
    ASSERT_EQ(probe.entries.size(), 2u) << "the gain while held, then at release";
    EXPECT_TRUE(probe.entries[0].flags & DF_OBJECT_ONLY);
    EXPECT_FALSE(probe.entries[1].flags & DF_OBJECT_ONLY);
}

TEST_F(CFIRDiagramObjTest, ReceivedBandValuesAreNotEchoedAndSubIdsZeroToThreeAreTheBlocksOwn)
{
    Bound({{"Band", "0"}}, 0);
    const size_t h = handler.entries.size();
    Publish<int>(FIR, 11, 2500);
    Publish<int>(FIR, 12, -35);
    Publish<int>(FIR, 13, 707);
    EXPECT_EQ(o.Control()->GetFreq(10), 2500.0f);
    EXPECT_FLOAT_EQ(o.Control()->GetGain(10), -3.5f);
    EXPECT_FLOAT_EQ(o.Control()->GetQ(10), 0.707f);
    EXPECT_EQ(handler.entries.size(), h) << "nothing echoed";
    for (uint16_t sid : {0, 2, 3}) {
        ObjectT<int> obj(FIR, sid);
        obj.data = {1};
        static_cast<CDispatchObject<int>&>(o).OnDispatch(kDev, obj, 0);
        EXPECT_EQ(o.LastDispatchResult(), 0) << sid;
    }
    ObjectT<int> other(FIR + 1, 7);
    other.data = {1};
    static_cast<CDispatchObject<int>&>(o).OnDispatch(kDev, other, 0);
    EXPECT_EQ(o.LastDispatchResult(), -1) << "part -3 of another id";
}

TEST_F(CFIRDiagramObjTest, ReadonlyAnyValueAndACoarseGridForALowWindow)
{
    Bound({{"Readonly", "false"}}, 1, PackPos(ALIGN_LEFT, 20, 110));
    EXPECT_TRUE(o.IsReadOnly());
    EXPECT_EQ(o.Control()->ysteps, std::vector<float>{20.0f});
    std::unique_ptr<CFIRDiagramObj> copy(o.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsReadOnly());
    EXPECT_EQ(copy->GetTypeName(), "FIRDIAGRAM");
}

TEST_F(CFIRDiagramObjTest, PointZeroAtZeroHertzIsLeftOutOfTheDrawing)
{
    Bound({});
    PublishVec(std::vector<float>(512, 1.0f));
    o.resize(400, 300);
    const QImage img = o.grab().toImage();
    EXPECT_FALSE(img.isNull()) << "painting a point at 0 Hz on the logarithmic axis";
    PixelPoint px;
    EXPECT_EQ(o.Control()->ToPixel(Points()[0], px, false), -2);
}

} // namespace
