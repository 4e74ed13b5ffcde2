#pragma once
// One entry of the group table that a device stores in its objects (16, 10 + i)
// and the set of entries read from the devices.
//
// Device format, 30 signed 32-bit ints:
//   0-3   group id (first four words; int 0 of 0 or -1: empty entry)
//   4-7   group name, 4 bytes per int, first byte lowest, at most 16 bytes
//   8     channel mask (bit c: channel c is a member)
//   9     reserved, 0
//   10-13 the group control's four view parameters, carried unchanged
//   14    byte 0 format flag (1), byte 1 band count
//   15    V0: bit 0 mute; bits 10-31 (unsigned) delay
//   16    V1: bits 0-11 (signed) gain
//   17-28 six band pairs (A, B) of group bands 5 to 10
//   29    wrap-around sum of ints 0-28
// Every bit that carries no value is written 0, so two devices in the same
// group with the same channels store identical entries.

#include "devices/DUID.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct GroupTableEntry {
    static constexpr int TABLE_INTS = 30;
    static constexpr int BAND_PAIRS = 6;
    static constexpr int DEFAULT_BAND_WORD = 1000;

    DUID id;
    std::string name;
    // Ints 8 to 28 of the table, in table order.
    std::uint32_t mask = 0;
    int reserved = 0;
    std::array<int, 4> gui{};
    int format = 0;
    std::uint32_t V0 = 0;
    std::uint32_t V1 = 0;
    std::array<std::uint32_t, 2 * BAND_PAIRS> bands{};
    // Kept apart from the table: where the entry was read and its sum as read.
    int devId = -1;
    std::uint32_t readSum = 0;

    GroupTableEntry() { Reset(); }
    void Reset();

    // 0, -1 fewer than 30 ints, -2 checksum mismatch (the entry is then left
    // as it was and the caller discards it).
    int FromTable(const std::vector<int>& ints);
    int FromTable(const int* ints, std::size_t count);
    std::vector<int> ToTable() const;

    bool IsEmpty() const { return IsEmptyIdWord(id.Word(0)); }
    int FormatFlag() const { return format & 0xFF; }
    int BandCount() const { return (format >> 8) & 0xFF; }
    void SetFormat(int flag, int bandCount) { format = (flag & 0xFF) | ((bandCount & 0xFF) << 8); }

    static bool IsEmptyIdWord(int word) { return word == 0 || word == -1; }
    // Wrap-around sum of the first n ints.
    static std::uint32_t CheckSum(const int* ints, int n);

    // Band pair packing: A = P1 bits 0-15, P0 bits 16-20, P2 bits 21-31
    // (signed); B = P3 bits 0-17.
    static std::uint32_t PackA(int p0, int p1, int p2);
    static std::uint32_t PackB(int p3);
    static int P0(std::uint32_t a) { return static_cast<int>((a >> 16) & 31u); }
    static int P1(std::uint32_t a) { return static_cast<int>(a & 0xFFFFu); }
    static int P2(std::uint32_t a) { return static_cast<std::int32_t>(a) >> 21; }
    static int P3(std::uint32_t b) { return static_cast<int>(b & 0x3FFFFu); }
    // Value words: V0 = mute bit 0, delay bits 10-31; V1 = gain bits 0-11.
    static std::uint32_t PackV0(int mute, std::uint32_t delay) { return (mute & 1u) | (delay << 10); }
    static std::uint32_t PackV1(int gain) { return static_cast<std::uint32_t>(gain) & 0xFFFu; }
    static int Gain(std::uint32_t v1) { return static_cast<std::int32_t>(v1 << 20) >> 20; }
    static int Mute(std::uint32_t v0) { return static_cast<int>(v0 & 1u); }
    static int Delay(std::uint32_t v0) { return static_cast<int>(v0 >> 10); }
};

// The entries of one import in insertion order, indexed by the four id words.
class GroupTableSet {
public:
    // Appends the entry unless one with its id is there. Its position, or -1
    // when the id was there already (the first entry of an id stays).
    int Add(const GroupTableEntry& entry);
    // Position of the entry with this id; -1 when none.
    int Find(const DUID& id) const;
    int GetCount() const { return static_cast<int>(entries_.size()); }
    const GroupTableEntry& operator[](int i) const { return entries_[static_cast<std::size_t>(i)]; }
    GroupTableEntry& operator[](int i) { return entries_[static_cast<std::size_t>(i)]; }
    void Clear();
    // "%X.%X.%X.%X" of the four id words.
    static std::string IdKey(const DUID& id);

private:
    std::vector<GroupTableEntry> entries_;
    std::unordered_map<std::string, int> index_;
};
