#pragma once
// The device view as the program keeps it while it has no view editor: which
// devices and groups are part of the system, each with the view record it
// stored (a device's place and caption word, a group's four view words). It
// draws nothing; it answers the device system and the group tables what an
// editor would answer, so that systems are stored, loaded, cleared and merged
// as with one. An editor, when the program gets one, takes its place.
//
// Every group of the system has an item here (the system tells each new
// group), listed in the process-wide group registry, through which the device
// handlers read the group's current values when they store their group
// tables and after a merge; the values are read from the group's own objects.
//
// Free objects of a loaded view (texts, pictures, racks) cannot be shown
// here: they are kept as they were read and written back unchanged.
//
// GUI thread only, like the device system.

#include "devices/GroupInfoGui.h"
#include "devices/GroupTable.h"
#include "system/DeviceSystemServices.h"
#include "system/GroupInfo.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class CDispatchBase;
class DeviceSystem;

// A view that shows the free objects of the system (text labels, pictures,
// racks): when the program has one, the free objects of a loaded system are
// its, and it writes them back.
class FreeObjectView {
public:
    virtual ~FreeObjectView() = default;
    // The whole "GUI-Objects" element with the view's free objects.
    virtual std::string FreeObjectsXml() const = 0;
    // Adds the free objects of a "GUI-Objects" element to the view.
    virtual void ReadFreeObjects(const pugi::xml_node& guiObjects) = 0;
    virtual void ClearFreeObjects() = 0;
};

// A view that shows the groups of the system as objects of its own. A shown
// group's object is listed in the group registry in the item's place: the
// device handlers read the group's values and view words from it.
class GroupObjectView {
public:
    virtual ~GroupObjectView() = default;
    // Shows the group (again: a shown group's object is made anew).
    // element: the "GroupCtrl" element a stored system carried for the
    // group, or null; guiParams: view words kept for it (four, or none).
    // False when the view cannot show it.
    virtual bool ShowGroup(int groupid, const _GroupInfoGui& record, const pugi::xml_node* element,
                           const std::vector<int>& guiParams) = 0;
    // The group's object takes a device's stored entry.
    virtual void ApplyTableEntry(int groupid, const GroupTableEntry& entry) = 0;
    // The group's "GroupCtrl" element; empty when the view does not show it.
    virtual std::string GroupXml(int groupid) const = 0;
    virtual void HideGroup(int groupid) = 0;
};

class SystemViewItems : public DeviceViewItems {
public:
    explicit SystemViewItems(DeviceSystem& system);
    ~SystemViewItems() override;
    SystemViewItems(const SystemViewItems&) = delete;
    SystemViewItems& operator=(const SystemViewItems&) = delete;

    // --- DeviceViewItems ---------------------------------------------------
    // Devices first, in placing order, then groups; -1 when none has the id.
    int FindByDevId(int devId) const override;
    // A placed device's stored record; for a device that is not placed, the
    // record the device holds now, so that storing keeps it as it is.
    std::vector<int> GetGuiParams(int devId) const override;
    void UpdateFromMap(const std::vector<int>& devIds) override { (void)devIds; }
    void RemoveDevId(int devId) override;
    // Places the device, or renews the record of a placed one.
    void AddDeviceAt(const DeviceInfo& info, const std::vector<int>& guiParams) override;
    // A group of a device's table: unless a group with its id is shown, the
    // system makes the group ("Group1CH", type 1103) and the group takes the
    // entry's values and view words.
    void AddGroupControl(const GroupTableEntry& entry) override;
    // The item of an existing group, from the description and, when given,
    // the "GroupCtrl" element that an earlier export wrote for it.
    void CreateGroupControl(const GroupInfo& info, const pugi::xml_node* element) override;
    void PlaceGroup(const GroupInfo& info) override;
    std::string ToXml() const override;
    int ParseXML(const pugi::xml_node& guiObjects) override;
    // "<GroupCtrl>" with the group's record; empty when no group has the id.
    std::string FindGroupByUid(const DUID& id) override;
    // A placed device's item takes the new id.
    int ChangeDevId(int oldId, int newId) override;

    // --- the system clearing (the editor's side of it) ---------------------
    // Free objects go; every placed device, every found device that the
    // system stores unplaced, and every group goes, with the flag, to
    // `removeDevices` (which takes them out of the system and, through
    // RemoveDevId, out of here).
    void ClearAll(bool clearGroupParams, const std::function<void(const std::vector<int>&, bool)>& removeDevices);
    // The items of virtual devices and of ids that name no device (groups)
    // go to `removeDevices` with flag true.
    void RemoveVirtualDeviceObjects(const std::function<void(const std::vector<int>&, bool)>& removeDevices);
    // The ids of the placed devices.
    std::set<int> GetShownDeviceIds() const;
    // What the two above hand over: the placed devices, the found devices
    // stored unplaced with the system (those no view shows) and the groups;
    // the placed virtual devices (and unknown ids) and the groups.
    std::vector<int> ClearIds() const;
    std::vector<int> VirtualIds() const;

    // --- what the items hold -------------------------------------------------
    int GetDeviceItemCount() const { return static_cast<int>(devices_.size()); }
    int GetGroupItemCount() const { return static_cast<int>(groups_.size()); }
    // The group item's record (a default record with Enable false when the
    // group has none).
    _GroupInfoGui GetGroupRecord(int groupid) const;
    std::vector<int> GetGroupGuiParams(int groupid) const;
    int GetFreeObjectCount() const { return static_cast<int>(freeObjects_.size()); }

    // --- the view that shows the free objects --------------------------------
    // From here on the free objects are the view's (not owned; null: they
    // are kept here as read).
    void SetFreeObjectView(FreeObjectView* view) { freeObjectView_ = view; }
    // From here on every group, those there already included, is shown by
    // the view (not owned; null: the items answer for the groups again).
    void SetGroupObjectView(GroupObjectView* view);

private:
    struct DeviceItem {
        int devId = -1;
        std::vector<int> guiParams;
    };
    class GroupItem;

    GroupItem* FindGroupItem(int groupid) const;
    GroupItem& MakeGroupItem(int groupid, const _GroupInfoGui& record);
    void RemoveGroupItem(int groupid);

    DeviceSystem& system_;
    CDispatchBase& dispatcher_;
    std::vector<DeviceItem> devices_;
    std::vector<std::unique_ptr<GroupItem>> groups_;
    // The free objects of a loaded view, each element's text as read.
    std::vector<std::string> freeObjects_;
    FreeObjectView* freeObjectView_ = nullptr;
    GroupObjectView* groupObjectView_ = nullptr;
};
