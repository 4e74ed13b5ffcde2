#pragma once
// Dragging devices and groups into the device view, a part the main window
// owns: the drags out of the device tree and the group list, and the checks
// of a drop on the sheet. The data of these drags names an item only inside
// this process. GUI thread only.

#include <memory>
#include <set>

class DeviceInfo;
class GroupTabBar;
class Orvilla3;
class QMimeData;
struct GroupInfo;

class MainDrags {
public:
    explicit MainDrags(Orvilla3& main);
    MainDrags(const MainDrags&) = delete;
    MainDrags& operator=(const MainDrags&) = delete;

    // shown: the ids the device view shows; drop: the drop itself (else the
    // hover). True when the clip is accepted as a copy.
    bool AcceptDeviceDrop(const std::set<int>& shown, const QMimeData& clip, bool drop, DeviceInfo& record, int& kind);
    // As AcceptDeviceDrop, for a dragged group: kind 4 on the drop itself.
    bool AcceptGroupDrop(const std::set<int>& shown, const QMimeData& clip, bool drop, GroupInfo& record, int& kind);
    // The drag of the tile of devId out of the device tree; false when the
    // tile may not be dragged (or skip is set).
    bool DeviceTreeDrag(bool skip, int devId);
    // The clip of the drag, or null when the device may not be dragged.
    std::unique_ptr<QMimeData> DeviceDragData(int devId) const;
    // The id under the format, marked as this process's.
    static std::unique_ptr<QMimeData> OwnDragData(const char* format, int id);
    // Runs the drag with a standard icon of the style (false, nothing run, for no data).
    bool RunOwnDrag(std::unique_ptr<QMimeData> clip, int standardIcon);
    // Null for a group the system does not hold.
    std::unique_ptr<QMimeData> GroupDragData(int groupid);
    // The drag of the group's tab out of the group list.
    bool GroupTabDrag(int groupid);
    // A press on a group's tab and a move start the group's drag.
    void UseGroupTabDrags(GroupTabBar& groupTabs);

private:
    Orvilla3& main;
};
