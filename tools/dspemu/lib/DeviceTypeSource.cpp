#include "dspemu/DeviceTypeSource.h"

#include "dspemu/EmuDevice.h"

#include "dspemu/ObjectListSource.h"
#include "foundation/ASPPacket.h"
#include "model/DeviceObjectMap.h"
#include "model/FuncCodeTable.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace dspemu {

namespace {

std::uint8_t LevelCode()
{
    static const std::uint8_t code = std::uint8_t(FuncCodeTable::Get().FindName("level") >> 16);
    return code;
}

} // namespace

std::vector<LiveObject> LiveObjectsFromList(const ObjectList& list)
{
    std::vector<LiveObject> out;
    for (int i = 0; i < list.GetCount(); i++) {
        const ObjectO& o = list[i];
        if (o.id >= 60000 || o.IsVirtual() || !o.IsReadable() || o.IsWriteable() || o.fn != LevelCode())
            continue;
        if (auto* oi = dynamic_cast<const ObjectT<int>*>(&o))
            out.push_back({o.id, o.sid, ASP_TYPE_INT, double(oi->min()), double(oi->max())});
        else if (auto* of = dynamic_cast<const ObjectT<float>*>(&o))
            out.push_back({o.id, o.sid, ASP_TYPE_FLOAT, double(of->min()), double(of->max())});
    }
    return out;
}

bool LoadDeviceType(const std::string& dataDir, int type, DeviceTypeData& out, std::string& error)
{
    if (type < 0) {
        error = "no device type given";
        return false;
    }
    return LoadDeviceTypeFile(dataDir + "/" + kObjectListFileName, type, out, error);
}

bool LoadDeviceTypeFile(const std::string& path, int type, DeviceTypeData& out, std::string& error)
{
    DeviceObjectMap map;
    if (!ReadObjectListFile(path, map, error))
        return false;
    const ObjectList* list = nullptr;
    if (type < 0 && map.GetCount() > 0)
        list = &map[0];
    else if (type >= 0)
        list = map.Find(std::uint32_t(type));
    if (!list) {
        error = "no object list for device type " + std::to_string(type) + " in " + path;
        return false;
    }
    out = DeviceTypeFromList(*list);
    if (out.type < 0)
        out.type = type;
    return true;
}

DeviceTypeData DeviceTypeFromList(const ObjectList& list)
{
    DeviceTypeData d;
    d.type = list.GetType();
    d.name = list.name;
    d.objects = ObjectDefsFromList(list);
    d.live = LiveObjectsFromList(list);
    d.library = LibraryLayoutFromList(list);
    return d;
}

LiveValues::LiveValues(std::vector<LiveObject> objects, std::uint32_t seed) : objects_(std::move(objects)), rng_(seed)
{
}

double LiveValues::Next(double current, const LiveObject& o)
{
    if (!(o.max > o.min))
        return o.min;
    // Steps of up to 3 % of the range, never zero, so a poll sees a change;
    // a step that would leave the range turns back.
    const double range = o.max - o.min;
    double size = range * 0.03 * std::uniform_real_distribution<double>(0.1, 1.0)(rng_);
    if (o.type == ASP_TYPE_INT)
        size = std::max(1.0, std::round(size));
    const bool up = std::bernoulli_distribution(0.5)(rng_);
    double v = std::clamp(current, o.min, o.max);
    double next = up ? v + size : v - size;
    if (next > o.max || next < o.min)
        next = up ? v - size : v + size;
    return std::clamp(next, o.min, o.max);
}

void LiveValues::Step(ObjectStore& store)
{
    for (const LiveObject& o : objects_) {
        if (o.type == ASP_TYPE_FLOAT) {
            std::vector<float> v = store.GetFloats(o.cls, o.obj);
            if (v.empty())
                continue;
            for (float& x : v)
                x = float(Next(std::isfinite(x) ? double(x) : o.min, o));
            store.SetFloats(o.cls, o.obj, v);
        } else {
            std::vector<std::int32_t> v = store.GetInts(o.cls, o.obj);
            if (v.empty())
                continue;
            for (std::int32_t& x : v)
                x = std::int32_t(Next(double(x), o));
            store.SetInts(o.cls, o.obj, v);
        }
    }
}

void LiveValueTicker::Add(ObjectStore& store, std::vector<LiveObject> objects, std::uint32_t seed)
{
    std::lock_guard<std::mutex> g(lock_);
    entries_.push_back({&store, LiveValues(std::move(objects), seed)});
}

void LiveValueTicker::StepAll()
{
    std::lock_guard<std::mutex> g(lock_);
    for (Entry& e : entries_)
        e.values.Step(*e.store);
}

void LiveValueTicker::Start(int periodMs)
{
    Stop();
    {
        std::lock_guard<std::mutex> g(lock_);
        stop_ = false;
    }
    const auto period = std::chrono::milliseconds(std::max(1, periodMs));
    thread_ = std::thread([this, period] {
        std::unique_lock<std::mutex> g(lock_);
        while (!wake_.wait_for(g, period, [this] { return stop_; })) {
            for (Entry& e : entries_)
                e.values.Step(*e.store);
        }
    });
}

void LiveValueTicker::Stop()
{
    {
        std::lock_guard<std::mutex> g(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void MakeDeviceOfType(EmuDevice& dev, const DeviceTypeData& type, int nth, LiveValueTicker* live)
{
    dev.Objects().Clear();
    dev.Objects().Load(type.objects);
    if (nth > 0) {
        const std::vector<std::int32_t> serial = dev.Objects().GetInts(1, 3);
        if (!serial.empty())
            dev.Objects().SetInts(1, 3, {serial[0] + nth});
        const std::vector<std::int32_t> mac = dev.Objects().GetInts(6, 6);
        if (mac.size() == 2)
            dev.Objects().SetInts(6, 6, {mac[0], std::int32_t(std::uint32_t(mac[1]) + (std::uint32_t(nth) << 16))});
    }
    if (live)
        live->Add(dev.Objects(), type.live, std::uint32_t(dev.Port()));
    if (!type.library.Empty())
        dev.EnableLibrary(type.library);
}

} // namespace dspemu
