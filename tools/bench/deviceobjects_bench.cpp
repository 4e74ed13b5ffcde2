// Repainting the device objects of a sheet: 200 amplifier objects with
// pictures on the editor's canvas at 100 px/m, rendered whole, against a
// plain QPainter loop that draws the same 200 pictures into the same
// rectangles, in the same run. Runs offscreen.
#include "deviceview/ui/AmpCtrl.h"
#include "deviceview/ui/DParentCtrl.h"
#include "model/CDispatchBase.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace deviceobjects_bench {

namespace {

constexpr int Objects = 200;
constexpr int Rounds = 50;

double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A device front of 483 x 88 mm with a little detail, shaded per object.
QImage Front(int i)
{
    QImage img(483, 88, QImage::Format_ARGB32_Premultiplied);
    img.fill(qRgb(40 + i % 150, 40, 60));
    QPainter p(&img);
    p.setPen(Qt::white);
    for (int x = 10; x < 470; x += 30)
        p.drawRect(x, 20, 20, 48);
    return img;
}

} // namespace

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetViewScale(100.0f);
    CDispatchBase dispatch;
    DParentCtrl canvas;
    canvas.SetSheetSize(10, 10);
    canvas.resize(1000, 1000);
    std::vector<std::unique_ptr<AmpCtrl>> objects;
    std::vector<QImage> pictures;
    std::vector<QRect> rects;
    for (int i = 0; i < Objects; ++i) {
        pictures.push_back(Front(i));
        auto amp = std::make_unique<AmpCtrl>(&dispatch, pictures.back(), 0);
        // Twenty columns of ten, each 0.483 x 0.088 m.
        amp->logicalRect = LogicalRect{0.5f * (i % 20), 0.5f * (i % 20) + 0.483f, 0.9f * (i / 20) + 0.2f,
                                       0.9f * (i / 20) + 0.288f};
        canvas.Add(*amp);
        amp->UpdateRect();
        rects.push_back(amp->geometry());
        objects.push_back(std::move(amp));
    }
    canvas.show();
    QImage target(canvas.size(), QImage::Format_ARGB32_Premultiplied);

    // Warm both paths once.
    canvas.render(&target);
    auto objectsRound = [&] {
        target.fill(Qt::white);
        canvas.render(&target);
    };
    auto plainRound = [&] {
        target.fill(Qt::white);
        QPainter p(&target);
        for (int i = 0; i < Objects; ++i)
            p.drawImage(rects[static_cast<std::size_t>(i)], pictures[static_cast<std::size_t>(i)]);
    };
    plainRound();

    auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < Rounds; ++r)
        objectsRound();
    const double viewMs = Ms(std::chrono::steady_clock::now() - t0) / Rounds;

    t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < Rounds; ++r)
        plainRound();
    const double plainMs = Ms(std::chrono::steady_clock::now() - t0) / Rounds;

    // The same with every device announcing itself (orange silhouettes).
    for (auto& o : objects)
        o->notifying = true;
    objectsRound();
    t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < Rounds; ++r)
        objectsRound();
    const double notifyMs = Ms(std::chrono::steady_clock::now() - t0) / Rounds;

    std::printf("device objects repaint: %d objects with pictures at 100 px/m, %d rounds\n", Objects, Rounds);
    std::printf("  canvas with the objects (sheet grid included): %8.3f ms per repaint\n", viewMs);
    std::printf("  same, every object an orange silhouette:       %8.3f ms per repaint\n", notifyMs);
    std::printf("  plain QPainter loop of the same 200 images:    %8.3f ms per repaint\n", plainMs);
    std::printf("  ratio objects / plain:                         %8.2f\n", plainMs > 0 ? viewMs / plainMs : 0.0);
    return 0;
}

} // namespace deviceobjects_bench
