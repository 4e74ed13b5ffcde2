#include "system/DeviceSystem.h"

#include "foundation/Log.h"

DeviceSystem::DeviceSystem() = default;

DeviceSystem::~DeviceSystem() = default;

CDeviceHandler* DeviceSystem::FindDevice(int) const
{
    return nullptr;
}

void DeviceSystem::StoreDeviceParam() {}

void DeviceSystem::ClearGroups() {}

void DeviceSystem::GUI_DeviceClose()
{
    LogAlways("Orvilla3::GUI_DeviceClose");
}
