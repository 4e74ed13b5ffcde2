#include "system/CGroupHandler2.h"

#include "devices/CDeviceHandler.h"
#include "foundation/Log.h"
#include "foundation/ProgressReporter.h"
#include "foundation/XmlEscape.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"
#include "model/ObjectXml.h"
#include "model/ValueConversions.h"
#include "system/SystemIds.h"

#include <pugixml.hpp>

#include <algorithm>

namespace {
using ObjectKey::Key;
} // namespace

CGroupHandler2::CGroupHandler2(const GroupInfo& info, CDispatchBase* dispatcher, GroupHandlerHost* main)
    : CDispatchObject<int>(this), CDispatchObject<char>(this), CDispatchObject<float>(this), info_(info),
      dispatcher_(dispatcher), main_(main)
{
}

CGroupHandler2::~CGroupHandler2()
{
    StopDispatch();
    Release();
}

int CGroupHandler2::NewGroupId()
{
    return NewSystemId();
}

void CGroupHandler2::AddMember(int devId)
{
    if (std::find(members_.begin(), members_.end(), devId) == members_.end())
        members_.push_back(devId);
}

bool CGroupHandler2::RemoveMember(int devId)
{
    auto it = std::find(members_.begin(), members_.end(), devId);
    if (it == members_.end())
        return false;
    members_.erase(it);
    return true;
}

int CGroupHandler2::Group_AddDevice(int devId, const _GroupInfoGui& record, int channel)
{
    CDeviceHandler* h = main_ ? main_->FindDevice(devId) : nullptr;
    if (!h)
        return -1;
    std::vector<_GROUPSTATE> states;
    if (h->GetChannelGroupStates(record, states) < 0)
        return -2;
    const int state =
        channel >= 0 && channel < static_cast<int>(states.size()) ? states[static_cast<std::size_t>(channel)] : -1;
    if (state == GROUPSTATE_MEMBER) {
        AddMember(devId);
        SyncDevice(devId);
        return 1;
    }
    if (state == GROUPSTATE_CANNOT_JOIN)
        return -4;
    if (state != GROUPSTATE_CAN_JOIN)
        return -10;
    const DUID& id = info_.GroupUid;
    const int r = h->FindGroup(id) < 0 ? h->GAddAndSubscribe(id, record.Name, 1u << channel, record.Mode)
                                       : h->GSubscribe(id, channel, true, -1);
    // A device that did not join is no member: it would get the fan-out of a
    // group whose slots it does not hold.
    if (r < 0)
        return r;
    AddMember(devId);
    SyncDevice(devId);
    return 0;
}

int CGroupHandler2::Group_RemoveDevice(int devId, const _GroupInfoGui& record, int channel)
{
    CDeviceHandler* h = main_ ? main_->FindDevice(devId) : nullptr;
    if (!h)
        return -1;
    std::vector<_GROUPSTATE> states;
    if (h->GetChannelGroupStates(record, states) < 0)
        return -2;
    if (channel < 0 || channel >= static_cast<int>(states.size()) ||
        states[static_cast<std::size_t>(channel)] != GROUPSTATE_MEMBER)
        return -3;
    h->GSubscribe(info_.GroupUid, channel, false, -1);
    if (h->FindGroup(info_.GroupUid) < 0 && !RemoveMember(devId))
        LogAlways("CGroupHandler2::Group_RemoveDevice: ERROR Device bereits ausgetragen");
    return 0;
}

void CGroupHandler2::ChangeDevId(int oldId, int newId)
{
    LogAt(LOG_DEBUG, "CGroupHandler2::ChangeDevId: #############");
    for (int& m : members_)
        if (m == oldId)
            m = newId;
    // A merge onto a device that was a member already leaves it listed once.
    std::vector<int> unique;
    for (int m : members_)
        if (std::find(unique.begin(), unique.end(), m) == unique.end())
            unique.push_back(m);
    members_ = std::move(unique);
}

void CGroupHandler2::ClearDevices(const std::vector<int>& devIds)
{
    LogAt(LOG_DEBUG, "CGroupHandler2::ClearDevices:");
    for (int id : devIds)
        RemoveMember(id);
}

int CGroupHandler2::ClearMembers(bool leave)
{
    if (leave && main_)
        for (int m : std::vector<int>(members_))
            if (CDeviceHandler* h = main_->FindDevice(m))
                h->LeaveGroup(info_.GroupUid);
    members_.clear();
    return 0;
}

int CGroupHandler2::GetMembers(std::vector<int>& out) const
{
    out = members_;
    return static_cast<int>(out.size());
}

int CGroupHandler2::GetGroupIntValue(int groupid, int cls, int obj, int& out) const
{
    std::vector<int> v;
    if (!dispatcher_ || !dispatcher_->GetValues<int>(static_cast<uint32_t>(groupid), Key(cls, obj), v) || v.empty())
        return -1;
    out = v[0];
    return 0;
}

std::string CGroupHandler2::Dump() const
{
    const std::string line(42, '=');
    return line + "\n" + "Class CGroupHandler\n" + "TypeName: " + info_.TypeName + "\n" +
           "UserName: " + info_.UserName + "\n" + "Type: " + std::to_string(info_.Type) + "\n" +
           "groupid: " + std::to_string(info_.groupid) + "\n" + "ActGroupid: " + std::to_string(info_.ActGroupid) +
           "\n" + line + "\n";
}

void CGroupHandler2::SetGroupChars(int cls, int obj, const std::string& name, uint32_t flags)
{
    if (!dispatcher_)
        return;
    const uint32_t key = Key(cls, obj);
    dispatcher_->SetValue<char>(static_cast<uint32_t>(info_.groupid), &key, StringToChars(name, 16), flags, this);
}

void CGroupHandler2::SetName(const std::string& name)
{
    info_.UserName = name;
    if (main_)
        main_->RenameGroupTab(info_.groupid, name);
    SetGroupChars(62003, 2, name, 0);
    if (main_)
        for (int m : members_)
            if (CDeviceHandler* h = main_->FindDevice(m))
                h->SetGroupName(info_.GroupUid, name);
}

std::string CGroupHandler2::ExportXML()
{
    if (info_.groupid == 0 || !dispatcher_)
        return {};
    auto list = dispatcher_->CopyObjectList(static_cast<uint32_t>(info_.groupid));
    std::string head;
    // The head names the group it belongs to: readers of the file tell the
    // groups' lists apart by it.
    if (list) {
        list->uid = info_.groupid;
        head = WriteDeviceXML(*list, static_cast<uint32_t>(-1), false, false);
    }
    const std::string gui = main_ ? main_->FindGroupByUid(info_.GroupUid) : std::string();
    std::string out = "<group type=\"" + std::to_string(info_.Type) + "\" name=\"";
    AppendXmlEscaped(out, info_.UserName, XmlField::Attribute, XmlFormat::ObjectList);
    out += "\" GroupTypeName=\"";
    AppendXmlEscaped(out, info_.TypeName, XmlField::Attribute, XmlFormat::ObjectList);
    out += "\">\n<head>" + head + "</head>\n<slots></slots>\n<gui>" + gui + "</gui>\n</group>";
    return out;
}

int CGroupHandler2::ParseXML(const pugi::xml_node& group)
{
    GroupInfo desc = info_;
    desc.Type = group.attribute("type").as_int(info_.Type);
    desc.UserName = group.attribute("name").as_string();
    desc.TypeName = group.attribute("GroupTypeName").as_string();
    auto skip = [](const pugi::xml_node& n) {
        LogAt(LOG_NOTE, std::string("CGroupHandler::skipping unknown tag '") + n.name() + "'");
    };
    bool read = false;
    const uint32_t gid = static_cast<uint32_t>(info_.groupid);
    for (pugi::xml_node child : group.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string tag = child.name();
        if (tag == "conninfo")
            continue;
        if (tag == "head") {
            for (pugi::xml_node item : child.children()) {
                if (item.type() != pugi::node_element)
                    continue;
                if (std::string(item.name()) != "objectlist") {
                    skip(item);
                    continue;
                }
                // Read into a copy: a broken list changes nothing of the group's.
                auto copy = dispatcher_ ? dispatcher_->CopyObjectList(gid) : nullptr;
                if (!copy || ParseDeviceXML(*copy, item, static_cast<uint32_t>(-1), false) != 0) {
                    LogAt(LOG_WARNING, "Could not parse device preset");
                    return -1;
                }
                std::vector<uint32_t> keys;
                ObjectList* live = dispatcher_->GetObjectList(gid);
                if (live) {
                    auto g = dispatcher_->Lock();
                    {
                        live->CopyValuesFrom(*copy);
                        for (int i = 0; i < live->GetCount(); ++i)
                            if (!(*live)[i].IsVirtual() && (*live)[i].GetCount() > 0)
                                keys.push_back(live->GetKey(i));
                    }
                }
                for (uint32_t k : keys)
                    dispatcher_->PublishObject(gid, &k, 4, 0, this);
                if (live) {
                    auto g = dispatcher_->Lock();
                    live->SetDirty(static_cast<uint32_t>(-1), true);
                }
                read = true;
            }
        } else if (tag == "gui") {
            for (pugi::xml_node item : child.children())
                if (item.type() == pugi::node_element && std::string(item.name()) == "GroupCtrl") {
                    if (main_)
                        main_->CreateGroupControl(desc, &item);
                    read = false;
                }
        } else {
            skip(child);
        }
    }
    if (read && main_)
        main_->CreateGroupControl(desc, nullptr);
    info_.Type = desc.Type;
    info_.UserName = desc.UserName;
    info_.TypeName = desc.TypeName;
    return 0;
}

void CGroupHandler2::Release()
{
    if (released_)
        return;
    released_ = true;
    if (main_) {
        main_->RemoveGroupTab(info_.groupid);
        main_->RemoveGroupScreen(info_.groupid);
    }
    UnregisterAll();
    subscriptions.clear();
    if (CDispatchBase* d = GetDispatcher()) {
        d->RemoveDeviceSubscriptions(static_cast<uint32_t>(info_.groupid));
        d->RemoveObjectList(static_cast<uint32_t>(info_.groupid));
    }
}

void CGroupHandler2::GUI_RemoveGroup()
{
    CheckMainThread("CGroupHandler2::GUI_RemoveGroup");
    Release();
}
