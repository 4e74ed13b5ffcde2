#include "dspemu/ObjectListSource.h"

#include "foundation/ASPPacket.h"
#include "model/DeviceObjectMap.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"
#include "model/ObjectXml.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace dspemu {

namespace {

constexpr std::uintmax_t kMaxFileSize = 64u << 20;

template <class T> ObjectDef DefOf(const ObjectT<T>& o, int type, int elementSize)
{
    ObjectDef d;
    d.cls = o.id;
    d.obj = o.sid;
    d.type = type;
    int count = int(o.data.size());
    if (o.maxcount() > count)
        count = o.maxcount();
    d.count = std::clamp(count, 1, ASP_MAX_PAYLOAD / elementSize);
    d.initial.resize(o.data.size() * std::size_t(elementSize));
    for (std::size_t i = 0; i < o.data.size(); i++) {
        std::uint32_t u = 0;
        std::memcpy(&u, &o.data[i], sizeof(T));
        for (int k = 0; k < elementSize; k++)
            d.initial[i * std::size_t(elementSize) + std::size_t(k)] = std::uint8_t(u >> (8 * k));
    }
    return d;
}

// Names and a few byte objects travel on the wire as int32 values (four
// characters each), as the installation's object lists note: class 9 texts,
// the names of classes 100-103 objects 0-9 and the 4-byte output sums (34, x).
bool TravelsAsInts(const ObjectO& o)
{
    return o.id == 9 || (o.id >= 100 && o.id <= 103 && o.sid <= 9) || o.id == 34;
}

} // namespace

std::vector<ObjectDef> ObjectDefsFromList(const ObjectList& list)
{
    std::vector<ObjectDef> defs;
    for (int i = 0; i < list.GetCount(); i++) {
        const ObjectO& o = list[i];
        if (o.id >= 60000 || (o.flags & OF_VIRTUAL))
            continue;
        if (auto* oi = dynamic_cast<const ObjectT<int>*>(&o))
            defs.push_back(DefOf(*oi, ASP_TYPE_INT, 4));
        else if (auto* of = dynamic_cast<const ObjectT<float>*>(&o))
            defs.push_back(DefOf(*of, ASP_TYPE_FLOAT, 4));
        else if (auto* oc = dynamic_cast<const ObjectT<char>*>(&o)) {
            ObjectDef d = DefOf(*oc, ASP_TYPE_BYTE, 1);
            if (TravelsAsInts(o) && d.count % 4 == 0) {
                d.type = ASP_TYPE_INT;
                d.count /= 4;
            }
            defs.push_back(std::move(d));
        }
    }
    return defs;
}

bool ReadObjectListFile(const std::string& path, DeviceObjectMap& map, std::string& error)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileSize) {
        error = "cannot read object list " + path;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        error = "cannot read object list " + path;
        return false;
    }
    ObjectXmlParse parse(path);
    if (ParseObjectListFile(map, text.str(), 0xFFFFFFFFu, nullptr, true, GetLengthUnit(), &parse) < 0) {
        error = "not an object-list file: " + (parse.error.empty() ? path : parse.error);
        return false;
    }
    return true;
}

bool LoadObjectListFile(const std::string& path, int deviceType, std::vector<ObjectDef>& defs, std::string& name,
                        std::string& error)
{
    DeviceObjectMap map;
    if (!ReadObjectListFile(path, map, error))
        return false;
    const ObjectList* list = nullptr;
    if (deviceType < 0 && map.GetCount() > 0)
        list = &map[0];
    else if (deviceType >= 0)
        list = map.Find(std::uint32_t(deviceType));
    if (!list) {
        error = "no object list for device type " + std::to_string(deviceType) + " in " + path;
        return false;
    }
    defs = ObjectDefsFromList(*list);
    name = list->name;
    return true;
}

} // namespace dspemu
