#pragma once
// The program's device system: the toolkit-free base of the main window that
// holds the devices and groups of the system and serves the device handlers
// as their host.
//
// This is the least the main window needs until the device system is built:
// no device and no group can be added yet, so every query answers "none" and
// the closing operations have nothing to act on.

class CDeviceHandler;

class DeviceSystem {
public:
    DeviceSystem();
    DeviceSystem(const DeviceSystem&) = delete;
    DeviceSystem& operator=(const DeviceSystem&) = delete;
    virtual ~DeviceSystem();

    // The device handler with that id, or null.
    CDeviceHandler* FindDevice(int devId) const;

    // Asks every device to store its parameters in the device.
    void StoreDeviceParam();
    // Removes and deletes every group handler.
    void ClearGroups();
    // On the GUI thread: disconnects and deletes every device handler.
    void GUI_DeviceClose();
};
