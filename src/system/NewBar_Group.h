#pragma once
// One entry of the main window's add lists (the add-by-list dialog, the
// device view editor's new-item bar): a device of a type, or a group when the
// type name is empty. The device system writes the new device's id and name
// back into it once the device was added.

#include "foundation/DeviceInfo.h"

#include <array>
#include <string>
#include <vector>

struct NewBar_Group {
    // Filled by the system file's group reader; adding a device leaves them alone.
    std::string text;
    int typeId = 0;
    // The group's id words: the first four are the group's uid, the fifth its group id.
    std::array<int, 5> uid = {-1, 0, 0, 0, 0};
    std::vector<int> values;
    int devId = -1;
    std::string typeName;
    std::string name;
};

// The record of a device to add from an entry: type, id, product name and
// device name; every other field keeps its empty default (no connection,
// serial -1).
inline DeviceInfo MakeDeviceInfo(const NewBar_Group& entry)
{
    DeviceInfo info;
    info.Type = entry.typeId;
    info.DevId = entry.devId;
    info.DevName = entry.typeName;
    info.UserName = entry.name;
    return info;
}
