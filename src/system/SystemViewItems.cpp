#include "system/SystemViewItems.h"

#include "devices/CDeviceHandler.h"
#include "devices/GroupTableEntry.h"
#include "foundation/Log.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"
#include "system/DeviceSystem.h"
#include "system/NewBar_Group.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <sstream>

namespace {

constexpr int kRestoredType = 1103;
constexpr const char* kRestoredTypeName = "Group1CH";
constexpr std::uint32_t kOneChannelMode = 0x2871;
constexpr std::uint32_t kForce = 0x100000;
// The group's band objects: band b of the group is (62010, 30 + 4b) ..
constexpr int kBandClass = 62010;
constexpr int kGroupClass = 62003;
constexpr int kBands = 5;

std::uint32_t Key(int cls, int obj)
{
    return ObjectKey::Make(static_cast<std::uint16_t>(cls), static_cast<std::uint16_t>(obj));
}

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
    ~GroupItem() override { GetGroupRegistry().Remove(this); }
    GroupItem(const GroupItem&) = delete;
    GroupItem& operator=(const GroupItem&) = delete;

    int GetGroupId() const { return groupid_; }
    const _GroupInfoGui& Record() const { return record_; }
    void SetRecord(const _GroupInfoGui& record)
    {
        record_ = record;
        // The registry keeps its own copy: renew it under the same object.
        GetGroupRegistry().Remove(this);
        GetGroupRegistry().Add(this, record_);
    }
    void SetGuiParams(const std::vector<int>& params) { gui_ = params; }

    std::vector<int> GetGuiParams() override { return gui_; }

    void GetValues(std::uint32_t& word0, std::uint32_t& word1, std::uint32_t* bands, int) override
    {
        const int mute = Value(kGroupClass, 11, 0);
        const int gain = std::clamp(Value(kGroupClass, 10, 0), -1200, 200);
        const std::uint32_t delay = std::min<std::uint32_t>(static_cast<std::uint32_t>(Value(kGroupClass, 12, 0)),
                                                            2000000u);
        word0 = GroupTableEntry::PackV0(mute, delay);
        word1 = GroupTableEntry::PackV1(gain);
        if (!bands)
            return;
        // Always the five bands, whatever count the caller names.
        for (int b = 0; b < kBands; ++b) {
            const int type = Value(kBandClass, 30 + 4 * b, 0);
            const int freq = std::clamp(Value(kBandClass, 31 + 4 * b, 1000), 0, 60000);
            const int gainDb = std::clamp(Value(kBandClass, 32 + 4 * b, 0), -1000, 1000);
            const int quality = Value(kBandClass, 33 + 4 * b, 1000);
            bands[2 * b] = GroupTableEntry::PackA(type, freq, gainDb);
            bands[2 * b + 1] = (bands[2 * b + 1] & ~0x3FFFFu) | (static_cast<std::uint32_t>(quality) & 0x3FFFFu);
        }
    }

    // The group takes the values and view words a device stored for it.
    void ApplyTableEntry(const GroupTableEntry& e)
    {
        if (e.FormatFlag() == 1)
            record_.Mode = (record_.Mode & ~0x6FFu) | 0x1F1u; // one channel, all four grouped
        record_.Mode = (record_.Mode & ~0x5600u) | 0x2980u;   // five biquads
        SetRecord(record_);
        Set(kGroupClass, 6, 5);
        Set(kGroupClass, 11, GroupTableEntry::Mute(e.V0));
        Set(kGroupClass, 10, GroupTableEntry::Gain(e.V1));
        Set(kGroupClass, 12, GroupTableEntry::Delay(e.V0));
        for (int b = 0; b < kBands; ++b) {
            const std::uint32_t a = e.bands[static_cast<std::size_t>(2 * b)];
            const std::uint32_t q = e.bands[static_cast<std::size_t>(2 * b + 1)];
            Set(kBandClass, 30 + 4 * b, GroupTableEntry::P0(a));
            Set(kBandClass, 31 + 4 * b, GroupTableEntry::P1(a));
            Set(kBandClass, 32 + 4 * b, GroupTableEntry::P2(a));
            Set(kBandClass, 33 + 4 * b, GroupTableEntry::P3(q));
        }
        gui_.assign(e.gui.begin(), e.gui.end());
    }

private:
    int Value(int cls, int obj, int missing) const
    {
        std::vector<int> v;
        if (!dispatcher_.GetValues<int>(static_cast<std::uint32_t>(groupid_), Key(cls, obj), v) || v.empty())
            return missing;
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
    groups_.erase(std::remove_if(groups_.begin(), groups_.end(),
                                 [&](const std::unique_ptr<GroupItem>& g) { return g->Record().uid == record.uid; }),
                  groups_.end());
    groups_.push_back(std::make_unique<GroupItem>(dispatcher_, groupid, record));
    return *groups_.back();
}

void SystemViewItems::RemoveGroupItem(int groupid)
{
    groups_.erase(std::remove_if(groups_.begin(), groups_.end(),
                                 [groupid](const std::unique_ptr<GroupItem>& g) { return g->GetGroupId() == groupid; }),
                  groups_.end());
}

void SystemViewItems::PlaceGroup(const GroupInfo& info)
{
    _GroupInfoGui record;
    record.TypeName = info.TypeName.empty() ? kRestoredTypeName : info.TypeName;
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
    add.text = kRestoredTypeName;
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
    record.TypeName = kRestoredTypeName;
    record.TypeId = kRestoredType;
    record.Name = add.name;
    g->SetRecord(record);
    g->ApplyTableEntry(entry);
}

void SystemViewItems::CreateGroupControl(const GroupInfo& info, const pugi::xml_node* element)
{
    _GroupInfoGui record;
    record.TypeName = kRestoredTypeName;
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
        record.Mode = (record.Mode & ~0x5600u) | 0x2980u;
    }
    record.uid = info.GroupUid;
    record.Reserved = info.groupid;
    GroupItem& g = MakeGroupItem(info.groupid, record);
    g.SetGuiParams(gui);
    if (element) {
        const std::uint32_t key = Key(kGroupClass, 6);
        dispatcher_.SetValue<int>(static_cast<std::uint32_t>(info.groupid), &key, std::vector<int>{5}, kForce,
                                  nullptr);
    }
}

std::string SystemViewItems::FindGroupByUid(const DUID& id)
{
    for (const auto& g : groups_)
        if (g->Record().uid == id) {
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
