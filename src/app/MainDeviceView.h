#pragma once
// The device view in the running program, a part the main window owns. In
// the full layout the docked editor is the system's view: it places the
// devices' objects, shows the free objects and the groups, and keeps the
// selection; the system's own items keep the groups and the records of
// found devices it shows no object for. In the Lite layout the editor has no
// pane: the system's items keep the devices and groups, the editor only holds
// the texts, pictures and racks of a loaded system so that a stored one keeps
// them. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFactory;
class DeviceViewEditorOps;
struct NewBar_Group;
class ViewEditorTarget;
class FreeObjectView;
class GroupObjectView;
class Orvilla3;
class QImage;
class SystemViewItems;
struct CustomDeviceData;

class MainDeviceView {
public:
    explicit MainDeviceView(Orvilla3& main);
    ~MainDeviceView();
    MainDeviceView(const MainDeviceView&) = delete;
    MainDeviceView& operator=(const MainDeviceView&) = delete;

    // The program's own view items (which devices and groups are part of the
    // system, with their view records) serve the device system, the system
    // files and the clearing. The composition sets them up once, before Init.
    void UseSystemViewItems();
    SystemViewItems* GetSystemViewItems() const { return systemViewItems.get(); }
    // Run by Init once the editor exists: the editor shows the free objects
    // of loaded systems and writes them into stored ones (Lite layout), or it
    // becomes the system's view items and the clearing's editor (full layout).
    void UseEditorForFreeObjects();
    void UseEditorAsDeviceView();
    // The editor makes amplifier, controller and loudspeaker objects by the
    // type record's control type, with the type's picture, on the system's
    // dispatcher; and every group of the system shows as a group object,
    // which answers the group table for it.
    void UseDeviceObjects();
    void UseEditorForGroupObjects();
    // The picture a device type shows on the sheet: the product table's,
    // else its file in the product's folder through the image cache.
    static QImage DeviceTypePicture(const CustomDeviceData& type);
    // Adds to the editor every device and group it does not show yet.
    void SyncDeviceView();
    // The editor's callbacks carried out by the main window (Init, once the editor exists).
    void BindEditorCallbacks();
    // The editor's command interface; *result 0 done, -1 no such device, -10
    // a command outside 0..6. Nothing at all without a result.
    void GUICommands(int command, int devId, void* data, int* result);
    void AddEditorObject(NewBar_Group& entry);
    void GetNewGroupScreen(CFactory** out, int unused, int typeId);
    bool IsNameUsedByDevice(const std::string& name, int groupUid) const;
    int GetDeviceObjectString(int devId, std::uint16_t id, std::uint16_t sid, std::string& out) const;
    std::vector<int> GetViewItemsOfDevice(int devId) const;
    // Detaches the items from the device system and the clearing, before
    // they go with the window's members.
    void Detach();

private:
    Orvilla3& main;
    std::unique_ptr<SystemViewItems> systemViewItems;
    std::unique_ptr<DeviceViewEditorOps> systemViewClearing;
    std::unique_ptr<FreeObjectView> editorFreeObjects;
    std::unique_ptr<GroupObjectView> editorGroupObjects;
    std::unique_ptr<ViewEditorTarget> editorTarget;
};
