#pragma once
// The registry of the device view's group objects: each listed with a copy of
// its group record, so that device handlers and the group system find a group
// object by its identifier. One table per process (GetGroupRegistry); it is
// never destroyed, because group objects remove themselves from it in their
// destructors, also at program exit.

#include "devices/GroupInfoGui.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// What the table asks of a group object of the view.
class GroupTableObject {
public:
    virtual ~GroupTableObject() = default;
    // The object's view parameters (position in millimetres, flag word).
    virtual std::vector<int> GetGuiParams() = 0;
    // The group's current values packed into the two main words; when bands is
    // given the object fills five band pairs (ten words) of it.
    virtual void GetValues(std::uint32_t& word0, std::uint32_t& word1, std::uint32_t* bands, int count) = 0;
};

// The two main words of a group's packed values.
struct GroupValues {
    std::uint32_t V0 = 0; // mute bit 0, delay bits 10-31
    std::uint32_t V1 = 0; // gain bits 0-11
};

class GroupTable {
public:
    // Appends the object with a copy of its record; 0.
    int Add(GroupTableObject* object, const _GroupInfoGui& record);
    // Removes the object's (first) entry; 0, or -1 when not listed.
    int Remove(GroupTableObject* object);
    // The object's record; a default record with Enable false when not listed.
    _GroupInfoGui Get(GroupTableObject* object) const;
    // Position of the first entry whose identifier is uid (bytes 0-15); -1 when none.
    int FindUid(const DUID& uid) const;
    // 0, or -1 when the object is not listed.
    int SetMode(GroupTableObject* object, std::uint32_t mode);
    void SetName(GroupTableObject* object, const std::string& name);

    // The view parameters of the group object with that identifier; empty when none.
    std::vector<int> GetGuiParams(const DUID& uid) const;
    // The group object's packed values; both words 0 (and bands untouched) when
    // no group object has the identifier.
    GroupValues GetValues(const DUID& uid, std::uint32_t* bands, int count) const;

    int GetCount() const;

private:
    struct Entry {
        GroupTableObject* object;
        _GroupInfoGui record;
    };
    // Device handlers read the table while the view adds and removes its
    // objects. The object's own calls run under the lock, so an object cannot
    // be destroyed (it removes itself first) while it is being asked; they must
    // not reach back into the table.
    mutable std::mutex lock_;
    std::vector<Entry> entries_; // insertion order; an object may be listed twice

    GroupTableObject* FindObjectLocked(const DUID& uid) const;
};

// The process-wide table, created empty on first use; every caller gets the
// same object.
GroupTable& GetGroupRegistry();

// Asks the main program for a device's channel states under a group record
// (the editor's CheckGrouping); fills states.
using CheckGroupingFn = std::function<int(int devId, const _GroupInfoGui& record, std::vector<_GROUPSTATE>& states)>;

// The channels that every listed device can use for the group: the channels
// the first device reports with a non-zero state, less those that a further
// device lacks or reports as 0. states gets the first device's states, with 0
// where a further device's state differs. No devices or no states list: empty.
std::vector<int> CommonGroupSlots(const std::vector<int>& deviceIds, const _GroupInfoGui& record,
                                  std::vector<_GROUPSTATE>* states, const CheckGroupingFn& checkGrouping);
