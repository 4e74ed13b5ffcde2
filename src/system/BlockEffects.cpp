#include "system/BlockEffects.h"

#include "foundation/Log.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"
#include "model/ObjectT.h"

#include <typeinfo>

namespace {

bool LogOn(int level)
{
    return g_DebugLevel.load(std::memory_order_relaxed) >= level;
}

void Log(int level, const std::string& line)
{
    DebugLogAt(level, line);
}

std::string Num(int v)
{
    return std::to_string(v);
}

std::string Num(float v)
{
    return std::to_string(v);
}

std::string Bool(bool v)
{
    return v ? "true" : "false";
}

std::string Bytes(const std::vector<char>& v)
{
    std::string s;
    for (size_t i = 0; i < v.size(); ++i)
        s += (i ? "," : "") + std::to_string(static_cast<int>(static_cast<signed char>(v[i])));
    return s;
}

std::string Text(const std::vector<char>& v)
{
    std::string s;
    for (char c : v) {
        if (c == 0)
            break;
        s += c;
    }
    return s;
}

uint32_t KeyOf(int id, int sid)
{
    return ObjectKey::Make(static_cast<uint16_t>(id), static_cast<uint16_t>(sid));
}

// The common start of every reader: the device's list, then the object.
template <class T>
int ReadObject(CDispatchBase& d, uint32_t devId, int id, int sid, const char* who, const char* bang,
               std::vector<T>& out)
{
    if (!d.GetObjectList(devId)) {
        Log(LOG_WARNING, std::string("<ERROR>EFFECTC::") + who + ": ERROR " + bang + "wrong devid" + std::to_string(devId));
        return -1;
    }
    std::unique_ptr<ObjectO> o = d.CopyObject(devId, KeyOf(id, sid));
    if (!o) {
        Log(LOG_WARNING, std::string("<ERROR>EFFECTC::") + who + ": ERROR " + bang +
                             "Object not found. Devid=" + std::to_string(devId) + " Obj(" + std::to_string(id) +
                             "," + std::to_string(sid));
        return -3;
    }
    const auto* t = dynamic_cast<const ObjectT<T>*>(o.get());
    if (!t)
        return -2;
    out = t->data;
    return 0;
}

} // namespace

// --- base block ------------------------------------------------------------------

void EFFECTC::CopyHeader(const EFFECTC& other)
{
    Effect = other.Effect;
    Channel = other.Channel;
    Section = other.Section;
    // The base block carries no band; the derived ones with bands copy it.
    if (typeid(*this) != typeid(EFFECTC))
        Band = other.Band;
}

int EFFECTC::Paste(CDispatchBase&, uint32_t, int, const std::vector<int>&, int channel)
{
    const CP2* owner = OwnerCP2();
    const size_t found = owner ? owner->Table().FindObjects(Effect, Section, channel, 0, 0, 0).size() : 0;
    if (LogOn(LOG_INFO))
        Log(LOG_INFO, "<ERROR>EFFECTC::Paste: Object found = " + std::to_string(found));
    return 0;
}

std::string EFFECTC::Dump() const
{
    return "Section=" + SectionName(Section) + " Channel=" + Num(Channel) + " Effect=" + EffectName(Effect);
}

int EFFECTC::ReadFromDataBase(CDispatchBase&, uint32_t, const OBJREC&)
{
    return -1;
}

CP2* EFFECTC::OwnerCP2() const
{
    const std::shared_ptr<CP2*> p = Owner.lock();
    return p ? *p : nullptr;
}

const OBJREC* EFFECTC::Target(int channel, int parameter, int band) const
{
    const CP2* owner = OwnerCP2();
    return owner ? owner->GetObjectByIdx(Effect, Section, channel, parameter, band, 0) : nullptr;
}

const OBJREC* EFFECTC::SingleTarget(int channel, const std::string& who) const
{
    const CP2* owner = OwnerCP2();
    if (!owner)
        return nullptr;
    const std::vector<int> found = owner->Table().FindObjects(Effect, Section, channel, 0, 0, 0);
    if (found.size() != 1) {
        Log(LOG_WARNING, who + "::Paste: ERROR Count=" + std::to_string(found.size()));
        return nullptr;
    }
    return &owner->Table().Entries()[static_cast<size_t>(found[0])];
}

int EFFECTC::GetDBVal_INT(CDispatchBase& d, uint32_t devId, int id, int sid, int& out)
{
    std::vector<int> v;
    const int r = ReadObject(d, devId, id, sid, "GetDBVal_INT", "!!! ", v);
    if (r != 0)
        return r;
    // An object without elements has no value to give: a failed read, the
    // field keeps what it had.
    if (v.empty())
        return -2;
    out = v[0];
    return 0;
}

int EFFECTC::GetDBVal_FLOAT(CDispatchBase& d, uint32_t devId, int id, int sid, float& out)
{
    std::vector<float> v;
    const int r = ReadObject(d, devId, id, sid, "GetDBVal_FLOAT", "", v);
    if (r != 0)
        return r;
    if (v.empty())
        return -2;
    out = v[0];
    return 0;
}

int EFFECTC::GetDBVal_FLOAT(CDispatchBase& d, uint32_t devId, int id, int sid, std::vector<float>& out)
{
    std::vector<float> v;
    const int r = ReadObject(d, devId, id, sid, "GetDBVal_FLOAT", "", v);
    if (r == 0)
        out = std::move(v);
    return r;
}

int EFFECTC::GetDBVal_CHAR(CDispatchBase& d, uint32_t devId, int id, int sid, std::vector<char>& out)
{
    std::vector<char> v;
    const int r = ReadObject(d, devId, id, sid, "GetDBVal_CHAR", "", v);
    if (r == 0)
        out = std::move(v);
    return r;
}

int EFFECTC::SetDBVal_INT(CDispatchBase& d, uint32_t devId, int id, int sid, int value)
{
    const uint32_t key = KeyOf(id, sid);
    return d.SetValue<int>(devId, &key, {value}, 0, nullptr);
}

int EFFECTC::SetDBVal_FLOAT(CDispatchBase& d, uint32_t devId, int id, int sid, float value)
{
    const uint32_t key = KeyOf(id, sid);
    return d.SetValue<float>(devId, &key, {value}, 0, nullptr);
}

// --- one-value blocks ------------------------------------------------------------

int EFFECT_VALUE::ReadFromDataBase(CDispatchBase& d, uint32_t devId, const OBJREC& e)
{
    const int r = GetDBVal_INT(d, devId, e.id, e.sid, Value);
    if (LogOn(LOG_INFO)) {
        // The gain's line names the type and calls its value "Gain".
        if (std::string(className_) == "EFFECT_GAIN")
            Log(LOG_INFO, "EFFECT_GAIN::ReadFromDataBase: Effect=" + Num(Effect) + " " + e.Short() + " Gain=" +
                              Num(Value));
        else
            Log(LOG_INFO, std::string(className_) + "::ReadFromDataBase: " + e.Short() + " " + label_ + "=" +
                              Num(Value));
    }
    return r;
}

int EFFECT_VALUE::Paste(CDispatchBase& d, uint32_t devId, int, const std::vector<int>&, int channel)
{
    const OBJREC* t = nullptr;
    if (single_) {
        // The gain's log line carries the "<ERROR>" mark, the speaker's does not.
        const std::string who = std::string(className_) == "EFFECT_GAIN" ? "<ERROR>EFFECT_GAIN" : className_;
        t = SingleTarget(channel, who);
    } else {
        t = Target(channel, 0, Band);
    }
    if (!t)
        return 0;
    if (LogOn(LOG_INFO)) {
        if (single_)
            Log(LOG_INFO, std::string(className_) + "::Paste: " + t->Short() + " =" + Num(Value));
        else
            Log(LOG_INFO, std::string(className_) + "::Paste: Band=" + Num(Band) + ":" + t->Short() + " =" +
                              Num(Value));
    }
    SetDBVal_INT(d, devId, t->id, t->sid, Value);
    return 0;
}

std::string EFFECT_VALUE::Dump() const
{
    std::string s = EFFECTC::Dump() + " " + label_ + "=" + Num(Value);
    if (banded_)
        s += " Band=" + Num(Band);
    return s;
}

void EFFECT_SPEAKER::CopyHeader(const EFFECTC& other)
{
    Effect = other.Effect;
    Channel = other.Channel;
    Section = other.Section;
}

// --- blocks of numbered int fields -------------------------------------------------

int EFFECT_FIELDS::ReadFromDataBase(CDispatchBase& d, uint32_t devId, const OBJREC& e)
{
    const std::vector<Field> fields = Fields();
    int value = 0;
    const int r = GetDBVal_INT(d, devId, e.id, e.sid, value);
    if (e.Parameter < 0 || e.Parameter >= static_cast<int>(fields.size()))
        return r;
    const Field& f = fields[static_cast<size_t>(e.Parameter)];
    if (r == 0)
        *f.value = value;
    if (LogOn(LOG_INFO))
        Log(LOG_INFO, std::string(className_) + "::ReadFromDataBase: " + e.Short() + " " + f.label + "=" +
                          Num(*f.value));
    return r;
}

int EFFECT_FIELDS::Paste(CDispatchBase& d, uint32_t devId, int, const std::vector<int>&, int channel)
{
    const std::vector<Field> fields = Fields();
    for (size_t p = 0; p < fields.size(); ++p) {
        const OBJREC* t = Target(channel, static_cast<int>(p), Band);
        if (!t)
            continue;
        if (LogOn(LOG_INFO))
            Log(LOG_INFO, std::string(className_) + "::Paste: Band=" + Num(Band) + " Param=" +
                              std::to_string(p) + ":" + t->Short() + " =" + Num(*fields[p].value));
        SetDBVal_INT(d, devId, t->id, t->sid, *fields[p].value);
    }
    return 0;
}

std::vector<EFFECT_FIELDS::Field> EFFECT_IIR::Fields()
{
    return {{"Mode", &Mode}, {"Freq", &Freq}, {"Gain", &Gain}, {"Quality", &Quality}};
}

std::string EFFECT_IIR::Dump() const
{
    return EFFECTC::Dump() + " Mode=" + Num(Mode) + " Freq=" + Num(Freq) + " Gain=" + Num(Gain) +
           " Quality=" + Num(Quality) + " Band=" + Num(Band);
}

std::vector<EFFECT_FIELDS::Field> EFFECT_XOVER::Fields()
{
    return {{"Mode", &Mode}, {"Freq", &Freq}};
}

std::string EFFECT_XOVER::Dump() const
{
    return EFFECTC::Dump() + " Mode=" + Num(Mode) + " Freq=" + Num(Freq) + " Band=" + Num(Band);
}

std::vector<EFFECT_FIELDS::Field> EFFECT_RMSLIM::Fields()
{
    return {{"ThresholdDBU", &ThresholdDBU}, {"Attack", &Attack}, {"Release", &Release}, {"Hold", &Hold}};
}

std::string EFFECT_RMSLIM::Dump() const
{
    return EFFECTC::Dump() + " ThresholdDBU=" + Num(ThresholdDBU) + " Attack=" + Num(Attack) +
           " Release=" + Num(Release) + " Hold=" + Num(Hold);
}

std::vector<EFFECT_FIELDS::Field> EFFECT_DYNEQ::Fields()
{
    return {{"Mode", &Mode},
            {"Threshold", &Threshold},
            {"Attack", &Attack},
            {"Release", &Release},
            {"Slope", &Slope},
            {"LimiterMode", &LimiterMode},
            {"LimiterFreq", &LimiterFreq},
            {"LimiterGuete", &LimiterGuete},
            {"FilterMode[0]", &FilterMode[0]},
            {"FilterFreq[0]", &FilterFreq[0]},
            {"FilterGain[0]", &FilterGain[0]},
            {"FilterGuete[0]", &FilterGuete[0]},
            {"FilterMode[1]", &FilterMode[1]},
            {"FilterFreq[1]", &FilterFreq[1]},
            {"FilterGain[1]", &FilterGain[1]},
            {"FilterGuete[1]", &FilterGuete[1]}};
}

std::string EFFECT_DYNEQ::Dump() const
{
    return EFFECTC::Dump() + " Threshold=" + Num(Threshold) + " Attack=" + Num(Attack) + " Release=" +
           Num(Release) + " Slope=" + Num(Slope);
}

// --- compressor ------------------------------------------------------------------

namespace {
// Fields of the compressor by parameter number: which are floats.
bool CompIsFloat(int p)
{
    return p == 2 || p == 3 || p == 6;
}
const char* const kCompLabels[8] = {"ThresholdDB10[0]", "ThresholdDB10[1]", "Slope[0]", "Slope[1]",
                                    "Attack",           "Release",          "Tav",      "Enable"};
} // namespace

int EFFECT_COMP::ReadFromDataBase(CDispatchBase& d, uint32_t devId, const OBJREC& e)
{
    // The object is read both ways; where a kind of read fails its neutral
    // value (0, 1.0) stands in.
    int i = 0;
    float f = 1.0f;
    if (GetDBVal_INT(d, devId, e.id, e.sid, i) != 0)
        i = 0;
    const int rf = GetDBVal_FLOAT(d, devId, e.id, e.sid, f);
    if (rf != 0)
        f = 1.0f;
    std::string shown;
    switch (e.Parameter) {
    case 0:
    case 1:
        ThresholdDB10[static_cast<size_t>(e.Parameter)] = i;
        shown = Num(i);
        break;
    case 2:
    case 3:
        Slope[static_cast<size_t>(e.Parameter - 2)] = f;
        shown = Num(f);
        break;
    case 4:
        Attack = i;
        shown = Num(i);
        break;
    case 5:
        Release = i;
        shown = Num(i);
        break;
    case 6:
        Tav = f;
        shown = Num(f);
        break;
    case 7:
        Enable = i != 0;
        shown = Bool(Enable);
        break;
    default:
        return rf;
    }
    if (LogOn(LOG_INFO))
        Log(LOG_INFO, "EFFECT_COMP::ReadFromDataBase: " + e.Short() + " " + kCompLabels[e.Parameter] + "=" + shown);
    return rf;
}

int EFFECT_COMP::Paste(CDispatchBase& d, uint32_t devId, int, const std::vector<int>&, int channel)
{
    for (int p = 0; p < 8; ++p) {
        const OBJREC* t = Target(channel, p, Band);
        if (!t)
            continue;
        if (CompIsFloat(p)) {
            const float v = p == 6 ? Tav : Slope[static_cast<size_t>(p - 2)];
            if (LogOn(LOG_INFO))
                Log(LOG_INFO, "EFFECT_COMP::Paste: Band=" + Num(Band) + " Param=" + Num(p) + ":" + t->Short() +
                                  " =" + Num(v));
            SetDBVal_FLOAT(d, devId, t->id, t->sid, v);
        } else {
            const int v = p <= 1 ? ThresholdDB10[static_cast<size_t>(p)] : p == 4 ? Attack : p == 5 ? Release
                                                                                                   : (Enable ? 1 : 0);
            if (LogOn(LOG_INFO))
                Log(LOG_INFO, "EFFECT_COMP::Paste: Band=" + Num(Band) + " Param=" + Num(p) + ":" + t->Short() +
                                  " =" + Num(v));
            SetDBVal_INT(d, devId, t->id, t->sid, v);
        }
    }
    return 0;
}

std::string EFFECT_COMP::Dump() const
{
    return EFFECTC::Dump() + " ThresholdDB=" + Num(ThresholdDB10[0]) + " Attack=" + Num(Attack) +
           " Release=" + Num(Release) + " Slope=" + Num(Slope[0]);
}

// --- FIR -------------------------------------------------------------------------

int EFFECT_FIR::ReadFromDataBase(CDispatchBase& d, uint32_t devId, const OBJREC& e)
{
    int r = -1;
    if (e.Parameter == 0) {
        r = GetDBVal_FLOAT(d, devId, e.id, e.sid, Koeffs);
        if (LogOn(LOG_INFO))
            Log(LOG_INFO, "EFFECT_FIR::ReadFromDataBase: " + e.Short() + " NumKoeffs=" + std::to_string(Koeffs.size()));
    } else if (e.Parameter == 1) {
        r = GetDBVal_CHAR(d, devId, e.id, e.sid, Name);
        if (LogOn(LOG_INFO))
            Log(LOG_INFO, "EFFECT_FIR::ReadFromDataBase: " + e.Short() + " Name=" + Text(Name));
    }
    return r;
}

int EFFECT_FIR::Paste(CDispatchBase& d, uint32_t devId, int, const std::vector<int>&, int channel)
{
    if (const OBJREC* t = Target(channel, 0, Band)) {
        if (LogOn(LOG_INFO))
            Log(LOG_INFO, "EFFECT_FIR::Paste: Band=" + Num(Band) + ": Param0 =" + t->Short() + " =" +
                              std::to_string(Koeffs.size()));
        const uint32_t key = t->Key();
        d.SetValue<float>(devId, &key, Koeffs, 0, nullptr);
    }
    if (const OBJREC* t = Target(channel, 1, Band)) {
        if (LogOn(LOG_INFO))
            Log(LOG_INFO, "EFFECT_FIR::Paste: Band=" + Num(Band) + ": Param 1=" + t->Short() + " =" + Text(Name));
        const uint32_t key = t->Key();
        d.SetValue<char>(devId, &key, Name, 0, nullptr);
    }
    return 0;
}

std::string EFFECT_FIR::Dump() const
{
    return EFFECTC::Dump() + " NumKoeffs=" + std::to_string(Koeffs.size()) + " Band=" + Num(Band);
}

// --- channel name ----------------------------------------------------------------

void EFFECT_NAME::CopyHeader(const EFFECTC& other)
{
    Effect = other.Effect;
    Channel = other.Channel;
    Section = other.Section;
}

int EFFECT_NAME::ReadFromDataBase(CDispatchBase& d, uint32_t devId, const OBJREC& e)
{
    const int r = GetDBVal_CHAR(d, devId, e.id, e.sid, Name);
    if (LogOn(LOG_INFO))
        Log(LOG_INFO, "EFFECT_NAME::ReadFromDataBase: " + e.Short() + " Name=" + Text(Name));
    return r;
}

int EFFECT_NAME::Paste(CDispatchBase& d, uint32_t devId, int, const std::vector<int>&, int channel)
{
    const OBJREC* t = Target(channel, 0, 0);
    if (!t)
        return 0;
    if (LogOn(LOG_INFO))
        Log(LOG_INFO, "EFFECT_NAME::Paste: channel=" + Num(Channel) + ":" + t->Short() + " =" + Text(Name));
    const uint32_t key = t->Key();
    d.SetValue<char>(devId, &key, Name, 0, nullptr);
    return 0;
}

std::string EFFECT_NAME::Dump() const
{
    std::string s = EFFECTC::Dump() + " Name=[";
    for (size_t i = 0; i < Name.size(); ++i)
        s += (i ? ", " : "") + std::string(1, Name[i]);
    return s + "]";
}

// --- output summing row ----------------------------------------------------------

int EFFECT_OUTSUM::ReadFromDataBase(CDispatchBase& d, uint32_t devId, const OBJREC& e)
{
    const int r = GetDBVal_CHAR(d, devId, e.id, e.sid, Sum);
    if (LogOn(LOG_INFO))
        Log(LOG_INFO, "EFFECT_OUTSUM::ReadFromDataBase: " + e.Short() + " Count=" + std::to_string(Sum.size()) + "\r\n");
    return r;
}

int EFFECT_OUTSUM::Paste(CDispatchBase& d, uint32_t devId, int, const std::vector<int>&, int channel)
{
    const OBJREC* t = Target(channel, 0, Band);
    if (!t)
        return 0;
    if (LogOn(LOG_INFO))
        Log(LOG_INFO, "EFFECT_OUTSUM::Paste: Band=" + Num(Band) + ":" + t->Short() + " =" + Bytes(Sum));
    const uint32_t key = t->Key();
    d.SetValue<char>(devId, &key, Sum, 0, nullptr);
    return 0;
}

std::string EFFECT_OUTSUM::Dump() const
{
    return EFFECTC::Dump() + " Sum=" + Bytes(Sum) + " Band=" + Num(Band);
}

// --- one bit of a mask -----------------------------------------------------------

int EFFECT_BITMASK::ReadFromDataBase(CDispatchBase& d, uint32_t devId, const OBJREC& e)
{
    int mask = 0;
    const int r = GetDBVal_INT(d, devId, e.id, e.sid, mask);
    if (r == 0)
        On = (static_cast<uint32_t>(mask) >> (static_cast<unsigned>(Channel) % 32u)) & 1u;
    if (LogOn(LOG_INFO))
        Log(LOG_INFO, "EFFECT_BITMASK::ReadFromDataBase: " + e.Short() + " On=" + Bool(On));
    return r;
}

int EFFECT_BITMASK::Paste(CDispatchBase& d, uint32_t devId, int, const std::vector<int>&, int channel)
{
    const OBJREC* t = Target(channel, 0, Band);
    if (!t)
        return 0;
    int mask = 0;
    GetDBVal_INT(d, devId, t->id, t->sid, mask);
    // The bit of the channel pasted into: a block pasted into another channel
    // switches that channel, not the one it was copied from.
    const uint32_t bit = 1u << (static_cast<unsigned>(channel) % 32u);
    uint32_t m = static_cast<uint32_t>(mask);
    m = On ? (m | bit) : (m & ~bit);
    if (LogOn(LOG_INFO))
        Log(LOG_INFO, "EFFECT_BITMASK::Paste: Channel=" + Num(channel) + ":" + t->Short() + " =" + Bool(On));
    SetDBVal_INT(d, devId, t->id, t->sid, static_cast<int>(m));
    return 0;
}

std::string EFFECT_BITMASK::Dump() const
{
    return EFFECTC::Dump() + " EFFECT_BITMASK: On=" + Bool(On) + " Ch=" + Num(Channel);
}
