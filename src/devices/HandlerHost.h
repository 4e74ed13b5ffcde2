#pragma once
// What a device handler needs of the program around it: the main window's
// device tab, tree, screens and speaker manager, the device-view editor, the
// device tile, and the link factory. The application implements it over its
// windows; tests implement it with small recorders. Every call comes on the
// GUI thread.

#include "devices/DeviceLink.h"
#include "foundation/GuiThread.h"

#include <memory>
#include <string>
#include <vector>

class CDeviceHandler;
struct GroupTableEntry;
struct _GroupInfoGui;

// The device's tile in the device tree.
class DeviceTile {
public:
    virtual ~DeviceTile() = default;
    virtual void Refresh() = 0;
    virtual void SetSelected(bool selected) = 0;
    // The action of one entry of the tile's menu ("Reconnect", "Show Info", ...).
    virtual void RunAction(const std::string& entry) = 0;
};

class HandlerHost {
public:
    virtual ~HandlerHost() = default;

    // A new, idle link on the program's completion-port pool.
    virtual std::unique_ptr<DeviceLink> CreateLink() = 0;
    // The device's tile, created for the handler; null when tiles are not shown.
    virtual std::unique_ptr<DeviceTile> CreateTile(CDeviceHandler& handler) = 0;

    virtual void SetDeviceTabTitle(int devId, const std::string& name) = 0;
    virtual void RemoveDeviceTab(int devId) = 0;
    virtual void RemoveDeviceScreens(int devId) = 0;
    virtual void RemoveTreeNode(int devId) = 0;
    virtual void OpenVirtualDeviceDialog(int devId) = 0;
    virtual void SpeakerManagerFill(int devId, int entry) = 0;
    // Both the debug and the manufacturer access levels are active.
    virtual bool IsDebugManufacturerAccess() const = 0;

    // Device-view editor.
    virtual bool HasViewItem(int devId) const = 0;
    virtual std::vector<int> GetViewGuiParams(int devId) const = 0;
    virtual void UpdateViewItems(const std::vector<int>& devIds) = 0;

    // Device-tree highlight: the row of the device's node (-1 none).
    virtual int FindTreeRow(int devId) const = 0;
    virtual bool IsTreeRowValid(int row) const = 0;
    virtual void SetTreeRowHighlight(int row, bool on) = 0;
    virtual bool IsRemoveAllRunning() const = 0;
    virtual bool IsClosing() const = 0;

    // User and manufacturer settings the handler families read. The defaults
    // are the values the main window starts with.
    virtual int GetMaxRetries() const { return 3; }
    virtual bool IsAutomaticReconnect() const { return true; }
    virtual bool IsMergeSpecialParameters() const { return false; }
    // A firmware or library update is running: the families stop polling so
    // that the updater has the devices' links to itself. Read from the GUI
    // thread while the updater's job thread writes it.
    virtual bool IsLibraryUpdateRunning() const { return false; }

    // Device management of the main window. GUI_RemoveDevice is only ever
    // posted (never called from inside a handler operation), because it
    // destroys the handler.
    virtual void GUI_RemoveDevice(int /*devId*/, bool /*removeFromTree*/) {}
    // GUI_RemoveDevice posted; a host that can close before its handlers
    // are gone ends these posts when it begins to close.
    virtual void PostRemoveDevice(int devId, bool removeFromTree)
    {
        PostToGui([this, devId, removeFromTree] { GUI_RemoveDevice(devId, removeFromTree); });
    }
    // The device's connection was edited (GUI thread): whatever the host
    // keeps of the devices' addresses must follow.
    virtual void AddressChanged(int /*devId*/) {}
    virtual void GUI_SelectDevice(int /*devId*/, int /*x*/) {}
    // What an entry of the tile's menu does ("Show Info", "Remove Device" ...),
    // for a device that has no tile (a virtual one), when its device menu
    // elsewhere offers the entry.
    virtual void RunTileAction(int /*devId*/, const std::string& /*entry*/) {}
    virtual void ChangeDevIdInGroups(int /*oldId*/, int /*newId*/) {}
    // A merge: the real device takes over the device view's object of the
    // virtual one, so it keeps its place; called before the virtual one goes.
    virtual void ChangeDevId(int /*oldId*/, int /*newId*/) {}
    virtual void UpdateGroupValuesFromTable(int /*devId*/) {}
    // A group the device stores in its group table, for the device view,
    // which has the system make the group unless it shows it already.
    virtual void AddGroupControl(const GroupTableEntry& /*entry*/) {}
    // One channel of the device joins the system's group the record names:
    // the group's result (1 already a member, 0 joined), -1 no such group.
    virtual int AddDeviceToGroup(int /*devId*/, const _GroupInfoGui& /*record*/, int /*channel*/) { return -1; }
};
