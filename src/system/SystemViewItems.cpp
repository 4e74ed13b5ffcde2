#include "system/SystemViewItems.h"

#include "devices/CDeviceHandler.h"
#include "devices/GroupTableEntry.h"
#include "devices/GroupValuePacking.h"
#include "foundation/Log.h"
#include "model/CDispatchBase.h"
#include "model/DispatchFlags.h"
#include "model/ObjectKey.h"
#include "system/DeviceSystem.h"
#include "system/NewBar_Group.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>

namespace {

constexpr int kRestoredType = 1103;
constexpr const char* kViewRestoredTypeName = "Group1CH";
constexpr std::uint32_t kOneChannelMode = 0x2871;

using ObjectKey::Key;

// "a, b, c, d" of the words; empty for no words.
std::string WordsText(const std::vector<int>& words)
{
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i)
        out += (i ? ", " : "") + std::to_string(words[i]);
    return out;
}

// Exactly four decimal words, else nothing.
std::vector<int> WordsFromText(std::string_view text)
{
    std::vector<int> out;
    while (!text.empty()) {
        while (!text.empty() && (text.front() == ' ' || text.front() == ','))
            text.remove_prefix(1);
        if (text.empty())
            break;
        int v = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), v, 10);
        if (r.ec != std::errc())
            return {};
        out.push_back(v);
        text.remove_prefix(static_cast<std::size_t>(r.ptr - text.data()));
    }
    return out.size() == 4 ? out : std::vector<int>{};
}

std::string NodeText(const pugi::xml_node& n)
{
    std::ostringstream out;
    n.print(out, "", pugi::format_raw);
    return out.str();
}

} // namespace

// One group of the system as the view lists it. Its values are the group's
// own objects, read when a device stores its group table.
class SystemViewItems::GroupItem : public GroupTableObject {
public:
    GroupItem(CDispatchBase& dispatcher, int groupid, const _GroupInfoGui& record)
        : dispatcher_(dispatcher), groupid_(groupid), record_(record)
    {
        GetGroupRegistry().Add(this, record_);
    }
    ~GroupItem() override
    {
        if (!shown_)
            GetGroupRegistry().Remove(this);
    }
    GroupItem(const GroupItem&) = delete;
    GroupItem& operator=(const GroupItem&) = delete;

    int GetGroupId() const { return groupid_; }
    const _GroupInfoGui& Record() const { return record_; }
    void SetRecord(const _GroupInfoGui& record)
    {
        record_ = record;
        if (shown_)
            return;
        // The registry keeps its own copy: renew it under the same object.
        GetGroupRegistry().Remove(this);
        GetGroupRegistry().Add(this, record_);
    }
    // While a view shows the group, the view's object answers the registry.
    void SetShown(bool on)
    {
        if (on == shown_)
            return;
        shown_ = on;
        if (on)
            GetGroupRegistry().Remove(this);
        else
            GetGroupRegistry().Add(this, record_);
    }
    bool IsShown() const { return shown_; }
    const std::vector<int>& StoredGuiParams() const { return gui_; }
    void SetGuiParams(const std::vector<int>& params) { gui_ = params; }

    // Called by the registry only while not shown: the view's object is
    // asked then, outside any registry call.
    std::vector<int> GetGuiParams() override { return shown_ ? GetGroupRegistry().GetGuiParams(record_.uid) : gui_; }

    void GetValues(std::uint32_t& word0, std::uint32_t& word1, std::uint32_t* bands, int) override
    {
        GroupValuePacking::Pack([this](int cls, int obj) { return Value(cls, obj); }, word0, word1, bands);
    }

    // The group takes the values and view words a device stored for it.
    void ApplyTableEntry(const GroupTableEntry& e, bool writeValues)
    {
        record_.Mode = GroupValuePacking::EntryMode(record_.Mode, e.FormatFlag());
        SetRecord(record_);
        if (writeValues)
            GroupValuePacking::Unpack(e, record_.BiquadCount(),
                                      [this](int cls, int obj, int value) { Set(cls, obj, value); });
        gui_.assign(e.gui.begin(), e.gui.end());
    }

private:
    std::optional<int> Value(int cls, int obj) const
    {
        std::vector<int> v;
        if (!dispatcher_.GetValues<int>(static_cast<std::uint32_t>(groupid_), Key(cls, obj), v) || v.empty())
            return std::nullopt;
        return v[0];
    }
    void Set(int cls, int obj, int value)
    {
        const std::uint32_t key = Key(cls, obj);
        // The group handler hears it and passes it on to the members.
        dispatcher_.SetValue<int>(static_cast<std::uint32_t>(groupid_), &key, std::vector<int>{value}, 0, nullptr);
    }

    CDispatchBase& dispatcher_;
    int groupid_;
    _GroupInfoGui record_;
    std::vector<int> gui_;
    bool shown_ = false;
};

SystemViewItems::SystemViewItems(DeviceSystem& system) : system_(system), dispatcher_(system.GetDispatcher()) {}

SystemViewItems::~SystemViewItems() = default;

// --- items ----------------------------------------------------------------------------------------

int SystemViewItems::FindByDevId(int devId) const
{
    if (devId == -1)
        return -1;
    for (std::size_t i = 0; i < devices_.size(); ++i)
        if (devices_[i].devId == devId)
            return static_cast<int>(i);
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i]->GetGroupId() == devId)
            return static_cast<int>(devices_.size() + i);
    return -1;
}

std::vector<int> SystemViewItems::GetGuiParams(int devId) const
{
    if (devId == -1)
        return {};
    for (const DeviceItem& d : devices_)
        if (d.devId == devId)
            return d.guiParams;
    if (const GroupItem* g = FindGroupItem(devId))
        return const_cast<GroupItem*>(g)->GetGuiParams();
    // Storing a device that is not placed must not wipe the record it holds.
    std::vector<int> held;
    dispatcher_.GetValues<int>(static_cast<std::uint32_t>(devId), Key(16, 1), held);
    return held;
}

void SystemViewItems::RemoveDevId(int devId)
{
    auto it = std::find_if(devices_.begin(), devices_.end(), [devId](const DeviceItem& d) { return d.devId == devId; });
    if (it != devices_.end()) {
        devices_.erase(it);
        return;
    }
    RemoveGroupItem(devId);
}

void SystemViewItems::AddDeviceAt(const DeviceInfo& info, const std::vector<int>& guiParams)
{
    if (info.DevId == -1)
        return;
    for (DeviceItem& d : devices_)
        if (d.devId == info.DevId) {
            d.guiParams = guiParams;
            return;
        }
    devices_.push_back({info.DevId, guiParams});
}

// --- groups ---------------------------------------------------------------------------------------

SystemViewItems::GroupItem* SystemViewItems::FindGroupItem(int groupid) const
{
    for (const auto& g : groups_)
        if (g->GetGroupId() == groupid)
            return g.get();
    return nullptr;
}

SystemViewItems::GroupItem& SystemViewItems::MakeGroupItem(int groupid, const _GroupInfoGui& record)
{
    if (GroupItem* g = FindGroupItem(groupid)) {
        g->SetRecord(record);
        return *g;
    }
    // An item left behind by a group that went without telling (the same
    // uid) would answer for the new group with the values of none.
    for (const auto& g : groups_)
        if (g->Record().uid == record.uid && g->IsShown() && groupObjectView_)
            groupObjectView_->HideGroup(g->GetGroupId());
    groups_.erase(std::remove_if(groups_.begin(), groups_.end(),
                                 [&](const std::unique_ptr<GroupItem>& g) { return g->Record().uid == record.uid; }),
                  groups_.end());
    groups_.push_back(std::make_unique<GroupItem>(dispatcher_, groupid, record));
    GroupItem& made = *groups_.back();
    if (groupObjectView_)
        made.SetShown(groupObjectView_->ShowGroup(groupid, record, nullptr, {}));
    return made;
}

void SystemViewItems::SetGroupObjectView(GroupObjectView* view)
{
    groupObjectView_ = view;
    for (const auto& g : groups_)
        g->SetShown(view && view->ShowGroup(g->GetGroupId(), g->Record(), nullptr, g->StoredGuiParams()));
}

void SystemViewItems::RemoveGroupItem(int groupid)
{
    if (const GroupItem* g = FindGroupItem(groupid); g && g->IsShown() && groupObjectView_)
        groupObjectView_->HideGroup(groupid);
    groups_.erase(std::remove_if(groups_.begin(), groups_.end(),
                                 [groupid](const std::unique_ptr<GroupItem>& g) { return g->GetGroupId() == groupid; }),
                  groups_.end());
}

void SystemViewItems::PlaceGroup(const GroupInfo& info)
{
    _GroupInfoGui record;
    record.TypeName = info.TypeName.empty() ? kViewRestoredTypeName : info.TypeName;
    record.Name = info.UserName;
    record.Mode = kOneChannelMode;
    record.uid = info.GroupUid;
    record.TypeId = info.Type;
    record.Reserved = info.groupid;
    MakeGroupItem(info.groupid, record);
}

void SystemViewItems::AddGroupControl(const GroupTableEntry& entry)
{
    if (entry.IsEmpty() || GetGroupRegistry().FindUid(entry.id) >= 0)
        return;
    NewBar_Group add;
    add.text = kViewRestoredTypeName;
    add.typeId = kRestoredType;
    add.name = entry.name;
    for (int i = 0; i < 4; ++i)
        add.uid[static_cast<std::size_t>(i)] = entry.id.Word(i);
    system_.AddNewBarEntry(add);
    GroupItem* g = add.devId > 0 ? FindGroupItem(add.devId) : nullptr;
    if (!g) {
        LogAt(LOG_WARNING, "SystemViewItems::AddGroupControl: ERROR the group '" + entry.name + "' was not made");
        return;
    }
    _GroupInfoGui record = g->Record();
    record.TypeName = kViewRestoredTypeName;
    record.TypeId = kRestoredType;
    record.Name = add.name;
    g->SetRecord(record);
    // A shown group's object takes the values itself: written once, by it.
    const bool byView = g->IsShown() && groupObjectView_;
    g->ApplyTableEntry(entry, !byView);
    if (byView)
        groupObjectView_->ApplyTableEntry(add.devId, entry);
}

void SystemViewItems::CreateGroupControl(const GroupInfo& info, const pugi::xml_node* element)
{
    _GroupInfoGui record;
    record.TypeName = kViewRestoredTypeName;
    record.Name = info.UserName;
    record.Mode = kOneChannelMode;
    record.TypeId = kRestoredType;
    std::vector<int> gui;
    if (element) {
        for (pugi::xml_node child : element->children()) {
            if (child.type() != pugi::node_element)
                continue;
            if (std::string_view(child.name()) == "GuiParams")
                gui = WordsFromText(child.child_value());
            else
                record.ParseXML(child);
        }
        // The element may come from a file whose group had another id.
        record.Mode = GroupValuePacking::FiveBiquadMode(record.Mode);
    }
    record.uid = info.GroupUid;
    record.Reserved = info.groupid;
    GroupItem& g = MakeGroupItem(info.groupid, record);
    g.SetGuiParams(gui);
    if (groupObjectView_)
        g.SetShown(groupObjectView_->ShowGroup(info.groupid, record, element, gui));
    if (element) {
        const std::uint32_t key = Key(GroupValuePacking::GROUP_CLASS, GroupValuePacking::BAND_LAYOUT);
        dispatcher_.SetValue<int>(static_cast<std::uint32_t>(info.groupid), &key, std::vector<int>{5}, DF_FORCE,
                                  nullptr);
    }
}

std::string SystemViewItems::FindGroupByUid(const DUID& id)
{
    for (const auto& g : groups_)
        if (g->Record().uid == id) {
            if (g->IsShown() && groupObjectView_)
                if (std::string shown = groupObjectView_->GroupXml(g->GetGroupId()); !shown.empty())
                    return shown;
            std::string out = "<GroupCtrl>\n" + g->Record().ToXml();
            const std::vector<int> gui = g->GetGuiParams();
            if (!gui.empty())
                out += "\n<GuiParams>" + WordsText(gui) + "</GuiParams>";
            return out + "\n</GroupCtrl>";
        }
    return {};
}

_GroupInfoGui SystemViewItems::GetGroupRecord(int groupid) const
{
    if (const GroupItem* g = FindGroupItem(groupid))
        return g->Record();
    _GroupInfoGui none;
    none.Enable = false;
    return none;
}

std::vector<int> SystemViewItems::GetGroupGuiParams(int groupid) const
{
    const GroupItem* g = FindGroupItem(groupid);
    return g ? const_cast<GroupItem*>(g)->GetGuiParams() : std::vector<int>{};
}

// --- the system file's "GUI-Objects" ----------------------------------------------------------------

std::string SystemViewItems::ToXml() const
{
    if (freeObjectView_)
        return freeObjectView_->FreeObjectsXml();
    std::string out = "<GUI-Objects>";
    for (std::size_t i = 0; i < freeObjects_.size(); ++i)
        out += (i ? "\n" : "") + freeObjects_[i];
    return out + "</GUI-Objects>";
}

int SystemViewItems::ParseXML(const pugi::xml_node& guiObjects)
{
    if (freeObjectView_) {
        freeObjectView_->ReadFreeObjects(guiObjects);
        return 0;
    }
    for (pugi::xml_node child : guiObjects.children())
        if (child.type() == pugi::node_element)
            freeObjects_.push_back(NodeText(child));
    return 0;
}

// --- clearing -------------------------------------------------------------------------------------

std::vector<int> SystemViewItems::ClearIds() const
{
    std::vector<int> ids;
    for (const DeviceItem& d : devices_)
        ids.push_back(d.devId);
    // The devices found on the network belong to the system unplaced: the
    // clearing takes them out as well.
    for (int id : system_.GetDeviceIds())
        if (const CDeviceHandler* h = system_.FindDevice(id);
            h && h->IsRealDevice() && !system_.HasViewItem(id) && system_.IsStoredWithSystem(*h))
            ids.push_back(id);
    for (const auto& g : groups_)
        ids.push_back(g->GetGroupId());
    return ids;
}

std::vector<int> SystemViewItems::VirtualIds() const
{
    std::vector<int> ids;
    for (const DeviceItem& d : devices_) {
        const CDeviceHandler* h = system_.FindDevice(d.devId);
        if (!h || !h->IsRealDevice())
            ids.push_back(d.devId);
    }
    for (const auto& g : groups_)
        ids.push_back(g->GetGroupId());
    return ids;
}

void SystemViewItems::ClearAll(bool clearGroupParams,
                               const std::function<void(const std::vector<int>&, bool)>& removeDevices)
{
    freeObjects_.clear();
    if (freeObjectView_)
        freeObjectView_->ClearFreeObjects();
    const std::vector<int> ids = ClearIds();
    if (!ids.empty() && removeDevices)
        removeDevices(ids, clearGroupParams);
}

void SystemViewItems::RemoveVirtualDeviceObjects(
    const std::function<void(const std::vector<int>&, bool)>& removeDevices)
{
    const std::vector<int> ids = VirtualIds();
    if (!ids.empty() && removeDevices)
        removeDevices(ids, true);
}

int SystemViewItems::ChangeDevId(int oldId, int newId)
{
    for (DeviceItem& d : devices_)
        if (d.devId == oldId) {
            d.devId = newId;
            return 0;
        }
    return -1;
}

std::set<int> SystemViewItems::GetShownDeviceIds() const
{
    std::set<int> out;
    for (const DeviceItem& d : devices_)
        out.insert(d.devId);
    return out;
}
