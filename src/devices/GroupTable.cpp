#include "devices/GroupTable.h"

#include <algorithm>

int GroupTable::Add(GroupTableObject* object, const _GroupInfoGui& record)
{
    std::lock_guard<std::mutex> guard(lock_);
    entries_.push_back({object, record});
    return 0;
}

int GroupTable::Remove(GroupTableObject* object)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = std::find_if(entries_.begin(), entries_.end(), [object](const Entry& e) { return e.object == object; });
    if (it == entries_.end())
        return -1;
    entries_.erase(it);
    return 0;
}

_GroupInfoGui GroupTable::Get(GroupTableObject* object) const
{
    std::lock_guard<std::mutex> guard(lock_);
    for (const Entry& e : entries_)
        if (e.object == object)
            return e.record;
    _GroupInfoGui none;
    none.Enable = false;
    return none;
}

int GroupTable::FindUid(const DUID& uid) const
{
    std::lock_guard<std::mutex> guard(lock_);
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].record.uid.SameGroup(uid))
            return static_cast<int>(i);
    return -1;
}

int GroupTable::SetMode(GroupTableObject* object, std::uint32_t mode)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (Entry& e : entries_)
        if (e.object == object) {
            e.record.Mode = mode;
            return 0;
        }
    return -1;
}

void GroupTable::SetName(GroupTableObject* object, const std::string& name)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (Entry& e : entries_)
        if (e.object == object) {
            e.record.Name = name;
            return;
        }
}

GroupTableObject* GroupTable::FindObjectLocked(const DUID& uid) const
{
    for (const Entry& e : entries_)
        if (e.record.uid.SameGroup(uid))
            return e.object;
    return nullptr;
}

std::vector<int> GroupTable::GetGuiParams(const DUID& uid) const
{
    std::lock_guard<std::mutex> guard(lock_);
    GroupTableObject* object = FindObjectLocked(uid);
    return object ? object->GetGuiParams() : std::vector<int>{};
}

GroupValues GroupTable::GetValues(const DUID& uid, std::uint32_t* bands, int count) const
{
    std::lock_guard<std::mutex> guard(lock_);
    GroupValues values;
    if (GroupTableObject* object = FindObjectLocked(uid))
        object->GetValues(values.V0, values.V1, bands, count);
    return values;
}

int GroupTable::GetCount() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(entries_.size());
}

GroupTable& GetGroupRegistry()
{
    static GroupTable* table = new GroupTable; // outlives every group object
    return *table;
}

std::vector<int> CommonGroupSlots(const std::vector<int>& deviceIds, const _GroupInfoGui& record,
                                  std::vector<_GROUPSTATE>* states, const CheckGroupingFn& checkGrouping)
{
    std::vector<int> slots;
    if (deviceIds.empty() || !states || !checkGrouping)
        return slots;
    states->clear();
    checkGrouping(deviceIds.front(), record, *states);
    for (std::size_t c = 0; c < states->size(); ++c)
        if ((*states)[c] != GROUPSTATE_CANNOT_JOIN)
            slots.push_back(static_cast<int>(c));
    for (std::size_t d = 1; d < deviceIds.size(); ++d) {
        std::vector<_GROUPSTATE> other;
        checkGrouping(deviceIds[d], record, other);
        std::erase_if(slots, [&other](int c) {
            return static_cast<std::size_t>(c) >= other.size() || other[c] == GROUPSTATE_CANNOT_JOIN;
        });
        for (std::size_t c = 0; c < states->size(); ++c)
            if (c >= other.size() || other[c] != (*states)[c])
                (*states)[c] = GROUPSTATE_CANNOT_JOIN;
    }
    return slots;
}
