#pragma once
// What an emulated device received: every entry, with the time it arrived and
// the frame it came in. Tests read the record directly; the program can also
// write it to a file, one line per entry, as the entries arrive.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace dspemu {

struct RecordedEntry {
    std::chrono::steady_clock::time_point time;
    std::uint64_t frame = 0; // running number of received frames of the device, from 1
    int connection = 0;      // running number of accepted connections of the device, from 1
    int head = 0;
    int cls = 0;
    int obj = 0;
    std::vector<std::uint8_t> payload;

    int Command() const { return head & 7; }
    int Type() const { return head & 0x38; }
    std::int32_t Int(std::size_t i) const;
};

// The record is a window: past MAX_ENTRIES entries or MAX_BYTES of payload
// the oldest quarter goes, so a client that sends for ever cannot make the
// emulator grow for ever. The file, when set, still gets every entry.
class Recorder {
public:
    static constexpr std::size_t MAX_ENTRIES = 200000;
    static constexpr std::size_t MAX_BYTES = std::size_t(32) << 20;

    void Add(RecordedEntry e);
    std::vector<RecordedEntry> Snapshot() const;
    // Entries held now (at most MAX_ENTRIES).
    std::size_t Count() const;
    // Entries dropped from the front of the window so far.
    std::size_t Dropped() const;
    void Clear();
    // Waits until pred(entries) holds or the time-out passes; returns whether it held.
    bool WaitFor(const std::function<bool(const std::vector<RecordedEntry>&)>& pred, int timeoutMs) const;
    // Also appends one line per entry to this file (empty path: stop).
    bool SetFile(const std::string& path);
    // A smaller window (at most MAX_ENTRIES): an emulator of many devices
    // keeps only the recent traffic of each, not MAX_ENTRIES times their number.
    void SetWindow(std::size_t entries);

    static std::string Format(const RecordedEntry& e, std::chrono::steady_clock::time_point origin);

private:
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<RecordedEntry> entries_;
    std::size_t bytes_ = 0;   // payload bytes held
    std::size_t dropped_ = 0; // entries dropped from the front
    std::size_t window_ = MAX_ENTRIES;
    std::ofstream file_;
    std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
};

} // namespace dspemu
