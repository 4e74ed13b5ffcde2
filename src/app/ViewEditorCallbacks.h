#pragma once
// The main window's side of the device view editor's callbacks: the
// operations the record is bound to, and the binding.

#include "deviceview/ui/ViewEditorCallbacks.h"

// The operations of the main window that the record is bound to; the main
// window implements them, tests record the calls.
class ViewEditorTarget {
public:
    virtual ~ViewEditorTarget() = default;
    // The drop's kind: above 0 when the clip holds a device the view does not
    // show yet (info filled), else 0.
    virtual int AcceptDeviceDrop(const std::vector<int>& present, const QMimeData& clip, DeviceInfo& info) = 0;
    // Likewise for a dragged group of the main window's group list.
    virtual int AcceptGroupDrop(const std::vector<int>& present, const QMimeData& clip, GroupInfo& info) = 0;
    virtual void RemoveDevicesFromSystem(const std::vector<int>& devIds, bool resetGroups) = 0;
    virtual void SelectDevice(int devId, bool keepTab) = 0;
    virtual void SelectGroup(int groupId, bool skip) = 0;
    virtual void ShowDeviceInPane(int devId, int pane) = 0;
    virtual void SyncView() = 0;
    virtual void AddEntry(NewBar_Group& entry) = 0;
    virtual void ForwardGroupValue(const DUID& id, const ChangeGroupValueHelper& change, int devId) = 0;
    virtual void NewGroupScreen(CFactory** out, int unused, int typeId) = 0;
    virtual int CheckGrouping(int devId, const _GroupInfoGui& record, std::vector<_GROUPSTATE>& states) = 0;
    virtual void GroupCommand(int command, _GROUP_COMMAND_PARAM& param) = 0;
    virtual void OpenMerger(int which) = 0;
    virtual int Command(int command, int devId, void* data) = 0;
};

// Binds every member of the record to the target's operations.
void BindViewEditorCallbacks(ViewEditorCallbacks& record, ViewEditorTarget& target);
