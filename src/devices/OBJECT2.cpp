#include "devices/OBJECT2.h"

#include "foundation/Log.h"

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <tuple>

namespace {

constexpr std::array<const char*, 19> kEffectNames = {
    "E_UNUSED", "E_GAIN",   "E_MUTE",    "E_DELAY", "E_PHASE", "E_IIR", "E_FIR",
    "E_XOVER",  "E_RMSLIM", "E_PEAKLIM", "E_OUTSUM", "E_SPEAKER", "E_DYNEQ", "E_BEAM",
    "E_MICGAIN", "E_48V",   "E_NAME",    "E_BUS",   "E_COMP",
};
constexpr std::array<const char*, 4> kSectionNames = {"S_UNDEF", "S_IN", "S_OUT", "S_BUS"};

int StrideByte(uint32_t strides, int n)
{
    return static_cast<int>((strides >> (8 * n)) & 0xFF);
}

std::atomic<int> g_instances{0};
std::atomic<CP2::ReleaseHook> g_releaseHook{nullptr};

} // namespace

std::string EffectName(int effect)
{
    if (effect >= 0 && effect < static_cast<int>(kEffectNames.size()))
        return kEffectNames[static_cast<size_t>(effect)];
    if (effect == E_MODE)
        return "E_MODE";
    return "E_" + std::to_string(effect);
}

std::string SectionName(int section)
{
    if (section >= 0 && section < static_cast<int>(kSectionNames.size()))
        return kSectionNames[static_cast<size_t>(section)];
    return "S_" + std::to_string(section);
}

bool TypeListMatches(const std::vector<int>& types, int effect)
{
    for (int t : types)
        if (t == 0 || t == effect)
            return true;
    return false;
}

// --- OBJREC ----------------------------------------------------------------------

uint32_t OBJREC::Packed() const
{
    const auto u = [](int v, uint32_t mask) { return static_cast<uint32_t>(v) & mask; };
    return u(Section, 0xF) | u(Channel, 0xFF) << 4 | u(Parameter, 0xFF) << 12 | u(Band, 0xFF) << 20 |
           u(No, 0xF) << 28;
}

std::string OBJREC::Short() const
{
    return "Obj(" + std::to_string(id) + "," + std::to_string(sid) + ")";
}

// --- OBJECT2 ---------------------------------------------------------------------

int OBJECT2::Channels(int section) const
{
    switch (section) {
    case S_IN:
        return inputs;
    case S_OUT:
        return outputs;
    case S_BUS:
        return buses;
    default:
        return 0;
    }
}

int OBJECT2::Add(int effect, int id, int sid, int section, int channel, int parameter, int band, int no)
{
    const OBJREC e{id, sid, effect, section, channel, no, band, parameter};
    const uint64_t key = static_cast<uint64_t>(e.Key()) << 32 | e.Packed();
    if (!index_.insert(key).second) {
        DebugLogAt(LOG_WARNING, "OBJECT2::Add: ERROR " + e.Short());
        return -1;
    }
    entries_.push_back(e);
    return 0;
}

int OBJECT2::AddPerChannel(int effect, int id, int sid, int section, uint32_t strides, int no)
{
    const int s0 = StrideByte(strides, 0), s1 = StrideByte(strides, 1);
    int refused = 0;
    for (int c = 0; c < Channels(section); ++c)
        if (Add(effect, id + c * s0, sid + c * s1, section, c, 0, 0, no) != 0)
            ++refused;
    return refused;
}

int OBJECT2::AddTable(int effect, int id, int section, const std::vector<int>& sids, uint32_t strides, int bands,
                      int no)
{
    std::vector<Triple> triples;
    triples.reserve(sids.size());
    for (int s : sids)
        triples.push_back(Triple{id, s, strides});
    return AddTable2(effect, section, triples, bands, no);
}

int OBJECT2::AddTable2(int effect, int section, const std::vector<Triple>& triples, int bands, int no)
{
    int refused = 0;
    for (int c = 0; c < Channels(section); ++c)
        for (int b = 0; b < bands; ++b)
            for (size_t i = 0; i < triples.size(); ++i) {
                const Triple& t = triples[i];
                const int id = t.id + b * StrideByte(t.strides, 2) + c * StrideByte(t.strides, 0);
                const int sid = t.sid + b * StrideByte(t.strides, 3) + c * StrideByte(t.strides, 1);
                if (Add(effect, id, sid, section, c, static_cast<int>(i), b, no) != 0)
                    ++refused;
            }
    return refused;
}

std::vector<int> OBJECT2::FindObjects(int effect, int section, int channel, int parameter, int band, int no) const
{
    std::vector<int> out;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const OBJREC& e = entries_[i];
        if (e.Effect == effect && e.Section == section && e.Channel == channel && e.Parameter == parameter &&
            e.Band == band && e.No == no)
            out.push_back(static_cast<int>(i));
    }
    return out;
}

int OBJECT2::MakeTemplateTable(OBJECT2& out, int mode, const std::vector<int>& types, int channel) const
{
    if (g_DebugLevel.load(std::memory_order_relaxed) >= LOG_DEBUG) {
        std::string list;
        for (int t : types)
            list += std::to_string(t) + ",";
        DebugLogAt(LOG_DEBUG, "OBJECT2::MakeTemplateTable; effects=" + list);
    }
    OBJECT2 fresh;
    fresh.inputs = inputs;
    fresh.outputs = outputs;
    fresh.buses = buses;
    for (const OBJREC& e : entries_) {
        const bool sectionTaken = (e.Section == S_IN && (mode & CM_INPUTS)) ||
                                  (e.Section == S_OUT && (mode & CM_OUTPUTS)) ||
                                  (e.Section == S_BUS && (mode & CM_BUSES)) ||
                                  (e.Section != S_IN && e.Section != S_OUT && e.Section != S_BUS);
        if (!sectionTaken)
            continue;
        if (!(mode & CM_ALL_CHANNELS) && e.Channel != channel)
            continue;
        if (!TypeListMatches(types, e.Effect))
            continue;
        fresh.Add(e.Effect, e.id, e.sid, e.Section, e.Channel, e.Parameter, e.Band, e.No);
    }
    out = std::move(fresh);
    if (g_DebugLevel.load(std::memory_order_relaxed) >= LOG_DEBUG)
        DebugLogAt(LOG_DEBUG, "OBJECT2::MakeTemplateTable: objects=" + out.ToString() + "\r\n");
    return 0;
}

std::string OBJECT2::ToString() const
{
    std::string s = "OBJECT2: \n";
    for (const OBJREC& e : entries_)
        s += e.Short() + " Effect=" + EffectName(e.Effect) + " Section=" + SectionName(e.Section) +
             " Channel=" + std::to_string(e.Channel) + " Band=" + std::to_string(e.Band) +
             " Parameter=" + std::to_string(e.Parameter) + " No=" + std::to_string(e.No) + "\n";
    return s;
}

std::vector<OBJREC> OBJECT2::Block(int effect, int section, int channel) const
{
    std::vector<OBJREC> out;
    for (const OBJREC& e : entries_)
        if (e.Effect == effect && e.Section == section && e.Channel == channel)
            out.push_back(e);
    return out;
}

// --- SharedObjectTable -----------------------------------------------------------

std::shared_ptr<const OBJECT2> SharedObjectTable::Get(const std::string& family, int a, int b,
                                                      const std::function<void(OBJECT2&)>& build)
{
    // Held weakly: a table lives while a handler uses it, and a family whose
    // devices are all gone costs nothing.
    static std::mutex lock;
    static std::map<std::tuple<std::string, int, int>, std::weak_ptr<const OBJECT2>> tables;
    std::lock_guard<std::mutex> g(lock);
    std::weak_ptr<const OBJECT2>& slot = tables[{family, a, b}];
    if (std::shared_ptr<const OBJECT2> held = slot.lock())
        return held;
    auto made = std::make_shared<OBJECT2>();
    build(*made);
    std::shared_ptr<const OBJECT2> table = std::move(made);
    slot = table;
    return table;
}

// --- CP2 -------------------------------------------------------------------------

namespace {
const std::shared_ptr<const OBJECT2>& EmptyTable()
{
    static const std::shared_ptr<const OBJECT2> empty = std::make_shared<const OBJECT2>();
    return empty;
}
} // namespace

CP2::CP2() : table_(EmptyTable()), self_(std::make_shared<CP2*>(this))
{
    const int n = g_instances.fetch_add(1) + 1;
    DebugLogAt(LOG_DEBUG, "CP2::CP2: Create Instances=" + std::to_string(n));
}

CP2::~CP2()
{
    const int before = g_instances.load();
    DebugLogAt(LOG_DEBUG, "CP2::~CP2: Instances=" + std::to_string(before));
    const int left = g_instances.fetch_sub(1) - 1;
    self_.reset();
    if (ReleaseHook hook = g_releaseHook.load())
        hook(this, left);
}

void CP2::SetObjectTable(std::shared_ptr<const OBJECT2> table)
{
    table_ = table ? std::move(table) : EmptyTable();
}

const OBJREC* CP2::GetObjectByIdx(int effect, int section, int channel, int parameter, int band, int no) const
{
    const std::vector<int> found = table_->FindObjects(effect, section, channel, parameter, band, no);
    if (found.size() == 1)
        return &table_->Entries()[static_cast<size_t>(found[0])];
    DebugLogAt(LOG_WARNING, "CP2::Paste: ERROR!!! Count=" + std::to_string(found.size()) +
                                " Effect=" + EffectName(effect) + " Section=" + SectionName(section) +
                                " Channel=" + std::to_string(channel) + " Parameter" + std::to_string(parameter) +
                                " band=" + std::to_string(band));
    return nullptr;
}

int CP2::Instances()
{
    return g_instances.load();
}

void CP2::SetReleaseHook(ReleaseHook hook)
{
    g_releaseHook.store(hook);
}
