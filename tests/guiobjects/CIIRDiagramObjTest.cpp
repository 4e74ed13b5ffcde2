// The IIR diagram object on a dispatcher: bands from the description and from
// the device system, device values moving the curves, drags writing the band
// parameters, the limits taken from the bands shown, the narrow-diagram grid
// and the copy of a template bound to a device.

#include "ControlFixture.h"
#include "StubObjects.h"

#include "guiobjects/CFactory.h"
#include "guiobjects/CIIRDiagramObj.h"
#include "guiobjects/DeviceControlMap.h"
#include "guiobjects/ObjectTypeMap.h"
#include "model/DispatchFlags.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <typeinfo>

using namespace bandmag;

namespace {

constexpr uint16_t kEq = 50; // the class of the band parameters

struct Limits {
    int fmin, fmax, gmin, gmax, qmin, qmax;
};

// Bands 0 to 5 of class kEq; band 1 has ranges no other band has.
void AddBands(ObjectList& l)
{
    auto add = [&](uint16_t sid, int v, int lo, int hi, uint16_t dtype) {
        auto o = std::make_unique<ObjectT<int>>(kEq, sid);
        o->SetDtype(dtype);
        o->data = {v};
        o->SetMin(lo);
        o->SetMax(hi);
        o->flags = OF_READABLE | OF_WRITEABLE;
        l.AddObject(ObjectKey::Make(kEq, sid), std::move(o));
    };
    for (int b = 0; b <= 5; ++b) {
        const Limits lim = b == 1   ? Limits{5, 90000, -300, 300, 10, 50000}
                           : b == 5 ? Limits{30, 24000, -200, 120, 200, 30000}
                                    : Limits{20, 20000, -150, 150, 100, 20000};
        const uint16_t s = static_cast<uint16_t>(4 * b + 10);
        add(s, 0, 0, 16, DT_PLAIN);
        add(s + 1, 1000, lim.fmin, lim.fmax, DT_PLAIN);
        add(s + 2, 0, lim.gmin, lim.gmax, DT_GAIN);
        add(s + 3, 1000, lim.qmin, lim.qmax, DT_QUALI);
    }
}

constexpr uint32_t Key(int sid)
{
    return ObjectKey::Make(kEq, static_cast<uint16_t>(sid));
}

// An object subscriber to band parameters: it sees the writes of a drag that
// stop before the device's handler.
struct ObjectWatcher : WriteRecorder {
    void Watch(CDispatchBase& d, int firstSid, int count)
    {
        SetDispatcher(&d);
        for (int s = firstSid; s < firstSid + count; ++s)
            Subscribe(kDev, kEq, static_cast<uint16_t>(s));
    }
};

struct CIIRDiagramObjTest : ControlFixture {
    CIIRDiagramObj o;
    ObjectWatcher watcher;

    CIIRDiagramObjTest()
    {
        for (uint32_t dev : {kDev, kDev2}) {
            ObjectList* list = d.GetObjectList(dev);
            auto g = d.Lock();
            AddBands(*list);
        }
        {
            auto g = d.Lock();
            AddBands(*d.templates.Find(kType));
        }
        o.resize(500, 300);
    }

    static CInit Diagram(std::vector<std::pair<std::string, std::string>> params)
    {
        CInit r = Record(OT_IIRDIAGRAM, ObjectKey::Make(kEq, 10), "eq");
        for (auto& [k, v] : params)
            r.params.Add(k, v);
        return r;
    }
    void BindWith(std::vector<std::pair<std::string, std::string>> params) { Bind(o, Diagram(std::move(params))); }

    std::vector<int> BandNumbers() const
    {
        std::vector<int> out;
        for (const auto& b : o.GetBands())
            out.push_back(b.band);
        return out;
    }
    int SubscriptionsTo(int sid)
    {
        int n = 0;
        for (const auto& s : o.GetSubscriptions())
            n += s.Key() == Key(sid) && s.devId == kDev;
        return n;
    }
    std::vector<WriteEntry> HandlerWritesTo(int sid) const
    {
        std::vector<WriteEntry> out;
        for (const auto& e : handler.entries)
            if (e.key == Key(sid))
                out.push_back(e);
        return out;
    }
    int Stored(int sid)
    {
        std::vector<int> v;
        EXPECT_TRUE(d.GetValues<int>(kDev, Key(sid), v));
        return v.empty() ? -99999 : v[0];
    }
    QPoint Px(float x, float y)
    {
        PixelPoint p;
        EXPECT_EQ(o.ToPixel(DiagramPoint(x, y), p, false), 0);
        return {p.x, p.y};
    }
    void Move(QPoint p)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(o.mapToGlobal(p)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&o, &e);
    }
    void Show()
    {
        o.show();
        QApplication::processEvents();
    }
    // Puts the band's handle exactly on a pixel, so a press there hits it.
    QPoint OnPixel(int id, float f, float g)
    {
        const QPoint p = Px(f, g);
        o.SetFreq(id, o.PixelToX(o.plot, p.x()), true, false);
        o.SetGain(id, o.PixelToY(o.plot, p.y()), true, false);
        return p;
    }
};

TEST_F(CIIRDiagramObjTest, ConstructionAndInitGiveTheDiagramItsSettingsAndTheRedSum)
{
    EXPECT_EQ(o.title, "IIRDiagram");
    EXPECT_STREQ(o.GetText(), "IIRDiagram");
    EXPECT_EQ(o.xcaption, "Freq [Hz]");
    EXPECT_EQ(o.ycaption, "Gain [dB]");
    EXPECT_TRUE(o.logx);
    EXPECT_FALSE(o.logy);
    EXPECT_EQ(o.pointcount, 256);
    EXPECT_EQ(o.GetTypeName(), "IIRDIAGRAM");

    // On a device without an object list the start limits stay.
    Bind(o, Diagram({}), 99);
    EXPECT_EQ(o.pointcount, 2048);
    EXPECT_EQ(o.minfreq, 20.0f);
    EXPECT_EQ(o.maxfreq, 80000.0f);
    EXPECT_EQ(o.mingain, -20.0f);
    EXPECT_EQ(o.maxgain, 20.0f);
    EXPECT_EQ(o.minq, 0.05f);
    EXPECT_EQ(o.maxq, 100.0f);
    EXPECT_EQ(o.range[DiagramAxes::XMIN], 10.0f);
    EXPECT_EQ(o.range[DiagramAxes::XMAX], 160000.0f);
    EXPECT_EQ(o.range[DiagramAxes::YMIN], -25.0f);
    EXPECT_EQ(o.range[DiagramAxes::YMAX], 25.0f);
    EXPECT_TRUE(o.uselimits);
    EXPECT_EQ(o.limits[DiagramAxes::XMIN], 5.0f);
    EXPECT_EQ(o.limits[DiagramAxes::XMAX], 100000.0f);
    EXPECT_TRUE(o.autorecompute);
    ASSERT_EQ(o.GetGraphCount(), 2) << "the sum and its curve";
    const DiagramGraph& sum = o.graphs[0].second;
    EXPECT_EQ(sum.type, FilterDiagramBase::SUMMATION);
    EXPECT_EQ(sum.color, QColor(255, 0, 0));
    EXPECT_EQ(sum.points.size(), 2048u);
    EXPECT_FALSE(sum.handles);
    EXPECT_TRUE(o.GetBands().empty());
}

TEST_F(CIIRDiagramObjTest, DescriptionBandsAreAddedOnceInOrderAndVBandsCannotBeDragged)
{
    BindWith({{"Band", "3"}, {"Band", "30"}, {"VBand", "5"}, {"Band", "-1"}, {"Band", "3"}, {"Band", "0"}});
    EXPECT_EQ(BandNumbers(), (std::vector<int>{3, 0, 5}));
    for (const auto& b : o.GetBands()) {
        EXPECT_EQ(b.id, CIIRDiagramObj::FilterId(b.band));
        EXPECT_EQ(b.draggable, b.band != 5);
        EXPECT_EQ(o.GetGraph(b.id)->handles, b.draggable);
    }
    for (int sid = 10; sid <= 33; ++sid) {
        const int band = (sid - 10) / 4;
        const int want = (band == 0 || band == 3 || band == 5) ? 1 : 0;
        EXPECT_EQ(SubscriptionsTo(sid), want + (sid == 10 ? 1 : 0)) << sid;
    }
    EXPECT_TRUE(o.HasBand(3));
    EXPECT_FALSE(o.HasBand(30));
    EXPECT_FALSE(o.AddBand(3, true)) << "a band already shown";
}

TEST_F(CIIRDiagramObjTest, RemovingABandOrAllUnsubscribesAndDropsTheirCurves)
{
    BindWith({{"Band", "0"}, {"Band", "2"}, {"Band", "4"}});
    const int graphs = o.GetGraphCount();
    EXPECT_TRUE(o.RemoveBand(2));
    EXPECT_FALSE(o.RemoveBand(2));
    EXPECT_EQ(o.GetGraphCount(), graphs - 2);
    EXPECT_EQ(o.GetGraph(CIIRDiagramObj::FilterId(2)), nullptr);
    for (int sid = 18; sid <= 21; ++sid)
        EXPECT_EQ(SubscriptionsTo(sid), 0);
    std::vector<CIIRDiagramObj*> subs;
    EXPECT_FALSE(d.GetSubscribersOf(kDev, Key(19), subs)) << "unregistered at the dispatcher too";
    EXPECT_TRUE(d.GetSubscribersOf(kDev, Key(27), subs));

    EXPECT_TRUE(o.RemoveBand(-1));
    EXPECT_TRUE(o.GetBands().empty());
    EXPECT_EQ(o.GetGraphCount(), 2) << "the sum stays";
    EXPECT_EQ(o.GetSubscriptions().size(), 1u) << "only the object's own subscription is left";
    EXPECT_FALSE(d.GetSubscribersOf(kDev, Key(27), subs));
}

TEST_F(CIIRDiagramObjTest, ASecondInitDropsTheFormerBandsAndTheirSubscriptions)
{
    BindWith({{"Band", "2"}, {"Band", "4"}});
    CInit r = Diagram({{"Band", "3"}});
    o.Init(kDev, r);
    o.RegisterAll();
    EXPECT_EQ(BandNumbers(), std::vector<int>{3});
    for (int sid : {18, 19, 26, 29})
        EXPECT_EQ(SubscriptionsTo(sid), 0) << sid;
    std::vector<CIIRDiagramObj*> subs;
    EXPECT_FALSE(d.GetSubscribersOf(kDev, Key(27), subs));
    EXPECT_TRUE(d.GetSubscribersOf(kDev, Key(23), subs));
    EXPECT_EQ(o.GetGraphCount(), 4) << "the sum and band 3, each with its curve";
}

TEST_F(CIIRDiagramObjTest, WithoutASubscriptionNoBandIsAddedOrShown)
{
    EXPECT_FALSE(o.AddBand(1, true));
    EXPECT_FALSE(o.HasBand(1));
    EXPECT_FALSE(o.Refresh());
    EXPECT_TRUE(o.GetBands().empty());
}

TEST_F(CIIRDiagramObjTest, TheDeviceSystemSwitchesBandsThroughTheGroupView)
{
    BindWith({});
    GroupBandDiagram& g = o.GroupBands();
    EXPECT_FALSE(g.HasBand(31));
    g.AddBand(31, 1);
    EXPECT_TRUE(g.HasBand(31));
    EXPECT_TRUE(o.GetBands().back().draggable);
    const int id = CIIRDiagramObj::FilterId(31);
    EXPECT_EQ(o.GetGraph(o.LinkedCurveOf(id))->linecolor, ToQColor(HsvToRgb(36.0f, 1.0f, 1.0f)));
    EXPECT_EQ(o.GetGraph(id)->color, CIIRDiagramObj::HandleColor(31));
    g.RemoveBand(31);
    EXPECT_FALSE(g.HasBand(31));
    EXPECT_EQ(SubscriptionsTo(id), 0);
}

TEST_F(CIIRDiagramObjTest, BandColoursComeFromTheTableThenFromTheHue)
{
    struct Case {
        int band;
        QColor colour;
    };
    const Case cases[] = {
        {0, {138, 43, 226}},
        {5, {173, 255, 47}},
        {9, {211, 211, 211}},
        {14, {0, 139, 139}},
        {22, {255, 127, 0}},
        {27, {255, 215, 0}},
        {28, ToQColor(HsvToRgb(288.0f, 1, 1))},
        {31, ToQColor(HsvToRgb(36.0f, 1, 1))},
        {40, ToQColor(HsvToRgb(0.0f, 1, 1))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CIIRDiagramObj::BandColor(c.band), c.colour) << c.band;
        const QColor h = CIIRDiagramObj::HandleColor(c.band);
        EXPECT_EQ(h, QColor(c.colour.red() / 2, c.colour.green() / 2, c.colour.blue() / 2)) << c.band;
    }
    EXPECT_EQ(CIIRDiagramObj::HandleColor(0), QColor(69, 21, 113));

    // Curves in the band's colour, handles in the half shade.
    BindWith({{"Band", "0"}, {"VBand", "28"}});
    for (int b : {0, 28}) {
        const int id = CIIRDiagramObj::FilterId(b);
        EXPECT_EQ(o.GetGraph(o.LinkedCurveOf(id))->linecolor, CIIRDiagramObj::BandColor(b)) << b;
        EXPECT_EQ(o.GetGraph(id)->color, CIIRDiagramObj::HandleColor(b)) << b;
    }
}

TEST_F(CIIRDiagramObjTest, DeviceValuesMoveTheCurveWithoutAnyWriteBack)
{
    BindWith({{"Band", "0"}, {"Band", "2"}});
    const int id = CIIRDiagramObj::FilterId(2);
    handler.entries.clear();
    std::vector<int> heard;
    o.SetListener([&](int, int code, uint32_t) { heard.push_back(code); });
    Publish<int>(Key(18), {IIR_PEAKEQ});
    Publish<int>(Key(19), {2500});
    Publish<int>(Key(20), {65});
    Publish<int>(Key(21), {707});
    EXPECT_EQ(o.GetType(id), IIR_PEAKEQ);
    EXPECT_EQ(o.GetGraph(id)->name, "3") << "the curve is named after the band, counted from 1";
    EXPECT_EQ(o.GetFreq(id), 2500.0f);
    EXPECT_FLOAT_EQ(o.GetGain(id), 6.5f);
    EXPECT_FLOAT_EQ(o.GetQ(id), 0.707f);
    const std::vector<DiagramPoint>& curve = o.GetGraph(o.LinkedCurveOf(id))->points;
    ASSERT_EQ(curve.size(), 2048u);
    for (size_t j = 0; j < curve.size(); j += 97)
        EXPECT_FLOAT_EQ(curve[j].y, BandDb(IIR_PEAKEQ, 2500, 6.5f, 0.707f, curve[j].x)) << curve[j].x;
    EXPECT_TRUE(heard.empty()) << "the listener is not told of device values";
    EXPECT_TRUE(handler.entries.empty()) << "nothing went back to the device";

    // A type code that is no filter type leaves the band as it is.
    Publish<int>(Key(18), {FilterDiagramBase::SUMMATION});
    EXPECT_EQ(o.GetType(id), IIR_PEAKEQ);
    // Float and character objects change nothing.
    Publish<float>(kFloat, {3.0f});
    EXPECT_EQ(o.GetFreq(id), 2500.0f);
}

TEST_F(CIIRDiagramObjTest, ListenerWritesTheChangedParameterAsIntegers)
{
    BindWith({{"Band", "0"}, {"Band", "5"}});
    const int id0 = CIIRDiagramObj::FilterId(0);
    Publish<int>(Key(10), {IIR_PEAKEQ});
    handler.entries.clear();

    o.SetQ(id0, 0.7071f, true, false);
    o.ParamChangeCB(id0, 4, 0);
    EXPECT_EQ(Stored(13), 707);
    o.SetFreq(id0, 1234.9f, true, false);
    o.ParamChangeCB(id0, 2, 0);
    EXPECT_EQ(Stored(11), 1234);
    o.SetGain(id0, 6.5f, true, false);
    o.ParamChangeCB(id0, 3, 0);
    EXPECT_EQ(Stored(12), 65);
    o.ChangeType(id0, IIR_LOSHELV, true, false);
    o.ParamChangeCB(id0, 1, 0);
    EXPECT_EQ(Stored(10), IIR_LOSHELV);
    ASSERT_EQ(handler.entries.size(), 4u) << "each write reaches the device's handler once";
    for (const auto& e : handler.entries)
        EXPECT_EQ(e.flags & DF_OBJECT_ONLY, 0u);

    // Codes 0 (recomputed) and unknown ids write nothing.
    o.ParamChangeCB(id0, 0, 0);
    o.ParamChangeCB(999, 2, 0);
    EXPECT_EQ(handler.entries.size(), 4u);
}

TEST_F(CIIRDiagramObjTest, OutOfRangeDragValuesAreLoggedAndClampedToTheParameter)
{
    // Band 5 allows down to -20 dB, band 0 only to -15 dB: with both shown,
    // band 0 can be dragged beyond its own range.
    BindWith({{"Band", "0"}, {"Band", "5"}});
    EXPECT_EQ(o.mingain, -20.0f);
    const int id0 = CIIRDiagramObj::FilterId(0);
    Publish<int>(Key(10), {IIR_PEAKEQ});
    log.clear();
    o.SetGain(id0, -18.0f, true, false);
    o.ParamChangeCB(id0, 3, 0);
    EXPECT_EQ(Stored(12), -150) << "band 0's gain object stops at -15 dB";
    EXPECT_EQ(CountLogged("ERROR"), 0) << "-18 dB is inside the range the check knows";
    o.SetGain(id0, 12.0f, true, false);
    o.ParamChangeCB(id0, 3, 0);
    EXPECT_EQ(Stored(12), 120);

    // Band 1 widens the limits to 5 Hz and +-30 dB.
    ASSERT_TRUE(o.AddBand(1, true));
    const int id1 = CIIRDiagramObj::FilterId(1);
    Publish<int>(Key(14), {IIR_PEAKEQ});
    o.SetGain(id0, 18.0f, true, false);
    o.ParamChangeCB(id0, 3, 0);
    EXPECT_TRUE(Logged("CIIRDiagramObj::ParamChangeCB: ERROR GAIN=18.0"));
    EXPECT_EQ(Stored(12), 150) << "logged, then clamped to band 0's maximum";
    o.SetFreq(id0, 6.0f, true, false);
    EXPECT_EQ(o.GetFreq(id0), 6.0f);
    o.ParamChangeCB(id0, 2, 0);
    EXPECT_TRUE(Logged("CIIRDiagramObj::ParamChangeCB: ERROR FREQ=6"));
    EXPECT_EQ(Stored(11), 20) << "clamped to band 0's own minimum";
    o.SetFreq(id1, 6.0f, true, false);
    o.ParamChangeCB(id1, 2, 0);
    EXPECT_EQ(Stored(15), 6) << "inside band 1's range: written as it is, after the log line";
    EXPECT_EQ(CountLogged("ERROR FREQ=6"), 2);
}

TEST_F(CIIRDiagramObjTest, AParameterTheDeviceLacksIsClampedToTheHandleLimits)
{
    BindWith({{"Band", "0"}});
    ASSERT_TRUE(o.AddBand(7, true)); // the device has no objects of band 7
    const int id = CIIRDiagramObj::FilterId(7);
    o.ChangeType(id, IIR_PEAKEQ, true, false);
    o.SetGain(id, 40.0f, true, false);
    EXPECT_EQ(o.GetGain(id), 15.0f) << "the handle stops at the limits of the bands shown";
    handler.entries.clear();
    o.ParamChangeCB(id, 3, 0);
    ASSERT_EQ(handler.entries.size(), 1u);
    EXPECT_EQ(handler.entries[0].key, Key(4 * 7 + 12));
    EXPECT_EQ(handler.entries[0].values, std::vector<double>{150.0});
    EXPECT_EQ(CountLogged("ERROR GAIN"), 0);
}

TEST_F(CIIRDiagramObjTest, RefreshTakesTheLimitsFromTheBandsShown)
{
    // Band 1 (not shown) has the widest ranges of all: they must not count.
    BindWith({{"Band", "0"}, {"Band", "5"}});
    EXPECT_EQ(o.minfreq, 20.0f);
    EXPECT_EQ(o.maxfreq, 24000.0f);
    EXPECT_EQ(o.mingain, -20.0f);
    EXPECT_EQ(o.maxgain, 15.0f);
    EXPECT_FLOAT_EQ(o.minq, 0.1f);
    EXPECT_FLOAT_EQ(o.maxq, 30.0f);
    EXPECT_EQ(o.range[DiagramAxes::XMIN], 10.0f);
    EXPECT_EQ(o.range[DiagramAxes::XMAX], 48000.0f);
    EXPECT_EQ(o.range[DiagramAxes::YMIN], -25.0f);
    EXPECT_EQ(o.range[DiagramAxes::YMAX], 20.0f);

    ASSERT_TRUE(o.AddBand(1, true));
    EXPECT_EQ(o.minfreq, 5.0f);
    EXPECT_EQ(o.maxfreq, 90000.0f);
    EXPECT_EQ(o.mingain, -30.0f);
    EXPECT_EQ(o.range[DiagramAxes::XMAX], 180000.0f);
    EXPECT_TRUE(o.RemoveBand(1));
    EXPECT_TRUE(o.Refresh());
    EXPECT_EQ(o.maxfreq, 24000.0f);
}

TEST_F(CIIRDiagramObjTest, ADragWritesToTheModelWhileHeldAndOnceToTheDeviceAtRelease)
{
    BindWith({{"Band", "0"}});
    watcher.Watch(d, 10, 4);
    const int id = CIIRDiagramObj::FilterId(0);
    Publish<int>(Key(10), {IIR_PEAKEQ});
    Show();
    const QPoint at = OnPixel(id, 1000.0f, 0.0f);
    handler.entries.clear();
    watcher.entries.clear();

    QTest::mousePress(&o, Qt::LeftButton, {}, at);
    Move(at + QPoint(30, -20));
    Move(at + QPoint(60, -40));
    const int heldFreq = Stored(11);
    EXPECT_GT(heldFreq, 1000) << "the model follows the handle while it is dragged";
    EXPECT_GT(Stored(12), 0);
    EXPECT_TRUE(handler.entries.empty()) << "nothing reaches the device while the button is held";
    ASSERT_GE(watcher.entries.size(), 4u);
    for (const auto& e : watcher.entries)
        EXPECT_EQ(e.flags & DF_OBJECT_ONLY, DF_OBJECT_ONLY.bits);

    watcher.entries.clear();
    QTest::mouseRelease(&o, Qt::LeftButton, {}, at + QPoint(60, -40));
    ASSERT_EQ(HandlerWritesTo(11).size(), 1u);
    ASSERT_EQ(HandlerWritesTo(12).size(), 1u);
    EXPECT_EQ(handler.entries.size(), 2u);
    for (const auto& e : handler.entries)
        EXPECT_EQ(e.flags & DF_OBJECT_ONLY, 0u);
    EXPECT_EQ(HandlerWritesTo(11)[0].values, std::vector<double>{static_cast<double>(TruncScaled(o.GetFreq(id), 1))});
    EXPECT_EQ(Stored(12), TruncScaled(o.GetGain(id), 10));
}

TEST_F(CIIRDiagramObjTest, ReadOnlyBlocksDragsAndWrites)
{
    BindWith({{"Band", "0"}, {"Readonly", ""}});
    EXPECT_TRUE(o.IsReadOnly());
    EXPECT_FALSE(o.IsEditable());
    const int id = CIIRDiagramObj::FilterId(0);
    Publish<int>(Key(10), {IIR_PEAKEQ});
    EXPECT_EQ(o.GetGraph(id)->handlesize, 1) << "no handle square to grab";
    Show();
    const QPoint at = OnPixel(id, 1000.0f, 0.0f);
    const float f = o.GetFreq(id);
    handler.entries.clear();
    QTest::mousePress(&o, Qt::LeftButton, {}, at);
    Move(at + QPoint(60, -40));
    QTest::mouseRelease(&o, Qt::LeftButton, {}, at + QPoint(60, -40));
    EXPECT_EQ(o.GetFreq(id), f);
    o.ParamChangeCB(id, 2, 0);
    EXPECT_TRUE(handler.entries.empty());

    o.SetReadOnly(false);
    EXPECT_FALSE(o.IsReadOnly());
    EXPECT_TRUE(o.IsEditable());
    EXPECT_EQ(o.GetGraph(id)->handlesize, 12);
    EXPECT_EQ(o.GetFreq(id), f) << "the band keeps its values";
}

TEST_F(CIIRDiagramObjTest, NarrowDiagramsGridOnlyOnPowersOfTenByTheirRealWidth)
{
    const std::vector<float> wide = o.xsteps;
    ASSERT_NE(wide, std::vector<float>{10.0f});
    QWidget parent;
    parent.resize(600, 300);
    auto place = [&](uint32_t x) {
        auto* n = new CIIRDiagramObj;
        n->setParent(&parent);
        CInit r = Diagram({});
        r.x = x;
        Bind(*n, r);
        n->GetCtrl();
        return n;
    };
    // Offset 300, size 350: wide, although size minus offset is 50.
    CIIRDiagramObj* a = place(PackPos(ALIGN_LEFT, 300, 350));
    EXPECT_EQ(a->width(), 350);
    EXPECT_EQ(a->xsteps, wide);
    EXPECT_TRUE(std::any_of(a->xticks.begin(), a->xticks.end(), [](const DiagramTick& t) { return t.value == 200.0f; }))
        << "a wide diagram has grid lines between the decades";
    // Both edges fixed 10 and 500 pixels from the sides: 90 pixels wide.
    CIIRDiagramObj* b = place(PackPos(ALIGN_SIZE, 10, 500));
    EXPECT_EQ(b->width(), 90);
    EXPECT_EQ(b->xsteps, std::vector<float>{10.0f});
    ASSERT_FALSE(b->xticks.empty());
    for (const auto& t : b->xticks) {
        const double e = std::log10(static_cast<double>(t.value));
        EXPECT_NEAR(e, std::round(e), 1e-6) << t.value;
    }

    // Decided again whenever the real width changes.
    parent.show();
    b->resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(b->xsteps, wide);
    a->resize(99, 200);
    QApplication::processEvents();
    EXPECT_EQ(a->xsteps, std::vector<float>{10.0f});
}

TEST_F(CIIRDiagramObjTest, TheKeywordBuildsTheDiagramForEveryValueClass)
{
    EXPECT_EQ(GetObjectTypeId("IIRDIAGRAM"), OT_IIRDIAGRAM);
    EXPECT_TRUE(HasControlClass(OT_IIRDIAGRAM));
    ObjectCreatorRegistry r;
    RegisterControlObjects(r);
    for (int vc = 0; vc < VALUE_CLASS_COUNT; ++vc) {
        std::unique_ptr<CBase> created(r.Create(OT_IIRDIAGRAM, static_cast<ValueClass>(vc)));
        ASSERT_NE(created, nullptr) << vc;
        EXPECT_EQ(typeid(*created), typeid(CIIRDiagramObj)) << vc;
        EXPECT_TRUE(created->GetSubscriptions().empty()) << "created unbound";
    }
}

TEST_F(CIIRDiagramObjTest, LabelAndTitleAreOneText)
{
    EXPECT_EQ(o.SetLabel("Input EQ"), 0);
    EXPECT_STREQ(o.GetText(), "Input EQ");
    EXPECT_EQ(o.title, "Input EQ");
    o.SetLabel("");
    EXPECT_STREQ(o.GetText(), "");
}

TEST_F(CIIRDiagramObjTest, ClonesAreDiagramsOfTheSameRecordWithTheirBands)
{
    BindWith({{"Band", "1"}, {"VBand", "4"}});
    std::unique_ptr<CIIRDiagramObj> copy(o.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->init, o.init);
    std::unique_ptr<CBase> base(static_cast<CBase&>(o).Clone());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(typeid(*base), typeid(CIIRDiagramObj));
    ASSERT_EQ(copy->GetBands().size(), 2u);
    EXPECT_FALSE(copy->GetBands()[1].draggable);
    // The copy hears the device on its own.
    Publish<int>(Key(15), {4321});
    EXPECT_EQ(copy->GetFreq(CIIRDiagramObj::FilterId(1)), 4321.0f);
    EXPECT_EQ(o.GetFreq(CIIRDiagramObj::FilterId(1)), 4321.0f);
}

TEST_F(CIIRDiagramObjTest, ATemplateHasNoBandsAndItsBoundCopyShowsThem)
{
    ObjectCreatorRegistry creators;
    DeviceControlMap map;
    RegisterStubs(creators);
    RegisterControlObjects(creators);
    map.dispatcher = &d;
    map.SetCreators(&creators);
    const std::string body = "<control type=\"IIRDIAGRAM\" id=\"50\" sid=\"10\" name=\"eq\"><left a=\"5\" "
                             "size=\"400\"/><top a=\"5\" size=\"200\"/><param><Band>0</Band><Band>3</Band>"
                             "<VBand>5</VBand></param></control>";
    ASSERT_EQ(map.ParseXML("<root><guilist><desc>t</desc><head><deviceinfo><type>" + std::to_string(kType) +
                               "</type><name>n</name><guityp>DEVGUI</guityp></deviceinfo></head><body>" + body +
                               "</body></guilist></root>",
                           GUI_PARSE_TEMPLATE, 0, ""),
              0);
    CFactory* tmpl = map.GetScreen(0);
    ASSERT_NE(tmpl, nullptr);
    ASSERT_EQ(tmpl->objects.size(), 1u);
    auto* t = dynamic_cast<CIIRDiagramObj*>(tmpl->objects[0].second.get());
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->GetBands().empty());

    Publish<int>(Key(22), {IIR_HISHELV});
    Publish<int>(Key(24), {-40});
    CFactory screen;
    screen.CopyFrom(*tmpl);
    screen.RetargetDevice(kDev);
    ASSERT_EQ(screen.objects.size(), 1u);
    auto* c = dynamic_cast<CIIRDiagramObj*>(screen.objects[0].second.get());
    ASSERT_NE(c, nullptr);
    std::vector<int> shown;
    for (const auto& b : c->GetBands())
        shown.push_back(b.band);
    EXPECT_EQ(shown, (std::vector<int>{0, 3, 5}));
    const int id3 = CIIRDiagramObj::FilterId(3);
    EXPECT_EQ(c->GetType(id3), IIR_HISHELV);
    EXPECT_FLOAT_EQ(c->GetGain(id3), -4.0f);
    for (const auto& s : c->GetSubscriptions())
        EXPECT_EQ(s.devId, kDev);
    EXPECT_TRUE(t->GetBands().empty()) << "the template stays without bands";

    // Values of the device reach the bound copy only.
    Publish<int>(Key(23), {333});
    EXPECT_EQ(c->GetFreq(id3), 333.0f);
}

} // namespace
