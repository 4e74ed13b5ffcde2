#pragma once
// Groups of the running program made as the device view asks for them.

#include "ProgramFixture.h"

#include "app/ViewEditorCallbacks.h"
#include "devices/DUID.h"
#include "system/NewBar_Group.h"

#include <string>
#include <vector>

namespace program {

// A group made through the group management, the way the device view asks
// for one: an add entry for a one-channel group, then channel 0 of each
// device joins. The group's id, or -1; uid, when given, receives the group's uid.
inline int MakeGroup(Orvilla3& w, const std::string& name, const std::vector<int>& devices, DUID* uidOut = nullptr)
{
    const ViewEditorCallbacks* cb = w.GetViewEditorCallbacks();
    if (!cb || !cb->WhenAddEntry || !cb->WhenGroupCommand)
        return -1;
    DUID uid;
    DUID::Make(&uid, "G1CH");
    if (uidOut)
        *uidOut = uid;
    NewBar_Group entry;
    entry.text = "Group1CH";
    entry.typeId = 1103;
    entry.name = name;
    for (int i = 0; i < 4; ++i)
        entry.uid[static_cast<std::size_t>(i)] = uid.Word(i);
    cb->WhenAddEntry(entry);
    if (entry.devId <= 0)
        return -1;
    _GroupInfoGui record;
    record.TypeName = "Group1CH";
    record.Name = entry.name;
    record.uid = uid;
    for (int d : devices) {
        _GROUP_COMMAND_PARAM p;
        p.id = d;
        p.info = record;
        p.channel = 0;
        p.result = 77;
        cb->WhenGroupCommand(0, p);
        EXPECT_EQ(p.result, 0) << "device " << d << " did not join " << name;
    }
    return entry.devId;
}

} // namespace program
