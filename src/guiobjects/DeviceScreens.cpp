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

void BroadcastEnableForBeam(int handle, bool enable)
{
    DeviceScreensOwner* owner = g_owner;
    DeviceControlMap* views = owner ? owner->GetDeviceViews() : nullptr;
    if (!views)
        return;
    for (auto& [type, screen] : views->screens)
        if (screen)
            screen->BroadcastEnableForBeam(handle, enable);
}
