#pragma once
// The edit dialog and the information window of one device, filled and
// accepted by the same routines wherever they are opened from: the device
// tile and the main window's device menu. The caller builds the window, runs
// it and checks that the device still exists before accepting.

#include "devices/DeviceWindowRules.h"
#include "devices/ui/DeviceCtrlHost.h"

#include <functional>
#include <string>

class DeviceInfoC;
class VirtualDeviceC;

// What the routines need of the program around the window.
struct DeviceWindowServices {
    // false: another device bears the name (or it is empty).
    std::function<bool(const std::string& name, int devId)> nameFree;
    DeviceLookup findDevice;
    // An information box with an OK button.
    std::function<void(const std::string& text)> message;
};

// Fills the edit dialog from the device and attaches the connection-kind rule
// (offline devices only) and the address check that keeps the window open.
void FillDeviceEditDialog(VirtualDeviceC& dlg, const DeviceCtrlHandler& handler, const DeviceWindowServices& services);

// Outcome of accepting the edit dialog.
enum DeviceEditResult {
    EDIT_STORED,      // name, connection and serial number written
    EDIT_BAD_NAME,    // refused name: nothing changed
    EDIT_NAME_USED,   // another device bears the name: nothing changed
    EDIT_BAD_ADDRESS, // Ethernet address does not parse: nothing changed
};

// Applies an accepted edit dialog to the device. The checked name is sent to
// the device when it changed and is what the record keeps; the serial number
// stays when its field is empty. name receives the stored name.
DeviceEditResult AcceptDeviceEditDialog(VirtualDeviceC& dlg, DeviceCtrlHandler& handler,
                                        const DeviceWindowServices& services, std::string* name = nullptr);

// Fills the information window from the device; nothing is written back.
void FillDeviceInfoDialog(DeviceInfoC& dlg, const DeviceCtrlHandler& handler, const DeviceLookup& findDevice);
