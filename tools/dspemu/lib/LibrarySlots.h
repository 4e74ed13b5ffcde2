#pragma once
// The numbered libraries an emulated device keeps: preset slots 0 to P (slot 0
// holds the device setting) and speaker slots P + 1 to P + S, with P and S the
// device's own counts (5, 4) and (5, 5) at the time of each command (each
// taken within 0..MAX_SLOTS).
//
// The device works on one set of live objects; the slots hold copies of parts
// of it. What a device does with its command objects:
// - (5, 10) := n loads preset slot n (1 to P) into the live preset objects;
// - (5, 14 + c) := n loads speaker slot n into the speaker objects of output c;
// - (5, 12) := n stores the live setting (n = 0) or preset objects into slot n;
// - (5, 13) := n stores the speaker objects of output 0 into speaker slot n;
// - a preset stored into slot n >= 1 marks byte n of the slot table (5, 15),
//   when the device keeps one as a byte object, and becomes the active preset
//   (5, 11); the names of slot n, (9, 9 + n), (9, 399 + n) and (9, 499 + n),
//   are objects of their own that the program writes before it stores;
// - a device with a slot table sends the store object's value to every
//   connection after each store, so each program sees the library change;
// - (1, 100) := 1 sends every object's value, (1, 101) := 1 the preset
//   objects' values, (1, 103) := 1 the speaker objects' values of every
//   output, so the program sees what a load did.
// A slot never stored holds what the device held when it was made.

#include "dspemu/ObjectStore.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

class ObjectList;

namespace dspemu {

struct ObjectRef {
    int cls = 0;
    int obj = 0;
    bool operator<(const ObjectRef& o) const { return cls != o.cls ? cls < o.cls : obj < o.obj; }
    bool operator==(const ObjectRef&) const = default;
};

// Which of a device's objects its libraries hold.
struct LibraryLayout {
    std::vector<ObjectRef> setting; // slot 0: system parameters that are not DSP processing objects
    std::vector<ObjectRef> preset;  // preset slots: the preset objects
    // Speaker objects of output 0, each with its per-channel step to the same
    // object of output c (id + c * step.cls, sid + c * step.obj).
    std::vector<ObjectRef> speaker;
    std::vector<ObjectRef> speakerStep;
    int outputs = 0; // outputs whose speaker objects exist
    bool Empty() const { return setting.empty() && preset.empty() && speaker.empty(); }
};

// The layout the flag words of a device's object list give. The program's
// internal objects (classes from 60000 up) and virtual ones are not kept.
LibraryLayout LibraryLayoutFromList(const ObjectList& list);

class LibrarySlots {
public:
    // Object numbers of the device's library commands.
    static constexpr int PRESET_COUNT = 4, SPEAKER_COUNT = 5, CURRENT_PRESET = 10, ACTIVE_PRESET = 11;
    static constexpr int STORE_PRESET = 12, STORE_SPEAKER = 13, SPEAKER_OF_OUTPUT = 14, SLOT_TABLE = 15;
    static constexpr int MAX_OUTPUTS = 8;
    // Most slots of either kind a device is taken to have, whatever its count objects say.
    static constexpr int MAX_SLOTS = 1000;

    LibrarySlots(ObjectStore& store, LibraryLayout layout);

    const LibraryLayout& Layout() const { return layout_; }
    int PresetCount() const;
    int SpeakerCount() const;

    // What a write did beyond storing its elements.
    struct Effect {
        bool command = false; // a library store command
        bool stored = true;   // the store command's slot exists and was stored
        std::vector<ObjectRef> send; // objects whose values the device sends now
        std::vector<ObjectRef> push; // objects whose values go to every connection
    };
    // Called after the device stored a write of (cls, obj).
    Effect AfterWrite(int cls, int obj);

    bool StorePreset(int slot);
    bool LoadPreset(int slot);
    bool StoreSpeaker(int slot);
    bool LoadSpeaker(int slot, int output);

    // The value slot n holds for an object; nothing when the slot does not
    // keep that object.
    std::optional<ObjectValue> SlotValue(int slot, int cls, int obj) const;
    // Whether the device keeps a slot table: (5, 15) as a byte object.
    bool HasSlotTable() const;
    // Whether the slot table marks preset slot n as used (false without a table).
    bool IsSlotUsed(int slot) const;

private:
    using Values = std::map<ObjectRef, ObjectValue>;
    Values Capture(const std::vector<ObjectRef>& refs) const;
    void Apply(const Values& values, const std::vector<ObjectRef>& refs, const std::vector<ObjectRef>& targets);
    std::vector<ObjectRef> SpeakerObjects(int output) const;
    std::vector<ObjectRef> AllSpeakerObjects() const;
    int FirstInt(int cls, int obj) const;
    void MarkPresetSlot(int slot);

    ObjectStore& store_;
    LibraryLayout layout_;
    Values factorySetting_, factoryPreset_, factorySpeaker_;
    mutable std::mutex lock_;
    std::map<int, Values> presets_;  // stored preset slots (0 = device setting)
    std::map<int, Values> speakers_; // stored speaker slots, by slot number
};

} // namespace dspemu
