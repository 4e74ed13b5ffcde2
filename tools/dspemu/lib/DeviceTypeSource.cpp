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

LiveValues::LiveValues(std::vector<LiveObject> objects, std::uint32_t seed)
    : objects_(std::move(objects)), rest_(objects_.size()), rng_(seed)
{
}

double LiveValues::RestOf(double start, const LiveObject& o) const
{
    if (!std::isfinite(start) || start <= o.min || start >= o.max)
        return (o.min + o.max) / 2;
    return start;
}

double LiveValues::Next(double current, double rest, const LiveObject& o)
{
    if (!(o.max > o.min))
        return o.min;
    // A pull back toward the rest value and a random step of up to 3 % of the
    // range, never zero, so a poll sees a change; a step that would leave the
    // range turns back.
    const double range = o.max - o.min;
    double size = range * 0.03 * std::uniform_real_distribution<double>(0.1, 1.0)(rng_);
    if (o.type == ASP_TYPE_INT)
        size = std::max(1.0, std::round(size));
    const bool up = std::bernoulli_distribution(0.5)(rng_);
    const double v = std::clamp(current, o.min, o.max);
    double pull = (rest - v) * 0.15;
    if (o.type == ASP_TYPE_INT)
        pull = std::trunc(pull);
    const double base = v + pull;
    double next = up ? base + size : base - size;
    if (next > o.max || next < o.min)
        next = up ? base - size : base + size;
    next = std::clamp(next, o.min, o.max);
    // The pull and the step may cancel out: then the step alone, away from the nearer limit.
    if (next == v)
        next = v + size <= o.max ? v + size : v - size;
    return std::clamp(next, o.min, o.max);
}

std::vector<std::pair<int, int>> LiveValues::Step(ObjectStore& store)
{
    std::vector<std::pair<int, int>> changed;
    for (std::size_t i = 0; i < objects_.size(); i++) {
        const LiveObject& o = objects_[i];
        std::vector<double>& rest = rest_[i];
        auto restAt = [&](std::size_t k, double start) {
            if (rest.size() <= k)
                rest.resize(k + 1, std::nan(""));
            if (std::isnan(rest[k]))
                rest[k] = RestOf(start, o);
            return rest[k];
        };
        if (o.type == ASP_TYPE_FLOAT) {
            std::vector<float> v = store.GetFloats(o.cls, o.obj);
            if (v.empty())
                continue;
            for (std::size_t k = 0; k < v.size(); k++) {
                const double x = std::isfinite(v[k]) ? double(v[k]) : o.min;
                v[k] = float(Next(x, restAt(k, x), o));
            }
            store.SetFloats(o.cls, o.obj, v);
        } else {
            std::vector<std::int32_t> v = store.GetInts(o.cls, o.obj);
            if (v.empty())
                continue;
            for (std::size_t k = 0; k < v.size(); k++)
                v[k] = std::int32_t(Next(double(v[k]), restAt(k, double(v[k])), o));
            store.SetInts(o.cls, o.obj, v);
        }
        changed.emplace_back(o.cls, o.obj);
    }
    return changed;
}

void LiveValueTicker::Add(ObjectStore& store, std::vector<LiveObject> objects, std::uint32_t seed)
{
    std::lock_guard<std::mutex> g(lock_);
    entries_.push_back({&store, nullptr, LiveValues(std::move(objects), seed)});
}

void LiveValueTicker::Add(EmuDevice& device, std::vector<LiveObject> objects, std::uint32_t seed)
{
    std::lock_guard<std::mutex> g(lock_);
    entries_.push_back({&device.Objects(), &device, LiveValues(std::move(objects), seed)});
}

void LiveValueTicker::StepEntries()
{
    for (Entry& e : entries_) {
        std::vector<std::pair<int, int>> changed = e.values.Step(*e.store);
        // A device busy with a firmware update talks to its loader only.
        if (push_ && e.device && !changed.empty() && !e.device->InUpdateSession())
            e.device->PushMany(std::move(changed));
    }
}

void LiveValueTicker::StepAll()
{
    std::lock_guard<std::mutex> g(lock_);
    StepEntries();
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
        while (!wake_.wait_for(g, period, [this] { return stop_; }))
            StepEntries();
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
        live->Add(dev, type.live, std::uint32_t(dev.Port()));
    if (!type.library.Empty())
        dev.EnableLibrary(type.library);
}

} // namespace dspemu
