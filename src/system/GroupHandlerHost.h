#pragma once
// What a group handler needs of the main window: the member devices' handlers,
// the fan-out of a group value to one member, the group's tab and screen, and
// the device view editor's group control. The main window implements it;
// tests replace it. Every call comes on the GUI thread.

#include "devices/DUID.h"

#include <string>
#include <vector>

class CDeviceHandler;
struct GroupInfo;

namespace pugi {
class xml_node;
}

// An IIR diagram of a group's screen, as far as band display goes.
class GroupBandDiagram {
public:
    virtual ~GroupBandDiagram() = default;
    virtual bool HasBand(int band) const = 0;
    virtual void AddBand(int band, int mode) = 0;
    virtual void RemoveBand(int band) = 0;
};

// The screen of one group.
class GroupScreen {
public:
    virtual ~GroupScreen() = default;
    // The IIR diagram controls of the screen bound to the class.
    virtual std::vector<GroupBandDiagram*> GetIIRDiagrams(int cls) = 0;
};

class GroupHandlerHost {
public:
    virtual ~GroupHandlerHost() = default;
    virtual CDeviceHandler* FindDevice(int devId) = 0;
    // One group value into a member device (kinds as the handler's SetGroupValue).
    virtual int Group_SetValue(int devId, const DUID& id, int kind, int band, int value) = 0;
    // A table entry of the group for a member device's table.
    virtual int Group_SetValue(int devId, const DUID& id, const std::vector<int>& entry) = 0;
    virtual void RenameGroupTab(int /*groupid*/, const std::string& /*name*/) {}
    // Removes the group's tab and refreshes the group list.
    virtual void RemoveGroupTab(int /*groupid*/) {}
    virtual GroupScreen* FindGroupScreen(int /*groupid*/) { return nullptr; }
    // Removes the group's screen from the screen map and deletes it.
    virtual void RemoveGroupScreen(int /*groupid*/) {}
    // The XML of the device view's group control with the id; empty when none.
    virtual std::string FindGroupByUid(const DUID& /*id*/) { return {}; }
    // Creates the group's control in the device view from the description
    // and, when given, a "GroupCtrl" element.
    virtual void CreateGroupControl(const GroupInfo& /*info*/, const pugi::xml_node* /*element*/) {}
};
