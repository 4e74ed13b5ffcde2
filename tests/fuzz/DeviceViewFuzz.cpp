// The device view's readers of file text: a group identifier's text form, the
// group record's elements inside a group object, and a device type's extended
// data. The first byte picks the reader.
#include "FuzzSeeds.h"

#include "devices/CustomDeviceData.h"
#include "devices/DUID.h"
#include "devices/GroupInfoGui.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    _GroupInfoGui group;
    group.TypeName = "4CH Grp";
    group.Name = "Front";
    group.Mode = 0x2874;
    CustomDeviceData extended;
    WriteSeedsIfAsked("deviceview", {"\x00[1, -2, 2147483647, -2147483648]", "\x00[0,0,0]", "\x00[1, 2, 3, 4, 5]",
                                     "\x01<Group>" + group.ToXml() + "</Group>",
                                     "\x01<Group><Mode>Count=4 Mute=1</Mode><Enable>x</Enable></Group>",
                                     "\x02" + extended.ToXmlText(),
                                     "\x02<ExtendedDatas><3D-Dimension>1;2;3</3D-Dimension></ExtendedDatas>"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int mode = data[0] % 3;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (mode == 0) {
        DUID id;
        id.FromText("[1, 2, 3, 4]");
        const std::string before = id.ToText();
        if (id.FromText(text)) {
            DUID back; // the text form reads back to the same identifier
            if (!back.FromText(id.ToText()) || !back.SameGroup(id))
                __builtin_trap();
        } else if (id.ToText() != before) {
            __builtin_trap(); // false changes nothing
        }
    } else if (mode == 1) {
        const std::string accepted = CustomDeviceData::AcceptXmlText(text);
        pugi::xml_document doc;
        if (!doc.load_buffer(accepted.data(), accepted.size()))
            return 0;
        _GroupInfoGui record;
        for (pugi::xml_node child : doc.first_child().children())
            (void)record.ParseXML(child);
        (void)record.ModeText();
        (void)record.ToXml();
    } else {
        CustomDeviceData record;
        const std::string before = record.ToXmlText();
        if (!record.LoadXmlText(text)) {
            if (record.ToXmlText() != before)
                __builtin_trap();
        } else {
            (void)record.ToXmlText();
        }
    }
    return 0;
}
