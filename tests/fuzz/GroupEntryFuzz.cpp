// A group table entry as a device stores it, taken back into a group's
// objects: whatever the 30 ints say, every value lands in its field's range,
// and packing the group's objects again gives words within the limits, equal
// to the stored ones wherever those were within them.
#include "FuzzSeeds.h"

#include "devices/GroupTableEntry.h"
#include "devices/GroupValuePacking.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GroupTableEntry e;
    e.id.SetWord(0, 256);
    e.name = "Stage";
    e.SetFormat(1, 5);
    e.V0 = GroupTableEntry::PackV0(1, 480);
    e.V1 = GroupTableEntry::PackV1(-30);
    const std::vector<int> t = e.ToTable();
    WriteSeedsIfAsked("group-entry", {std::string(reinterpret_cast<const char*>(t.data()), t.size() * sizeof(int))});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<int> ints(size / sizeof(int));
    if (!ints.empty())
        std::memcpy(ints.data(), data, ints.size() * sizeof(int));
    GroupTableEntry e;
    if (e.FromTable(ints) != 0)
        return 0;
    std::map<std::pair<int, int>, int> objects;
    GroupValuePacking::Unpack(e, e.BandCount(), [&](int cls, int obj, int v) { objects[{cls, obj}] = v; });
    for (const auto& [key, v] : objects) {
        if (key.first != GroupValuePacking::BAND_CLASS)
            continue;
        const int field = (key.second - GroupValuePacking::FIRST_BAND) % 4;
        const bool ok = field == 0   ? v >= 0 && v <= 31
                        : field == 1 ? v >= 0 && v <= 0xFFFF
                        : field == 2 ? v >= -1024 && v <= 1023
                                     : v >= 0 && v <= 0x3FFFF;
        if (!ok)
            __builtin_trap();
    }
    std::uint32_t w0 = 0, w1 = 0, bands[10] = {};
    GroupValuePacking::Pack(
        [&](int cls, int obj) -> std::optional<int> {
            auto it = objects.find({cls, obj});
            return it == objects.end() ? std::nullopt : std::optional<int>(it->second);
        },
        w0, w1, bands);
    const int gain = GroupTableEntry::Gain(w1);
    if (GroupTableEntry::Delay(w0) > 2000000 || gain < -1200 || gain > 200 || (w0 & 0x3FEu) != 0 || (w1 >> 12) != 0)
        __builtin_trap();
    const int storedGain = GroupTableEntry::Gain(e.V1);
    if (storedGain >= -1200 && storedGain <= 200 && gain != storedGain)
        __builtin_trap();
    if (static_cast<std::uint32_t>(GroupTableEntry::Delay(e.V0)) <= 2000000u &&
        GroupTableEntry::Delay(w0) != GroupTableEntry::Delay(e.V0))
        __builtin_trap();
    return 0;
}
