#include "dspemu/LibrarySlots.h"

#include "model/ObjectList.h"
#include "model/ObjectO.h"

#include <algorithm>

namespace dspemu {

namespace {

constexpr std::uint32_t kDspProc = 0x100; // mark: DSP processing object
constexpr std::uint32_t kSpkLib = 0x400;  // mark: member of the speaker library

} // namespace

LibraryLayout LibraryLayoutFromList(const ObjectList& list)
{
    LibraryLayout l;
    int maxChannel = -1;
    for (int i = 0; i < list.GetCount(); i++) {
        const ObjectO& o = list[i];
        if (o.id >= 60000 || o.IsVirtual())
            continue;
        const std::uint32_t w = o.GetFlagWord();
        const ObjectRef ref{o.id, o.sid};
        if ((w & (OF_SYSPARAM | kDspProc)) == OF_SYSPARAM)
            l.setting.push_back(ref);
        if (o.IsPreset())
            l.preset.push_back(ref);
        if (w & kSpkLib) {
            maxChannel = std::max(maxChannel, int(o.ch));
            if (o.ch == 0) {
                l.speaker.push_back(ref);
                l.speakerStep.push_back({o.inc_id(), o.inc_sid()});
            }
        }
    }
    l.outputs = maxChannel + 1;
    return l;
}

LibrarySlots::LibrarySlots(ObjectStore& store, LibraryLayout layout) : store_(store), layout_(std::move(layout))
{
    factorySetting_ = Capture(layout_.setting);
    factoryPreset_ = Capture(layout_.preset);
    factorySpeaker_ = Capture(layout_.speaker);
}

int LibrarySlots::FirstInt(int cls, int obj) const
{
    auto v = store_.GetInts(cls, obj);
    return v.empty() ? 0 : v[0];
}

// The counts are objects any client may write: taken within 0..MAX_SLOTS, so
// slot arithmetic cannot overflow and stored slots cannot grow without bound.
int LibrarySlots::PresetCount() const
{
    return std::clamp(FirstInt(5, PRESET_COUNT), 0, MAX_SLOTS);
}

int LibrarySlots::SpeakerCount() const
{
    return std::clamp(FirstInt(5, SPEAKER_COUNT), 0, MAX_SLOTS);
}

LibrarySlots::Values LibrarySlots::Capture(const std::vector<ObjectRef>& refs) const
{
    Values v;
    for (const ObjectRef& r : refs)
        if (auto value = store_.Get(r.cls, r.obj))
            v[r] = std::move(*value);
    return v;
}

void LibrarySlots::Apply(const Values& values, const std::vector<ObjectRef>& refs,
                         const std::vector<ObjectRef>& targets)
{
    for (std::size_t i = 0; i < refs.size() && i < targets.size(); i++) {
        auto it = values.find(refs[i]);
        if (it != values.end())
            store_.Write(targets[i].cls, targets[i].obj, it->second.bytes.data(), it->second.bytes.size());
    }
}

std::vector<ObjectRef> LibrarySlots::SpeakerObjects(int output) const
{
    std::vector<ObjectRef> out;
    for (std::size_t i = 0; i < layout_.speaker.size(); i++)
        out.push_back({layout_.speaker[i].cls + output * layout_.speakerStep[i].cls,
                       layout_.speaker[i].obj + output * layout_.speakerStep[i].obj});
    return out;
}

std::vector<ObjectRef> LibrarySlots::AllSpeakerObjects() const
{
    std::vector<ObjectRef> out;
    for (int c = 0; c < layout_.outputs; c++)
        for (const ObjectRef& r : SpeakerObjects(c))
            if (store_.Get(r.cls, r.obj))
                out.push_back(r);
    return out;
}

bool LibrarySlots::StorePreset(int slot)
{
    if (slot < 0 || slot > PresetCount())
        return false;
    Values v = Capture(slot == 0 ? layout_.setting : layout_.preset);
    std::lock_guard<std::mutex> g(lock_);
    presets_[slot] = std::move(v);
    return true;
}

bool LibrarySlots::LoadPreset(int slot)
{
    if (slot < 1 || slot > PresetCount())
        return false;
    Values v;
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = presets_.find(slot);
        v = it == presets_.end() ? factoryPreset_ : it->second;
    }
    Apply(v, layout_.preset, layout_.preset);
    return true;
}

bool LibrarySlots::StoreSpeaker(int slot)
{
    const int p = PresetCount();
    if (slot <= p || slot > p + SpeakerCount())
        return false;
    Values v = Capture(layout_.speaker);
    std::lock_guard<std::mutex> g(lock_);
    speakers_[slot] = std::move(v);
    return true;
}

bool LibrarySlots::LoadSpeaker(int slot, int output)
{
    const int p = PresetCount();
    if (slot <= p || slot > p + SpeakerCount() || output < 0 || output >= std::max(layout_.outputs, 1))
        return false;
    Values v;
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = speakers_.find(slot);
        v = it == speakers_.end() ? factorySpeaker_ : it->second;
    }
    Apply(v, layout_.speaker, SpeakerObjects(output));
    return true;
}

std::optional<ObjectValue> LibrarySlots::SlotValue(int slot, int cls, int obj) const
{
    const ObjectRef ref{cls, obj};
    const int p = PresetCount();
    std::lock_guard<std::mutex> g(lock_);
    const Values* values = nullptr;
    if (slot >= 0 && slot <= p) {
        auto it = presets_.find(slot);
        values = it != presets_.end() ? &it->second : slot == 0 ? &factorySetting_ : &factoryPreset_;
    } else if (slot > p && slot <= p + SpeakerCount()) {
        auto it = speakers_.find(slot);
        values = it != speakers_.end() ? &it->second : &factorySpeaker_;
    }
    if (!values)
        return std::nullopt;
    auto it = values->find(ref);
    if (it == values->end())
        return std::nullopt;
    return it->second;
}

void LibrarySlots::MarkPresetSlot(int slot)
{
    if (auto table = store_.Get(5, SLOT_TABLE);
        table && table->type == 0x08 && std::size_t(slot) < table->bytes.size()) {
        table->bytes[std::size_t(slot)] = 1;
        store_.Write(5, SLOT_TABLE, table->bytes.data(), table->bytes.size());
    }
    if (store_.Get(5, ACTIVE_PRESET))
        store_.SetInts(5, ACTIVE_PRESET, {slot});
}

bool LibrarySlots::HasSlotTable() const
{
    auto table = store_.Get(5, SLOT_TABLE);
    return table && table->type == 0x08;
}

bool LibrarySlots::IsSlotUsed(int slot) const
{
    auto table = store_.Get(5, SLOT_TABLE);
    return table && table->type == 0x08 && slot >= 0 && std::size_t(slot) < table->bytes.size() &&
           table->bytes[std::size_t(slot)] != 0;
}

LibrarySlots::Effect LibrarySlots::AfterWrite(int cls, int obj)
{
    Effect e;
    if (cls == 5) {
        const int n = FirstInt(cls, obj);
        if (obj == CURRENT_PRESET) {
            if (LoadPreset(n) && store_.Get(5, ACTIVE_PRESET))
                store_.SetInts(5, ACTIVE_PRESET, {n});
        } else if (obj >= SPEAKER_OF_OUTPUT && obj < SPEAKER_OF_OUTPUT + MAX_OUTPUTS) {
            LoadSpeaker(n, obj - SPEAKER_OF_OUTPUT);
        } else if (obj == STORE_PRESET) {
            e.command = true;
            e.stored = StorePreset(n);
            if (e.stored && n >= 1)
                MarkPresetSlot(n);
        } else if (obj == STORE_SPEAKER) {
            e.command = true;
            e.stored = StoreSpeaker(n);
        }
        // A device that keeps a slot table tells every program of the change.
        if (e.command && e.stored && HasSlotTable())
            e.push.push_back({cls, obj});
    } else if (cls == 1 && FirstInt(cls, obj) != 0) {
        if (obj == 100) {
            for (auto [c, o] : store_.Keys())
                e.send.push_back({c, o});
        } else if (obj == 101) {
            e.send = layout_.preset;
        } else if (obj == 103) {
            e.send = AllSpeakerObjects();
        }
    }
    return e;
}

} // namespace dspemu
