#pragma once
// The 20-byte group identifier that ties a device group of the system to its
// group object in the device view and to the group tables stored in devices.
//
// Layout (little-endian words):
//   bytes  0-1  marker 256 (byte 0 = 0x00, byte 1 = 0x01): the identifier is valid
//   bytes  2-3  low 16 bits of the tick count when built
//   bytes  4-7  the first up to 4 characters of the prefix ("G1CH", "G4CH"), rest 0
//   bytes  8-11 packed UTC time: second bits 0-5, minute 6-11, hour 12-16,
//               day 17-22, month 23-27
//   bytes 12-15 (UTC year - 1) modulo 32 in bits 0-4
//   bytes 16-19 host value from the first adapter's MAC (MAC bytes 2..5, high to low)
//
// Two identifiers name the same group when bytes 0-15 are equal: the host value
// travels along but is never compared and is not part of the text form. Devices
// keep the first four words in their group tables, so that is the identity.
//
// The clock, the tick count, the pause and the adapter list come from
// replaceable sources so that tests build identifiers byte for byte.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct DUID {
    std::array<std::uint8_t, 20> bytes{};

    // First word -1 (all bits set): not valid, the "no group" identifier.
    DUID();

    // Word i (0..4) of the identifier, little-endian, as a signed 32-bit value.
    std::int32_t Word(int i) const;
    void SetWord(int i, std::int32_t value);

    bool IsValid() const { return bytes[0] == 0 && bytes[1] == 1; }
    static bool IsValid(const DUID& id) { return id.IsValid(); }

    // Same group: bytes 0-15 equal.
    bool SameGroup(const DUID& other) const;
    friend bool operator==(const DUID& a, const DUID& b) { return a.SameGroup(b); }

    // Fills the identifier once from the sources (no uniqueness check).
    void Build(std::string_view prefix);

    // Fills *id with a new identifier that differs in bytes 0-15 from the last
    // one this process issued. -1 when id or prefix is null, else 0.
    static int Make(DUID* id, const char* prefix);

    // The host value of the first adapter whose MAC gives a non-zero value, 0
    // when none does.
    static std::uint32_t HostValue();

    // Bytes 0-15 appended as four words, in order.
    void AppendTo(std::vector<int>& out) const;
    static void AppendTo(const DUID& id, std::vector<int>& out) { id.AppendTo(out); }

    // "[w0, w1, w2, w3]": bytes 0-15 as signed decimal words.
    std::string ToText() const;
    // Reads the text form into bytes 0-15; false (and nothing changed) unless
    // there are exactly four decimal numbers.
    bool FromText(std::string_view text);
};

// The broken-down UTC time the identifier packs.
struct DuidUtcTime {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0; // 60 on a leap second
};

// Where an identifier's inputs come from. An empty member takes the system's
// source: the steady clock in milliseconds, the system clock converted to UTC
// with gmtime_r, std::this_thread::sleep_for, and the MAC texts of the
// machine's network interfaces in interface order.
struct DuidSources {
    std::function<std::uint32_t()> ticks;                  // millisecond tick count
    std::function<std::int64_t()> utcSeconds;              // seconds since 1970-01-01 UTC
    std::function<void(int ms)> sleep;                     // the pause between two builds
    std::function<std::vector<std::string>()> adapterMacs; // "aa:bb:cc:dd:ee:ff" per adapter
};

// Replaces the sources (all empty: the system's) and forgets the cached host
// value and the last issued identifier, so a test starts from a clean state.
void SetDuidSources(DuidSources sources);

// The UTC conversion the identifier uses (POSIX gmtime_r).
DuidUtcTime DuidUtcFromSeconds(std::int64_t seconds);

// The MAC texts of this machine's interfaces, in interface order (Linux:
// AF_PACKET entries of getifaddrs).
std::vector<std::string> SystemAdapterMacs();
