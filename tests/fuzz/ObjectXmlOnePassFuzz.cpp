// The one-pass reader of object lists against the document reader: each input
// is read both ways, and any difference in the result, the message, the budget
// left or what was read aborts. The first byte picks the use of the reader
// and whether the one-pass reader splits every body, however short, into runs
// read on two to five threads.
#include "FuzzSeeds.h"

#include "model/ObjectXml.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

ObjectList MakeTemplate()
{
    ObjectList t;
    t.type = 7;
    t.name = "Fuzz";
    for (int i = 0; i < 12; i++) {
        auto o = std::make_unique<ObjectT<int>>(std::uint16_t(1 + i % 4), std::uint16_t(i / 4));
        o->data.assign(std::size_t(1 + i % 3), i);
        o->SetMaxCount(i % 3 == 0 ? 8 : -1);
        o->SetDtype(i % 5 == 0 ? DT_GAIN : DT_PLAIN);
        o->flags = OF_READABLE | OF_WRITEABLE | (i % 2 ? OF_PRESET : 0);
        const std::uint32_t key = o->GetKey();
        t.AddObject(key, std::move(o));
    }
    auto f = std::make_unique<ObjectT<float>>(std::uint16_t(10), std::uint16_t(3));
    f->data.assign(3, 0.5f);
    t.AddObject(f->GetKey(), std::move(f));
    auto s = std::make_unique<ObjectT<char>>(std::uint16_t(9), std::uint16_t(10));
    s->SetDtype(DT_STRING);
    s->SetMaxCount(16);
    s->data.assign(16, 'a');
    t.AddObject(s->GetKey(), std::move(s));
    return t;
}

struct Outcome {
    int result = 0;
    std::string error;
    std::size_t unitsLeft = 0;
    std::string written;
};

Outcome Read(std::string_view text, unsigned mode, bool treeOnly)
{
    static const ObjectList templ = MakeTemplate();
    const bool create = (mode & 1) == 0;
    const std::uint32_t mask = mode & 2 ? std::uint32_t(OF_PRESET) : 0xFFFFFFFFu;
    const int unit = mode & 4 ? LU_FEET : LU_METERS;
    ObjectXmlParse parse("fuzz.xml");
    parse.treeOnly = treeOnly;
    if (mode & 32) {
        parse.parallelBytes = 0;
        parse.parallelThreads = 2 + static_cast<int>((mode >> 6) & 3);
    }
    Outcome out;
    if (mode & 8) {
        DeviceObjectMap map;
        out.result = ParseObjectListFile(map, text, mask, mode & 16 ? &templ : nullptr, create, unit, &parse);
        out.written = WriteObjectListFile(map, 0xFFFFFFFFu, true);
        for (int i = 0; i < map.GetCount(); ++i)
            out.written += map[i].Dump(true);
    } else {
        ObjectList list;
        out.result = ParseObjectList(list, text, mask, create, unit, &parse);
        out.written = WriteObjectList(list, 0xFFFFFFFFu, true, false) + list.Dump(true);
    }
    out.error = parse.error;
    out.unitsLeft = parse.UnitsLeft();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const ObjectList t = MakeTemplate();
    DeviceObjectMap m;
    m.Add(7, std::make_unique<ObjectList>(t));
    WriteSeedsIfAsked("objectxml_onepass", {std::string(1, '\0') + WriteObjectList(t, 0xFFFFFFFFu, true, false),
                                            std::string("\xE0") + WriteObjectList(t, 0xFFFFFFFFu, true, false),
                                            std::string("\x18") + WriteObjectListFile(m, 0xFFFFFFFFu, true),
                                            std::string("\x09") + WriteObjectListFile(m, 0xFFFFFFFFu, false)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned mode = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const Outcome tree = Read(text, mode, true);
    const Outcome fast = Read(text, mode, false);
    if (fast.result != tree.result || fast.error != tree.error || fast.unitsLeft != tree.unitsLeft ||
        fast.written != tree.written)
        std::abort();
    return 0;
}
