// The filter diagram's bookkeeping with the types that need no filter maths:
// grid, summation, linear interpolation and reduction, and the listener.
#include "controls/FilterDiagramBase.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

namespace {

using Call = std::tuple<int, int, uint32_t>; // id, code, flags

struct BaseDiagram : ::testing::Test {
    FilterDiagramBase d{256};
    std::vector<Call> calls;
    std::vector<int> released;

    void SetUp() override
    {
        d.resize(400, 300);
        d.SetListener([this](int id, int code, uint32_t flags) { calls.emplace_back(id, code, flags); });
        d.pointcallback = [this](int id) { released.push_back(id); };
    }
    int Add(int type, int id = -1, int link = 0) { return d.AddFilter(type, Qt::red, Qt::blue, link, id, true); }
    std::vector<DiagramPoint>& Pts(int id) { return d.GetGraph(id)->points; }
    std::vector<DiagramPoint>& Curve(int id) { return Pts(d.LinkedCurveOf(id)); }
    int Index(int id) { return d.FindGraph(id); }
    int Count(int code)
    {
        int n = 0;
        for (const Call& c : calls)
            n += std::get<1>(c) == code;
        return n;
    }
    QPoint Px(float x, float y)
    {
        PixelPoint p;
        EXPECT_EQ(d.ToPixel(DiagramPoint(x, y), p, false), 0);
        return {p.x, p.y};
    }
    void Move(QPoint p, Qt::MouseButtons held, Qt::KeyboardModifiers m = {})
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(d.mapToGlobal(p)), Qt::NoButton, held, m);
        QApplication::sendEvent(&d, &e);
    }
};

TEST_F(BaseDiagram, GridFollowsPointCountAndSpacing)
{
    const int sum = Add(FilterDiagramBase::SUMMATION);
    const int f = Add(FilterDiagramBase::LININTERP);
    d.SetPointCount(64);
    for (int id : {sum, f}) {
        const auto& c = Curve(id);
        ASSERT_EQ(c.size(), 64u);
        EXPECT_FLOAT_EQ(c.front().x, 10.0f);
        EXPECT_LT(c.back().x, 20000.0f);                       // one step below the top
        EXPECT_NEAR(c[1].x / c[0].x, c[63].x / c[62].x, 1e-4); // logarithmic
    }
    EXPECT_EQ(Pts(sum).size(), 64u); // the summation holds the grid itself
    d.SetLogX(false);
    const auto& c = Curve(f);
    EXPECT_NEAR(c[1].x - c[0].x, c[63].x - c[62].x, 0.01); // linear
    EXPECT_NEAR(c[1].x - c[0].x, (20000.0f - 10.0f) / 64, 0.01);

    d.SetPointCount(0);
    EXPECT_TRUE(Curve(f).empty());
    auto* r = d.GetGraph(f);
    EXPECT_EQ(d.Compute(Index(f), r, nullptr, nullptr, 0, true, false), 0);
}

// Diagrams of different grids made one after another each keep their own.
TEST_F(BaseDiagram, DiagramsOfDifferentGridsEachGetTheirOwn)
{
    FilterDiagramBase other{256};
    const int mine = d.FindGraph(Add(FilterDiagramBase::SUMMATION));
    const int theirs = other.FindGraph(other.AddFilter(FilterDiagramBase::SUMMATION, Qt::red, Qt::blue, 0, -1, true));
    const float wide[4] = {20, 16000, 20, -60};
    other.SetRange(wide, true);
    struct Case {
        int points;
        bool log;
    };
    for (const Case& c : {Case{64, true}, Case{64, false}, Case{128, true}, Case{64, true}}) {
        d.SetLogX(c.log);
        d.SetPointCount(c.points);
        other.SetLogX(c.log);
        other.SetPointCount(c.points);
        for (auto [diagram, index, low, high] :
             {std::tuple{&d, mine, 10.0f, 20000.0f}, std::tuple{&other, theirs, 20.0f, 16000.0f}}) {
            const auto& g = diagram->RecordAt(index)->points;
            ASSERT_EQ(g.size(), static_cast<size_t>(c.points));
            EXPECT_FLOAT_EQ(g.front().x, low);
            const float step = c.log ? std::pow(high / low, 1.0f / static_cast<float>(c.points)) : 0.0f;
            EXPECT_NEAR(g.back().x, c.log ? high / step : high - (high - low) / static_cast<float>(c.points),
                        high * 1e-4f);
        }
    }
}

TEST_F(BaseDiagram, RecordsGetTheirLooksAndNames)
{
    const int sum = Add(FilterDiagramBase::SUMMATION);
    const int byp = Add(FilterDiagramBase::BYPASS);
    const auto* s = d.GetGraph(sum);
    EXPECT_EQ(s->name, "SUMMATION");
    EXPECT_EQ(s->linewidth, 3);
    EXPECT_EQ(s->handlesize, 0);
    EXPECT_FALSE(s->handles);
    EXPECT_EQ(d.GetGraph(s->linked)->linewidth, 0);
    const auto* b = d.GetGraph(byp);
    EXPECT_EQ(b->name, "off/byp");
    EXPECT_EQ(b->handlesize, 12);
    ASSERT_EQ(b->points.size(), 1u);
    EXPECT_EQ(b->points[0].x, 1000.0f);
    EXPECT_TRUE(b->points[0].flags & DiagramPoint::LabelName);
    const auto* c = d.GetGraph(b->linked);
    EXPECT_EQ(c->type, FilterDiagramBase::CURVE);
    EXPECT_EQ(c->linewidth, 2);
    EXPECT_EQ(c->handlesize, 0);

    EXPECT_EQ(d.GetTypeName(byp, ""), 0);
    EXPECT_EQ(d.GetGraph(byp)->name, "");
    EXPECT_EQ(d.GetTypeName(b->linked, "x"), -1); // a curve
    EXPECT_EQ(d.GetTypeName(12345, nullptr), -1);
    // A type the base does not know: SetType refuses and keeps everything.
    d.GetGraph(byp)->type = 7;
    EXPECT_EQ(d.GetTypeName(byp, nullptr), -1);
    d.GetGraph(byp)->type = 0;
    EXPECT_EQ(d.SetType(byp, 7), -1);
    EXPECT_EQ(d.GetType(byp), 0);
    EXPECT_EQ(Pts(byp).size(), 1u);
    EXPECT_EQ(d.GetType(9999), -1);
}

TEST_F(BaseDiagram, SummationCountsOnlyFiltersAndFillsTheFirstRecord)
{
    const int sum = Add(FilterDiagramBase::SUMMATION);
    const int sum2 = Add(FilterDiagramBase::SUMMATION);
    const int a = Add(FilterDiagramBase::LININTERP);
    const int b = Add(FilterDiagramBase::LININTERP);
    const int byp = Add(FilterDiagramBase::BYPASS);
    for (auto& p : Pts(a))
        p.y = 3;
    for (auto& p : Pts(b))
        p.y = -1;
    Pts(byp)[0].y = 20;
    d.RecomputeAll(false);
    const auto& s = Pts(sum);
    const auto& grid = Curve(a);
    ASSERT_EQ(s.size(), grid.size());
    for (size_t j = 0; j < s.size(); ++j) {
        // Handles start at 20 Hz: grid points below get nothing.
        const float expected = grid[j].x >= Pts(a)[0].x && grid[j].x < Pts(a).back().x ? 2.0f : 0.0f;
        EXPECT_FLOAT_EQ(s[j].y, expected) << j;
        EXPECT_EQ(Curve(sum)[j].y, s[j].y); // the summation's own curve follows
    }
    for (const auto& p : Pts(sum2))
        EXPECT_EQ(p.y, 0.0f);
}

TEST_F(BaseDiagram, RecomputeAllReportsEachFilterOnceAndTheSummationTwice)
{
    const int sum = Add(FilterDiagramBase::SUMMATION);
    const int a = Add(FilterDiagramBase::LININTERP);
    const int byp = Add(FilterDiagramBase::BYPASS);
    const int nocurve = Add(FilterDiagramBase::LININTERP, 1000);
    ASSERT_EQ(nocurve, 1000);
    calls.clear();
    d.RecomputeAll(true);
    const std::vector<Call> expected = {{sum, 0, 0}, {a, 0, 0}, {byp, 0, 0}, {sum, 0, 0}};
    EXPECT_EQ(calls, expected);
}

TEST_F(BaseDiagram, FiltersFromId1000HaveNoCurveAndAreNotSummed)
{
    const int sum = Add(FilterDiagramBase::SUMMATION);
    const int f = Add(FilterDiagramBase::LININTERP, 1000);
    EXPECT_EQ(f, 1000);
    EXPECT_EQ(d.LinkedCurveOf(f), -1);
    EXPECT_EQ(d.GetGraph(f)->linked, -1);
    EXPECT_EQ(d.AddCurve(1000, Qt::red), -1);
    for (auto& p : Pts(f))
        p.y = 5;
    EXPECT_EQ(d.Compute(Index(f), d.GetGraph(f), nullptr, nullptr, 0, true, true), -1);
    d.UpdateSum(0, false);
    for (const auto& p : Pts(sum))
        EXPECT_EQ(p.y, 0.0f);
}

TEST_F(BaseDiagram, ChangeTypeToTheSameTypeDoesNothing)
{
    const int f = Add(FilterDiagramBase::BYPASS);
    Pts(f)[0] = DiagramPoint(500, 4);
    calls.clear();
    d.ChangeType(f, FilterDiagramBase::BYPASS, true, true);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Pts(f)[0].x, 500.0f);
    d.ChangeType(f, FilterDiagramBase::LININTERP, true, true);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], Call(f, 1, 0));
    EXPECT_EQ(calls[1], Call(f, 0, 0));
    EXPECT_EQ(d.GetGraph(f)->name, "LININTERP");
    ASSERT_EQ(Pts(f).size(), 256u);
    EXPECT_EQ(Pts(f)[0].y, 4.0f); // the handles start at the former gain
    EXPECT_FLOAT_EQ(Pts(f)[0].x, 20.0f);
    EXPECT_LT(Pts(f)[255].x, 20020.0f);
}

TEST_F(BaseDiagram, LinearReductionPointsKeepTheirXWhileDragged)
{
    d.show();
    QApplication::processEvents();
    const int r = Add(FilterDiagramBase::LINREDUCT, -1, 0);
    ASSERT_EQ(d.SetReduceGrid(r, 16000, 8), 8);
    EXPECT_EQ(Pts(r)[0].x, 1.0f);
    EXPECT_EQ(Pts(r)[4].x, 8000.0f);
    const QPoint from = Px(8000, 0);
    QTest::mousePress(&d, Qt::LeftButton, {}, from);
    Move(from + QPoint(60, -40), Qt::LeftButton);
    EXPECT_EQ(Pts(r)[4].x, 8000.0f);
    EXPECT_GT(Pts(r)[4].y, 1.0f);
    QTest::mouseRelease(&d, Qt::LeftButton, {}, from + QPoint(60, -40));
    EXPECT_EQ(Pts(r)[4].x, 8000.0f);
    EXPECT_EQ(released, std::vector<int>{r});
    EXPECT_EQ(d.SetReduceGrid(r, 16000, 0), 0);
    EXPECT_TRUE(Pts(r).empty());
    EXPECT_EQ(d.SetReduceGrid(4711, 1, 1), -1);
}

TEST_F(BaseDiagram, DraggingABypassedHandleReportsWhileHeldAndAtRelease)
{
    d.show();
    QApplication::processEvents();
    const int sum = Add(FilterDiagramBase::SUMMATION);
    const int f = Add(FilterDiagramBase::BYPASS);
    Pts(f)[0] = DiagramPoint(1000, 0);
    const QPoint from = Px(1000, 0);
    calls.clear();
    QTest::mousePress(&d, Qt::LeftButton, {}, from);
    Move(from + QPoint(30, -30), Qt::LeftButton);
    const std::vector<Call> held = {{f, 2, 0x800000}, {f, 3, 0x800000}};
    EXPECT_EQ(calls, held);
    calls.clear();
    QTest::mouseRelease(&d, Qt::LeftButton, {}, from + QPoint(30, -30));
    const std::vector<Call> end = {{f, 2, 0}, {f, 3, 0}};
    EXPECT_EQ(calls, end);
    EXPECT_EQ(released, std::vector<int>{f});
    // It adds nothing anywhere.
    d.RecomputeAll(false);
    for (const auto& p : Curve(f))
        EXPECT_EQ(p.y, 0.0f);
    for (const auto& p : Pts(sum))
        EXPECT_EQ(p.y, 0.0f);
}

TEST_F(BaseDiagram, AutoRecomputeReportsTheFilterOnceAndTheSummationTwicePerMove)
{
    d.show();
    QApplication::processEvents();
    const int sum = Add(FilterDiagramBase::SUMMATION);
    const int f = Add(FilterDiagramBase::LININTERP);
    d.autorecompute = true;
    const DiagramPoint h = Pts(f)[128];
    const QPoint from = Px(h.x, h.y);
    QTest::mousePress(&d, Qt::LeftButton, {}, from);
    calls.clear();
    Move(from + QPoint(0, -50), Qt::LeftButton);
    // The filter's own recomputation carries no flags; the sums carry the button.
    const std::vector<Call> expected = {{f, 0, 0}, {sum, 0, 0x800000}, {sum, 0, 0x800000}};
    EXPECT_EQ(calls, expected);
    QTest::mouseRelease(&d, Qt::LeftButton, {}, from + QPoint(0, -50));
    // The moved handle shows in the sum.
    float peak = 0;
    for (const auto& p : Pts(sum))
        peak = std::max(peak, p.y);
    EXPECT_GT(peak, 1.0f);
}

TEST_F(BaseDiagram, UpdateSumReadsOnlyWhatBothRecordsHold)
{
    EXPECT_NO_FATAL_FAILURE(d.UpdateSum(0, true)); // no summation: nothing, no report
    EXPECT_TRUE(calls.empty());
    const int sum = Add(FilterDiagramBase::SUMMATION);
    const int f = Add(FilterDiagramBase::LININTERP);
    for (auto& p : Pts(f))
        p.y = 1;
    d.RecomputeFilter(f, 0, true, false);
    Curve(f).resize(10); // an owner shortened a curve in place
    d.UpdateSum(0, true);
    EXPECT_EQ(Pts(sum).size(), 256u);
    EXPECT_EQ(Pts(sum)[200].y, 0.0f);
    EXPECT_EQ(calls.back(), Call(sum, 0, 0));
    Curve(sum).resize(3);
    d.UpdateSum(0, false);
    EXPECT_EQ(Curve(sum).size(), 3u);
}

TEST_F(BaseDiagram, RemovingAFilterTakesItsCurveAndUpdatesTheSum)
{
    const int sum = Add(FilterDiagramBase::SUMMATION);
    const int f = Add(FilterDiagramBase::LININTERP);
    for (auto& p : Pts(f))
        p.y = 2;
    d.RecomputeAll(false);
    const int curve = d.LinkedCurveOf(f);
    d.RemoveFilter(f);
    EXPECT_EQ(d.GetGraph(f), nullptr);
    EXPECT_EQ(d.GetGraph(curve), nullptr);
    for (const auto& p : Pts(sum))
        EXPECT_EQ(p.y, 0.0f);
    d.RemoveFilter(4711); // nothing
    EXPECT_EQ(d.GetGraphCount(), 2);
}

TEST_F(BaseDiagram, LinkCurveWithoutASummationZeroesButNeverEmptiesItsOwnRecord)
{
    // Linked to graph 0, which is itself: its points survive, zeroed.
    const int r = Add(FilterDiagramBase::LINREDUCT, -1, 0);
    ASSERT_EQ(r, 0);
    d.SetReduceGrid(r, 24000, 16);
    for (auto& p : Pts(r))
        p.y = 7;
    calls.clear();
    d.LinkCurve(-1, -1);
    ASSERT_EQ(Pts(r).size(), 16u);
    for (const auto& p : Pts(r))
        EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(calls, std::vector<Call>{Call(r, 0, 0)});

    // Linked to another graph: that one is emptied.
    FilterDiagramBase e{64};
    const int other = e.AddFilter(FilterDiagramBase::LININTERP, Qt::red, Qt::blue, 0, -1, true);
    const int r2 = e.AddFilter(FilterDiagramBase::LINREDUCT, Qt::red, Qt::blue, other, -1, true);
    e.LinkCurve(r2, -1);
    EXPECT_TRUE(e.GetGraph(other)->points.empty());
    EXPECT_EQ(e.GetGraph(r2)->points.size(), 256u);
}

TEST_F(BaseDiagram, LinkCurveSamplesTheSumOntoTheLinearGrid)
{
    // The reduction record linked to itself, as the FIR display adds it first.
    const int r = Add(FilterDiagramBase::LINREDUCT, -1, 0);
    const int sum = Add(FilterDiagramBase::SUMMATION);
    const int f = Add(FilterDiagramBase::LININTERP);
    d.SetReduceGrid(r, 16000, 32);
    for (auto& p : Pts(f))
        p.y = p.x < 1000 ? 6.0f : -3.0f;
    d.RecomputeAll(false);
    d.LinkCurve(r, sum);
    ASSERT_EQ(Pts(r).size(), 32u);
    EXPECT_EQ(Pts(r)[16].x, 8000.0f);
    EXPECT_NEAR(Pts(r)[16].y, -3.0f, 1e-4);
    EXPECT_NEAR(Pts(r)[0].y, 0.0f, 1e-6); // 1 Hz lies left of the grid
    EXPECT_TRUE(d.GetGraph(d.LinkedCurveOf(f))->visible);

    // Through a curve of its own: the same samples, and the curve hides.
    FilterDiagramBase e{256};
    const int es = e.AddFilter(FilterDiagramBase::SUMMATION, Qt::red, Qt::blue, 0, -1, true);
    const int ef = e.AddFilter(FilterDiagramBase::LININTERP, Qt::red, Qt::blue, 0, -1, true);
    const int ec = e.AddCurve(5, Qt::green);
    const int er = e.AddFilter(FilterDiagramBase::LINREDUCT, Qt::red, Qt::blue, ec, -1, true);
    e.SetReduceGrid(er, 16000, 32);
    for (auto& p : e.GetGraph(ef)->points)
        p.y = p.x < 1000 ? 6.0f : -3.0f;
    e.RecomputeAll(false);
    e.LinkCurve(er, es);
    const auto& ep = e.GetGraph(er)->points;
    ASSERT_EQ(ep.size(), 32u);
    for (size_t i = 0; i < ep.size(); ++i)
        EXPECT_NEAR(ep[i].y, Pts(r)[i].y, 1e-4) << i;
    EXPECT_FALSE(e.GetGraph(ec)->visible);
}

} // namespace
