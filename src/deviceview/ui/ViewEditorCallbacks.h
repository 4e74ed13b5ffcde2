#pragma once
// The fourteen callbacks through which the device view editor works on the
// main window: the editor never talks to a device, it asks the main window.
// The editor holds the record; the main window binds every member in Init.
// The editor calls a member only when it is bound, so an unbound one leaves
// its pre-set result (the editor pre-sets -2 for `WhenCommand`). Members are
// in the editor's declaration order. GUI thread only, like the editor.

#include "devices/ChangeGroupValueHelper.h"
#include "devices/DUID.h"
#include "devices/GroupInfoGui.h"
#include "foundation/DeviceInfo.h"
#include "system/GroupCommandParam.h"
#include "system/GroupInfo.h"
#include "system/NewBar_Group.h"

#include <functional>
#include <vector>

class CFactory;
class QMimeData;

struct ViewEditorCallbacks {
    // A dragged device: present lists the ids the view shows; fills info and
    // kind (0: not accepted).
    std::function<void(const std::vector<int>& present, const QMimeData& clip, DeviceInfo& info, int& kind)>
        WhenAcceptDevice;
    std::function<void(const std::vector<int>& present, const QMimeData& clip, GroupInfo& info, int& kind)>
        WhenAcceptGroup;
    std::function<void(const std::vector<int>& devIds, bool resetGroups)> WhenRemoveDevices;
    std::function<void(int devId, bool keepTab)> WhenSelectDevice;
    std::function<void(int groupId, bool skip)> WhenSelectGroup;
    // Pane 1 the device manager, 2 the group manager; then the device is selected.
    std::function<void(int devId, int pane)> WhenShowManager;
    std::function<void()> WhenRebuild;
    std::function<void(NewBar_Group& entry)> WhenAddEntry;
    std::function<void(const DUID& id, const ChangeGroupValueHelper& change, int devId)> WhenGroupValue;
    std::function<void(CFactory** screen, int unused, int typeId)> WhenLoadGui;
    std::function<int(int devId, const _GroupInfoGui& record, std::vector<_GROUPSTATE>& states)> WhenCheckGrouping;
    std::function<void(int command, _GROUP_COMMAND_PARAM& param)> WhenGroupCommand;
    std::function<void(int which)> WhenOpenMerger;
    // *result: 0 done, -1 unknown device, -10 a code above 6.
    std::function<void(int command, int devId, void* data, int* result)> WhenCommand;

    // How many of the fourteen are bound.
    int BoundCount() const;
};
