// The dynamics display set up as its owner does (limits -120..20 dB, ratio
// 0..1, both axes over the threshold limits, linear grid, recomputation while
// dragging), driven through the accessors and by the mouse.
#include "controls/LimExpAgcDiagram.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

namespace limexpagcdiagram {

using Call = std::tuple<int, int, uint32_t>; // id, code, flags
constexpr uint32_t Held = 0x800000;

struct Dynamics : ::testing::Test {
    LimExpAgcDiagram d{256};
    std::vector<Call> calls;

    void SetUp() override
    {
        d.resize(400, 400);
        d.minthreshold = -120;
        d.ReinitAll(false);
        d.maxthreshold = 20;
        d.ReinitAll(false);
        d.minratio = 0;
        d.ReinitAll(false);
        d.maxratio = 1;
        d.ReinitAll(true);
        const float r[4] = {-120, 20, 20, -120};
        ASSERT_EQ(d.SetRange(r, true), 0);
        d.autorecompute = true;
        d.SetPointCount(512);
        d.SetLogX(false);
    }
    void Listen()
    {
        d.SetListener([this](int id, int code, uint32_t flags) { calls.emplace_back(id, code, flags); });
    }
    int Add(int type, float t) { return d.AddCurve(type, t, 1.0f, Qt::red, Qt::darkRed, true, -1); }
    std::vector<DiagramPoint>& Pts(int id) { return d.GetGraph(id)->points; }
    std::vector<DiagramPoint>& Curve(int id) { return Pts(d.LinkedCurveOf(id)); }
    // The transfer curve: the diagonal, then slope (1 − r)/(1 + r) above t.
    static double Expected(double x, double t, double r) { return x < t ? x : t + (x - t) * (1 - r) / (1 + r); }
    void CheckCurve(int id)
    {
        const double t = d.GetThreshold(id);
        const double r = d.GetRatio(id);
        const auto& c = Curve(id);
        ASSERT_EQ(c.size(), 512u);
        for (const auto& p : c)
            ASSERT_NEAR(p.y, Expected(p.x, t, r), 1e-3) << "x " << p.x << " t " << t << " r " << r;
    }
    QPoint Px(float x, float y)
    {
        PixelPoint p;
        EXPECT_GE(d.ToPixel(DiagramPoint(x, y), p, false), 0);
        return {p.x, p.y};
    }
    void Move(QPoint p)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(d.mapToGlobal(p)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&d, &e);
    }
};

TEST_F(Dynamics, ACurveFollowsTheDiagonalThenTheRatioSlope)
{
    const int id = Add(LimExpAgcDiagram::DYNEQ, -10);
    EXPECT_EQ(d.GetGraph(id)->name, "DYNEQ");
    EXPECT_EQ(d.GetThreshold(id), -10.0f);
    EXPECT_EQ(d.GetRatio(id), 1.0f);
    const auto& p = Pts(id);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].x, -120.0f);
    EXPECT_EQ(p[0].y, -120.0f);
    EXPECT_TRUE(p[0].flags & DiagramPoint::Fixed);
    EXPECT_FALSE(p[0].flags & DiagramPoint::Handle);
    EXPECT_EQ(p[2].x, 20.0f);
    EXPECT_FALSE(p[2].flags & DiagramPoint::Fixed);
    EXPECT_EQ(d.GetGraph(id)->linewidth, 0);
    CheckCurve(id);
    for (float r : {0.0f, 0.25f, 0.5f, 0.8f}) {
        d.SetRatio(id, r, true, false);
        CheckCurve(id);
    }
    d.SetThreshold(id, -50, true, false);
    CheckCurve(id);
}

TEST_F(Dynamics, TheThresholdIsClampedAndStaysOnTheDiagonalWithTheSlopeKept)
{
    const int id = Add(LimExpAgcDiagram::DYNEQ, -10);
    d.SetRatio(id, 0.5f, true, false);
    Listen();
    const float slope = (Pts(id)[2].y - Pts(id)[1].y) / (Pts(id)[2].x - Pts(id)[1].x);
    d.SetThreshold(id, -130, true, true);
    EXPECT_EQ(d.GetThreshold(id), -120.0f);
    EXPECT_EQ(Pts(id)[1].y, -120.0f);
    EXPECT_EQ(calls.at(0), Call(id, 2, 0));
    EXPECT_NEAR((Pts(id)[2].y - Pts(id)[1].y) / (Pts(id)[2].x - Pts(id)[1].x), slope, 1e-5);
    CheckCurve(id);
    d.SetThreshold(id, NAN, true, false);
    EXPECT_EQ(d.GetThreshold(id), -120.0f);
}

TEST_F(Dynamics, SetRatioReportsOnlyWhatChanged)
{
    const int id = Add(LimExpAgcDiagram::DYNEQ, -10);
    Listen();
    // Within its limits: nothing to report (the threshold did not move).
    d.SetRatio(id, 0.5f, false, true);
    EXPECT_TRUE(calls.empty());
    // Clamped: code 3 only.
    d.SetRatio(id, -1.0f, false, true);
    EXPECT_EQ(calls, std::vector<Call>{Call(id, 3, 0)});
    EXPECT_EQ(d.GetRatio(id), 0.0f);
    EXPECT_NEAR(Pts(id)[2].y, 20.0f, 1e-4); // slope 1
    calls.clear();
    d.SetRatio(id, 7.0f, false, true);
    EXPECT_EQ(calls, std::vector<Call>{Call(id, 3, 0)});
    EXPECT_EQ(d.GetRatio(id), 1.0f);
}

TEST_F(Dynamics, DraggingTheEndHandleSetsTheRatioFromItsGeometry)
{
    d.show();
    QApplication::processEvents();
    const int id = Add(LimExpAgcDiagram::DYNEQ, -40);
    d.SetRatio(id, 0.5f, true, false);
    Listen();
    const QPoint end = Px(Pts(id)[2].x, Pts(id)[2].y);
    QTest::mousePress(&d, Qt::LeftButton, {}, end);
    // To the threshold's level: a flat line.
    const QPoint flat(end.x(), Px(20, -40).y());
    Move(flat);
    EXPECT_NEAR(d.GetRatio(id), 1.0f, 0.01);
    EXPECT_EQ(Pts(id)[2].x, 20.0f);
    EXPECT_EQ(d.GetThreshold(id), -40.0f);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(std::get<1>(calls.back()), 0); // recomputed while dragging
    bool ratio = false;
    for (const Call& c : calls)
        ratio |= c == Call(id, 3, Held);
    EXPECT_TRUE(ratio);
    CheckCurve(id);
    // Onto the diagonal: no compression.
    Move(Px(20, 20));
    EXPECT_NEAR(d.GetRatio(id), 0.0f, 0.01);
    CheckCurve(id);
    calls.clear();
    // The release reports what differs from the press, never as held.
    QTest::mouseRelease(&d, Qt::LeftButton, {}, Px(20, 20));
    for (const Call& c : calls)
        EXPECT_EQ(std::get<2>(c), 0u);
    EXPECT_NEAR(d.GetRatio(id), 0.0f, 0.01);
}

TEST_F(Dynamics, DraggingTheThresholdReportsCode2AndKeepsItOnTheDiagonal)
{
    d.show();
    QApplication::processEvents();
    const int id = Add(LimExpAgcDiagram::DYNEQ, -40);
    d.SetRatio(id, 0.5f, true, false);
    Listen();
    const QPoint at = Px(-40, -40);
    QTest::mousePress(&d, Qt::LeftButton, {}, at);
    Move(at + QPoint(40, 10));
    EXPECT_GT(d.GetThreshold(id), -40.0f);
    EXPECT_EQ(Pts(id)[1].y, Pts(id)[1].x);
    EXPECT_EQ(calls.at(0), Call(id, 2, Held));
    EXPECT_NEAR(d.GetRatio(id), 0.5f, 1e-6);
    CheckCurve(id);
    QTest::mouseRelease(&d, Qt::LeftButton, {}, at + QPoint(40, 10));
    EXPECT_EQ(std::get<2>(calls.back()), 0u);
}

TEST_F(Dynamics, ALimiterIsFlatAboveItsThresholdAndItsEndCannotMove)
{
    d.show();
    QApplication::processEvents();
    const int id = Add(LimExpAgcDiagram::DYNEQ, -30);
    d.SetRatio(id, 0.3f, true, false);
    d.ChangeType(id, LimExpAgcDiagram::RMSLIM, true, false);
    EXPECT_EQ(d.GetGraph(id)->name, "RMSLIM");
    EXPECT_EQ(d.GetRatio(id), 1.0f);
    EXPECT_TRUE(Pts(id)[2].flags & DiagramPoint::Fixed);
    CheckCurve(id);
    const DiagramPoint before = Pts(id)[2];
    const QPoint end = Px(before.x, before.y);
    QTest::mousePress(&d, Qt::LeftButton, {}, end);
    Move(end + QPoint(0, -60));
    QTest::mouseRelease(&d, Qt::LeftButton, {}, end + QPoint(0, -60));
    EXPECT_EQ(Pts(id)[2].y, before.y);
    EXPECT_EQ(d.GetRatio(id), 1.0f);
}

TEST_F(Dynamics, TheEndHandleOverTheHighestThresholdGivesTheLowestRatio)
{
    const int id = Add(LimExpAgcDiagram::DYNEQ, 20);
    d.SetRatio(id, 0.5f, true, false);
    auto& p = Pts(id);
    const DiagramPoint previous = p[2];
    p[2].y = 0;
    d.MoveHandle(d.FindGraph(id), d.GetGraph(id), &p[2], &previous, 0, false);
    EXPECT_EQ(d.GetRatio(id), d.minratio);
}

TEST_F(Dynamics, GettersGiveTheirSentinels)
{
    const int id = Add(LimExpAgcDiagram::DYNEQ, -10);
    EXPECT_EQ(d.GetThreshold(4711), -200.0f);
    EXPECT_EQ(d.GetRatio(4711), -200.0f);
    EXPECT_EQ(d.GetThreshold(d.LinkedCurveOf(id)), -200.0f);
    d.ChangeType(id, 0, true, false); // bypass: one point
    EXPECT_EQ(d.GetThreshold(id), 0.0f);
    d.GetGraph(id)->type = 5;
    EXPECT_EQ(d.GetRatio(id), 0.0f);
    EXPECT_EQ(d.GetThreshold(id), 0.0f);
    // Back to a curve from a record of another kind: inside the limits, with
    // the end handle where the ratio puts it.
    ASSERT_EQ(d.SetType(id, LimExpAgcDiagram::DYNEQ), 3);
    EXPECT_EQ(d.GetThreshold(id), 0.0f);
    d.RecomputeAll(false);
    CheckCurve(id);
}

TEST(DynamicsDefaults, ConstructedOverTheThresholdLimits)
{
    LimExpAgcDiagram d{256};
    EXPECT_EQ(d.minthreshold, -70.0f);
    EXPECT_EQ(d.maxthreshold, 10.0f);
    EXPECT_EQ(d.maxratio, 1e9f);
    EXPECT_EQ(d.defrange[0], -70.0f);
    EXPECT_EQ(d.defrange[1], 10.0f);
    EXPECT_EQ(d.defrange[2], 10.0f);
    EXPECT_EQ(d.defrange[3], -70.0f);
    EXPECT_EQ(d.xsteps, (std::vector<float>{1, 3, 6, 10}));
    // The grid spans the input levels even with a logarithmic grid asked for.
    const int id = d.AddCurve(LimExpAgcDiagram::RMSLIM, -30, 1, Qt::red, Qt::darkRed, true, -1);
    for (const auto& p : d.GetGraph(d.LinkedCurveOf(id))->points)
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_EQ(d.GetThreshold(id), -30.0f);
}

} // namespace limexpagcdiagram
