#pragma once
// What the line-array handlers need of the main window beyond HandlerHost:
// finding the units of a chain by address, removing devices, the user's
// reconnect settings and the group bookkeeping of a merge. The application
// implements it over its device table; tests implement it with a small table.
//
// Every call comes on the GUI thread: the handlers look devices up only there
// and keep what they found for the writes made on transport threads.

#include <string>

class CDeviceHandler;

class LineArrayHost {
public:
    virtual ~LineArrayHost() = default;

    // The real device whose connection text is exactly `text`, or null.
    virtual CDeviceHandler* FindDeviceByAddress(const std::string& text) = 0;
    // The handler of a device id, or null.
    virtual CDeviceHandler* FindDevice(int devId) = 0;
    // Removes a device from the system; keep: leave it in the device tree.
    virtual void GUI_RemoveDevice(int devId, bool keep) = 0;

    // User settings: automatic reconnect attempts and whether they run.
    virtual int MaxRetries() const { return 3; }
    virtual bool AutomaticReconnect() const { return true; }
    // Manufacturer setting: merge the special system parameters too.
    virtual bool MergeSpecialParameters() const { return false; }
    // A firmware or library update runs: live values are not polled.
    virtual bool IsUpdateRunning() const { return false; }

    // Group bookkeeping after a merge.
    virtual void ChangeDevIdInGroups(int /*from*/, int /*to*/) {}
    virtual void UpdateGroupValuesFromTable(int /*devId*/) {}
    virtual void GUI_SelectDevice(int /*devId*/, int /*x*/) {}
    // The tile's mark for a chain whose linked units are not all connected.
    virtual void SetLinkMark(int /*devId*/, bool /*on*/) {}
};
