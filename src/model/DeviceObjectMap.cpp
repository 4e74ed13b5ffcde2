#include "model/DeviceObjectMap.h"

DeviceObjectMap::DeviceObjectMap(const DeviceObjectMap& other)
    : version(other.version), comment(other.comment), title(other.title), intern_version(other.intern_version)
{
    for (int i = 0; i < other.GetCount(); ++i)
        lists_.Add(other.GetKey(i), std::make_unique<ObjectList>(other[i]));
}

DeviceObjectMap& DeviceObjectMap::operator=(const DeviceObjectMap& other)
{
    if (this != &other) {
        DeviceObjectMap copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ObjectList& DeviceObjectMap::Add(uint32_t key, std::unique_ptr<ObjectList> list)
{
    if (!list)
        list = std::make_unique<ObjectList>();
    return lists_.Add(key, std::move(list));
}

std::string DeviceObjectMap::Dump() const
{
    std::string out = "DeviceObjectMap: \n";
    out += "Count: " + std::to_string(GetCount()) + "\n";
    for (int i = 0; i < GetCount(); ++i) {
        out += "[" + std::to_string(i) + "] = " + std::to_string(GetKey(i));
        out += lists_[i].Dump(true);
    }
    out += "\n";
    return out;
}
