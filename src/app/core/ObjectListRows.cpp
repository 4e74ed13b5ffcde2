#include "app/core/ObjectListRows.h"

#include "foundation/SharedRoutines.h"
#include "model/CDispatchBase.h"

#include <charconv>
#include <cmath>
#include <limits>

const std::array<ObjectListColumnSpec, OLC_COUNT> kObjectListColumns = {{
    {"Index", 1, 0, 0, 0},
    {"Object", 7, 0, 0, 0},
    {"Name", 50, 0, 0, 0},
    {"Type", 3, 0, 0, 0},
    {"Size", 1, 0, 0, 0},
    {"Flags", 8, 0, 0, 0},
    {"Value", 25, 0, 0, 0},
    {"Preset", 2, 0, 128, 0},
    {"Speaker", 2, 128, 0, 0},
    {"System", 2, 0, 0, 128},
    {"Setting", 2, 255, 165, 0},
    {"Merging", 2, 128, 0, 255},
    {"LibUpdate Preset0", 3, 0, 0, 255},
}};

namespace {

// The object whose first element is the preset the device runs.
constexpr std::uint16_t kPresetId = 5;
constexpr std::uint16_t kPresetSid = 10;

bool IsPresetNumberObject(const ObjectO& o)
{
    return o.id == kPresetId && o.sid == kPresetSid;
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

template <class T> bool ParsePart(std::string_view part, T& value)
{
    part = TrimBlanks(part);
    if (!part.empty() && part.front() == '+')
        part.remove_prefix(1);
    if (part.empty())
        return false;
    const char* end = part.data() + part.size();
    auto [p, ec] = std::from_chars(part.data(), end, value);
    if (ec != std::errc() || p != end)
        return false;
    if constexpr (std::is_floating_point_v<T>)
        return std::isfinite(value);
    return true;
}

template <class T> bool ParseList(const std::string& text, std::vector<T>& out)
{
    out.clear();
    for (const std::string& part : SplitNonEmpty(text, ',')) {
        T v{};
        if (!ParsePart(part, v))
            return false;
        out.push_back(v);
    }
    return true;
}

// The decimal number at text[pos]: false when there is none or it exceeds 16 bits.
bool ReadKeyHalf(const std::string& text, std::size_t pos, std::uint16_t& half)
{
    if (pos >= text.size())
        return false;
    unsigned value = 0;
    auto [p, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    if (ec != std::errc() || value > 0xFFFF)
        return false;
    half = static_cast<std::uint16_t>(value);
    return true;
}

} // namespace

std::string ObjectFlagText(const ObjectO& o)
{
    std::string s;
    s += o.in ? 'I' : 'O';
    s += o.IsReadable() ? 'R' : '-';
    s += o.IsWriteable() ? 'W' : '-';
    s += o.IsVirtual() ? 'V' : '-';
    s += o.IsPreset() ? 'P' : o.IsSysParam() ? 'S' : '-';
    s += (o.mark & OBJECT_MARK_GROUP) ? 'G' : '-';
    s += std::to_string(o.ch & 0x7F);
    return s;
}

std::string ObjectKeyText(const ObjectO& o)
{
    return "Obj(" + std::to_string(o.id) + "," + std::to_string(o.sid) + ")";
}

std::string ObjectTypeText(const ObjectO& o)
{
    if (dynamic_cast<const ObjectT<int>*>(&o))
        return "INT";
    if (dynamic_cast<const ObjectT<float>*>(&o))
        return "FLOAT";
    if (dynamic_cast<const ObjectT<char>*>(&o))
        return "CHAR";
    return {};
}

std::string ObjectValueText(const ObjectO& o)
{
    if (auto* i = dynamic_cast<const ObjectT<int>*>(&o))
        return IntsToList(i->data);
    if (auto* f = dynamic_cast<const ObjectT<float>*>(&o))
        return FloatsToList(f->data);
    if (auto* c = dynamic_cast<const ObjectT<char>*>(&o))
        return CharsToString(c->data);
    return {};
}

int CurrentPresetNumber(const ObjectList* list)
{
    if (!list)
        return 0;
    const ObjectT<int>* o = list->FindT<int>(ObjectKey::Make(kPresetId, kPresetSid));
    return o && !o->data.empty() ? o->data.front() : 0;
}

std::array<bool, OBJECT_MARK_COUNT> ObjectMarks(const ObjectO& o, int currentPreset, bool mergeSpecial)
{
    std::array<bool, OBJECT_MARK_COUNT> m{};
    if (o.IsVirtual())
        return m;
    const bool sys = o.IsSysParam();
    const bool preset = o.IsPreset();
    const bool noSetting = o.mark & OBJECT_MARK_NO_SETTING;
    const bool special = o.mark & OBJECT_MARK_SPECIAL;
    const bool speaker = o.mark & OBJECT_MARK_SPEAKER;
    m[OLC_PRESET - OLC_FIRST_MARK] = preset;
    m[OLC_SPEAKER - OLC_FIRST_MARK] = speaker;
    m[OLC_SYSTEM - OLC_FIRST_MARK] = sys || preset;
    m[OLC_SETTING - OLC_FIRST_MARK] = sys && !noSetting;
    m[OLC_LIBUPDATE - OLC_FIRST_MARK] = sys && !noSetting && special;
    bool merging;
    if (sys)
        merging = !(special && !mergeSpecial);
    else if (currentPreset == 0)
        merging = preset && !speaker;
    else
        merging = IsPresetNumberObject(o);
    m[OLC_MERGING - OLC_FIRST_MARK] = merging;
    return m;
}

ObjectRow MakeObjectRow(const ObjectO& o, int row, int currentPreset, bool mergeSpecial)
{
    ObjectRow r;
    r.texts[OLC_INDEX] = std::to_string(row);
    r.texts[OLC_OBJECT] = ObjectKeyText(o);
    r.texts[OLC_NAME] = o.name();
    r.texts[OLC_FLAGS] = ObjectFlagText(o);
    r.texts[OLC_TYPE] = ObjectTypeText(o);
    if (!r.texts[OLC_TYPE].empty()) {
        r.texts[OLC_SIZE] = std::to_string(o.GetCount());
        r.texts[OLC_VALUE] = ObjectValueText(o);
    }
    r.marks = ObjectMarks(o, currentPreset, mergeSpecial);
    return r;
}

std::vector<ObjectRow> MakeObjectRows(const ObjectList* list, bool mergeSpecial)
{
    std::vector<ObjectRow> rows;
    if (!list)
        return rows;
    const int preset = CurrentPresetNumber(list);
    rows.reserve(static_cast<std::size_t>(list->GetCount()));
    for (int i = 0; i < list->GetCount(); ++i)
        rows.push_back(MakeObjectRow((*list)[i], i, preset, mergeSpecial));
    return rows;
}

bool ParseObjectKey(const std::string& text, std::uint32_t& key)
{
    static const std::string prefix = "Obj(";
    if (text.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::uint16_t id = 0, sid = 0;
    if (!ReadKeyHalf(text, prefix.size(), id))
        return false;
    const std::size_t comma = text.find(',');
    if (comma != std::string::npos && !ReadKeyHalf(text, comma + 1, sid))
        return false;
    key = ObjectKey::Make(id, sid);
    return true;
}

bool ParseIntList(const std::string& text, std::vector<int>& out)
{
    return ParseList(text, out);
}

bool ParseFloatList(const std::string& text, std::vector<float>& out)
{
    return ParseList(text, out);
}

ObjectEditStatus ParseObjectEdit(const std::string& objectText, const std::string& typeText,
                                 const std::string& valueText, ObjectEdit& edit)
{
    edit = ObjectEdit();
    if (typeText == "INT")
        edit.type = ObjectEdit::INT;
    else if (typeText == "FLOAT")
        edit.type = ObjectEdit::FLOAT;
    else if (typeText == "CHAR")
        edit.type = ObjectEdit::CHAR;
    else
        return OBJECT_EDIT_NONE;
    if (!ParseObjectKey(objectText, edit.key))
        return OBJECT_EDIT_REFUSED;
    switch (edit.type) {
    case ObjectEdit::INT:
        return ParseIntList(valueText, edit.ints) ? OBJECT_EDIT_SEND : OBJECT_EDIT_REFUSED;
    case ObjectEdit::FLOAT:
        return ParseFloatList(valueText, edit.floats) ? OBJECT_EDIT_SEND : OBJECT_EDIT_REFUSED;
    default:
        edit.chars.assign(valueText.begin(), valueText.end());
        return OBJECT_EDIT_SEND;
    }
}

int SendObjectEdit(CDispatchBase& dispatcher, std::uint32_t devId, const ObjectEdit& edit)
{
    switch (edit.type) {
    case ObjectEdit::INT:
        return dispatcher.SetValue<int>(devId, &edit.key, edit.ints, 0, nullptr);
    case ObjectEdit::FLOAT:
        return dispatcher.SetValue<float>(devId, &edit.key, edit.floats, 0, nullptr);
    case ObjectEdit::CHAR:
        return dispatcher.SetValue<char>(devId, &edit.key, edit.chars, DF_FILL, nullptr);
    default:
        return -1;
    }
}
