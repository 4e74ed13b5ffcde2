// The beam-steering object bound to a device: one beam parameter published
// through the dispatcher (as the handler publishes what a device pushed) with
// the view recomputed and painted, beside the engine's computation alone; and
// a 255 x 255 monochrome picture loaded into the bitmap object and painted.
#include "guiobjects/CBeamStearing2Obj.h"
#include "guiobjects/CInit.h"
#include "guiobjects/CMonoBitmapObj.h"
#include "guiobjects/ObjectTypeMap.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace beambitmapobj_bench {

namespace {

constexpr uint32_t Dev = 1;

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
    auto addF = [&](uint16_t c, uint16_t s, size_t n) {
        auto o = std::make_unique<ObjectT<float>>(c, s);
        o->data.assign(n, 0.0f);
        o->SetMin(-1000.0f);
        o->SetMax(1000.0f);
        o->flags = OF_READABLE | OF_WRITEABLE;
        l->AddObject(ObjectKey::Make(c, s), std::move(o));
    };
    for (uint16_t s : {10, 11, 12, 13, 15, 17, 20, 21, 22, 23, 25, 27})
        addF(14, s, 1);
    auto bmp = std::make_unique<ObjectT<int>>(3, 40);
    bmp->data = {0};
    bmp->SetMaxCount(1 + 255 * 8);
    bmp->flags = OF_READABLE | OF_WRITEABLE;
    l->AddObject(ObjectKey::Make(3, 40), std::move(bmp));
    return l;
}

} // namespace

int Main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CDispatchBase d;
    d.SetObjectList(Dev, DeviceList());

    CBeamStearing2Obj beam;
    beam.SetDispatcher(&d);
    beam.Init(Dev, CInit(OT_BEAMV2, 0, 0, "beam", 14, 10));
    beam.RegisterAll();
    beam.resize(800, 600);
    beam.SetElementCount(0, 16);
    beam.SetElementCount(1, 16);
    QImage target(800, 600, QImage::Format_ARGB32);
    const uint32_t tilt = ObjectKey::Make(14, 12);
    float deg = 0.0f;
    const int runs = 20;
    const double pushed = MicrosPer(runs, [&] {
        deg = deg > 20.0f ? -20.0f : deg + 1.0f;
        d.SetValue<float>(Dev, &tilt, std::vector<float>{deg}, 0, nullptr);
        QPainter p(&target);
        beam.render(&p);
    });
    const double engine = MicrosPer(200, [&] {
        deg = deg > 20.0f ? -20.0f : deg + 1.0f;
        beam.SetTilt(0, deg);
        beam.Compute(0);
        beam.Compute(1);
    });
    std::printf("beam: tilt published -> view recomputed and painted (800x600): %.1f us; engine alone (2 arrays): "
                "%.1f us\n",
                pushed, engine);

    CMonoBitmapObj bmp;
    bmp.SetDispatcher(&d);
    CInit r(OT_MONOBITMAP, 0, 0, "bmp", 3, 40);
    r.params.Add("BitmapSize", "255,255");
    r.params.Add("UNIT", "2");
    bmp.Init(Dev, r);
    bmp.RegisterAll();
    bmp.resize(bmp.sizeHint());
    std::vector<int> picture(1 + 255 * 8, 0x5A5AA5A5);
    picture[0] = 0x4D30FFFF;
    const uint32_t key = ObjectKey::Make(3, 40);
    QImage canvas(bmp.size(), QImage::Format_ARGB32);
    const double set = MicrosPer(50, [&] {
        picture[1] ^= 1;
        d.SetValue<int>(Dev, &key, picture, 0, nullptr);
    });
    const double painted = MicrosPer(50, [&] {
        picture[1] ^= 1;
        d.SetValue<int>(Dev, &key, picture, 0, nullptr);
        QPainter p(&canvas);
        bmp.render(&p);
    });
    std::printf("bitmap 255x255 (%dx%d px): value set %.1f us; set and painted %.1f us\n", bmp.width(), bmp.height(),
                set, painted);
    return 0;
}

} // namespace beambitmapobj_bench
