// Repaint of the device view's sheet: 500 objects and the metre grid at
// 100 px/m after the whole selection was moved by the arrow keys' 5 pixels,
// against painting the same background, grid lines and 500 rectangles with a
// plain QPainter loop into an image of the same size, in the same run.
#include "BenchUtil.h"

#include "deviceview/ui/DCtrl.h"
#include "deviceview/ui/DParentCtrl.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace deviceview_bench {

namespace {

constexpr int Objects = 500;
constexpr int Runs = 40;

// An object that draws what the view's boxes draw: a filled rectangle with an outline.
class Box : public DCtrl {
public:
    explicit Box(LogicalRect r) : DCtrl(-1)
    {
        movable = selectable = true;
        logicalRect = r;
        UpdateRect();
    }
    std::string GetTypeKeyword() const override { return "Box"; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(230, 230, 200));
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

LogicalRect Slot(int i)
{
    const float x = 0.4f * static_cast<float>(i % 25);
    const float y = 0.5f * static_cast<float>(i / 25);
    return LogicalRect{x + 0.05f, x + 0.35f, y + 0.05f, y + 0.25f};
}

} // namespace

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    SetViewScale(100.0f);

    DParentCtrl canvas;
    canvas.SetSheetSize(10.0, 10.0);
    canvas.resize(1000, 1000);
    std::vector<std::unique_ptr<Box>> boxes;
    DParentCtrl::Selection all;
    for (int i = 0; i < Objects; ++i) {
        boxes.push_back(std::make_unique<Box>(Slot(i)));
        canvas.Add(*boxes.back());
        all.emplace_back(boxes.back().get());
    }
    canvas.show();
    canvas.SelectObjects(&all);
    QImage shown(canvas.size(), QImage::Format_ARGB32_Premultiplied);

    // The sheet: a selection move, then the repaint of everything.
    int step = 5;
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < Runs; ++r) {
        canvas.MoveSelection(QPoint(step, 0));
        canvas.SyncGroupFrame();
        step = -step;
        canvas.render(&shown);
    }
    const double sheetMs = bench::Ms(std::chrono::steady_clock::now() - start) / Runs;

    // The same pixels from a plain loop.
    QImage plain(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    start = std::chrono::steady_clock::now();
    for (int r = 0; r < Runs; ++r) {
        QPainter p(&plain);
        p.fillRect(plain.rect(), QColor(192, 192, 192));
        p.setPen(QColor(178, 178, 178));
        for (int k = 0; k < 10; ++k) {
            p.drawLine(k * 100, 0, k * 100, 1000);
            p.drawLine(0, k * 100, 1000, k * 100);
        }
        for (int i = 0; i < Objects; ++i) {
            const DRectI px = ToPixels(Slot(i), 100.0f);
            const QRect q(px.left + (r % 2 ? 5 : 0), px.top, px.Width(), px.Height());
            p.fillRect(q, QColor(230, 230, 200));
            p.setPen(Qt::black);
            p.drawRect(q.adjusted(0, 0, -1, -1));
        }
    }
    const double plainMs = bench::Ms(std::chrono::steady_clock::now() - start) / Runs;

    std::printf("device view sheet, %d objects, grid 1 m at 100 px/m, 1000x1000 px, %d runs\n", Objects, Runs);
    std::printf("  move selection by 5 px + repaint: %8.3f ms\n", sheetMs);
    std::printf("  plain QPainter loop, same pixels: %8.3f ms\n", plainMs);
    std::printf("  ratio: %.1f\n", plainMs > 0 ? sheetMs / plainMs : 0.0);
    boxes.clear(); // before the canvas
    return 0;
}

} // namespace deviceview_bench
