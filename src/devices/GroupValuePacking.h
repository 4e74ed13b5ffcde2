#pragma once
// A group's values in the packed words of the devices' group tables, and back.
// Every group object of the program (the system's own items and the device
// view's group objects) packs and unpacks through here, so the words a device
// stores never depend on which of them answered the group table.
//
// Group objects (all int, under the group id): (62003, 10) gain, (62003, 11)
// mute (bit 0), (62003, 12) delay; band b = 0 .. 4 is (62010, 30 + 4b) type,
// (62010, 31 + 4b) frequency, (62010, 32 + 4b) gain, (62010, 33 + 4b) quality.
//
// Packed: main word 0 = mute bit 0 | delay << 10 (delay at most 2,000,000);
// main word 1 = gain limited to -1200 .. 200 in bits 0-11 (two's complement);
// band word 0 = frequency (at most 60000) | (type & 31) << 16 | gain limited to
// -1000 .. 1000 << 21; band word 1 bits 0-17 = quality, bits 18-31 as the
// caller's buffer held them. These are the V0, V1 and band pairs of the table
// entry (GroupTableEntry), read back with its readers.

#include "devices/GroupTableEntry.h"

#include <cstdint>
#include <functional>
#include <optional>

struct GroupValuePacking {
    static constexpr int GROUP_CLASS = 62003;
    static constexpr int BAND_CLASS = 62010;
    static constexpr int GAIN = 10;
    static constexpr int MUTE = 11;
    static constexpr int DELAY = 12;
    static constexpr int BAND_LAYOUT = 6; // written 5: the group shows five bands
    static constexpr int FIRST_BAND = 30;
    static constexpr int BANDS = 5;

    static constexpr int GAIN_MIN = -1200;
    static constexpr int GAIN_MAX = 200;
    static constexpr std::uint32_t DELAY_MAX = 2000000;
    static constexpr int FREQUENCY_MAX = 60000;
    static constexpr int BAND_GAIN_MIN = -1000;
    static constexpr int BAND_GAIN_MAX = 1000;
    static constexpr int MISSING_FREQUENCY = 1000;
    static constexpr int MISSING_QUALITY = 1000;

    // Element 0 of the group's int object; none when the group has no such
    // int object.
    using ReadInt = std::function<std::optional<int>(int cls, int obj)>;
    using WriteInt = std::function<void(int cls, int obj, int value)>;

    // The two main words from the group's objects (a missing object counts
    // as 0); with bands (five pairs, ten words) also the band pairs, missing
    // band objects taken as type 0, frequency 1000, gain 0, quality 1000.
    static void Pack(const ReadInt& read, std::uint32_t& word0, std::uint32_t& word1, std::uint32_t* bands);

    // The record mode a group takes from a device's entry: a one-channel
    // entry (format flag 1) turns the mode into one channel with mute, gain,
    // delay and equaliser grouped; every entry gives five grouped biquads.
    static std::uint32_t EntryMode(std::uint32_t mode, int formatFlag);
    // Equaliser grouped, five biquads; the other bits kept.
    static std::uint32_t FiveBiquadMode(std::uint32_t mode);

    // Writes an entry's values into the group's objects: first the band
    // layout (62003, 6) = 5, then mute, gain, delay, then the bands below
    // `biquads` (at most five), each type, frequency, gain, quality.
    static void Unpack(const GroupTableEntry& entry, int biquads, const WriteInt& write);
};
