#include "guiobjects/DeviceScreens.h"

#include "guiobjects/DeviceControlMap.h"

namespace {
DeviceScreensOwner* g_owner = nullptr;
}

void SetDeviceScreensOwner(DeviceScreensOwner* owner)
{
    g_owner = owner;
}

DeviceScreensOwner* GetDeviceScreensOwner()
{
    return g_owner;
}

void BroadcastEnableForBeam(int handle, bool enable, uint32_t deviceId)
{
    DeviceScreensOwner* owner = g_owner;
    DeviceControlMap* views = owner ? owner->GetDeviceViews() : nullptr;
    if (!views)
        return;
    for (auto& [type, screen] : views->screens) {
        if (!screen)
            continue;
        for (const auto& [key, o] : screen->objects) {
            const auto& subs = o->GetSubscriptions();
            if (o->GetTypeName() == "EDIT" && !subs.empty() && subs.front().devId == deviceId)
                o->EnableForBeam(handle, enable);
        }
    }
}
