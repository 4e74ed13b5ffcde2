// Device groups inside the device: which group holds which group slot and
// band slot of each input, the device's group records, the group values
// written into the slots, and the group table kept in the device.

#include "devices/CDeviceHandler.h"
#include "devices/GroupTable.h"
#include "foundation/Log.h"
#include "model/DispatchFlags.h"
#include "model/ObjectKey.h"

#include <algorithm>
#include <array>

namespace {

// A device that claims more entries than this is not believed.
constexpr int kMaxTableEntries = 100;
// Group slot ids live at (100 + c, 1 .. 10); the slot count a device reports
// cannot reach past them into the value objects.
constexpr int kMaxSlotObjects = 10;
constexpr int kDefaultBand[4] = {0, 1000, 0, 1000};

using ObjectKey::Key;

uint32_t KeyPlus(uint32_t key, int offset)
{
    return Key(ObjectKey::Id(key), ObjectKey::Sid(key) + offset);
}

std::vector<int> IdWords(const DUID& id)
{
    std::vector<int> w;
    id.AppendTo(w);
    return w;
}

DUID IdFromWords(const int* w)
{
    DUID id;
    for (int i = 0; i < 4; ++i)
        id.SetWord(i, w[i]);
    // Devices keep four words; the fifth takes part in no comparison.
    id.SetWord(4, 0);
    return id;
}

int BandCountOf(std::uint32_t flags)
{
    return static_cast<int>((flags >> 11) & 15u);
}

} // namespace

int CDeviceHandler::InitGroupSlots(int channels, int slots, int capacity, int bands)
{
    // Families set the slots up again whenever they refresh their tables; the
    // groups the device is in stay as long as the layout does not change.
    if (groupAllocation_.GetChannelCount() == std::max(channels, 0) &&
        groupAllocation_.GetSlotCount() == std::max(slots, 0) &&
        groupAllocation_.GetBandSlotCount() == std::max(bands, 0) &&
        groupInfos_.size() == static_cast<std::size_t>(std::max(capacity, 0)))
        return 0;
    groupAllocation_.Init(channels, slots, bands);
    groupInfos_.assign(static_cast<std::size_t>(std::max(capacity, 0)), CGroupInfo());
    return 0;
}

int CDeviceHandler::FindGroup(const DUID& id) const
{
    if (GroupTableEntry::IsEmptyIdWord(id.Word(0)))
        return -1;
    for (std::size_t i = 0; i < groupInfos_.size(); ++i)
        if (!groupInfos_[i].IsFree() && groupInfos_[i].id == id)
            return static_cast<int>(i);
    return -2;
}

bool CDeviceHandler::IsInAnyGroup() const
{
    for (const auto& g : groupInfos_)
        if (!g.IsFree())
            return true;
    return false;
}

void CDeviceHandler::CopyGroupMemberships(const CDeviceHandler& other)
{
    groupAllocation_.Assign(other.groupAllocation_);
    groupInfos_.resize(other.groupInfos_.size());
    for (std::size_t i = 0; i < groupInfos_.size(); ++i)
        groupInfos_[i].Assign(other.groupInfos_[i]);
}

void CDeviceHandler::WriteGroupIdWords(uint32_t key, const DUID& id, int flags)
{
    SetLocalValues(key, IdWords(id), flags, false);
}

int CDeviceHandler::JoinChannel(int record, int channel, int slot)
{
    CGroupInfo& g = groupInfos_[static_cast<std::size_t>(record)];
    const int s = groupAllocation_.AddGroup(channel, g.id, slot);
    if (s < 0)
        return s;
    const GroupSlot& gs = groupAllocation_.Channel(channel).groupSlots[static_cast<std::size_t>(s)];
    g.channels.insert(channel);
    for (int k = 0; k < 3; ++k)
        g.lists[k].push_back({gs.valueKeys[k], channel, s, 0});
    WriteGroupIdWords(gs.idKey, g.id, DF_FORCE);
    std::vector<int> marked;
    const int r = groupAllocation_.ReserveBandSlots(channel, g.id, g.BandCount(), &marked);
    for (std::size_t k = 0; k < marked.size(); ++k) {
        const BandSlot& b = groupAllocation_.Channel(channel).bands[static_cast<std::size_t>(marked[k])];
        g.lists[CGroupInfo::BANDS].push_back({b.keys[0], channel, b.number, 5 + static_cast<int>(k)});
    }
    // A channel that got fewer bands than the group has would follow the
    // group only in part: the join fails and is undone by the caller.
    return r < 0 ? -4 : s;
}

void CDeviceHandler::ReleaseChannel(const DUID& id, int channel)
{
    if (channel < 0 || channel >= groupAllocation_.GetChannelCount())
        return;
    const ChannelGroupSlots& ch = groupAllocation_.Channel(channel);
    for (const GroupSlot& s : ch.groupSlots) {
        if (s.IsFree() || !(s.id == id))
            continue;
        WriteGroupIdWords(s.idKey, DUID(), DF_FORCE);
        for (uint32_t k : s.valueKeys)
            SetLocalValueI32(k, 0, DF_FORCE, false);
    }
    for (const BandSlot& b : ch.bands) {
        if (b.IsFree() || !(b.id == id))
            continue;
        for (int p = 0; p < 4; ++p)
            SetLocalValueI32(b.keys[p], kDefaultBand[p], DF_FORCE, false);
    }
    groupAllocation_.Release(channel, id);
}

int CDeviceHandler::GAddAndSubscribe(const DUID& id, const std::string& name, std::uint32_t mask, std::uint32_t flags)
{
    const int found = FindGroup(id);
    if (found >= 0)
        return found;
    if (found == -1)
        return -1;
    int r = -1;
    for (std::size_t i = 0; i < groupInfos_.size(); ++i)
        if (groupInfos_[i].IsFree()) {
            r = static_cast<int>(i);
            break;
        }
    if (r < 0)
        return -1;
    const int channels = std::min(groupAllocation_.GetChannelCount(), 32);
    for (int c = 0; c < channels; ++c)
        if ((mask >> c) & 1u)
            if (groupAllocation_.SlotState(c, id) < 0)
                return -2;
    CGroupInfo& g = groupInfos_[static_cast<std::size_t>(r)];
    g.Reset();
    g.id = id;
    g.name = name;
    g.flags = flags;
    for (int c = 0; c < channels; ++c) {
        if (!((mask >> c) & 1u))
            continue;
        if (JoinChannel(r, c, -1) < 0) {
            LogAlways("CDeviceHandler::GAddAndSubscribe: interner Fehler");
            // All or nothing: the channels joined so far leave again, so the
            // device never holds a group that its record does not know.
            for (int j : std::set<int>(g.channels))
                ReleaseChannel(id, j);
            ReleaseChannel(id, c);
            g.Reset();
            return -2;
        }
    }
    return 0;
}

int CDeviceHandler::GSubscribe(const DUID& id, int channel, bool subscribe, int slot)
{
    const int r = FindGroup(id);
    if (r < 0)
        return r;
    CGroupInfo& g = groupInfos_[static_cast<std::size_t>(r)];
    if (!g.HasChannel(channel)) {
        if (!subscribe)
            return 0;
        if (groupAllocation_.SlotState(channel, id) < 0)
            return -2;
        if (JoinChannel(r, channel, slot) < 0) {
            LogAt(LOG_WARNING, "CDeviceHandler::GSubscribe: interner Fehler");
            if (g.HasChannel(channel))
                g.RemoveChannel(channel);
            ReleaseChannel(id, channel);
            return -2;
        }
        return 0;
    }
    if (subscribe)
        return 0;
    if (groupAllocation_.GetChannelCount() == 0 || groupAllocation_.FindSlot(channel, id) < 0) {
        LogAlways("CDeviceHandler::GSubscribe: interner Fehler");
        return -2;
    }
    g.RemoveChannel(channel);
    if (g.channels.empty())
        g.Reset();
    ReleaseChannel(id, channel);
    return 0;
}

int CDeviceHandler::LeaveGroup(const DUID& id)
{
    const int r = FindGroup(id);
    if (r < 0)
        return r;
    for (int c = 0; c < groupAllocation_.GetChannelCount(); ++c)
        GSubscribe(id, c, false, -1);
    return 0;
}

int CDeviceHandler::SetGroupName(const DUID& id, const std::string& name)
{
    const int r = FindGroup(id);
    if (r < 0)
        return r;
    groupInfos_[static_cast<std::size_t>(r)].name = name;
    return 0;
}

int CDeviceHandler::SetGroupValue(const DUID& id, int kind, int band, int value)
{
    const int r = FindGroup(id);
    if (r < 0)
        return -1;
    const CGroupInfo& g = groupInfos_[static_cast<std::size_t>(r)];
    if (kind >= 1 && kind <= 3) {
        for (const GroupObjectEntry& e : g.lists[kind - 1])
            SetLocalValueI32(e.key, value, 0, false);
    } else if (kind >= 5 && kind <= 8) {
        // Kind 5 mode, 6 gain, 7 quality, 8 frequency.
        static constexpr int kOffset[4] = {0, 2, 3, 1};
        const int offset = kOffset[kind - 5];
        for (const GroupObjectEntry& e : g.lists[CGroupInfo::BANDS])
            if (e.groupBand == band)
                SetLocalValueI32(KeyPlus(e.key, offset), value, DF_FORCE, false);
    }
    return r;
}

std::vector<uint32_t> CDeviceHandler::GroupHeldBandKeys() const
{
    std::vector<uint32_t> keys;
    for (const CGroupInfo& g : groupInfos_)
        if (!g.IsFree())
            for (const GroupObjectEntry& e : g.lists[CGroupInfo::BANDS])
                for (int k = 0; k < 4; ++k)
                    keys.push_back(KeyPlus(e.key, k));
    std::sort(keys.begin(), keys.end());
    return keys;
}

int CDeviceHandler::SetGroupEntry(const DUID& id, const std::vector<int>& values)
{
    const int r = FindGroup(id);
    if (r < 0)
        return -1;
    // The device keeps whatever arrives: a short or damaged entry would sit
    // in its table and be dropped by every later import.
    if (values.size() != static_cast<std::size_t>(GroupTableEntry::TABLE_INTS) ||
        GroupTableEntry::CheckSum(values.data(), GroupTableEntry::TABLE_INTS - 1) !=
            static_cast<uint32_t>(values[29])) {
        LogAt(LOG_NOTE, "CDeviceHandler::SetGroupEntry: [" + std::to_string(GetDevId()) +
                            "] ERROR entry refused, count=" + std::to_string(values.size()));
        return -1;
    }
    SetLocalValues(Key(16, 10 + r), values, 0, false);
    return 0;
}

int CDeviceHandler::GetChannelGroupStates(const _GroupInfoGui& record, std::vector<_GROUPSTATE>& states) const
{
    states.clear();
    const std::uint32_t need = CGroupInfo::FLAG_MUTE | CGroupInfo::FLAG_GAIN | CGroupInfo::FLAG_DELAY;
    if ((record.Mode & need) != need)
        return -10;
    if ((record.Mode & 15u) != 1)
        return -11;
    for (int c = 0; c < groupAllocation_.GetChannelCount(); ++c) {
        const int s = groupAllocation_.SlotState(c, record.uid);
        states.push_back(s == CGroupAllocation::SLOT_FREE_BUT_NOT_HELD ? GROUPSTATE_CAN_JOIN
                         : s >= 0                                      ? GROUPSTATE_MEMBER
                                                                       : GROUPSTATE_CANNOT_JOIN);
    }
    return 0;
}

int CDeviceHandler::ClearGroups(bool resetDevice)
{
    for (auto& g : groupInfos_)
        g.Reset();
    if (resetDevice)
        for (int c = 0; c < groupAllocation_.GetChannelCount(); ++c) {
            const ChannelGroupSlots& ch = groupAllocation_.Channel(c);
            for (const GroupSlot& s : ch.groupSlots) {
                WriteGroupIdWords(s.idKey, DUID(), DF_FORCE);
                for (uint32_t k : s.valueKeys)
                    SetLocalValueI32(k, 0, DF_FORCE, false);
            }
            for (const BandSlot& b : ch.bands)
                for (int p = 0; p < 4; ++p)
                    SetLocalValueI32(b.keys[p], kDefaultBand[p], DF_FORCE, false);
        }
    groupAllocation_.Reset();
    return 0;
}

bool CDeviceHandler::HasGroupTable()
{
    int n = 0;
    if (GetObjectValueI32(16, 2, n) != 0 || n < 1)
        return false;
    n = std::min(n, kMaxTableEntries);
    for (int i = 0; i < n; ++i) {
        std::vector<int> t;
        GroupTableEntry e;
        if (GetObjectValues(16, 10 + i, t) == 0 && e.FromTable(t) == 0 && !e.IsEmpty())
            return true;
    }
    return false;
}

int CDeviceHandler::ImportVerifyInfoTable(GroupTableSet& set)
{
    const std::string devid = std::to_string(GetDevId());
    const std::string head = "CDeviceHandler::ImportVerifyInfoTable: Device " + devid;
    int n = 0;
    if (GetObjectValueI32(16, 2, n) != 0)
        n = 0;
    if (n < 1) {
        LogAt(LOG_INFO, head + " has no group support");
        return 0;
    }
    if (n > kMaxTableEntries) {
        LogAt(LOG_WARNING, head + " requires to much slots");
        return -1;
    }
    const int capacity = static_cast<int>(groupInfos_.size());
    if (n > capacity)
        LogAt(LOG_NOTE, head + " has more slots than supported, group settings may lost");

    for (auto& g : groupInfos_)
        g.Reset();
    groupAllocation_.Reset();

    // Positions in the set of this device's entries, in table order.
    std::vector<int> mine;
    for (int i = 0; i < n; ++i) {
        std::vector<int> t;
        GroupTableEntry e;
        const int got = GetObjectValues(16, 10 + i, t) == 0 ? e.FromTable(t) : -1;
        if (got != 0) {
            LogAt(LOG_NOTE, head + " Entry no=" + std::to_string(i));
            continue;
        }
        if (e.IsEmpty())
            continue;
        e.devId = GetDevId();
        const int at = set.Add(e);
        if (at >= 0)
            mine.push_back(at);
    }

    const int taken = std::min(static_cast<int>(mine.size()), capacity);
    for (int j = 0; j < taken; ++j) {
        const GroupTableEntry& e = set[mine[static_cast<std::size_t>(j)]];
        CGroupInfo& g = groupInfos_[static_cast<std::size_t>(j)];
        g.id = e.id;
        g.name = e.name;
        if (e.FormatFlag() == 1) {
            const int bc = e.BandCount();
            const std::uint32_t bands = bc == 0 ? 5u : bc <= 6 ? static_cast<std::uint32_t>(bc) : 0u;
            g.flags =
                (g.flags & ~0x7FFFu) | (CGroupInfo::RESET_FLAGS & 0xFFu) | CGroupInfo::FLAG_EQ | 0x100u | (bands << 11);
        }
    }

    int slotsPerChannel = 0;
    if (GetObjectValueI32(100, 0, slotsPerChannel) != 0)
        slotsPerChannel = 0;
    slotsPerChannel = std::clamp(slotsPerChannel, 0, kMaxSlotObjects);
    for (int c = 0; c < groupAllocation_.GetChannelCount(); ++c)
        for (int j = 1; j <= slotsPerChannel; ++j) {
            std::vector<int> w;
            if (GetObjectValues(100 + c, j, w) != 0 || w.size() != 4 || GroupTableEntry::IsEmptyIdWord(w[0]))
                continue;
            const int r = GSubscribe(IdFromWords(w.data()), c, true, j - 1);
            if (r != 0)
                LogAt(LOG_NOTE, "ImportVerifyInfoTable: devid=" + devid +
                                    " ERROR importing CH=" + std::to_string(c + 1) + " slot=" + std::to_string(j) +
                                    " Error=" + std::to_string(r));
        }

    for (int j = 0; j < taken; ++j) {
        const CGroupInfo& g = groupInfos_[static_cast<std::size_t>(j)];
        std::uint32_t m = 0;
        for (int c : g.channels) {
            if (c >= 32) {
                LogAt(LOG_NOTE, "VerifyMask: Channels>32 not supported yet");
                continue;
            }
            m |= 1u << c;
        }
        const std::uint32_t expected = set[mine[static_cast<std::size_t>(j)]].mask;
        if (m != expected)
            LogAt(LOG_NOTE,
                  "ImportVerifyInfoTable: Not all Channels are subscribed mask=" + std::to_string(m ^ expected) +
                      " should=" + std::to_string(expected) + " entry=" + std::to_string(j));
    }

    for (std::size_t j = 0; j < groupInfos_.size(); ++j) {
        CGroupInfo& g = groupInfos_[j];
        if (!g.IsFree() && set.Find(g.id) >= 0)
            continue;
        LogAt(LOG_INFO, "ImportVerifyInfoTable: Werfe Gruppe " + g.name + " index=" + std::to_string(j) +
                            " aus Infotabelle da keine Slots belegt sind ");
        g.Reset();
    }
    return 0;
}

int CDeviceHandler::BuildGroupsFromTable(bool build)
{
    if (!build)
        return ClearGroups(false);
    GroupTableSet set;
    if (ImportVerifyInfoTable(set) != 0)
        return -1;
    if (!host_)
        return 0;
    // A copy: showing a group and joining it reach back into the records.
    const std::vector<CGroupInfo> records = groupInfos_;
    for (const CGroupInfo& g : records) {
        if (g.IsFree())
            continue;
        const int at = set.Find(g.id);
        if (at >= 0)
            host_->AddGroupControl(set[at]);
        _GroupInfoGui record;
        record.TypeName = "Group1CH";
        record.Name = g.name;
        record.Mode = CGroupInfo::RESET_FLAGS;
        record.uid = g.id;
        record.TypeId = 1103;
        for (int c : g.channels)
            host_->AddDeviceToGroup(GetDevId(), record, c);
    }
    return 0;
}

int CDeviceHandler::StoreGroupTable()
{
    GroupTable& registry = GetGroupRegistry();
    for (std::size_t i = 0; i < groupInfos_.size(); ++i) {
        const CGroupInfo& g = groupInfos_[i];
        const uint32_t key = Key(16, 10 + static_cast<int>(i));
        if (g.IsFree()) {
            // A slot that holds no group on the device stays as the device
            // holds it; only a group that was removed is written empty.
            std::vector<int> held;
            if (auto* d = GetDispatcherBase())
                d->GetValues<int>(static_cast<uint32_t>(GetDevId()), key, held);
            if (!held.empty() && GroupTableEntry::IsEmptyIdWord(held[0]))
                continue;
        }
        GroupTableEntry e;
        e.id = g.id;
        e.name = g.name;
        for (int c : g.channels)
            e.mask |= 1u << (c & 31);
        e.SetFormat(1, BandCountOf(g.flags));
        // A free record has no group control; an entry of the view whose id
        // is not set must not lend it its values.
        if (!g.IsFree()) {
            const std::vector<int> gui = registry.GetGuiParams(g.id);
            if (gui.size() == 4)
                std::copy(gui.begin(), gui.end(), e.gui.begin());
            if (registry.FindUid(g.id) >= 0) {
                const GroupValues v = registry.GetValues(g.id, e.bands.data(), 5);
                e.V0 = v.V0;
                e.V1 = v.V1;
            }
        }
        SetLocalValues(key, e.ToTable(), 0, false);
    }
    return 0;
}

int CDeviceHandler::UpdateGroupValuesFromTable()
{
    GroupTable& registry = GetGroupRegistry();
    for (const CGroupInfo& g : groupInfos_) {
        if (g.IsFree())
            continue;
        // Pairs of bands 5 to 14; the registry supplies bands 5 to 9.
        std::array<std::uint32_t, 20> pairs;
        for (auto& p : pairs)
            p = GroupTableEntry::DEFAULT_BAND_WORD;
        GroupValues v;
        if (registry.FindUid(g.id) >= 0)
            v = registry.GetValues(g.id, pairs.data(), 5);
        for (const auto& e : g.lists[CGroupInfo::VALUE1])
            SetLocalValueI32(e.key, GroupTableEntry::Gain(v.V1), 0, false);
        for (const auto& e : g.lists[CGroupInfo::VALUE2])
            SetLocalValueI32(e.key, GroupTableEntry::Mute(v.V0), 0, false);
        for (const auto& e : g.lists[CGroupInfo::VALUE3])
            SetLocalValueI32(e.key, GroupTableEntry::Delay(v.V0), 0, false);
        for (const auto& e : g.lists[CGroupInfo::BANDS]) {
            if (e.groupBand < 5 || e.groupBand > 14) {
                LogAlways("CDeviceHandler::UpdateGroupValuesFromTable: ERROR Band=" + std::to_string(e.groupBand));
                continue;
            }
            const std::uint32_t a = pairs[static_cast<std::size_t>(2 * (e.groupBand - 5))];
            const std::uint32_t b = pairs[static_cast<std::size_t>(2 * (e.groupBand - 5) + 1)];
            const int p[4] = {GroupTableEntry::P0(a), GroupTableEntry::P1(a), GroupTableEntry::P2(a),
                              GroupTableEntry::P3(b)};
            for (int k = 0; k < 4; ++k)
                SetLocalValueI32(KeyPlus(e.key, k), p[k], 0, false);
        }
    }
    for (int c = 0; c < groupAllocation_.GetChannelCount(); ++c)
        for (const GroupSlot& s : groupAllocation_.Channel(c).groupSlots)
            WriteGroupIdWords(s.idKey, s.id, 0);
    return 0;
}
