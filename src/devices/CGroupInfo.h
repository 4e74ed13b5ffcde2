#pragma once
// One group a device takes part in: its id, name, flags, member channels and
// the device objects through which the group's values reach those channels.
//
// Flags (the layout of a group record's Mode word): bits 0-3 channel count,
// bit 4 mute, bit 5 gain, bit 6 delay, bit 7 EQ, bits 8-10 set by an import,
// bits 11-14 band count.

#include "devices/DUID.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct GroupObjectEntry {
    std::uint32_t key = 0; // class in the low, object in the high 16 bits
    int channel = 0;
    int slot = 0;      // group slot, or band slot for band entries
    int groupBand = 0; // band entries: 5 for the group's first band, ...
};

class CGroupInfo {
public:
    static constexpr std::uint32_t RESET_FLAGS = 0x2871;
    static constexpr std::uint32_t FLAG_MUTE = 0x10, FLAG_GAIN = 0x20, FLAG_DELAY = 0x40, FLAG_EQ = 0x80;
    enum List { VALUE1 = 0, VALUE2 = 1, VALUE3 = 2, BANDS = 3 };

    CGroupInfo() { Reset(); }
    void Reset();
    void Assign(const CGroupInfo& other) { *this = other; }

    bool IsFree() const { return id.Word(0) == -1; }
    int BandCount() const { return static_cast<int>((flags >> 11) & 15u); }
    bool HasChannel(int c) const { return channels.count(c) != 0; }
    // Removes the channel and its entries; -1 (and a log line) when it is not a member.
    int RemoveChannel(int channel);

    DUID id;
    std::string name;
    std::uint32_t flags = RESET_FLAGS;
    std::set<int> channels;
    std::vector<GroupObjectEntry> lists[4];
};
