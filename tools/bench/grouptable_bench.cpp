// Group table entries as devices store them: encoding and decoding 100,000
// entries, against copying the same ints in the same run, so the figures
// show what the packing and the checksum cost beyond moving the data.
//
// Prints the best and median of several rounds, in nanoseconds per entry.
// Asserts nothing.
//
// Usage: grouptable_bench [rounds] (default 9)

#include "devices/GroupTableEntry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace grouptable_bench {

namespace {

constexpr int kEntries = 100000;

struct Figures {
    std::vector<double> ns;
    void Add(std::chrono::steady_clock::duration d)
    {
        ns.push_back(std::chrono::duration<double, std::nano>(d).count() / kEntries);
    }
    void Print(const char* what)
    {
        std::sort(ns.begin(), ns.end());
        std::printf("%-28s best %8.1f ns/entry   median %8.1f ns/entry\n", what, ns.front(), ns[ns.size() / 2]);
    }
};

} // namespace

int Main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    std::vector<GroupTableEntry> entries(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        GroupTableEntry& e = entries[static_cast<std::size_t>(i)];
        e.id.SetWord(0, 0x100 + i);
        e.id.SetWord(1, i * 7);
        e.id.SetWord(2, -i);
        e.id.SetWord(3, 12345);
        e.name = "Group " + std::to_string(i % 1000);
        e.mask = static_cast<std::uint32_t>(i & 15);
        e.gui = {i, 1, 0, 0};
        e.SetFormat(1, 5);
        e.V0 = GroupTableEntry::PackV0(i & 1, static_cast<std::uint32_t>(i * 20));
        e.V1 = GroupTableEntry::PackV1(-(i % 1200));
        for (int b = 0; b < 6; ++b) {
            e.bands[static_cast<std::size_t>(2 * b)] = GroupTableEntry::PackA(b, 1000 + i % 50000, -(i % 1000));
            e.bands[static_cast<std::size_t>(2 * b + 1)] = GroupTableEntry::PackB(i % 0x3FFFF);
        }
    }
    std::vector<std::vector<int>> tables(kEntries);
    for (int i = 0; i < kEntries; ++i)
        tables[static_cast<std::size_t>(i)] = entries[static_cast<std::size_t>(i)].ToTable();

    Figures encode, decode, copy;
    std::vector<std::vector<int>> copies(kEntries, std::vector<int>(30));
    std::vector<GroupTableEntry> decoded(kEntries);
    long long guard = 0;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kEntries; ++i)
            copies[static_cast<std::size_t>(i)] = entries[static_cast<std::size_t>(i)].ToTable();
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kEntries; ++i)
            guard += decoded[static_cast<std::size_t>(i)].FromTable(tables[static_cast<std::size_t>(i)]);
        auto t2 = std::chrono::steady_clock::now();
        for (int i = 0; i < kEntries; ++i)
            std::memcpy(copies[static_cast<std::size_t>(i)].data(), tables[static_cast<std::size_t>(i)].data(),
                        30 * sizeof(int));
        auto t3 = std::chrono::steady_clock::now();
        encode.Add(t1 - t0);
        decode.Add(t2 - t1);
        copy.Add(t3 - t2);
        guard += copies[static_cast<std::size_t>(r)][29];
    }
    std::printf("group table entries: %d entries x %d rounds\n", kEntries, rounds);
    encode.Print("encode (ToTable)");
    decode.Print("decode (FromTable)");
    copy.Print("copy of the same 30 ints");
    std::printf("(checksum guard %lld)\n", guard);
    return 0;
}

} // namespace grouptable_bench
