// A 512-magnitude FIR response arriving through the dispatcher: the FIR
// diagram object rebuilding its points and painting, beside the dispatcher's
// delivery of the same vector to a subscriber that does nothing; and the FIR
// viewer's transform of 4096 taps beside a plain DFT of the same taps, in one
// run. Prints its figures; asserts nothing.

#include "guiobjects/CFIRDiagramObj.h"
#include "guiobjects/CFirViewerObj.h"
#include "guiobjects/ObjectTypeMap.h"
#include "model/CDispatchBase.h"
#include "model/DispatchFlags.h"
#include "model/ObjectKey.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

namespace firdiagram_bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kDev = 7;
constexpr uint16_t kFir = 40;
constexpr int kRounds = 400;
constexpr int kTaps = 4096;

double Us(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

class NullSubscriber : public CDispatchObject0, public CDispatchObject<float> {
public:
    NullSubscriber() : CDispatchObject<float>(this) {}
    ~NullSubscriber() override { StopDispatch(); }
    void OnDispatch(uint32_t, ObjectT<float>& o, uint32_t) override { sum += o.data[0]; }
    double sum = 0;
};

std::vector<float> Response(int round)
{
    std::vector<float> m(512);
    for (size_t k = 0; k < m.size(); ++k)
        m[k] = 1.0f + 0.5f * std::sin(static_cast<float>(k + round) / 30.0f);
    return m;
}

// Sends kRounds vectors (the count alternating when `relayout`, so that every
// one re-lays the points) and returns microseconds per vector.
template <class After> double Deliver(CDispatchBase& d, bool relayout, After after)
{
    const uint32_t key = ObjectKey::Make(kFir, 101);
    const auto t0 = Clock::now();
    for (int r = 0; r < kRounds; ++r) {
        std::vector<float> m = Response(r);
        if (relayout && (r & 1))
            m.resize(511);
        d.SetValue<float>(kDev, &key, m, DF_FORCE, nullptr);
        after();
    }
    return Us(Clock::now() - t0) / kRounds;
}

std::vector<float> PlainDftDb(const std::vector<float>& x)
{
    const size_t n = x.size();
    std::vector<float> out(n / 2);
    for (size_t k = 0; k < n / 2; ++k) {
        double re = 0, im = 0;
        for (size_t t = 0; t < n; ++t) {
            const double a = -2.0 * std::numbers::pi * static_cast<double>(k * t % n) / static_cast<double>(n);
            re += x[t] * std::cos(a);
            im += x[t] * std::sin(a);
        }
        const double m = std::sqrt(re * re + im * im);
        out[k] = m > 0 ? static_cast<float>(20 * std::log10(m)) : -4000.0f;
    }
    return out;
}

} // namespace

int Main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    CDispatchBase d;
    auto list = std::make_unique<ObjectList>();
    auto mag = std::make_unique<ObjectT<float>>(kFir, 101);
    mag->flags = OF_READABLE | OF_WRITEABLE;
    mag->SetMaxCount(1024);
    list->AddObject(ObjectKey::Make(kFir, 101), std::move(mag));
    d.SetObjectList(kDev, std::move(list));

    double alone = 0;
    {
        NullSubscriber s;
        s.SetDispatcher(&d);
        s.Subscribe(kDev, kFir, 101);
        alone = Deliver(d, false, [] {});
    }

    CFIRDiagramObj o;
    o.resize(800, 400);
    o.SetDispatcher(&d);
    o.Init(kDev, CInit(OT_FIRDIAGRAM, PackPos(ALIGN_LEFT, 0, 800), PackPos(ALIGN_LEFT, 0, 400), "fir", kFir, 1));
    o.RegisterAll();
    QImage canvas(800, 400, QImage::Format_ARGB32_Premultiplied);
    auto paint = [&] {
        QPainter p(&canvas);
        o.render(&p);
    };
    const double applied = Deliver(d, false, [] {});
    const double painted = Deliver(d, false, paint);
    const double relaid = Deliver(d, true, paint);

    std::printf("FIR response of 512 magnitudes arriving (%d vectors each, us per vector):\n", kRounds);
    std::printf("  dispatcher delivery to a subscriber that does nothing   %9.1f\n", alone);
    std::printf("  FIR diagram object: points set from the magnitudes      %9.1f\n", applied);
    std::printf("  ... and the diagram painted (800 x 400)                 %9.1f\n", painted);
    std::printf("  ... with every other vector re-laying the points         %9.1f\n", relaid);

    std::vector<float> taps(kTaps);
    for (int k = 0; k < kTaps; ++k)
        taps[k] = std::exp(-static_cast<float>(k) / 300.0f) * std::cos(static_cast<float>(k) * 0.3f);
    float bin = 0;
    constexpr int kFftRounds = 50;
    auto t0 = Clock::now();
    std::vector<float> fast;
    for (int r = 0; r < kFftRounds; ++r)
        fast = CFirViewerObj::ResponseDb(taps, 96000, bin);
    const double fft = Us(Clock::now() - t0) / kFftRounds;
    t0 = Clock::now();
    const std::vector<float> slow = PlainDftDb(taps);
    const double dft = Us(Clock::now() - t0);
    double worst = 0;
    for (size_t k = 0; k < slow.size() && k < fast.size(); ++k)
        if (slow[k] > -100)
            worst = std::max(worst, static_cast<double>(std::fabs(slow[k] - fast[k])));
    std::printf("FIR viewer, %d taps (%zu points, %.4f Hz apart):\n", kTaps, fast.size(), bin);
    std::printf("  viewer's transform (FFT, magnitudes, dB)   %12.1f us\n", fft);
    std::printf("  plain DFT of the same taps                 %12.1f us  (%.0fx)\n", dft, dft / fft);
    std::printf("  largest difference above -100 dB           %12.5f dB\n", worst);
    return 0;
}

} // namespace firdiagram_bench
