// The equaliser display: bands, their handle rules and the listener, driven
// through the accessors and by the mouse on an offscreen diagram.
#include "controls/IIRDiagram.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

using namespace bandmag;

namespace {

using Call = std::tuple<int, int, uint32_t>; // id, code, flags
constexpr uint32_t Held = 0x800000;

struct Equaliser : ::testing::Test {
    IIRDiagram d{256};
    std::vector<Call> calls;
    int sum = -1;

    void SetUp() override
    {
        d.resize(500, 300);
        d.DiagramAxes::SetLogX(true);
        d.SetPointCount(512);
        sum = d.AddFilter(FilterDiagramBase::SUMMATION, 0, 0, 0, Qt::white, Qt::white, true, -1, false);
        d.SetListener([this](int id, int code, uint32_t flags) { calls.emplace_back(id, code, flags); });
    }
    int Band(int type, float f, float g, float q, int id = -1)
    {
        return d.AddFilter(type, f, g, q, Qt::red, Qt::blue, true, id, true);
    }
    std::vector<DiagramPoint>& Pts(int id) { return d.GetGraph(id)->points; }
    std::vector<DiagramPoint>& Curve(int id) { return Pts(d.LinkedCurveOf(id)); }
    int Index(int id) { return d.FindGraph(id); }
    QPoint Px(float x, float y)
    {
        PixelPoint p;
        EXPECT_EQ(d.ToPixel(DiagramPoint(x, y), p, false), 0);
        return {p.x, p.y};
    }
    void Move(QPoint p, Qt::KeyboardModifiers m = {})
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(d.mapToGlobal(p)), Qt::NoButton, Qt::LeftButton, m);
        QApplication::sendEvent(&d, &e);
    }
    void Show()
    {
        d.show();
        QApplication::processEvents();
    }
    // Puts the band's handle on the value of a pixel, so a press there maps
    // back to exactly the handle's frequency.
    QPoint OnPixel(int id, float f)
    {
        const QPoint p = Px(f, 0);
        d.SetFreq(id, d.PixelToX(d.plot, p.x()), true, false);
        d.SetGain(id, d.PixelToY(d.plot, p.y()), true, false);
        return p;
    }
};

TEST_F(Equaliser, StartsWithTheBandRangeAndLimits)
{
    EXPECT_EQ(d.defrange[0], 10.0f);
    EXPECT_EQ(d.defrange[1], 80000.0f);
    EXPECT_EQ(d.defrange[2], 25.0f);
    EXPECT_EQ(d.defrange[3], -25.0f);
    EXPECT_EQ(d.range[1], 80000.0f);
    EXPECT_EQ(d.ysteps, (std::vector<float>{1, 3, 6, 10}));
    EXPECT_TRUE(d.editpoints);
    EXPECT_EQ(Pts(sum).size(), 512u);
    EXPECT_FLOAT_EQ(Pts(sum).front().x, 10.0f);
    EXPECT_LT(Pts(sum).back().x, 80000.0f);
    EXPECT_GT(Pts(sum).back().x, 78000.0f);
}

TEST_F(Equaliser, CurvesAreTheBandMagnitudesAndTheSumTheirTotal)
{
    const int a = Band(IIR_PEAKEQ, 1000, 6, 2);
    const int b = Band(IIR_TP2O, 8000, 0, 1);
    const int c = Band(IIR_LOSHELV_Q, 100, -4, 0.8f);
    const int ap = Band(IIR_ALLPASS2, 300, 0, 3);
    const int g = Band(IIR_GAIN, 1000, -2.5f, 1);
    d.RecomputeAll(false);
    const auto& s = Pts(sum);
    for (size_t j = 0; j < s.size(); j += 7) {
        const float x = s[j].x;
        const float pa = BandDb(IIR_PEAKEQ, 1000, 6, 2, x);
        EXPECT_EQ(Curve(a)[j].y, pa);
        EXPECT_EQ(Curve(b)[j].y, BandDb(IIR_TP2O, 8000, 0, 1, x));
        EXPECT_EQ(Curve(ap)[j].y, 0.0f);
        EXPECT_EQ(Curve(g)[j].y, -2.5f);
        const float total = pa + BandDb(IIR_TP2O, 8000, 0, 1, x) + BandDb(IIR_LOSHELV_Q, 100, -4, 0.8f, x) - 2.5f;
        EXPECT_NEAR(s[j].y, total, 1e-4) << x;
    }
    (void)c;
}

TEST_F(Equaliser, SettersClampAndReportChanges)
{
    const int p = Band(IIR_PEAKEQ, 1000, 0, 2);
    calls.clear();
    d.SetFreq(p, 5.0f, true, true);
    EXPECT_EQ(d.GetFreq(p), 10.0f);
    EXPECT_EQ(calls.at(0), Call(p, 2, 0));
    calls.clear();
    d.SetFreq(p, 5.0f, false, true); // already at the limit: nothing to report
    EXPECT_TRUE(calls.empty());
    d.SetGain(p, 30.0f, false, true);
    EXPECT_EQ(d.GetGain(p), 25.0f);
    EXPECT_EQ(calls, std::vector<Call>{Call(p, 3, 0)});
    calls.clear();
    d.SetQ(p, 200.0f, false, true);
    EXPECT_EQ(d.GetQ(p), 100.0f);
    EXPECT_EQ(calls, std::vector<Call>{Call(p, 4, 0)});

    const int hp = Band(IIR_HP2O, 1000, 0, 1);
    calls.clear();
    d.SetQ(hp, 200.0f, false, true);
    EXPECT_EQ(d.GetQ(hp), 200.0f);
    EXPECT_TRUE(calls.empty());
    d.SetFreq(hp, NAN, false, false);
    EXPECT_EQ(d.GetFreq(hp), 10.0f);
    d.SetFreq(hp, INFINITY, false, false);
    EXPECT_EQ(d.GetFreq(hp), 80000.0f);
}

TEST_F(Equaliser, GettersGiveTheirSentinels)
{
    const int p = Band(IIR_PEAKEQ, 1000, 3, 2);
    EXPECT_EQ(d.GetGain(4711), -200.0f);
    EXPECT_EQ(d.GetFreq(4711), 0.0f);
    EXPECT_EQ(d.GetQ(4711), 0.0f);
    const int curve = d.LinkedCurveOf(p);
    EXPECT_EQ(d.GetGain(curve), -200.0f);
    EXPECT_EQ(d.GetFreq(curve), 0.0f);
    EXPECT_EQ(d.GetGain(sum), 0.0f); // not a band
    EXPECT_EQ(d.GetFreq(sum), 0.0f);
    EXPECT_EQ(d.GetQ(sum), 0.0f);
    d.SetFreq(sum, 500, true, true); // ignored
    EXPECT_EQ(d.GetFreq(p), 1000.0f);
    EXPECT_EQ(d.GetGain(p), 3.0f);
    EXPECT_EQ(d.GetQ(p), 2.0f);
}

TEST_F(Equaliser, AltDragSetsTheQFromTheDistanceAndKeepsTheHandle)
{
    const int p = Band(IIR_PEAKEQ, 1000, 0, 2);
    auto* r = d.GetGraph(p);
    const DiagramPoint previous = r->points[0];
    r->points[0].x = 1100; // moved 100 Hz to the side
    calls.clear();
    d.OnParamChanged(Index(p), 0, &previous, CDiagram::K_ALT | Held);
    EXPECT_EQ(d.GetQ(p), 5.0f); // 1000 / 200
    EXPECT_EQ(d.GetFreq(p), 1000.0f);
    EXPECT_EQ(d.GetGain(p), 0.0f);
    EXPECT_EQ(calls, std::vector<Call>{Call(p, 4, Held)});
    EXPECT_EQ(d.dragq, 2.0f); // still dragging
    r->points[0].x = 900;
    d.OnParamChanged(Index(p), 0, &previous, CDiagram::K_ALT);
    EXPECT_EQ(d.dragq, 0.0f); // reported without the button: the drag is over

    // Types without a Q drag move their handle instead.
    const int hp = Band(IIR_HP2O, 1000, 0, 1);
    auto* h = d.GetGraph(hp);
    const DiagramPoint hprev = h->points[0];
    h->points[0].x = 1100;
    calls.clear();
    d.OnParamChanged(Index(hp), 0, &hprev, CDiagram::K_ALT | Held);
    EXPECT_EQ(d.GetFreq(hp), 1100.0f);
    EXPECT_EQ(d.GetQ(hp), 1.0f);
    EXPECT_EQ(calls, std::vector<Call>{Call(hp, 2, Held)});
}

TEST_F(Equaliser, MouseDragReportsWhileHeldThenAtReleaseWithClamps)
{
    Show();
    const int p = Band(IIR_PEAKEQ, 1000, 0, 2);
    std::vector<int> released;
    d.pointcallback = [&](int id) { released.push_back(id); };
    const QPoint at = OnPixel(p, 1000);
    calls.clear();
    QTest::mousePress(&d, Qt::LeftButton, {}, at);
    Move(at + QPoint(40, -30));
    const std::vector<Call> held = {{p, 2, Held}, {p, 3, Held}};
    EXPECT_EQ(calls, held);
    EXPECT_GT(d.GetFreq(p), 1000.0f);
    EXPECT_GT(d.GetGain(p), 0.0f);
    // Above the top of the diagram: the gain stops at its limit.
    Move(QPoint(at.x() + 40, -50));
    EXPECT_EQ(d.GetGain(p), 25.0f);
    calls.clear();
    QTest::mouseRelease(&d, Qt::LeftButton, {}, QPoint(at.x() + 40, -50));
    const std::vector<Call> end = {{p, 2, 0}, {p, 3, 0}};
    EXPECT_EQ(calls, end);
    EXPECT_EQ(released, std::vector<int>{p});
    EXPECT_EQ(d.GetGain(p), 25.0f);
}

TEST_F(Equaliser, MouseAltDragChangesOnlyTheQAndTheReleaseKeepsWhatTheDragSet)
{
    Show();
    const int p = Band(IIR_PEAKEQ, 1000, 0, 2);
    const QPoint at = OnPixel(p, 1000);
    const float f0 = d.GetFreq(p);
    const QPoint press = at + QPoint(3, 0); // inside the handle square
    const float pressx = d.PixelToX(d.plot, press.x());
    QTest::mousePress(&d, Qt::LeftButton, {}, press);
    calls.clear();
    const QPoint to = at + QPoint(40, 25);
    Move(to, Qt::AltModifier);
    const float movedx = d.PixelToX(d.plot, to.x());
    const float q = std::clamp(f0 / static_cast<float>(2.0 * std::fabs(double(f0) - movedx)), 0.5f, 100.0f);
    EXPECT_FLOAT_EQ(d.GetQ(p), q);
    EXPECT_EQ(d.GetFreq(p), f0);
    EXPECT_EQ(calls, std::vector<Call>{Call(p, 4, Held)});
    // Released with Alt still held: the rule runs against where the handle
    // stood at the press, not against the press itself (a few pixels beside
    // it), so the Q the drag set stays and so does the handle.
    calls.clear();
    QTest::mouseRelease(&d, Qt::LeftButton, Qt::AltModifier, to);
    EXPECT_FLOAT_EQ(d.GetQ(p), q);
    EXPECT_EQ(d.GetFreq(p), f0);
    EXPECT_NE(d.GetFreq(p), pressx);
    EXPECT_EQ(calls, std::vector<Call>{Call(p, 4, 0)});
    EXPECT_EQ(d.dragq, 0.0f);
}

TEST_F(Equaliser, TypeChangesStartInsideTheLimits)
{
    const int p = Band(IIR_PEAKEQ, 1000, 6, 2);
    calls.clear();
    d.ChangeType(p, IIR_TP2O, true, true);
    EXPECT_EQ(calls.at(0), Call(p, 1, 0));
    EXPECT_EQ(d.GetGraph(p)->name, "TP2O");
    EXPECT_EQ(d.GetFreq(p), 1000.0f);
    for (const auto& c : Curve(p))
        EXPECT_LE(c.y, 0.01f);
    calls.clear();
    d.ChangeType(p, IIR_TP2O, true, true);
    EXPECT_TRUE(calls.empty());

    // From a record that is no band (type 9) the handle reads 0 Hz: it starts
    // at the lowest frequency, never at 0 (a curve of infinities).
    d.GetGraph(p)->type = 9;
    ASSERT_EQ(d.SetType(p, IIR_HP1O), 1);
    EXPECT_EQ(d.GetFreq(p), 10.0f);
    EXPECT_EQ(d.GetGain(p), 0.0f);
    d.RecomputeAll(false);
    for (const auto& c : Curve(p))
        ASSERT_TRUE(std::isfinite(c.y));
    // Types 8 and 9 belong to the base, which does not know them.
    EXPECT_EQ(d.SetType(p, 8), -1);
    EXPECT_EQ(d.GetType(p), IIR_HP1O);
}

TEST_F(Equaliser, NamesFollowTheTypeAndType15KeepsItsOwn)
{
    const int p = Band(IIR_NOTCHOO, 1000, 0, 4);
    EXPECT_EQ(d.GetGraph(p)->name, "NOTCHoo");
    EXPECT_EQ(d.GetTypeName(p, "mine"), 0);
    d.ChangeType(p, IIR_BANDPASS, true, false);
    EXPECT_EQ(d.GetGraph(p)->name, "mine");
    EXPECT_EQ(d.GetTypeName(p, nullptr), 0);
    EXPECT_EQ(d.GetGraph(p)->name, "mine");
    d.ChangeType(p, IIR_BYPASS, true, false);
    EXPECT_EQ(d.GetGraph(p)->name, "off/byp");
    d.ChangeType(p, IIR_GAIN, true, false);
    EXPECT_EQ(d.GetGraph(p)->name, "GAIN");
}

TEST_F(Equaliser, NothingNonFiniteReachesACurveOrTheSum)
{
    const int bp = Band(IIR_BANDPASS, 1000, 3, 2);
    const int nn = Band(IIR_NOTCHOO, 1000, 0, 2);
    d.SetQ(bp, 0.0f, true, false); // not clamped for this type
    EXPECT_EQ(d.GetQ(bp), 0.0f);
    // Computes as the lowest Q.
    const auto& s = Pts(sum);
    for (size_t j = 0; j < s.size(); j += 11)
        EXPECT_EQ(Curve(bp)[j].y, BandDb(IIR_BANDPASS, 1000, 3, d.minq, s[j].x));
    // The notch of unlimited depth exactly on a grid point.
    d.SetFreq(nn, s[300].x, true, false);
    d.SetQ(nn, -1.0f, true, false);
    EXPECT_EQ(Curve(nn)[300].y, -200.0f);
    for (int id : {bp, nn, sum})
        for (const auto& c : Curve(id))
            ASSERT_TRUE(std::isfinite(c.y));
    for (const auto& c : s)
        ASSERT_TRUE(std::isfinite(c.y));
}

TEST_F(Equaliser, TheReductionGridOfTheFirDisplaySamplesTheSum)
{
    IIRDiagram fir{256};
    fir.SetPointCount(64);
    const int r = fir.AddFilter(FilterDiagramBase::LINREDUCT, 48000, 0, 64, Qt::red, Qt::red, false, -1, true);
    ASSERT_EQ(r, 0); // linked to graph 0: itself
    const int s = fir.AddFilter(FilterDiagramBase::SUMMATION, 0, 0, 0, Qt::white, Qt::white, true, -1, false);
    fir.AddFilter(IIR_GAIN, 1000, -6, 1, Qt::red, Qt::blue, true, -1, true);
    fir.RecomputeAll(false);
    fir.LinkCurve(-1, -1);
    const auto& pts = fir.GetGraph(r)->points;
    ASSERT_EQ(pts.size(), 64u);
    EXPECT_EQ(pts[1].x, 750.0f);
    for (size_t i = 1; i < pts.size() - 10; ++i)
        EXPECT_NEAR(pts[i].y, -6.0f, 1e-4) << i; // flat inside the summation's grid
    fir.RemoveFilter(s);
    fir.LinkCurve(-1, -1);
    ASSERT_EQ(fir.GetGraph(r)->points.size(), 64u);
    EXPECT_EQ(fir.GetGraph(r)->points[5].y, 0.0f);
}

TEST_F(Equaliser, OverridesAreReachedThroughTheBase)
{
    FilterDiagramBase& base = d;
    const int p = Band(IIR_PEAKEQ, 1000, 6, 2);
    EXPECT_EQ(base.SetType(p, IIR_HISHELV), 1);
    EXPECT_EQ(base.GetTypeName(p, nullptr), 0);
    EXPECT_EQ(d.GetGraph(p)->name, "HISHELV");
    base.RecomputeFilter(p, 0, true, false);
    EXPECT_NEAR(Curve(p).back().y, 6.0f, 0.01);
}

} // namespace
