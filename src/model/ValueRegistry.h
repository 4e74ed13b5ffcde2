#pragma once
// Values of a few device objects that arrive outside the normal model path,
// kept per device serial number, and two numbers that the GUI objects share
// while a device's screens are built.
//
// Transport threads insert while the GUI thread reads, so every access to the
// records takes the registry's lock; the two shared numbers are atomics.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

struct ValueRecord {
    uint16_t cls = 0;
    uint16_t object = 0;
    std::vector<uint32_t> values;
};

class ValueRegistry {
public:
    // The process-wide instance, created on first use.
    static ValueRegistry& Get();

    ValueRegistry() = default;
    ValueRegistry(const ValueRegistry&) = delete;
    ValueRegistry& operator=(const ValueRegistry&) = delete;

    // Replaces the values of (cls, object) under the serial, or appends a new
    // record when the serial's list has none for that pair.
    void Insert(uint32_t serial, uint16_t cls, uint16_t object, std::vector<uint32_t> values);
    // A copy of the values; empty when the serial or the record is unknown.
    std::vector<uint32_t> Find(uint32_t serial, uint16_t cls, uint16_t object) const;
    // A copy of a serial's records in insertion order.
    std::vector<ValueRecord> GetRecords(uint32_t serial) const;

    // The running number of the drop-list controls: each one built takes the
    // incremented value; edit controls read the current one.
    int NextControlNumber() { return ++controlCounter_; }
    int GetControlCounter() const { return controlCounter_; }

    // Serial of the device whose screens are being built; 0 otherwise.
    uint32_t GetCurrentSerial() const { return currentSerial_; }
    void SetCurrentSerial(uint32_t serial) { currentSerial_ = serial; }

    // The main window, not owned; set once at start-up.
    void SetOwner(void* owner) { owner_ = owner; }
    template <class T> T* GetOwnerAs() const { return static_cast<T*>(owner_.load()); }

private:
    std::atomic<void*> owner_{nullptr};
    std::atomic<int> controlCounter_{0};
    std::atomic<uint32_t> currentSerial_{0};
    mutable std::mutex lock_;
    std::unordered_map<uint32_t, std::vector<ValueRecord>> records_;
};

// Sets the registry's current serial for the lifetime of the scope and puts
// it back to 0 on every way out, early returns included.
class CurrentSerialScope {
public:
    CurrentSerialScope(ValueRegistry& registry, uint32_t serial) : registry_(registry)
    {
        registry_.SetCurrentSerial(serial);
    }
    ~CurrentSerialScope() { registry_.SetCurrentSerial(0); }
    CurrentSerialScope(const CurrentSerialScope&) = delete;
    CurrentSerialScope& operator=(const CurrentSerialScope&) = delete;

private:
    ValueRegistry& registry_;
};
