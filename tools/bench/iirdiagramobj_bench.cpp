// The IIR diagram object bound to a device with 10 bands at 2048 points: the
// cost of recomputing every band and the sum, of one drag step as the user
// makes it (handle rules, the write with DF_OBJECT_ONLY to the model and its
// subscribers, the band's curve and the sum), and of one full repaint, beside
// a 16 ms frame.
#include "guiobjects/CIIRDiagramObj.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace iirdiagramobj_bench {

namespace {

constexpr uint16_t Eq = 50;
constexpr uint32_t Dev = 1;
constexpr int Bands = 10;
constexpr double FrameMicros = 16000.0;

double MicrosPer(int runs, const std::function<void()>& fn)
{
    fn(); // warm up
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        fn();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    return took.count() / runs;
}

std::unique_ptr<ObjectList> DeviceList()
{
    auto l = std::make_unique<ObjectList>();
    auto add = [&](uint16_t sid, int v, int lo, int hi) {
        auto o = std::make_unique<ObjectT<int>>(Eq, sid);
        o->data = {v};
        o->SetMin(lo);
        o->SetMax(hi);
        o->flags = OF_READABLE | OF_WRITEABLE;
        l->AddObject(ObjectKey::Make(Eq, sid), std::move(o));
    };
    for (int b = 0; b < Bands; ++b) {
        const uint16_t s = static_cast<uint16_t>(4 * b + 10);
        add(s, b % 3 == 0 ? 1 : (b % 3 == 1 ? 4 : 11), 0, 16); // peak, high shelf, low shelf with Q
        add(s + 1, 40 * (b + 1) * (b + 1), 20, 20000);
        add(s + 2, (b % 7 - 3) * 20, -150, 150);
        add(s + 3, 700 + 300 * b, 100, 20000);
    }
    return l;
}

} // namespace

int Main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    CDispatchBase d;
    d.SetObjectList(Dev, DeviceList());
    CIIRDiagramObj o;
    o.resize(800, 400);
    CInit r(22, 0x40000000u, 0x40000000u, "eq", Eq, 10);
    for (int b = 0; b < Bands; ++b)
        r.params.Add("Band", std::to_string(b));
    o.SetDispatcher(&d);
    o.Init(Dev, r);
    o.RegisterAll();
    std::printf("IIR diagram object: %zu bands, %d points per curve\n", o.GetBands().size(), o.pointcount);

    const double all = MicrosPer(200, [&] { o.RecomputeAll(false); });

    // One drag step of band 4's handle: the handle moves, the diagram reports
    // frequency and gain (two writes with DF_OBJECT_ONLY), the band's curve
    // and the sum are recomputed.
    const int id = CIIRDiagramObj::FilterId(4);
    const int index = o.FindGraph(id);
    int step = 0;
    const double drag = MicrosPer(2000, [&] {
        DiagramGraph* g = o.RecordAt(index);
        const DiagramPoint previous = g->points[0];
        g->points[0].x = 500.0f + static_cast<float>(step % 400);
        g->points[0].y = static_cast<float>(step % 20) * 0.5f - 5.0f;
        ++step;
        o.OnParamChanged(index, 0, &previous, CDiagram::K_MOUSELEFT);
    });
    std::vector<int> stored;
    d.GetValues<int>(Dev, ObjectKey::Make(Eq, 27), stored);

    QImage canvas(o.size(), QImage::Format_ARGB32_Premultiplied);
    const double paint = MicrosPer(50, [&] {
        o.InvalidateCache();
        QPainter p(&canvas);
        o.render(&p);
    });

    std::printf("recompute %d bands + sum at %d points: %8.1f us (%5.1f %% of a 16 ms frame)\n", Bands, o.pointcount,
                all, 100.0 * all / FrameMicros);
    std::printf("one drag step (rules, 2 model writes, band + sum): %8.1f us (%5.1f %% of a 16 ms frame)\n", drag,
                100.0 * drag / FrameMicros);
    std::printf("full repaint of the 800x400 diagram:            %8.1f us (%5.1f %% of a 16 ms frame)\n", paint,
                100.0 * paint / FrameMicros);
    std::printf("drag step + repaint:                             %8.1f us (%5.1f %% of a 16 ms frame)\n", drag + paint,
                100.0 * (drag + paint) / FrameMicros);
    std::printf("(last frequency written during the drag: %d Hz)\n", stored.empty() ? -1 : stored[0]);
    return 0;
}

} // namespace iirdiagramobj_bench
