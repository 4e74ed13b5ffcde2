#pragma once
// The description of a group to be created.

#include "devices/DUID.h"

#include <string>

struct GroupInfo {
    int Type = 0;       // group type id (1102 or 1103)
    int groupid = 0;    // the group's id in the dispatcher
    int ActGroupid = 0; // carried along and dumped; no operation reads it
    std::string TypeName;
    std::string UserName;
    DUID GroupUid;
};
