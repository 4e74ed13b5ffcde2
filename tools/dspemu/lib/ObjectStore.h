#pragma once
// The parameter objects of one emulated device.
//
// Each object has the data type under which the program keeps it (bytes,
// int32 or float) and a fixed number of elements; reads answer all elements,
// writes set them from the first one on. Objects come from a list of
// definitions, so any source can fill a device: the built-in table or the
// installed object-list files (ObjectListSource).

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dspemu {

struct ObjectDef {
    int cls = 0;
    int obj = 0;
    int type = 0x18; // ASP data type: 0x08 bytes, 0x18 int32, 0x20 float
    int count = 1;   // elements
    // Initial contents in wire order (little endian); shorter is zero-filled.
    std::vector<std::uint8_t> initial;
};

struct ObjectValue {
    int type = 0x18;
    std::vector<std::uint8_t> bytes; // count * element size
    int ElementSize() const { return type == 0x08 ? 1 : 4; }
    int Count() const { return int(bytes.size()) / ElementSize(); }
};

class ObjectStore {
public:
    void Define(const ObjectDef& def);
    void Load(const std::vector<ObjectDef>& defs);
    void Clear();
    std::size_t Size() const;

    std::optional<ObjectValue> Get(int cls, int obj) const;
    // Writes elements from the first one on; bytes beyond the object's size
    // are dropped. false when the object does not exist.
    bool Write(int cls, int obj, const std::uint8_t* data, std::size_t n);

    bool SetInts(int cls, int obj, const std::vector<std::int32_t>& values);
    bool SetFloats(int cls, int obj, const std::vector<float>& values);
    bool SetText(int cls, int obj, const std::string& text);
    std::vector<std::int32_t> GetInts(int cls, int obj) const;
    std::vector<float> GetFloats(int cls, int obj) const;
    // A text object's bytes up to the first zero; "" when it does not exist.
    std::string GetText(int cls, int obj) const;
    // Every object's (class, object), ordered by class, then object.
    std::vector<std::pair<int, int>> Keys() const;

private:
    static std::uint32_t Key(int cls, int obj) { return std::uint32_t(cls & 0xFFFF) | (std::uint32_t(obj) << 16); }

    mutable std::mutex lock_;
    std::unordered_map<std::uint32_t, ObjectValue> objects_;
};

// A small device for runs without object-list files: identity, names, the
// preset and store commands, a few channel values.
std::vector<ObjectDef> BuiltInObjects();

} // namespace dspemu
