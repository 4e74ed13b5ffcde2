#pragma once
// The system's object for one group of devices. It owns the group's own
// parameter objects (held in the dispatcher under the group's id) and fans a
// change of one of them out to every member device, whose handler writes it
// into the group slots the group occupies there. It keeps the member list,
// renames the group and writes and reads its part of the system file.
//
// GUI thread only: group objects change through the group's controls, and
// the members' handlers are reached through the main window.

#include "devices/OBJECT2.h"
#include "devices/GroupInfoGui.h"
#include "model/CDispatchObject.h"
#include "model/CDispatchObject0.h"
#include "system/GroupHandlerHost.h"
#include "system/GroupInfo.h"

#include <string>
#include <vector>

class CDispatchBase;

namespace pugi {
class xml_node;
}

class CGroupHandler2 : public CDispatchObject0,
                       public CDispatchObject<int>,
                       public CDispatchObject<char>,
                       public CDispatchObject<float> {
public:
    CGroupHandler2(const GroupInfo& info, CDispatchBase* dispatcher, GroupHandlerHost* main);
    ~CGroupHandler2() override;

    // A new group id from the counter that device ids come from too.
    static int NewGroupId();

    // 1 the channel held the group already, 0 joined, -1 no such device, -2
    // flags unsupported, -4 no free slot, -10 unexpected state; a join the
    // device refuses gives its code and the device does not become a member.
    int Group_AddDevice(int devId, const _GroupInfoGui& record, int channel);
    // 0, -1 no such device, -2 flags unsupported, -3 the channel does not hold the group.
    int Group_RemoveDevice(int devId, const _GroupInfoGui& record, int channel);
    void ChangeDevId(int oldId, int newId);
    void ClearDevices(const std::vector<int>& devIds);
    int ClearMembers(bool leave);
    int GetMembers(std::vector<int>& out) const;
    // First element of an int object of the group's list; -1 when absent.
    int GetGroupIntValue(int groupid, int cls, int obj, int& out) const;

    virtual std::string Dump() const override;
    virtual std::string ExportXML();
    virtual int ParseXML(const pugi::xml_node& group);
    virtual void SetName(const std::string& name);
    virtual void SyncDevice(int devId) = 0;
    virtual void UpdateGroup(int devId) = 0;
    void GUI_RemoveGroup();

    const GroupInfo& GetInfo() const { return info_; }
    int GetGroupId() const { return info_.groupid; }
    const DUID& GetUid() const { return info_.GroupUid; }

    CP2 cp2;

protected:
    void AddMember(int devId);
    bool RemoveMember(int devId);
    GroupHandlerHost* Host() const { return main_; }
    CDispatchBase* Dispatcher() const { return dispatcher_; }
    void SetGroupChars(int cls, int obj, const std::string& name, uint32_t flags);

    GroupInfo info_;
    std::vector<int> members_;

private:
    void Release();
    CDispatchBase* dispatcher_;
    GroupHandlerHost* main_;
    bool released_ = false;
};
