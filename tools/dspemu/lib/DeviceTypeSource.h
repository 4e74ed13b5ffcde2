#pragma once
// Emulated devices by device type id, from the installation's object-list
// file, with the values a running device changes by itself: level meters,
// temperatures, voltages and fan speeds move within their limits while the
// program polls them.

#include "dspemu/LibrarySlots.h"
#include "dspemu/ObjectStore.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class ObjectList;

namespace dspemu {

// The installation's multi-list object-list file: one list per device type id.
inline constexpr const char* kObjectListFileName = "Veltano_NoDante.xml";

// How the dspemu program moves live values unless told otherwise: a step every
// kLivePeriodMs, pushed to the clients, so pages show meters, temperatures and
// fan speeds moving several times a second.
inline constexpr int kLivePeriodMs = 200;
inline constexpr bool kLivePush = true;

// A device object whose value the device changes by itself.
struct LiveObject {
    int cls = 0;
    int obj = 0;
    int type = 0x18; // ASP data type of the object (int32 or float)
    double min = 0;
    double max = 0;
};

struct DeviceTypeData {
    int type = 0;
    std::string name;               // the list's name (the model)
    std::vector<ObjectDef> objects; // what the device holds
    std::vector<LiveObject> live;   // those it changes by itself
    LibraryLayout library;          // what its preset and speaker libraries hold
};

// The live objects of one list: the device's readable, not writeable objects
// with the function code "level" (meters, temperatures, voltages, fan speed).
// Internal objects of the program (classes from 60000 up) and virtual ones
// are not device objects.
std::vector<LiveObject> LiveObjectsFromList(const ObjectList& list);

// The device one object list describes.
DeviceTypeData DeviceTypeFromList(const ObjectList& list);

// The device of type id `type` from the object-list file in `dataDir`. false
// with `error` set when the file cannot be read or has no list of that type.
bool LoadDeviceType(const std::string& dataDir, int type, DeviceTypeData& out, std::string& error);
// The same from a given object-list file; type -1: the file's first list.
bool LoadDeviceTypeFile(const std::string& path, int type, DeviceTypeData& out, std::string& error);

class EmuDevice;
class LiveValueTicker;

// Gives a device the objects and library of a type. nth: how many devices of
// that type came before it; they differ in serial number and MAC address, as
// discovery and merges tell devices apart by them. live (optional) moves the
// type's meters, temperatures and voltages.
void MakeDeviceOfType(EmuDevice& dev, const DeviceTypeData& type, int nth, LiveValueTicker* live);

// Moves live values in random steps within their limits, every element of
// each object, the way measured values wander: each element keeps close to a
// rest value (where it started, or the middle of its range when it started at
// a limit, as a silent meter does), so a level meter shows a signal instead
// of creeping along its floor. Deterministic for a seed.
class LiveValues {
public:
    explicit LiveValues(std::vector<LiveObject> objects, std::uint32_t seed = 1);
    const std::vector<LiveObject>& Objects() const { return objects_; }
    // One step for every live object of the store; objects the store does not
    // hold (or that a test removed) are passed over. The keys it changed.
    std::vector<std::pair<int, int>> Step(ObjectStore& store);

private:
    double Next(double current, double rest, const LiveObject& o);
    double RestOf(double start, const LiveObject& o) const;

    std::vector<LiveObject> objects_;
    std::vector<std::vector<double>> rest_; // per object and element, from the first step
    std::mt19937 rng_;
};

// Steps the live values of a set of stores every periodMs on a thread of its
// own. The stores must outlive the ticker (stop it first).
class LiveValueTicker {
public:
    LiveValueTicker() = default;
    ~LiveValueTicker() { Stop(); }
    LiveValueTicker(const LiveValueTicker&) = delete;
    LiveValueTicker& operator=(const LiveValueTicker&) = delete;

    void Add(ObjectStore& store, std::vector<LiveObject> objects, std::uint32_t seed);
    // A device's values; while pushing is on, each step also sends what it
    // changed to the device's clients unasked, so a program that polls its
    // meters only every few seconds still sees them move.
    void Add(EmuDevice& device, std::vector<LiveObject> objects, std::uint32_t seed);
    void SetPush(bool on) { push_ = on; }
    void Start(int periodMs);
    void Stop();
    // Steps every store once, now (also what each period does).
    void StepAll();

private:
    struct Entry {
        ObjectStore* store;
        EmuDevice* device; // null: nothing is pushed
        LiveValues values;
    };
    void StepEntries();
    std::vector<Entry> entries_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::atomic<bool> push_{false};
    std::thread thread_;
};

} // namespace dspemu
