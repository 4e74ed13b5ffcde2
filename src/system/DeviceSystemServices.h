#pragma once
// What the device system needs of the program around it, in small interfaces
// that the main window implements over its login, device-type table, screens,
// dock panes, device view editor and scan dialogs, and that tests replace
// with fakes. Every call comes on the GUI thread.

#include "foundation/DeviceInfo.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CDeviceHandler;
class ComClass;
class DeviceTile;
class GroupScreen;
struct DUID;
struct GroupInfo;
struct GroupTableEntry;

namespace pugi {
class xml_node;
}

// The user's access levels.
class AccessLevels {
public:
    virtual ~AccessLevels() = default;
    virtual bool IsDebugMode() const = 0;
    virtual bool IsManufacturerMode() const = 0;
    // Both the debug and the manufacturer level are active at once.
    virtual bool IsDebugAndManufacturer() const = 0;
};

// One product of the device-type table.
struct ProductEntry {
    int Type = 0;
    // The product's icon file; empty when the product has none.
    std::filesystem::path iconPath;
};

// The device-type table, looked up by product name.
class ProductTable {
public:
    virtual ~ProductTable() = default;
    virtual bool FindProduct(const std::string& productName, ProductEntry& out) const = 0;
};

// The screens built from GUI descriptions: the device view (which 0) and the
// monitor view (which 1) of each device id.
class ScreenMap {
public:
    virtual ~ScreenMap() = default;
    // Clears the id's screen (creating it when absent) and fills it with a
    // clone of the product's template for the active access level, bound to
    // the device. False when there is no template: the screen stays empty.
    virtual bool BuildScreen(int devId, int which, const std::string& productName, int typeId) = 0;
    virtual void ZoomScreen(int devId, double scale) = 0;
    virtual void RemoveScreens(int devId) = 0;
    // A group's screen: cleared (created when absent) and filled with a clone
    // of the group type's template, bound to the group id. False when there
    // is no template: the screen stays empty.
    virtual bool BuildGroupScreen(int groupid, const std::string& typeName, int type)
    {
        (void)groupid, (void)typeName, (void)type;
        return false;
    }
    virtual GroupScreen* FindGroupScreen(int /*groupid*/) { return nullptr; }
};

// The group list of the group pane: one tab per group keyed by the group id,
// labelled with its name, beside the tab with key 0.
class GroupTabs {
public:
    virtual ~GroupTabs() = default;
    // Adds the tab with key 0 and the label " ".
    virtual void InitGroupTabs() = 0;
    virtual void AddGroupTab(int key, const std::string& label) = 0;
    virtual void SetGroupTabLabel(int key, const std::string& label) = 0;
    virtual void RemoveGroupTab(int key) = 0;
    // The key of the current tab, -1 when none.
    virtual int GetCurrentGroupTab() const = 0;
    // Nothing when no tab has the key.
    virtual void SetCurrentGroupTab(int key) = 0;
};

// The device panes of the main window: the device tabs (one page per device
// view, keyed by device id), the meter bridge (one column per monitor view)
// and the device tree (one node per real device, holding its tile).
class DevicePanes {
public:
    virtual ~DevicePanes() = default;

    // The placeholder page shown while no device exists: key 0, title " ".
    virtual void InitDeviceTabs() = 0;
    virtual void AddDevicePage(int devId, const std::string& title) = 0;
    virtual void SetDevicePageTitle(int devId, const std::string& title) = 0;
    virtual void RemoveDevicePage(int devId) = 0;
    // Every page is about to go (true), or has gone (false).
    virtual void RemovingAllPages(bool /*begin*/) {}
    // The key of the current page (0: the placeholder, -1: none).
    virtual int GetCurrentPage() const = 0;
    // Brings the page of the key forward; nothing when no page has it.
    virtual void SetCurrentPage(int devId) = 0;

    virtual void AddMeterColumn(int devId) = 0;
    virtual void RemoveMeterColumn(int devId) = 0;

    // The tile of a handler; the handler owns it.
    virtual std::unique_ptr<DeviceTile> CreateTile(CDeviceHandler& handler) = 0;
    // A root node showing the icon and the tile, with the cursor on it; a
    // left click on the tile runs `click`.
    virtual void AddTreeNode(int devId, DeviceTile& tile, const std::filesystem::path& icon,
                             std::function<void()> click) = 0;
    virtual void RemoveTreeNode(int devId) = 0;
    virtual int FindTreeRow(int devId) const = 0;
    virtual bool IsTreeRowValid(int row) const = 0;
    virtual void SetTreeRowHighlight(int row, bool on) = 0;
    // The tile's mark for a chain whose linked units are not all connected.
    virtual void SetLinkMark(int devId, bool on) = 0;

    // Brings a dock pane to the front: 1 the device tabs, 2 the group tabs.
    virtual void ShowPane(int pane) = 0;
    // The device system is being destroyed: forget it.
    virtual void DetachSystem() {}
};

// The device view editor's items, one per device placed in the view.
class DeviceViewItems {
public:
    // The most objects a stored view's "GUI-Objects" element may hold; a
    // file with more is refused before anything of the system changes. Far
    // more than a real show places. Each is a widget on the sheet, and the
    // toolkit paints the objects in sight by recursion, one level (about
    // 300 bytes of stack) per object: with the devices' and groups' objects
    // beside them this stays near half of a usual 8 MB main-thread stack.
    static constexpr int MAX_VIEW_OBJECTS = 12288;

    virtual ~DeviceViewItems() = default;
    // The index of the device's item, -1 when none.
    virtual int FindByDevId(int devId) const = 0;
    virtual std::vector<int> GetGuiParams(int devId) const = 0;
    virtual void UpdateFromMap(const std::vector<int>& devIds) = 0;
    virtual void RemoveDevId(int devId) = 0;

    // The editor's group side. An editor without groups keeps the defaults.
    // Places a device in the view; guiParams is the device's stored view
    // record (its place and caption word).
    virtual void AddDeviceAt(const DeviceInfo& info, const std::vector<int>& guiParams) { (void)info, (void)guiParams; }
    // Adds a "Group1CH" control from a group table entry; the editor hands an
    // add-list entry for it back to the system (DeviceSystem::AddNewBarEntry),
    // which creates the group's handler.
    virtual void AddGroupControl(const GroupTableEntry& entry) { (void)entry; }
    // Creates the group's control from the description and, when given, a
    // "GroupCtrl" element.
    virtual void CreateGroupControl(const GroupInfo& info, const pugi::xml_node* element) { (void)info, (void)element; }
    // The system made a group (info carries its id and uid). A view that
    // lists every group of the system places it; an editor that makes its
    // group controls itself before it asks for the group has nothing to do.
    virtual void PlaceGroup(const GroupInfo& info) { (void)info; }
    // The editor's whole "GUI-Objects" element for the system file.
    virtual std::string ToXml() const { return "<GUI-Objects></GUI-Objects>"; }
    // Why the view cannot be stored as it stands (a file that its own reader
    // would refuse: more than MAX_VIEW_OBJECTS objects, pictures past what a
    // view reads); empty when it can.
    virtual std::string StoreRefusal() const { return {}; }
    // Reads the content of a system file's "GUI-Objects" element: 0 or -1
    // (more than MAX_VIEW_OBJECTS elements: nothing read).
    virtual int ParseXML(const pugi::xml_node& guiObjects)
    {
        (void)guiObjects;
        return 0;
    }
    // The XML of the group control with the id; empty when none.
    virtual std::string FindGroupByUid(const DUID& id)
    {
        (void)id;
        return {};
    }
    // A merged device takes over the item of the virtual one it replaces, so
    // it keeps its place: 0, or -1 when no item has the old id (nothing changes).
    virtual int ChangeDevId(int oldId, int newId)
    {
        (void)oldId, (void)newId;
        return -1;
    }
};

// The device view editor as the whole-system operations use it. GUI thread.
class DeviceViewEditorOps {
public:
    using RemoveDevices = std::function<void(const std::vector<int>& devIds, bool clearGroupParams)>;
    virtual ~DeviceViewEditorOps() = default;
    // Removes every item that stands for no device, then hands the device ids
    // of all device items, with the flag, to the remove callback (which takes
    // them out of the system and the view).
    virtual void ClearAll(bool clearGroupParams) = 0;
    // Removes the items of the virtual devices only.
    virtual void RemoveVirtualDeviceObjects() = 0;
    // The ids of the devices the view shows.
    virtual std::set<int> GetShownDeviceIds() const = 0;
    // The main window's removal of devices from the system. The editor keeps
    // it as its one remove callback.
    virtual void BindRemoveDevices(RemoveDevices remove) = 0;
};

// The links that an identification scan opened, by connection text
// ("ETHER:a.b.c.d"). The scan keeps owning the link object; a handler takes
// its connection over.
class ScanLinkProvider {
public:
    virtual ~ScanLinkProvider() = default;
    virtual ComClass* FindScanLink(const std::string& connectionText) = 0;
};

// The progress window of the merge: title, status text, a bar and a close
// button that appears when the merge is done.
class MergeProgress {
public:
    virtual ~MergeProgress() = default;
    virtual void SetTitle(const std::string& text) = 0;
    virtual void SetInfo(const std::string& text) = 0;
    virtual void SetProgress(int pos, int total) = 0;
    // Shown when the merge is done; the window ignores mouse input until then.
    virtual void ShowClose(bool on) = 0;
};
