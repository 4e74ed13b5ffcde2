#include "devices/GroupTableEntry.h"

#include <cstdio>

void GroupTableEntry::Reset()
{
    id = DUID();
    name.clear();
    mask = 0;
    reserved = 0;
    gui = {};
    format = 0;
    V0 = 0;
    V1 = 0;
    for (auto& b : bands)
        b = DEFAULT_BAND_WORD;
    devId = -1;
    readSum = 0;
}

std::uint32_t GroupTableEntry::CheckSum(const int* ints, int n)
{
    // Unsigned: the device's sum wraps around, and a signed sum would overflow.
    std::uint32_t sum = 0;
    for (int i = 0; i < n; ++i)
        sum += static_cast<std::uint32_t>(ints[i]);
    return sum;
}

std::uint32_t GroupTableEntry::PackA(int p0, int p1, int p2)
{
    return (static_cast<std::uint32_t>(p1) & 0xFFFFu) | ((static_cast<std::uint32_t>(p0) & 31u) << 16) |
           (static_cast<std::uint32_t>(p2) << 21);
}

std::uint32_t GroupTableEntry::PackB(int p3)
{
    return static_cast<std::uint32_t>(p3) & 0x3FFFFu;
}

int GroupTableEntry::FromTable(const std::vector<int>& ints)
{
    return FromTable(ints.data(), ints.size());
}

int GroupTableEntry::FromTable(const int* t, std::size_t count)
{
    if (!t || count < static_cast<std::size_t>(TABLE_INTS))
        return -1;
    const std::uint32_t sum = CheckSum(t, TABLE_INTS - 1);
    if (sum != static_cast<std::uint32_t>(t[TABLE_INTS - 1]))
        return -2;
    id = DUID();
    if (t[0] != 0)
        for (int i = 0; i < 4; ++i)
            id.SetWord(i, t[i]);
    // Byte k of the name sits in bits 8 (k mod 4) of int 4 + k / 4; it ends
    // at the first zero byte.
    char bytes[16];
    int length = 0;
    while (length < 16) {
        const auto word = static_cast<std::uint32_t>(t[4 + length / 4]);
        const char c = static_cast<char>((word >> (8 * (length % 4))) & 0xFFu);
        if (c == '\0')
            break;
        bytes[length++] = c;
    }
    name.assign(bytes, static_cast<std::size_t>(length));
    mask = static_cast<std::uint32_t>(t[8]);
    reserved = t[9];
    for (int i = 0; i < 4; ++i)
        gui[static_cast<std::size_t>(i)] = t[10 + i];
    format = t[14];
    V0 = static_cast<std::uint32_t>(t[15]);
    V1 = static_cast<std::uint32_t>(t[16]);
    for (int i = 0; i < 2 * BAND_PAIRS; ++i)
        bands[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(t[17 + i]);
    readSum = sum;
    return 0;
}

std::vector<int> GroupTableEntry::ToTable() const
{
    std::vector<int> t(TABLE_INTS, 0);
    for (int i = 0; i < 4; ++i)
        t[static_cast<std::size_t>(i)] = id.Word(i);
    // At most 16 bytes: a longer name is cut, never spilled into the mask.
    for (std::size_t k = 0; k < name.size() && k < 16; ++k)
        t[4 + k / 4] =
            static_cast<int>(static_cast<std::uint32_t>(t[4 + k / 4]) |
                             (static_cast<std::uint32_t>(static_cast<unsigned char>(name[k])) << (8 * (k % 4))));
    t[8] = static_cast<int>(mask);
    t[9] = reserved;
    for (int i = 0; i < 4; ++i)
        t[static_cast<std::size_t>(10 + i)] = gui[static_cast<std::size_t>(i)];
    t[14] = format;
    t[15] = static_cast<int>(V0);
    t[16] = static_cast<int>(V1);
    if (BandCount() != 0)
        for (int i = 0; i < 2 * BAND_PAIRS; ++i)
            t[static_cast<std::size_t>(17 + i)] = static_cast<int>(bands[static_cast<std::size_t>(i)]);
    t[29] = static_cast<int>(CheckSum(t.data(), TABLE_INTS - 1));
    return t;
}

std::string GroupTableSet::IdKey(const DUID& id)
{
    char text[48];
    std::snprintf(text, sizeof text, "%X.%X.%X.%X", static_cast<unsigned>(id.Word(0)),
                  static_cast<unsigned>(id.Word(1)), static_cast<unsigned>(id.Word(2)),
                  static_cast<unsigned>(id.Word(3)));
    return text;
}

int GroupTableSet::Add(const GroupTableEntry& entry)
{
    const std::string key = IdKey(entry.id);
    if (index_.count(key))
        return -1;
    const int at = GetCount();
    index_.emplace(key, at);
    entries_.push_back(entry);
    return at;
}

int GroupTableSet::Find(const DUID& id) const
{
    auto it = index_.find(IdKey(id));
    return it == index_.end() ? -1 : it->second;
}

void GroupTableSet::Clear()
{
    entries_.clear();
    index_.clear();
}
