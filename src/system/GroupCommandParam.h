#pragma once
// The argument of the group command interface that the device view editor
// calls (DeviceSystem::CheckForGrouping).

#include "devices/GroupInfoGui.h"

#include <string>
#include <vector>

struct _GROUP_COMMAND_PARAM {
    // A device id or a group id, by command.
    int id = -1;
    _GroupInfoGui info;
    // The channel, or a flag, by command.
    int channel = 0;
    // Output of the commands that list channel states or members.
    std::vector<int> list;
    std::string name;
    // Output; commands that have nothing to report leave it as it was.
    int result = 0;
};
