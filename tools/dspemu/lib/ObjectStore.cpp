#include "dspemu/ObjectStore.h"

#include <algorithm>
#include <cstring>

namespace dspemu {

void ObjectStore::Define(const ObjectDef& def)
{
    ObjectValue v;
    v.type = def.type;
    v.bytes.assign(std::size_t(std::max(def.count, 0) * v.ElementSize()), 0);
    if (std::size_t n = std::min(def.initial.size(), v.bytes.size()))
        std::memcpy(v.bytes.data(), def.initial.data(), n);
    std::lock_guard<std::mutex> g(lock_);
    objects_[Key(def.cls, def.obj)] = std::move(v);
}

void ObjectStore::Load(const std::vector<ObjectDef>& defs)
{
    for (const ObjectDef& d : defs)
        Define(d);
}

void ObjectStore::Clear()
{
    std::lock_guard<std::mutex> g(lock_);
    objects_.clear();
}

std::size_t ObjectStore::Size() const
{
    std::lock_guard<std::mutex> g(lock_);
    return objects_.size();
}

std::optional<ObjectValue> ObjectStore::Get(int cls, int obj) const
{
    std::lock_guard<std::mutex> g(lock_);
    auto it = objects_.find(Key(cls, obj));
    if (it == objects_.end())
        return std::nullopt;
    return it->second;
}

bool ObjectStore::Write(int cls, int obj, const std::uint8_t* data, std::size_t n)
{
    std::lock_guard<std::mutex> g(lock_);
    auto it = objects_.find(Key(cls, obj));
    if (it == objects_.end())
        return false;
    std::vector<std::uint8_t>& b = it->second.bytes;
    if (n)
        std::memcpy(b.data(), data, std::min(n, b.size()));
    return true;
}

bool ObjectStore::SetInts(int cls, int obj, const std::vector<std::int32_t>& values)
{
    std::vector<std::uint8_t> b(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); i++)
        for (int k = 0; k < 4; k++)
            b[4 * i + std::size_t(k)] = std::uint8_t(std::uint32_t(values[i]) >> (8 * k));
    return Write(cls, obj, b.data(), b.size());
}

bool ObjectStore::SetFloats(int cls, int obj, const std::vector<float>& values)
{
    std::vector<std::int32_t> raw(values.size());
    if (!values.empty())
        std::memcpy(raw.data(), values.data(), values.size() * 4);
    return SetInts(cls, obj, raw);
}

bool ObjectStore::SetText(int cls, int obj, const std::string& text)
{
    auto cur = Get(cls, obj);
    if (!cur)
        return false;
    // A text replaces the whole contents, zero-padded like the device's names.
    std::vector<std::uint8_t> b(cur->bytes.size(), 0);
    if (std::size_t n = std::min(text.size(), b.size()))
        std::memcpy(b.data(), text.data(), n);
    return Write(cls, obj, b.data(), b.size());
}

std::vector<std::int32_t> ObjectStore::GetInts(int cls, int obj) const
{
    std::vector<std::int32_t> out;
    auto v = Get(cls, obj);
    if (!v || v->ElementSize() != 4)
        return out;
    out.resize(v->bytes.size() / 4);
    for (std::size_t i = 0; i < out.size(); i++) {
        std::uint32_t u = 0;
        for (int k = 0; k < 4; k++)
            u |= std::uint32_t(v->bytes[4 * i + std::size_t(k)]) << (8 * k);
        out[i] = std::int32_t(u);
    }
    return out;
}

std::vector<float> ObjectStore::GetFloats(int cls, int obj) const
{
    std::vector<std::int32_t> raw = GetInts(cls, obj);
    std::vector<float> out(raw.size());
    if (!raw.empty())
        std::memcpy(out.data(), raw.data(), raw.size() * 4);
    return out;
}

std::string ObjectStore::GetText(int cls, int obj) const
{
    const std::optional<ObjectValue> v = Get(cls, obj);
    if (!v)
        return {};
    std::string s(v->bytes.begin(), v->bytes.end());
    s.resize(std::min(s.size(), s.find('\0')));
    return s;
}

std::vector<std::pair<int, int>> ObjectStore::Keys() const
{
    std::vector<std::pair<int, int>> keys;
    {
        std::lock_guard<std::mutex> g(lock_);
        keys.reserve(objects_.size());
        for (const auto& [key, value] : objects_)
            keys.emplace_back(int(key & 0xFFFF), int(key >> 16));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

namespace {

std::vector<std::uint8_t> Ints(std::initializer_list<std::int32_t> v)
{
    std::vector<std::uint8_t> b;
    for (std::int32_t x : v)
        for (int k = 0; k < 4; k++)
            b.push_back(std::uint8_t(std::uint32_t(x) >> (8 * k)));
    return b;
}

std::vector<std::uint8_t> Text(const char* s)
{
    return std::vector<std::uint8_t>(s, s + std::strlen(s));
}

} // namespace

std::vector<ObjectDef> BuiltInObjects()
{
    std::vector<ObjectDef> defs = {
        // Identity: serial number, manufacturer id, mode word, versions.
        {1, 3, 0x18, 1, Ints({100234})},
        {1, 5, 0x18, 1, Ints({7})},
        {1, 6, 0x18, 1, Ints({0})},
        {1, 12, 0x18, 1, Ints({(2 << 16) | 14})},
        {1, 23, 0x18, 1, Ints({0})},
        {1, 24, 0x18, 1, Ints({0})},
        // Names: 16 characters kept in four int32 values.
        {9, 2, 0x18, 4, Text("EMU MODULE")},
        {9, 6, 0x18, 4, Text("DSP24")},
        {9, 7, 0x18, 4, Text("EMU-DSP")},
        {9, 8, 0x18, 4, Text("Emulated device")},
        {9, 9, 0x18, 4, Text("EMULIB1")},
        // Device commands: load everything, load the preset, reload, reload the speakers.
        {1, 100, 0x18, 1, Ints({0})},
        {1, 101, 0x18, 1, Ints({0})},
        {1, 102, 0x18, 1, Ints({0})},
        {1, 103, 0x18, 1, Ints({0})},
        // Presets and the two library store commands.
        {5, 10, 0x18, 1, Ints({0})},
        {5, 12, 0x18, 1, Ints({0})},
        {5, 13, 0x18, 1, Ints({0})},
        {5, 20, 0x08, 16, Text("Default")},
        // Standby and a byte-string device text.
        {18, 1, 0x18, 1, Ints({0})},
    };
    // Four channels: gain (dB) and mute per channel, and their level meters.
    for (int ch = 0; ch < 4; ch++) {
        defs.push_back({2, 1 + ch, 0x20, 1, {}});
        defs.push_back({3, 1 + ch, 0x18, 1, Ints({0})});
        defs.push_back({8, 1 + ch, 0x20, 2, {}});
    }
    return defs;
}

} // namespace dspemu
