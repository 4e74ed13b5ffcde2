#include "dspemu/ModuleIdentity.h"

#include "dspemu/EmuDevice.h"

#include <cstring>
#include <vector>

namespace dspemu {

namespace {

std::vector<std::uint8_t> Words(std::initializer_list<std::int32_t> values)
{
    std::vector<std::uint8_t> b;
    for (auto v : values)
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
    return b;
}

std::int32_t WordAt(const std::uint8_t* data, int index)
{
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= std::uint32_t(data[index * 4 + k]) << (8 * k);
    return static_cast<std::int32_t>(v);
}

} // namespace

void AddModuleIdentity(EmuDevice& device, const ModuleIdentityValues& values)
{
    auto& o = device.Objects();
    o.Define({1, 2, 0x18, 1, Words({values.identifier})});
    if (!o.Get(1, 3))
        o.Define({1, 3, 0x18, 1, Words({-1})});
    if (!o.Get(1, 5))
        o.Define({1, 5, 0x18, 1, Words({-1})});
    o.Define({1, 6, 0x18, 1, Words({values.mode})});
    o.Define({1, 13, 0x18, 1, Words({values.date})});
    o.Define({2, 1, 0x18, 1, Words({0})});
    o.Define({2, 2, 0x18, 2, Words({0, 0})});
    o.Define({2, 3, 0x18, 2, Words({0, 0})});

    // The personalisation objects are stored as written; a complete pair whose
    // first word is the -1 marker also becomes the reported identity. Anything
    // else goes on to the hook that was there before (the firmware loader).
    EmuDevice::WriteHook previous = device.GetWriteHook();
    device.SetWriteHook([&o, previous](int cls, int obj, const std::uint8_t* data, int length) {
        if (cls == 2 && obj == 1 && length >= 4) {
            o.Write(2, 1, data, 4);
            o.SetInts(1, 5, {WordAt(data, 0)});
            return true;
        }
        if (cls == 2 && (obj == 2 || obj == 3) && length >= 4) {
            o.Write(cls, obj, data, std::size_t(length));
            if (length >= 8 && WordAt(data, 0) == -1)
                o.SetInts(1, obj == 2 ? 3 : 6, {WordAt(data, 1)});
            return true;
        }
        return previous ? previous(cls, obj, data, length) : false;
    });
}

} // namespace dspemu
