#include "controls/CDiagram.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);

std::vector<DiagramPoint> Points(std::initializer_list<std::pair<float, float>> xy)
{
    std::vector<DiagramPoint> out;
    for (auto [x, y] : xy)
        out.emplace_back(x, y);
    return out;
}

struct Diagram : ::testing::Test {
    CDiagram d;
    void SetUp() override
    {
        d.resize(400, 300);
        const float r[4] = {0, 100, 10, -10};
        ASSERT_EQ(d.SetRange(r, true), 0);
    }
    QImage Shot() { return d.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QPoint Px(float x, float y)
    {
        PixelPoint p;
        d.ToPixel(DiagramPoint(x, y), p, false);
        return {p.x, p.y};
    }
    // Some pixel within `radius` of (x, y) has the colour.
    static bool Near(const QImage& img, QPoint at, const QColor& c, int radius = 1)
    {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const QPoint p = at + QPoint(dx, dy);
                if (img.rect().contains(p) && img.pixelColor(p) == c)
                    return true;
            }
        return false;
    }
    static int Count(const QImage& img, const QColor& c)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y) == c;
        return n;
    }
};

TEST_F(Diagram, GraphIdsAreUniqueAndBadGraphsAreRefused)
{
    EXPECT_EQ(d.AddGraph(Points({{1, 1}}), Red, 1, true), 0);
    EXPECT_EQ(d.AddGraph(Points({{1, 1}}), Red, 1, true, 0), 1); // 0 taken: next free
    EXPECT_EQ(d.AddGraph(Points({{1, 1}}), Red, 1, true, 5), 5);
    EXPECT_EQ(d.AddGraph(Points({{1, 1}}), Red, 1, true, -1), 3); // three graphs: starts at 3
    EXPECT_EQ(d.AddGraph(Points({{1, 1}}), Red, 1, true, 3), 4);
    EXPECT_EQ(d.AddGraph(Points({{1, 1}}), Red, 1, true, 4), 6); // 4 and 5 taken
    EXPECT_EQ(d.GetGraphCount(), 6);
    EXPECT_EQ(d.GetGraph(5)->name, "5");
    EXPECT_EQ(d.GetGraph(5)->handlesize, 0);
    EXPECT_EQ(d.GetGraph(5)->linecolor, Red);

    for (int lw : {11, -11, 100})
        EXPECT_EQ(d.AddGraph(Points({{1, 1}}), Red, lw, true), -1) << lw;
    for (int lw : {10, -10})
        EXPECT_GE(d.AddGraph(Points({{1, 1}}), Red, lw, true), 0) << lw;
    const float y[3] = {1, 2, 3};
    EXPECT_EQ(d.AddGraph(y, -1, 1, Red, 1, true), -1);
    EXPECT_EQ(d.AddGraph(nullptr, 2, 1, Red, 1, true), -1);
    EXPECT_EQ(d.AddGraph(y, 11, 1, Red, 11, true), -1);
    EXPECT_EQ(d.GetGraphCount(), 8);

    const int id = d.AddGraph(y, 3, 0.5f, Blue, 2, true, 100);
    ASSERT_EQ(id, 100);
    const DiagramGraph* g = d.GetGraph(100);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->points.size(), 3u);
    EXPECT_EQ(g->points[2].x, 1.0f);
    EXPECT_EQ(g->points[2].y, 3.0f);
    EXPECT_EQ(g->points[2].flags, 6u);
    EXPECT_EQ(g->name, "");
    EXPECT_EQ(g->linewidth, 2);

    EXPECT_EQ(d.GetGraph(77), nullptr);
    EXPECT_EQ(d.RemoveGraph(77, true), -1);
    EXPECT_EQ(d.SetGraphName(77, "x"), -1);
    EXPECT_EQ(d.SetGraphHandleSize(77, 3), -1);
    EXPECT_EQ(d.SetGraphLineWidth(77, 3, true), -1);
    d.SetGraphHandles(77, true, false, false); // ignored

    EXPECT_EQ(d.SetGraphName(100, "Band"), 100);
    EXPECT_EQ(g->name, "Band");
    EXPECT_EQ(d.SetGraphLineWidth(100, 3, true), 0);
    EXPECT_EQ(g->handlesize, 11);
    EXPECT_EQ(d.SetGraphHandleSize(100, 4), 0);
    EXPECT_EQ(g->handlesize, 4);
    d.SetGraphHandles(100, true, false, true);
    EXPECT_TRUE(g->handles);
    EXPECT_FALSE(g->movex);
    EXPECT_TRUE(g->movey);
}

TEST_F(Diagram, RemovingGraphsShiftsIndexesAndDropsTheSelection)
{
    for (int i = 0; i < 3; ++i)
        d.AddGraph(Points({{1, 1}, {2, 2}}), Red, 1, true);
    d.selection = {QPoint(2, 1), QPoint(1, 0)};
    d.active = 0;
    EXPECT_EQ(d.RemoveGraph(1, true), 1);
    EXPECT_EQ(d.FindGraph(2), 1);
    EXPECT_TRUE(d.selection.empty());
    EXPECT_EQ(d.active, -1);
    d.selection = {QPoint(0, 0)};
    d.active = 0;
    EXPECT_EQ(d.ClearGraphs(true), 0);
    EXPECT_EQ(d.GetGraphCount(), 0);
    EXPECT_TRUE(d.selection.empty());
    EXPECT_EQ(d.active, -1);
}

TEST_F(Diagram, GraphWithoutLineOrHandlesDrawsNothing)
{
    const QImage empty = Shot();
    const int id = d.AddGraph(Points({{50, 0}, {20, 5}}), Red, 0, true);
    EXPECT_EQ(Shot(), empty);
    // The same points with handles: squares of the graph's colour.
    d.SetGraphHandleSize(id, 8);
    const QImage withHandles = Shot();
    EXPECT_EQ(Count(withHandles, Red), 2 * 8 * 8);
    EXPECT_EQ(withHandles.pixelColor(Px(50, 0)), Red);
    // A point whose handle flag is off, or outside the range, gets none.
    d.GetGraph(id)->points[0].flags &= ~DiagramPoint::Handle;
    d.GetGraph(id)->points[1].y = 50;
    d.InvalidateCache();
    EXPECT_EQ(Shot(), empty);
}

TEST_F(Diagram, LineWithoutHandlesDrawsTheLineAndTheFirstLabelOnly)
{
    auto pts = Points({{10, 0}, {50, 0}, {90, 0}});
    for (auto& p : pts)
        p.flags |= DiagramPoint::LabelX;
    d.AddGraph(pts, Red, 1, true);
    const QImage img = Shot();
    EXPECT_TRUE(Near(img, Px(30, 0), Red, 0));
    EXPECT_TRUE(Near(img, Px(70, 0), Red, 0));
    // Only the first point's label "10" is drawn, above and left of it.
    const QColor text = d.style->text;
    auto textAbove = [&](float x) {
        const QPoint at = Px(x, 0);
        int n = 0;
        for (int y = at.y() - 30; y < at.y() - 2; ++y)
            for (int xx = at.x() - 4; xx < at.x() + 30; ++xx)
                n += img.pixelColor(xx, y) == text;
        return n;
    };
    EXPECT_GT(textAbove(10), 0);
    EXPECT_EQ(textAbove(50), 0);
    EXPECT_EQ(textAbove(90), 0);
    // No handle squares: the line is one pixel high.
    const QPoint mid = Px(50, 0);
    EXPECT_NE(img.pixelColor(mid + QPoint(0, 2)), Red);
    EXPECT_NE(img.pixelColor(mid - QPoint(0, 2)), Red);
}

TEST_F(Diagram, LineRunsToOnePointOutsideButSkipsLongerExcursions)
{
    // One point above the range: the line goes out to it and back in.
    d.AddGraph(Points({{10, 5}, {30, 20}, {50, 5}}), Red, 3, true);
    // Two points above the range: out to the first, then resumed at the next
    // inside point without a segment leading to it.
    d.AddGraph(Points({{60, -5}, {70, 20}, {80, 20}, {90, -5}}), Blue, 3, true);
    const QImage img = Shot();
    EXPECT_TRUE(Near(img, Px(15, 8.75f), Red));  // first segment, rising
    EXPECT_TRUE(Near(img, Px(45, 8.75f), Red));  // back in from the single outside point
    EXPECT_TRUE(Near(img, Px(62, 0), Blue));     // out to the first outside point
    EXPECT_FALSE(Near(img, Px(88, 0), Blue, 2)); // no segment back in
    EXPECT_FALSE(Near(img, Px(75, 9.5f), Blue, 2));
}

TEST_F(Diagram, SegmentFlagAndPointsWithoutPixel)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto pts = Points({{10, 0}, {30, 0}, {50, nan}, {70, 0}, {90, 0}});
    pts[1].flags &= ~DiagramPoint::Segment; // no segment 10 -> 30
    d.AddGraph(pts, Red, 3, true);
    const QImage img = Shot();
    EXPECT_FALSE(Near(img, Px(20, 0), Red));
    EXPECT_FALSE(Near(img, Px(40, 0), Red)); // NaN breaks the line on both sides
    EXPECT_FALSE(Near(img, Px(60, 0), Red));
    EXPECT_TRUE(Near(img, Px(80, 0), Red));
}

TEST_F(Diagram, LineWithHandlesMarksInsidePointsAndTheSelectionWhileFocused)
{
    const int id = d.AddGraph(Points({{20, 0}, {50, 0}, {80, 50}}), Red, 1, true);
    d.SetGraphHandleSize(id, 8);
    d.GetGraph(id)->linecolor = Blue;
    d.InvalidateCache();
    QImage img = Shot();
    // Segments are drawn point by point before each handle: the line runs
    // over earlier handles, so the squares are probed off the line.
    EXPECT_EQ(img.pixelColor(Px(20, 0) + QPoint(3, 3)), Red);
    EXPECT_EQ(img.pixelColor(Px(50, 0) + QPoint(-3, 3)), Red);
    EXPECT_TRUE(Near(img, Px(35, 0), Blue, 0));
    // The third point lies outside: a segment towards it, no handle.
    EXPECT_GT(Count(img, Red), 2 * 8 * 6);
    EXPECT_LE(Count(img, Red), 2 * 8 * 8);
    EXPECT_TRUE(Near(img, Px(53, 5), Blue, 1));

    // The selection mark (a square of background) shows only with the focus.
    const QPoint mark = Px(50, 0) + QPoint(-1, 1);
    d.selection = {QPoint(0, 1)};
    d.InvalidateCache();
    EXPECT_EQ(Shot().pixelColor(mark), Red);
    d.show();
    d.activateWindow();
    d.setFocus();
    QApplication::processEvents();
    if (!d.hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    img = Shot();
    EXPECT_EQ(img.pixelColor(mark), d.style->background);
    EXPECT_EQ(img.pixelColor(Px(50, 0) + QPoint(3, 3)), Red);
    EXPECT_EQ(img.pixelColor(Px(20, 0) + QPoint(-1, 1)), Red);
    d.hide();
}

TEST_F(Diagram, LogarithmicYAxisHasYmaxAtTheTop)
{
    const float r[4] = {0, 100, 1000, 1};
    d.SetRange(r, false);
    d.SetLogY(true);
    const int id = d.AddGraph(Points({{50, 100}, {50, 10}}), Red, 0, true);
    d.SetGraphHandleSize(id, 4);
    const QImage img = Shot();
    const PixelRect& p = d.plot;
    ASSERT_GT(p.Height(), 100);
    // Three decades from the top: 100 a third down, 10 two thirds down.
    EXPECT_TRUE(Near(img, QPoint(d.XToPixel(p, 50), p.top + p.Height() / 3), Red));
    EXPECT_TRUE(Near(img, QPoint(d.XToPixel(p, 50), p.top + 2 * p.Height() / 3), Red));
    EXPECT_EQ(d.YToPixel(p, 1000), p.top);
    EXPECT_EQ(d.YToPixel(p, 1), p.bottom);
    // The y labels are the powers of ten, on the left of the plot.
    ASSERT_FALSE(d.yticks.empty());
    EXPECT_EQ(d.yticks.front().label, "1");
}

TEST_F(Diagram, RepaintsDrawTheCachedPictureUntilSomethingChanges)
{
    const int id = d.AddGraph(Points({{10, 0}, {90, 0}}), Red, 3, true);
    const QImage before = Shot();
    // Points changed in place without telling the diagram: still the old picture.
    d.GetGraph(id)->points[1].y = 8;
    EXPECT_EQ(Shot(), before);
    d.InvalidateCache();
    const QImage moved = Shot();
    EXPECT_NE(moved, before);
    // Each kind of change drops the cache.
    const float r[4] = {0, 200, 10, -10};
    d.SetRange(r, false);
    const QImage ranged = Shot();
    EXPECT_NE(ranged, moved);
    d.SetLogX(true);
    EXPECT_NE(Shot(), ranged);
    d.SetLogX(false);
    d.resize(300, 200);
    EXPECT_EQ(Shot().size(), QSize(300, 200));
    const QImage small = Shot();
    d.SetGraphLineWidth(id, 6, false);
    EXPECT_NE(Shot(), small);
}

TEST_F(Diagram, CursorsAreDrawnWhenShownAndNeverPrinted)
{
    d.xcursors[0].value = 25;
    d.InvalidateCache();
    const QColor text = d.style->text;
    const PixelRect& p = d.plot;
    QImage img = Shot();
    const int x = d.XToPixel(p, 25);
    const int midY = d.YToPixel(p, 1); // between two grid lines
    EXPECT_NE(img.pixelColor(x, midY), text);
    d.showcursors = true;
    d.InvalidateCache();
    img = Shot();
    EXPECT_EQ(img.pixelColor(x, midY), text);
    // Twice the grid width.
    EXPECT_TRUE(img.pixelColor(x - 1, midY) == text || img.pixelColor(x + 1, midY) == text);

    const QImage printed = d.RenderPrintImage();
    const QColor bg = d.style->background;
    const QColor inverted(255 - bg.red(), 255 - bg.green(), 255 - bg.blue());
    EXPECT_EQ(printed.pixelColor(x, midY), inverted);
    EXPECT_EQ(printed.pixelColor(p.right - 5, midY + 3), inverted);
}

TEST_F(Diagram, PrintoutInvertsTheStyleButNotTheGraphs)
{
    d.AddGraph(Points({{10, 0}, {90, 0}}), Red, 3, true);
    const QImage screen = Shot();
    const QImage printed = d.RenderPrintImage();
    ASSERT_EQ(printed.size(), screen.size());
    auto inv = [](QColor c) { return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()); };
    int compared = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QColor s = screen.pixelColor(x, y);
            const QColor q = printed.pixelColor(x, y);
            if (s == Red) {
                EXPECT_EQ(q, Red);
            } else if (s == d.style->background || s == d.style->grid || s == d.style->text) {
                EXPECT_EQ(q, inv(s)) << x << "," << y;
                ++compared;
            }
        }
    EXPECT_GT(compared, screen.width() * screen.height() / 2);
}

struct PrintProbe : CDiagram {
    bool accept = false;
    QString file;
    int dialogs = 0;
    bool ExecutePrintDialog(QPrinter& printer) override
    {
        ++dialogs;
        EXPECT_EQ(printer.docName(), title);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return accept;
    }
};

TEST(DiagramPrint, ConfirmedDialogPrintsOnePageCancelledPrintsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrintProbe d;
    d.resize(400, 300);
    d.title = "Response";
    const float r[4] = {10, 20000, 20, -60};
    d.SetRange(r, true);
    d.AddGraph(Points({{100, 0}, {1000, -10}}), Red, 2, true);

    d.file = dir.filePath("cancelled.pdf");
    d.accept = false;
    d.PrintGraphs();
    EXPECT_EQ(d.dialogs, 1);
    EXPECT_FALSE(QFile::exists(d.file));

    d.file = dir.filePath("printed.pdf");
    d.accept = true;
    d.PrintGraphs();
    EXPECT_EQ(d.dialogs, 2);
    QFile pdf(d.file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
}

TEST_F(Diagram, PaintWaitsForTheTickLock)
{
    // The axes dialog builds tick lists under the lock from its own code
    // path; a paint in between must not read them half-built.
    std::promise<void> locked;
    std::atomic<bool> released{false};
    std::thread other([&] {
        std::lock_guard<std::mutex> guard(d.lock);
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        released = true;
    });
    locked.get_future().wait();
    d.InvalidateCache();
    d.grab();
    EXPECT_TRUE(released.load());
    other.join();
}

TEST_F(Diagram, PlotLeavesRoomForTheLongestYLabel)
{
    // y ticks -10 ... 10: the longest labels are "-10" (the later one wins a tie).
    const PixelRect p = d.ComputePlotRect(QSize(400, 300));
    const QFontMetrics fm(d.font);
    EXPECT_EQ(p.left, fm.horizontalAdvance("-10") + 2);
    EXPECT_EQ(p.top, 0);
    EXPECT_EQ(p.right, 399);
    EXPECT_EQ(p.bottom, 300 - fm.height());
    CDiagram fresh; // no ticks yet
    const PixelRect f = fresh.ComputePlotRect(QSize(400, 300));
    EXPECT_EQ(f.left, 2);
    EXPECT_EQ(f.bottom, 300);
}

TEST(DiagramDestruction, CallsNoCallback)
{
    int calls = 0;
    auto d = std::make_unique<CDiagram>();
    d->WhenCursor = [&] { ++calls; };
    d->WhenMode = [&](int) { ++calls; };
    d->WhenRelease = [&](int, int, const DiagramPoint&, uint32_t) { ++calls; };
    d->WhenDrag = [&](int, int, const DiagramPoint&, uint32_t) { ++calls; };
    d->AddGraph(Points({{1, 1}}), Red, 1, true);
    d->selection = {QPoint(0, 0)};
    d->active = 0;
    d->show();
    d->setFocus();
    QApplication::processEvents();
    d.reset();
    EXPECT_EQ(calls, 0);
}

TEST(HsvToRgbQt, MatchesAnIndependentConversion)
{
    for (float s : {0.25f, 0.5f, 1.0f})
        for (float v : {0.5f, 1.0f})
            for (int h2 = 0; h2 < 720; ++h2) {
                const float h = h2 / 2.0f;
                const QColor c = ToQColor(HsvToRgb(h, s, v));
                const QColor ref = QColor::fromHsvF(h / 360.0f, s, v);
                EXPECT_NEAR(c.red(), ref.red(), 1) << h << " " << s << " " << v;
                EXPECT_NEAR(c.green(), ref.green(), 1) << h << " " << s << " " << v;
                EXPECT_NEAR(c.blue(), ref.blue(), 1) << h << " " << s << " " << v;
            }
}

} // namespace
