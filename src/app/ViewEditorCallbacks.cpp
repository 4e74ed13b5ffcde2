#include "app/ViewEditorCallbacks.h"

void BindViewEditorCallbacks(ViewEditorCallbacks& r, ViewEditorTarget& t)
{
    r.WhenAcceptDevice = [&t](const std::vector<int>& present, const QMimeData& clip, DeviceInfo& info, int& kind) {
        kind = t.AcceptDeviceDrop(present, clip, info);
    };
    r.WhenAcceptGroup = [&t](const std::vector<int>& present, const QMimeData& clip, GroupInfo& info, int& kind) {
        kind = t.AcceptGroupDrop(present, clip, info);
    };
    r.WhenRemoveDevices = [&t](const std::vector<int>& ids, bool reset) { t.RemoveDevicesFromSystem(ids, reset); };
    r.WhenSelectDevice = [&t](int devId, bool keepTab) { t.SelectDevice(devId, keepTab); };
    r.WhenSelectGroup = [&t](int groupId, bool skip) { t.SelectGroup(groupId, skip); };
    r.WhenShowManager = [&t](int devId, int pane) { t.ShowDeviceInPane(devId, pane); };
    r.WhenRebuild = [&t] { t.SyncView(); };
    r.WhenAddEntry = [&t](NewBar_Group& entry) { t.AddEntry(entry); };
    r.WhenGroupValue = [&t](const DUID& id, const ChangeGroupValueHelper& change, int devId) {
        t.ForwardGroupValue(id, change, devId);
    };
    r.WhenLoadGui = [&t](CFactory** out, int unused, int typeId) { t.NewGroupScreen(out, unused, typeId); };
    r.WhenCheckGrouping = [&t](int devId, const _GroupInfoGui& record, std::vector<_GROUPSTATE>& states) {
        return t.CheckGrouping(devId, record, states);
    };
    r.WhenGroupCommand = [&t](int command, _GROUP_COMMAND_PARAM& param) { t.GroupCommand(command, param); };
    r.WhenOpenMerger = [&t](int which) { t.OpenMerger(which); };
    r.WhenCommand = [&t](int command, int devId, void* data, int* result) {
        // Without a place for the result the command is not run at all.
        if (!result)
            return;
        *result = t.Command(command, devId, data);
    };
}
