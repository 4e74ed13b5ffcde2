// The object-list XML reader in each of its uses: a single-list document read
// with and without creating objects, a multi-list document with and without a
// template; what was read is written again.
#include "FuzzSeeds.h"

#include "model/ObjectXml.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

ObjectList MakeTemplate()
{
    ObjectList t;
    t.type = 7;
    t.name = "Fuzz";
    for (int i = 0; i < 40; i++) {
        auto o = std::make_unique<ObjectT<int>>(std::uint16_t(1 + i % 8), std::uint16_t(i / 8));
        o->data.assign(std::size_t(1 + i % 5), i);
        o->SetMaxCount(i % 3 == 0 ? 64 : -1);
        o->flags = OF_READABLE | OF_WRITEABLE | OF_PRESET;
        const std::uint32_t key = o->GetKey();
        t.AddObject(key, std::move(o));
    }
    auto s = std::make_unique<ObjectT<char>>(std::uint16_t(9), std::uint16_t(10));
    s->SetDtype(DT_STRING);
    s->SetMaxCount(16);
    s->data.assign(16, 'a');
    t.AddObject(s->GetKey(), std::move(s));
    return t;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const ObjectList t = MakeTemplate();
    DeviceObjectMap m;
    m.Add(7, std::make_unique<ObjectList>(t));
    WriteSeedsIfAsked("objectxml", {std::string(1, '\0') + WriteObjectList(t, 0xFFFFFFFFu, true, false),
                                    std::string("\x03") + WriteObjectListFile(m, 0xFFFFFFFFu, false)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const ObjectList templ = MakeTemplate();
    const int mode = data[0] & 3;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    ObjectXmlParse parse("fuzz.xml");
    if (mode < 2) {
        // Values into a live list (a user's file), or new objects (an installed list).
        ObjectList list = mode == 0 ? templ : ObjectList();
        ParseObjectList(list, text, 0xFFFFFFFFu, mode == 1, LU_METERS, &parse);
        (void)WriteObjectList(list, 0xFFFFFFFFu, true, true);
    } else {
        DeviceObjectMap map;
        ParseObjectListFile(map, text, 0xFFFFFFFFu, mode == 3 ? &templ : nullptr, true, LU_FEET, &parse);
        (void)WriteObjectListFile(map, 0xFFFFFFFFu, true);
    }
    return 0;
}
