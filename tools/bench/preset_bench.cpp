// The preset list's work when a device reports its presets: the time from the
// slot table's arrival (all 99 slots used) until the last of the 99 x 3 names
// the list asks for is shown, the device answering each request at once;
// beside it one rebuild of the full list.

#include "guiobjects/CPresetObj.h"
#include "guiobjects/ObjectTypeMap.h"
#include "model/CDispatchBase.h"
#include "model/DispatchFlags.h"
#include "model/ObjectKey.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace preset_bench {

namespace {

constexpr uint32_t kDev = 7;

// Stands where the device handler stands: every read request the list makes
// is remembered and answered afterwards with the slot's name.
class Device : public CDispatchObject0, public CDispatchObject<char>, public CDispatchObject<int> {
public:
    Device() : CDispatchObject<char>(this), CDispatchObject<int>(this) {}
    void OnDispatch(uint32_t, ObjectT<char>& o, uint32_t flags) override
    {
        if (flags == DF_PRESET_READ && o.id == 9)
            asked.push_back(o.GetKey());
    }
    void OnDispatch(uint32_t, ObjectT<int>&, uint32_t) override {}
    std::vector<uint32_t> asked;
};

std::unique_ptr<ObjectList> List()
{
    auto l = std::make_unique<ObjectList>();
    for (uint16_t sid : {10, 11, 12, 13}) {
        auto o = std::make_unique<ObjectT<int>>(5, sid);
        o->data = {0};
        o->flags = OF_READABLE | OF_WRITEABLE;
        l->AddObject(ObjectKey::Make(5, sid), std::move(o));
    }
    auto t = std::make_unique<ObjectT<char>>(5, 15);
    t->data.assign(100, 0);
    t->flags = OF_READABLE;
    l->AddObject(ObjectKey::Make(5, 15), std::move(t));
    for (int k = 1; k <= 99; ++k)
        for (int base : {9, 399, 499}) {
            auto n = std::make_unique<ObjectT<char>>(9, static_cast<uint16_t>(k + base));
            n->data.assign(16, 0);
            n->flags = OF_READABLE | OF_WRITEABLE;
            l->AddObject(ObjectKey::Make(9, static_cast<uint16_t>(k + base)), std::move(n));
        }
    return l;
}

double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CDispatchBase d;
    d.SetObjectList(kDev, List());
    Device device;
    device.SetDispatcher(&d);
    device.Subscribe(kDev, 0xFFFF, 0xFFFF);

    constexpr int kRounds = 20;
    double arrival = 0, rebuild = 0;
    size_t asked = 0;
    for (int round = 0; round < kRounds; ++round) {
        CPresetObj o;
        o.SetDispatcher(&d);
        o.Init(kDev, CInit(OT_PRESET, LOGPOS_DEFAULT, LOGPOS_DEFAULT, "presets", 5, 10));
        o.RegisterAll();
        device.asked.clear();

        const auto t0 = std::chrono::steady_clock::now();
        const uint32_t table = ObjectKey::Make(5, 15);
        d.SetValue<char>(kDev, &table, std::vector<char>(100, 1), DF_FORCE, &device);
        const std::vector<uint32_t> requests = device.asked;
        for (uint32_t key : requests) {
            std::string name = "Name " + std::to_string(ObjectKey::Sid(key));
            std::vector<char> bytes(16, 0);
            std::copy(name.begin(), name.end(), bytes.begin());
            d.SetValue<char>(kDev, &key, bytes, DF_FORCE, &device);
        }
        const auto t1 = std::chrono::steady_clock::now();
        if (o.GetEntryLabel(98) != "99|Name 108|Name 498|Name 598") {
            std::printf("preset_bench: the names did not all show (%s)\n", o.GetEntryLabel(98).c_str());
            return 1;
        }
        o.RebuildList();
        const auto t2 = std::chrono::steady_clock::now();
        if (round > 0) { // the first round warms the caches
            arrival += Ms(t1 - t0);
            rebuild += Ms(t2 - t1);
        }
        asked = requests.size();
    }
    std::printf("slot table to all 99 names shown (%zu names asked, each answer rebuilds the list): %.2f ms\n", asked,
                arrival / (kRounds - 1));
    std::printf("one rebuild of the full list of 99 entries: %.3f ms\n", rebuild / (kRounds - 1));
    return 0;
}

} // namespace preset_bench
