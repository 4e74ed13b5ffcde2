#pragma once
// The installed device and group object lists copied into the system of a
// window under test, as its start-up would have loaded them.

#include "system/DeviceSystem.h"

#include "InstalledTemplates.h"

#include <cstdint>
#include <memory>

// False when no list of that type is installed.
inline bool AddInstalledTemplate(DeviceSystem& sys, int type)
{
    const ObjectList* list = TemplateLists().Find(static_cast<std::uint32_t>(type));
    if (!list)
        return false;
    auto lock = sys.GetDispatcher().Lock();
    sys.GetDispatcher().templates.Add(static_cast<std::uint32_t>(type), std::make_unique<ObjectList>(*list));
    return true;
}

// The one- and two-channel group lists.
inline void AddInstalledGroupTemplates(DeviceSystem& sys)
{
    DeviceObjectMap groups;
    ParseObjectListFile(groups, ReadInstalled("groupobj.xml"), 0xFFFFFFFFu, nullptr, true);
    for (int type : {1102, 1103})
        if (const ObjectList* l = groups.Find(static_cast<std::uint32_t>(type)))
            sys.AddGroupTemplate(type, std::make_unique<ObjectList>(*l));
}
