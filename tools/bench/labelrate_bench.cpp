// Values per second that reach label objects through the dispatcher, beside
// the dispatcher's raw rate to a subscriber that does nothing, in one run.

#include "guiobjects/CLabelObj.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace labelrate_bench {

namespace {

constexpr uint32_t kDev = 7;
constexpr int kKeys = 100;
constexpr int kValues = 200000;

class NullSubscriber : public CDispatchObject0, public CDispatchObject<int> {
public:
    NullSubscriber() : CDispatchObject<int>(this) {}
    void OnDispatch(uint32_t, ObjectT<int>& o, uint32_t) override { sum += o.data[0]; }
    long long sum = 0;
};

uint32_t Key(int i)
{
    return ObjectKey::Make(3, static_cast<uint16_t>(i));
}

template <class Make> double Rate(CDispatchBase& d, Make make)
{
    std::vector<std::unique_ptr<CBase>> objects;
    std::vector<std::unique_ptr<NullSubscriber>> nulls;
    for (int i = 0; i < kKeys; ++i)
        make(i, objects, nulls);
    const auto t0 = std::chrono::steady_clock::now();
    for (int n = 0; n < kValues; ++n) {
        const uint32_t key = Key(n % kKeys);
        d.SetValue<int>(kDev, &key, std::vector<int>{n}, DF_FORCE, nullptr);
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return kValues / s;
}

} // namespace

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CDispatchBase d;
    auto list = std::make_unique<ObjectList>();
    for (int i = 0; i < kKeys; ++i) {
        auto o = std::make_unique<ObjectT<int>>(3, static_cast<uint16_t>(i));
        o->SetDtype(DT_GAIN);
        o->flags = OF_READABLE | OF_WRITEABLE;
        list->AddObject(Key(i), std::move(o));
    }
    d.SetObjectList(kDev, std::move(list));

    const double raw = Rate(d, [&](int i, auto&, auto& nulls) {
        auto s = std::make_unique<NullSubscriber>();
        s->SetDispatcher(&d);
        s->Subscribe(kDev, 3, static_cast<uint16_t>(i));
        nulls.push_back(std::move(s));
    });
    const double labels = Rate(d, [&](int i, auto& objects, auto&) {
        auto l = std::make_unique<CLabelObj<spec_dataobj::gain>>();
        l->SetDispatcher(&d);
        l->Init(kDev, CInit(15, 0, 0, "gain", 3, static_cast<uint16_t>(i)));
        l->RegisterAll();
        objects.push_back(std::move(l));
    });
    std::printf("%d values over %d keys, one subscriber per key:\n", kValues, kKeys);
    std::printf("  dispatcher to a do-nothing subscriber: %10.0f values/s\n", raw);
    std::printf("  dispatcher to gain label objects:      %10.0f values/s  (%.1f%% of the raw rate)\n", labels,
                100.0 * labels / raw);
    return 0;
}

} // namespace labelrate_bench
