// The crossover display: slopes with their names and curves, and the handle
// rules of the equaliser without a Q drag.
#include "controls/XOverDiagram.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

using namespace slopemag;

namespace xoverdiagram {

using Call = std::tuple<int, int, uint32_t>; // id, code, flags
constexpr uint32_t Held = 0x800000;

struct Crossover : ::testing::Test {
    XOverDiagram d{256};
    std::vector<Call> calls;
    int sum = -1;

    void SetUp() override
    {
        d.resize(500, 300);
        d.DiagramAxes::SetLogX(true);
        d.SetPointCount(512);
        sum = d.AddFilter(FilterDiagramBase::SUMMATION, 0, 0, 0, Qt::white, Qt::white, true, -1);
        d.SetListener([this](int id, int code, uint32_t flags) { calls.emplace_back(id, code, flags); });
    }
    int Slope(int type, float f) { return d.AddFilter(type, f, 0, 1, Qt::red, Qt::blue, true, -1); }
    std::vector<DiagramPoint>& Curve(int id) { return d.GetGraph(d.LinkedCurveOf(id))->points; }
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
};

TEST_F(Crossover, SlopesAreNamedDraggableAndShowTheirMagnitudes)
{
    EXPECT_EQ(d.defrange[1], 80000.0f);
    EXPECT_EQ(d.ysteps, (std::vector<float>{1, 3, 6, 10}));
    const int lp = Slope(LRBSTP24, 2000);
    const int hp = Slope(BWHP48, 80);
    const int hm = Slope(HMHP24, 40);
    for (auto [id, name] : {std::pair{lp, "LRBSTP24"}, std::pair{hp, "BWHP48"}, std::pair{hm, "HMHP24"}}) {
        const DiagramGraph* g = d.GetGraph(id);
        EXPECT_EQ(g->name, name);
        EXPECT_TRUE(g->handles);
        EXPECT_EQ(g->handlesize, 12);
    }
    const auto& s = d.GetGraph(sum)->points;
    for (size_t j = 0; j < s.size(); j += 5) {
        const float x = s[j].x;
        EXPECT_EQ(Curve(lp)[j].y, SlopeDb(LRBSTP24, 2000, x));
        EXPECT_EQ(Curve(hp)[j].y, SlopeDb(BWHP48, 80, x));
        const float total = SlopeDb(LRBSTP24, 2000, x) + SlopeDb(BWHP48, 80, x) + SlopeDb(HMHP24, 40, x);
        EXPECT_NEAR(s[j].y, total, 1e-3) << x;
        ASSERT_TRUE(std::isfinite(s[j].y));
    }
    EXPECT_EQ(d.GetFreq(lp), 2000.0f);
    d.SetFreq(lp, 5, false, false);
    EXPECT_EQ(d.GetFreq(lp), 10.0f);
}

TEST_F(Crossover, UnusedCodesAreDrawnButNotComputedAndReadAsZero)
{
    const int u = d.AddFilter(27, 1000, 3, 2, Qt::red, Qt::blue, true, -1);
    ASSERT_GE(u, 0);
    DiagramGraph* g = d.GetGraph(u);
    EXPECT_EQ(d.GetType(u), 27);
    EXPECT_EQ(d.Compute(d.FindGraph(u), g, nullptr, nullptr, 0, true, true), -1);
    EXPECT_EQ(d.GetFreq(u), 0.0f);
    EXPECT_EQ(d.GetGain(u), 0.0f);
    EXPECT_EQ(d.GetQ(u), 0.0f);
    const auto before = g->points.size();
    d.SetFreq(u, 500, true, true);
    d.SetGain(u, 5, true, true);
    d.SetQ(u, 5, true, true);
    EXPECT_EQ(g->points.size(), before);
    EXPECT_EQ(d.GetQ(u), 0.0f);
    EXPECT_EQ(d.GetGain(4711), -200.0f);
    // Bypass is accepted by the accessors.
    const int b = d.AddFilter(0, 300, 2, 1, Qt::red, Qt::blue, true, -1);
    EXPECT_EQ(d.GetFreq(b), 300.0f);
    EXPECT_EQ(d.GetGraph(b)->name, "off/byp");
}

TEST_F(Crossover, AltDragMovesASlopeLikeANormalDragAndNeverReportsQ)
{
    d.show();
    QApplication::processEvents();
    const int lp = Slope(BWTP24, 1000);
    const QPoint at = Px(d.GetFreq(lp), 0);
    QTest::mousePress(&d, Qt::LeftButton, {}, at);
    calls.clear();
    Move(at + QPoint(50, -20), Qt::AltModifier);
    // The slope's handle follows the mouse along the frequency axis only:
    // no slope formula takes a gain, so none is reported.
    const std::vector<Call> held = {{lp, 2, Held}};
    EXPECT_EQ(calls, held);
    EXPECT_GT(d.GetFreq(lp), 1000.0f);
    EXPECT_EQ(d.GetGain(lp), 0.0f);
    EXPECT_EQ(d.GetQ(lp), 1.0f);
    calls.clear();
    QTest::mouseRelease(&d, Qt::LeftButton, Qt::AltModifier, at + QPoint(50, -20));
    const std::vector<Call> end = {{lp, 2, 0}};
    EXPECT_EQ(calls, end);
    // The curve follows the new corner once recomputed.
    d.RecomputeFilter(lp, 0, true, false);
    const auto& c = Curve(lp);
    EXPECT_EQ(c[300].y, SlopeDb(BWTP24, d.GetFreq(lp), c[300].x));
}

TEST_F(Crossover, TypeChangesKeepTheCornerAndRename)
{
    const int s = Slope(BSTP12, 500);
    calls.clear();
    d.ChangeType(s, LRHP48, true, true);
    EXPECT_EQ(calls.at(0), Call(s, 1, 0));
    EXPECT_EQ(d.GetGraph(s)->name, "LRHP48");
    EXPECT_EQ(d.GetFreq(s), 500.0f);
    const auto& c = Curve(s);
    EXPECT_EQ(c[100].y, SlopeDb(LRHP48, 500, c[100].x));
    // Unused codes belong to the base, which refuses them.
    EXPECT_EQ(d.SetType(s, 28), -1);
    EXPECT_EQ(d.GetType(s), LRHP48);
}

} // namespace xoverdiagram
