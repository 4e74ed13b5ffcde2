#pragma once
// Which group occupies which group slot and band slot of each group channel
// of a device. Group channel c is input channel c; its group slot s owns the
// objects (100 + c, 1 + s) id, (100 + c, 11 + s), (100 + c, 21 + s) and
// (100 + c, 31 + s) values 1 to 3; its band slot b owns (50 + c, 30 + 4b) to
// (50 + c, 33 + 4b), which is the channel's input equaliser band b + 5.

#include "devices/DUID.h"

#include <cstdint>
#include <vector>

struct GroupSlot {
    DUID id; // free when word 0 is -1
    std::uint32_t idKey = 0;
    std::uint32_t valueKeys[3] = {0, 0, 0};
    bool IsFree() const { return id.Word(0) == -1; }
};

struct BandSlot {
    DUID id; // free when word 0 is -1
    int number = 0;
    std::uint32_t keys[4] = {0, 0, 0, 0}; // P0 to P3
    bool IsFree() const { return id.Word(0) == -1; }
};

struct ChannelGroupSlots {
    std::vector<GroupSlot> groupSlots;
    std::vector<BandSlot> bands;
};

class CGroupAllocation {
public:
    static constexpr int SLOT_FREE_BUT_NOT_HELD = 1024;

    // All slots free, keys as above.
    void Init(int channels, int slotsPerChannel, int bandSlotsPerChannel);

    // Occupies a group slot of the channel (slot -1: the first free one).
    // The slot number; -3 no channels, or an explicit slot out of range or
    // occupied; -2 the channel holds the id already; -1 no free slot, or the
    // channel is out of range.
    int AddGroup(int channel, const DUID& id, int slot);
    // The slot holding the id; 1024 not held but a slot is free; -1 no free
    // slot; -2 channel out of range.
    int SlotState(int channel, const DUID& id) const;
    // Marks free band slots of the channel with the id, in slot order, until
    // count are marked (their numbers appended to marked). 0, or -1 when the
    // slots ran out first; those marked stay marked.
    int ReserveBandSlots(int channel, const DUID& id, int count, std::vector<int>* marked);
    // The group slot of the channel holding the id; -1 none.
    int FindSlot(int channel, const DUID& id) const;
    // Frees the channel's group slot and band slots that hold the id.
    void Release(int channel, const DUID& id);
    void Reset();
    void Assign(const CGroupAllocation& other) { *this = other; }

    int GetChannelCount() const { return static_cast<int>(channels_.size()); }
    int GetSlotCount() const { return slotCount_; }
    int GetBandSlotCount() const { return bandCount_; }
    const ChannelGroupSlots& Channel(int c) const { return channels_[static_cast<std::size_t>(c)]; }

private:
    bool ValidChannel(int c) const { return c >= 0 && c < GetChannelCount(); }
    std::vector<ChannelGroupSlots> channels_;
    int slotCount_ = 0;
    int bandCount_ = 0;
};
