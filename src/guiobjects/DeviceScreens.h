#pragma once
// How a second-beam selector reaches the screens of every device view: the
// main window implements this interface and registers itself here when it is
// built (and removes itself before it goes). Without an owner a broadcast
// reaches nothing.
//
// GUI thread only, like the screens themselves.

#include <cstdint>

class DeviceControlMap;

class DeviceScreensOwner {
public:
    virtual ~DeviceScreensOwner() = default;
    // The main window's collection of device views; null while it has none.
    virtual DeviceControlMap* GetDeviceViews() = 0;
};

void SetDeviceScreensOwner(DeviceScreensOwner* owner);
DeviceScreensOwner* GetDeviceScreensOwner();

// Tells every "EDIT" object on the device's screens whether the beam of the
// handle is on (writable) or off (read-only). Selector numbers of different
// devices' screens may meet, so only the objects bound to the selector's own
// device hear it.
void BroadcastEnableForBeam(int handle, bool enable, uint32_t deviceId);
