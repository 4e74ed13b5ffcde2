// The device system's groups: creating, naming, selecting and removing group
// handlers, membership through them, the editor's group commands and the
// rebuilding of all groups from the tables the devices hold.

#include "system/DeviceSystem.h"

#include "devices/GroupTableEntry.h"
#include "foundation/Log.h"
#include "foundation/ProgressReporter.h"
#include "system/CDefaultGroupHandler2.h"
#include "system/SystemIds.h"

#include <algorithm>
#include <unordered_set>

namespace {

constexpr int kGroupType1 = 1102;
constexpr int kGroupType2 = 1103;
constexpr const char* kRestoredTypeName = "Group1CH";
constexpr std::uint32_t kRestoredMode = 0x2871;

bool IsGroupType(int type)
{
    return type == kGroupType1 || type == kGroupType2;
}

// Counts the votes of one group id: checksums in the order first met.
struct GroupKeyCount {
    std::vector<std::pair<std::uint32_t, int>> counts;

    void Add(std::uint32_t sum)
    {
        for (auto& c : counts)
            if (c.first == sum) {
                ++c.second;
                return;
            }
        counts.emplace_back(sum, 1);
    }
    // The checksum with the highest count; among equal counts the one met first.
    std::uint32_t Count() const
    {
        std::uint32_t best = counts.empty() ? 0 : counts.front().first;
        int bestCount = 0;
        for (const auto& c : counts)
            if (c.second > bestCount) {
                best = c.first;
                bestCount = c.second;
            }
        return best;
    }
};

} // namespace

void DeviceSystem::AddGroupTemplate(int type, std::unique_ptr<ObjectList> list)
{
    std::lock_guard<std::mutex> g(groupTemplateLock_);
    groupTemplates_[type] = std::move(list);
}

void DeviceSystem::GroupInit()
{
    CheckMainThread("Orvilla3::GroupInit");
    if (groupTabs_)
        groupTabs_->InitGroupTabs();
}

int DeviceSystem::GUI_AddGroup(GroupInfo& d)
{
    CheckMainThread("Orvilla3::GUI_AddGroup");
    if (groups_.GetCount() >= MAX_GROUPS) {
        LogAt(LOG_WARNING, "Orvilla3::GUI_AddGroup: ERROR the system holds " + std::to_string(MAX_GROUPS) +
                               " groups already");
        return -4;
    }
    std::unique_ptr<ObjectList> list;
    if (d.Type != 0) {
        std::lock_guard<std::mutex> g(groupTemplateLock_);
        auto it = groupTemplates_.find(d.Type);
        if (it == groupTemplates_.end() || !it->second)
            return -2;
        list = std::make_unique<ObjectList>(*it->second);
    }
    // Checked before the list is filed: a refused group leaves nothing in
    // the dispatcher.
    if (!IsGroupType(d.Type))
        return -3;
    d.groupid = NewSystemId();
    dispatcher_.SetObjectList(static_cast<std::uint32_t>(d.groupid), std::move(list));

    if (d.UserName.empty())
        MakeGroupName(d.UserName);

    auto made = std::make_unique<CDefaultGroupHandler2>(d, &dispatcher_, this);
    CGroupHandler2& group = groups_.Add(d.groupid, std::move(made));
    // The handler makes the group's uid when the description has none.
    d.GroupUid = group.GetUid();
    CreateGroupGUI(d);
    if (groupTabs_)
        groupTabs_->AddGroupTab(d.groupid, d.UserName);
    if (screens_)
        screens_->ZoomScreen(d.groupid, screenScale_);
    group.SetName(d.UserName);
    if (viewItems_)
        viewItems_->PlaceGroup(d);
    return 0;
}

void DeviceSystem::AddGroupByMenu(NewBar_Group& entry)
{
    CheckMainThread("Orvilla3::AddGroupByMenu");
    GroupInfo d;
    d.Type = entry.typeId;
    d.TypeName = entry.typeName.empty() ? entry.text : entry.typeName;
    d.UserName = entry.name;
    for (int i = 0; i < 4; ++i)
        d.GroupUid.SetWord(i, entry.uid[static_cast<size_t>(i)]);
    d.groupid = entry.uid[4];
    if (GUI_AddGroup(d) != 0)
        return;
    // The caller's copy of the group (a pasted group object) takes the uid
    // the group was made with as well as its id: with the source's uid it
    // would answer for the source group in the group table.
    for (int i = 0; i < 4; ++i)
        entry.uid[static_cast<size_t>(i)] = d.GroupUid.Word(i);
    entry.uid[4] = d.groupid;
    entry.devId = d.groupid;
    entry.name = d.UserName;
}

void DeviceSystem::AddNewBarEntry(NewBar_Group& entry)
{
    if (entry.typeName.empty() || IsGroupType(entry.typeId))
        AddGroupByMenu(entry);
    else
        AddDeviceByMenu(entry);
}

bool DeviceSystem::MakeGroupName(std::string& name) const
{
    // Two unnamed groups must not end up with the same name: the groups'
    // names count as well as the devices'. Gathered once, so a name costs
    // the registry once, not once per number tried.
    std::unordered_set<std::string> taken;
    taken.reserve(static_cast<std::size_t>(devices_.GetCount() + groups_.GetCount()));
    for (int i = 0; i < devices_.GetCount(); ++i)
        taken.insert(devices_[i].GetInfo().UserName);
    for (int i = 0; i < groups_.GetCount(); ++i)
        taken.insert(groups_[i].GetInfo().UserName);
    for (int n = 0; n < 1000; ++n) {
        std::string candidate = "GROUP_" + std::to_string(n);
        if (!taken.count(candidate)) {
            name = std::move(candidate);
            return true;
        }
    }
    name.clear();
    return false;
}

GroupScreen* DeviceSystem::CreateGroupGUI(const GroupInfo& d)
{
    if (!screens_ || !screens_->BuildGroupScreen(d.groupid, d.TypeName, d.Type))
        LogAt(LOG_WARNING,
              "Orvilla3::CreateGroupGUI: ERROR Could not find the GroupView for device type " + std::to_string(d.Type));
    return screens_ ? screens_->FindGroupScreen(d.groupid) : nullptr;
}

void DeviceSystem::GUI_SelectGroup(int groupid, bool skip)
{
    CheckMainThread("Orvilla3::GUI_SelectGroup");
    if (skip || !groupTabs_ || groupTabs_->GetCurrentGroupTab() == groupid)
        return;
    groupTabs_->SetCurrentGroupTab(groupid);
}

void DeviceSystem::GUI_RemoveGroup(int groupid, bool keepMembers, bool showProgress, bool leave)
{
    CheckMainThread("Orvilla3::GUI_RemoveGroup");
    LogAt(LOG_DEBUG, "Orvilla3::GUI_RemoveGroup: groupid=" + std::to_string(groupid));
    if (showProgress)
        StepProgress("Remove Group=" + std::to_string(groupid));
    const int index = groups_.Find(groupid);
    if (index >= 0) {
        std::unique_ptr<CGroupHandler2> gone = groups_.Detach(index);
        if (!keepMembers)
            gone->ClearMembers(leave);
        gone->GUI_RemoveGroup();
        gone.reset();
        if (viewItems_)
            viewItems_->RemoveDevId(groupid);
        dispatcher_.RemoveDeviceSubscriptions(static_cast<std::uint32_t>(groupid));
        dispatcher_.RemoveObjectList(static_cast<std::uint32_t>(groupid));
    }
    if (showProgress)
        StepProgress("Remove Group=" + std::to_string(groupid) + "DONE");
}

void DeviceSystem::ClearGroups()
{
    DeleteAllGroups();
}

void DeviceSystem::DeleteAllGroups()
{
    // Taken out of the map before deletion, like the devices: the handler's
    // clean-up calls back into the system.
    while (groups_.GetCount() > 0) {
        std::unique_ptr<CGroupHandler2> g = groups_.Detach(0);
        g.reset();
    }
}

CGroupHandler2* DeviceSystem::FindGroupHandler(int groupid)
{
    return groups_.FindPtr(groupid);
}

int DeviceSystem::FindGroupIndex(const DUID& id) const
{
    if (GroupTableEntry::IsEmptyIdWord(id.Word(0)))
        return -1;
    for (int i = 0; i < groups_.GetCount(); ++i)
        if (groups_[i].GetUid() == id)
            return i;
    return -1;
}

int DeviceSystem::AddDeviceToGroup(int devId, const _GroupInfoGui& record, int channel)
{
    const int i = FindGroupIndex(record.uid);
    return i < 0 ? -1 : groups_[i].Group_AddDevice(devId, record, channel);
}

int DeviceSystem::RemoveDeviceFromGroup(int devId, const _GroupInfoGui& record, int channel)
{
    const int i = FindGroupIndex(record.uid);
    return i < 0 ? -1 : groups_[i].Group_RemoveDevice(devId, record, channel);
}

void DeviceSystem::ChangeDevIdInGroups(int oldId, int newId)
{
    for (int i = 0; i < groups_.GetCount(); ++i)
        groups_[i].ChangeDevId(oldId, newId);
}

void DeviceSystem::ChangeDevId(int oldId, int newId)
{
    if (viewItems_ && viewItems_->FindByDevId(newId) < 0)
        viewItems_->ChangeDevId(oldId, newId);
}

void DeviceSystem::UpdateGroupValuesFromTable(int devId)
{
    if (devId == -1)
        return;
    CDeviceHandler* h = FindDevice(devId);
    if (!h) {
        LogAt(LOG_WARNING, "Orvilla3::UpdateGroupValuesFromTable: ERROR unkown device=" + std::to_string(devId));
        return;
    }
    h->UpdateGroupValuesFromTable();
}

int DeviceSystem::Group_SetValue(int devId, const DUID& id, int kind, int band, int value)
{
    CDeviceHandler* h = FindDevice(devId);
    if (!h) {
        LogAt(LOG_WARNING, "Orvilla3::Group_SetValue: ERROR unkown device=" + std::to_string(devId));
        return -1;
    }
    return h->SetGroupValue(id, kind, band, value);
}

int DeviceSystem::Group_SetValue(int devId, const DUID& id, const std::vector<int>& entry)
{
    CDeviceHandler* h = FindDevice(devId);
    if (!h) {
        LogAt(LOG_WARNING, "Orvilla3::Group_SetValue: ERROR unkown device=" + std::to_string(devId));
        return -1;
    }
    return h->SetGroupEntry(id, entry);
}

void DeviceSystem::CheckForGrouping(int command, _GROUP_COMMAND_PARAM& p)
{
    auto device = [&]() -> CDeviceHandler* {
        CDeviceHandler* h = FindDevice(p.id);
        if (!h)
            LogAt(LOG_WARNING, "Orvilla3::CheckForGrouping: ERROR unkown device=" + std::to_string(p.id));
        return h;
    };
    switch (command) {
    case 0:
        p.result = AddDeviceToGroup(p.id, p.info, p.channel);
        break;
    case 1:
        p.result = RemoveDeviceFromGroup(p.id, p.info, p.channel);
        break;
    case 2: {
        if (p.id == -1)
            break;
        CDeviceHandler* h = device();
        if (!h)
            break;
        std::vector<_GROUPSTATE> states;
        h->GetChannelGroupStates(p.info, states);
        if (!states.empty()) {
            for (_GROUPSTATE s : states)
                p.list.push_back(s);
            p.result = 0;
        }
        break;
    }
    case 3:
        if (CGroupHandler2* g = FindGroupHandler(p.id))
            g->SetName(p.name);
        else
            p.result = -1;
        break;
    case 4:
        if (CDeviceHandler* h = device())
            p.result = h->BuildGroupsFromTable(p.channel != 0);
        else
            p.result = -1;
        break;
    case 5:
        if (CDeviceHandler* h = device())
            p.result = h->ClearGroups(true);
        else
            p.result = -1;
        break;
    case 6:
        if (CDeviceHandler* h = device())
            p.result = h->HasGroupTable() ? 1 : 0;
        else
            p.result = -1;
        break;
    case 7:
        if (CGroupHandler2* g = FindGroupHandler(p.id))
            g->GetMembers(p.list);
        else
            p.result = -1;
        break;
    default:
        break;
    }
}

int DeviceSystem::CheckForGrouping(int devId, const _GroupInfoGui& record, std::vector<_GROUPSTATE>& states)
{
    if (devId == -1)
        return -1;
    CDeviceHandler* h = FindDevice(devId);
    if (!h) {
        LogAt(LOG_WARNING, "Orvilla3::CheckForGrouping: ERROR unkown device=" + std::to_string(devId));
        return -1;
    }
    return h->GetChannelGroupStates(record, states);
}

int DeviceSystem::RestoreGroups(bool virtualOnly)
{
    CheckMainThread("Orvilla3::RestoreGroups");
    auto skipped = [&](const CDeviceHandler& h) { return virtualOnly && h.IsRealDevice(); };
    // Each phase walks the ids: the editor's call-backs may add handlers.
    const std::vector<int> ids = GetDeviceIds();

    struct Vote {
        std::string key;
        std::uint32_t sum;
    };
    std::vector<GroupTableEntry> all;
    std::vector<Vote> votes;
    for (int id : ids) {
        CDeviceHandler* h = FindDevice(id);
        if (!h || skipped(*h))
            continue;
        GroupTableSet set;
        h->ImportVerifyInfoTable(set);
        for (int i = 0; i < set.GetCount(); ++i) {
            GroupTableEntry e = set[i];
            e.devId = id;
            e.readSum = static_cast<std::uint32_t>(e.ToTable()[GroupTableEntry::TABLE_INTS - 1]);
            votes.push_back({GroupTableSet::IdKey(e.id), e.readSum});
            all.push_back(std::move(e));
        }
    }

    // Every id once, in the order first met; its entry is the one most
    // devices agree on, ties going to the device met first.
    std::vector<GroupTableEntry> chosen;
    std::vector<bool> queued(all.size(), true);
    for (size_t q = 0; q < all.size(); ++q) {
        if (!queued[q])
            continue;
        const std::string key = votes[q].key;
        GroupKeyCount count;
        for (const Vote& v : votes)
            if (v.key == key)
                count.Add(v.sum);
        const std::uint32_t winner = count.Count();
        for (size_t i = 0; i < all.size(); ++i)
            if (votes[i].key == key && votes[i].sum == winner) {
                chosen.push_back(all[i]);
                break;
            }
        for (size_t i = q; i < all.size(); ++i)
            if (votes[i].key == key)
                queued[i] = false;
    }

    for (int id : ids) {
        CDeviceHandler* h = FindDevice(id);
        if (!h || skipped(*h))
            continue;
        if (viewItems_)
            viewItems_->AddDeviceAt(h->GetInfo(), h->GetGroupList());
    }

    for (const GroupTableEntry& e : chosen)
        if (!e.IsEmpty() && viewItems_)
            viewItems_->AddGroupControl(e);

    for (int id : ids) {
        CDeviceHandler* h = FindDevice(id);
        if (!h || skipped(*h))
            continue;
        // A copy: joining changes the handler's records.
        const std::vector<CGroupInfo> records = h->GetGroupInfos();
        for (const CGroupInfo& g : records) {
            if (g.IsFree())
                continue;
            _GroupInfoGui record;
            record.TypeName = kRestoredTypeName;
            record.Name = g.name;
            record.Mode = kRestoredMode;
            record.uid = g.id;
            record.TypeId = kGroupType2;
            for (int c : g.channels)
                AddDeviceToGroup(id, record, c);
        }
    }
    return 0;
}

// --- GroupHandlerHost ----------------------------------------------------------------------------

void DeviceSystem::RenameGroupTab(int groupid, const std::string& name)
{
    if (groupTabs_)
        groupTabs_->SetGroupTabLabel(groupid, name);
}

void DeviceSystem::RemoveGroupTab(int groupid)
{
    if (groupTabs_)
        groupTabs_->RemoveGroupTab(groupid);
}

GroupScreen* DeviceSystem::FindGroupScreen(int groupid)
{
    return screens_ ? screens_->FindGroupScreen(groupid) : nullptr;
}

void DeviceSystem::RemoveGroupScreen(int groupid)
{
    if (screens_)
        screens_->RemoveScreens(groupid);
}

std::string DeviceSystem::FindGroupByUid(const DUID& id)
{
    return viewItems_ ? viewItems_->FindGroupByUid(id) : std::string();
}

void DeviceSystem::CreateGroupControl(const GroupInfo& info, const pugi::xml_node* element)
{
    if (viewItems_)
        viewItems_->CreateGroupControl(info, element);
}

void DeviceSystem::AddGroupControl(const GroupTableEntry& entry)
{
    if (viewItems_)
        viewItems_->AddGroupControl(entry);
}
