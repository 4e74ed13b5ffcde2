#include "library/LibraryEditor.h"

#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"
#include "foundation/Log.h"
#include "foundation/Translate.h"
#include "library/LibraryTemplates.h"
#include "model/LibraryFolder.h"
#include "model/ObjectXml.h"
#include "model/SlotDescriptor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

constexpr uint32_t kAllEntries = 0xFFFFFFFFu;
constexpr uint32_t kMark = 0x100;
constexpr int kFallbackPresets = 24;
constexpr int kOldSpeakerBase = 25;

struct KindNames {
    const char* plain;
    const char* enc;
};
constexpr KindNames kPresetLibExt{".dlb", ".cdlb"};
constexpr KindNames kSpeakerLibExt{".slb", ".cslb"};
constexpr KindNames kPresetExt{".prs", ".cprs"};
constexpr KindNames kSettingExt{".set", ".cset"};
constexpr KindNames kSpeakerExt{".spk", ".cspk"};

bool EndsWithText(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string FormatCount(const char* fmt, int n)
{
    char buf[256];
    // fmt holds integer conversions only, which no locale changes.
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

// The file title: the name without folder and extension, '/' and '\' both
// taken as folder separators (paths recorded on other systems).
std::string FileTitleOf(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// The version field from the head's text: leading blanks and a sign accepted,
// a text that does not begin with a number gives 0.
int VersionNumber(const std::string& text)
{
    const long v = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

bool IsEmptyName(const std::string& name)
{
    return name.empty() || name == "empty";
}

// The object filter of a written library: set mark and, for the device
// setting, `sysparam`; for presets and speakers `preset` or `mark`.
bool KeptInLibrary(const ObjectO& o, bool settingRow)
{
    if (!o.IsClean())
        return false;
    return settingRow ? o.IsSysParam() : (o.IsPreset() || (o.GetFlagWord() & kMark) != 0);
}

// A list with the head of `list` and copies of the objects that `keep` takes,
// in their order (one pass: removing objects one by one from a large list
// costs a move of the rest each time).
std::unique_ptr<ObjectList> CopyKept(const ObjectList& list, const std::function<bool(const ObjectO&)>& keep)
{
    auto out = std::make_unique<ObjectList>();
    static_cast<listinfo&>(*out) = list;
    out->Reserve(static_cast<size_t>(list.GetCount()));
    for (int i = 0; i < list.GetCount(); ++i)
        if (keep(list[i]))
            out->AddObject(list.GetKey(i), list[i].Clone());
    return out;
}

} // namespace

LibraryEditor::LibraryEditor(LibraryContext context, LibraryPrompts& prompts)
    : context_(std::move(context)), prompts_(prompts)
{
    ClearPresetLib();
    ClearSpeakerLib();
}

// --- device-type lists and tables ---------------------------------------------

void LibraryEditor::AddPresetType(int key, const std::string& model)
{
    preset_.types.push_back({key, model});
    if (preset_.selected < 0)
        SelectPresetType(0);
}

void LibraryEditor::AddSpeakerType(int key, const std::string& model)
{
    speaker_.types.push_back({key, model});
    if (speaker_.selected < 0)
        SelectSpeakerType(0);
}

void LibraryEditor::SelectPresetType(int row)
{
    if (row < 0 || row >= static_cast<int>(preset_.types.size()) || row == preset_.selected)
        return;
    preset_.selected = row;
    ClearPresetLib();
}

void LibraryEditor::SelectSpeakerType(int row)
{
    if (row < 0 || row >= static_cast<int>(speaker_.types.size()) || row == speaker_.selected)
        return;
    speaker_.selected = row;
    ClearSpeakerLib();
}

int LibraryEditor::SelectedType(int kind) const
{
    const LibraryTab& tab = kind == LIB_SPEAKER ? speaker_ : preset_;
    if (tab.selected < 0 || tab.selected >= static_cast<int>(tab.types.size()))
        return -1;
    const int key = tab.types[static_cast<size_t>(tab.selected)].key;
    return key == LibraryType::Null ? 99 : key;
}

std::string LibraryEditor::SelectedName(int kind) const
{
    const LibraryTab& tab = kind == LIB_SPEAKER ? speaker_ : preset_;
    if (tab.selected < 0 || tab.selected >= static_cast<int>(tab.types.size()))
        return {};
    return tab.types[static_cast<size_t>(tab.selected)].model;
}

const ObjectList* LibraryEditor::TemplateOf(int type) const
{
    const DeviceObjectMap* templates = context_.templates ? context_.templates() : nullptr;
    return templates ? templates->Find(static_cast<uint32_t>(type)) : nullptr;
}

int LibraryEditor::GetObjectTemplateValue(int type, int id, int sid, std::vector<int>& values) const
{
    if (!preset_.HasTypes())
        return -2;
    const ObjectList* templ = TemplateOf(type);
    if (!templ) {
        LogAt(LOG_WARNING, "LibraryDialogC::GetObjectTemplateValue: ERROR Type not found " + std::to_string(type));
        return -1;
    }
    const ObjectT<int>* o = FindTemplateInts(context_.templates ? context_.templates() : nullptr, type, id, sid);
    if (!o || o->data.empty())
        return -1;
    values = o->data;
    return static_cast<int>(values.size());
}

// The first value of (5, sid) of the type's template, bounded to a slot
// count; -1 when there is none.
int LibraryEditor::FirstTemplateValue(int type, int sid) const
{
    std::vector<int> values;
    if (GetObjectTemplateValue(type, 5, sid, values) <= 0)
        return -1;
    return std::clamp(values.front(), 0, kMaxSlots);
}

int LibraryEditor::PresetRowsOf(int type) const
{
    return std::max(FirstTemplateValue(type, 4), 0);
}

int LibraryEditor::SpeakerBaseOf(int type) const
{
    const int p = FirstTemplateValue(type, 4);
    return (p < 0 ? kFallbackPresets : p) + 1;
}

int LibraryEditor::SpeakerRowsOf(int type) const
{
    return std::max(FirstTemplateValue(type, 5), 0);
}

void LibraryEditor::ClearPresetLib()
{
    PresetLib.Clear();
    preset_.rows.clear();
    preset_.comment.clear();
    const int presets = preset_.HasTypes() ? PresetRowsOf(SelectedType(LIB_PRESET)) : 0;
    PresetLib.Add(0);
    preset_.rows.push_back({"STP", "empty", "", ""});
    for (int i = 1; i <= presets; ++i) {
        PresetLib.Add(0);
        preset_.rows.push_back({std::to_string(i), "empty", "", ""});
    }
}

void LibraryEditor::ClearSpeakerLib()
{
    SpeakerLib.Clear();
    speaker_.rows.clear();
    speaker_.comment.clear();
    int speakers = 0;
    int base = kFallbackPresets + 1;
    if (speaker_.HasTypes()) {
        const int type = SelectedType(LIB_SPEAKER);
        speakers = SpeakerRowsOf(type);
        base = SpeakerBaseOf(type);
    }
    // One entry more than rows, never filled.
    SpeakerLib.Add(0);
    for (int r = 0; r < speakers; ++r) {
        SpeakerLib.Add(0);
        speaker_.rows.push_back({std::to_string(base + r), "empty", "", ""});
    }
}

void LibraryEditor::ClearPresetSlot(int row)
{
    if (row < 0 || row >= static_cast<int>(preset_.rows.size()))
        return;
    PresetLib[row] = ObjectList();
    LibrarySlotRow& r = preset_.rows[static_cast<size_t>(row)];
    r.name = row >= 1 ? "empty" : "";
    r.path.clear();
    r.comment.clear();
}

void LibraryEditor::ClearSpeakerSlot(int row)
{
    if (row < 0 || row >= static_cast<int>(speaker_.rows.size()))
        return;
    SpeakerLib[row] = ObjectList();
    LibrarySlotRow& r = speaker_.rows[static_cast<size_t>(row)];
    r.name = "empty";
    r.path.clear();
    r.comment.clear();
}

bool LibraryEditor::HasFilledSlots(int kind) const
{
    const DeviceObjectMap& lib = kind == LIB_SPEAKER ? SpeakerLib : PresetLib;
    for (int i = 0; i < lib.GetCount(); ++i)
        if (lib[i].GetCount() > 0)
            return true;
    return false;
}

void LibraryEditor::SetSlotName(int kind, int row, const std::string& name)
{
    auto& rows = kind == LIB_SPEAKER ? speaker_.rows : preset_.rows;
    if (row >= 0 && row < static_cast<int>(rows.size()))
        rows[static_cast<size_t>(row)].name = name;
}

void LibraryEditor::SetSlotComment(int kind, int row, const std::string& comment)
{
    auto& rows = kind == LIB_SPEAKER ? speaker_.rows : preset_.rows;
    if (row >= 0 && row < static_cast<int>(rows.size()))
        rows[static_cast<size_t>(row)].comment = comment;
}

// --- files of a kind ------------------------------------------------------------

bool LibraryEditor::ReadKindFile(const std::filesystem::path& path, const std::string& encExt,
                                 std::string& text) const
{
    text.clear();
    std::string bytes;
    if (!LoadFileBounded(path, bytes, kMaxFileBytes))
        return false;
    return DecipherKind(path, bytes, encExt, text);
}

bool LibraryEditor::DecipherKind(const std::filesystem::path& path, const std::string& bytes,
                                 const std::string& encExt, std::string& text) const
{
    text.clear();
    if (bytes.empty() || bytes.size() > kMaxFileBytes)
        return false;
    // Plain files are the manufacturer's: below that level every file is
    // taken as enciphered, whatever its name says.
    if (EndsWithText(path.string(), encExt) || !Manufacturer()) {
        if (CryptClass2::CryptData(text, bytes, FileKey()) != 0) {
            text.clear();
            return false;
        }
        return true;
    }
    text = bytes;
    return true;
}

std::filesystem::path NameForContent(const std::filesystem::path& path, const std::string& plainExt,
                                     const std::string& encExt, bool enciphered)
{
    const std::string want = enciphered ? encExt : plainExt;
    const std::string other = enciphered ? plainExt : encExt;
    std::string s = path.string();
    if (EndsWithText(s, want))
        return path;
    if (EndsWithText(s, other))
        s.resize(s.size() - other.size());
    return std::filesystem::path(s + want);
}

bool LibraryEditor::WriteKindFile(const std::filesystem::path& path, const std::string& plainExt,
                                  const std::string& encExt, std::string text, std::filesystem::path* written,
                                  std::string* error) const
{
    const bool encipher = !Debug();
    const std::filesystem::path target = NameForContent(path, plainExt, encExt, encipher);
    if (written)
        *written = target;
    if (encipher) {
        std::string enc;
        if (CryptClass2::CryptData(enc, text, FileKey()) != 0) {
            if (error)
                *error = "The file key is not usable; nothing was written to " + target.string();
            return false;
        }
        text.swap(enc);
    }
    return SaveFileAtomic(target, text, error);
}

// --- whole libraries ----------------------------------------------------------------

void LibraryEditor::LoadPresetLib()
{
    if (!preset_.HasTypes())
        return;
    LibraryFileSpec spec;
    spec.title = "Open total library from";
    spec.typeName = "Library File";
    spec.patterns = Manufacturer() ? "*.dlb *.cdlb" : "*.cdlb";
    spec.defaultExt = Manufacturer() ? "*.dlb" : "*.cdlb";
    if (auto path = prompts_.ChooseFile(spec))
        LoadPresetLibFile(*path);
}

void LibraryEditor::LoadSpeakerLib()
{
    if (!speaker_.HasTypes())
        return;
    LibraryFileSpec spec;
    spec.title = "Open speaker library from";
    spec.typeName = "Speaker Library File";
    spec.patterns = Manufacturer() ? "*.slb *.cslb" : "*.cslb";
    spec.defaultExt = "*.cslb";
    if (auto path = prompts_.ChooseFile(spec))
        LoadSpeakerLibFile(*path);
}

void LibraryEditor::LoadPresetLibFile(const std::filesystem::path& path)
{
    LoadLibFile(path, LIB_PRESET);
}

void LibraryEditor::LoadSpeakerLibFile(const std::filesystem::path& path)
{
    LoadLibFile(path, LIB_SPEAKER);
}

void LibraryEditor::UpgradeOldPresetEntry(ObjectList& entry, int slot, int p1) const
{
    for (int k = 0; k < 8; ++k) {
        auto* o = entry.FindT<int>(ObjectKey::Make(5, static_cast<uint16_t>(14 + k)));
        if (!o || o->data.empty())
            continue;
        const int old = o->data.front();
        const int now = old > 0 ? old + p1 - kOldSpeakerBase : -1;
        LogAlways("LibraryDialogC::LoadPresetLib: Import Preset=" + std::to_string(slot) + " [" + std::to_string(k) +
                  "] SpeakerOld=" + std::to_string(old) + " newval=" + std::to_string(now));
        o->data.assign(1, now);
    }
}

void LibraryEditor::LoadLibFile(const std::filesystem::path& path, int kind)
{
    std::string bytes;
    if (!LoadFileBounded(path, bytes, kMaxFileBytes))
        bytes.clear();
    LoadLibData(path, bytes, kind);
}

void LibraryEditor::LoadLibData(const std::filesystem::path& path, const std::string& bytes, int kind)
{
    const bool speakers = kind == LIB_SPEAKER;
    LibraryTab& tab = speakers ? speaker_ : preset_;
    DeviceObjectMap& lib = speakers ? SpeakerLib : PresetLib;
    if (!tab.HasTypes())
        return;
    const int type = SelectedType(kind);
    const std::string typeName = SelectedName(kind);
    const ObjectList* templ = TemplateOf(type);
    if (!templ)
        return;
    std::string text;
    DeviceObjectMap file;
    ObjectXmlParse parse(path.filename().string());
    if (!DecipherKind(path, bytes, speakers ? kSpeakerLibExt.enc : kPresetLibExt.enc, text) ||
        ParseObjectListFile(file, text, kAllEntries, templ, true, GetLengthUnit(), &parse) != 0) {
        // Nothing of a file that cannot be read changes the library.
        LogAt(LOG_WARNING, "LibraryDialogC::LoadLib: invalid library file " + path.string() +
                               (parse.error.empty() ? "" : ": " + parse.error));
        prompts_.Exclamation(Tr("Invalid library file"));
        return;
    }
    const bool old = file.intern_version.empty();
    int p1 = kOldSpeakerBase;
    int base = kOldSpeakerBase;
    if (speakers) {
        p1 = SpeakerBaseOf(type);
        if (old)
            LogAt(LOG_NOTE, "Import older Library version");
        base = old ? kOldSpeakerBase : p1;
    } else if (old) {
        LogAt(LOG_NOTE, "Importing old preset lib. => Need to update speaker lib");
        if (speaker_.HasTypes()) {
            const int p = FirstTemplateValue(type, 4);
            if (p >= 0)
                p1 = p + 1;
        }
    }
    const int rows = static_cast<int>(tab.rows.size());
    while (file.GetCount() > 0) {
        std::unique_ptr<ObjectList> entry = file.Detach(0);
        const DeviceTypeMatch match = MatchDeviceType(entry->type, entry->name, type, typeName);
        if (match == DeviceTypeMatch::OtherType) {
            prompts_.Exclamation(Tr(speakers ? "Incompatible Library type" : "Incompatible library type"));
            return;
        }
        if (match == DeviceTypeMatch::OtherName) {
            prompts_.Exclamation(Tr("Incompatible device"));
            return;
        }
        const SlotDescriptor d = SlotDescriptor::Read(entry->comment);
        const long slot = d.slot ? *d.slot : -1L;
        const long row = speakers ? slot - base : slot;
        if (!d.slot || row < 0 || row >= rows) {
            if (!d.slot) {
                LogAt(LOG_WARNING, "LibraryDialogC::LoadLib: entry without a slot number dropped: " + entry->comment);
                continue;
            }
            prompts_.PromptOK(FormatCount(Tr(speakers ? "Preset Number %d is invalid. Will be removed"
                                                      : "Preset Number %d is to high for list. Will be removed")
                                              .c_str(),
                                          *d.slot));
            continue;
        }
        LibrarySlotRow& cells = tab.rows[static_cast<size_t>(row)];
        cells.path = d.path;
        if (d.fields >= 3)
            cells.comment = d.comment;
        else if (speakers)
            cells.comment = "--------";
        if (old && !speakers)
            UpgradeOldPresetEntry(*entry, static_cast<int>(slot), p1);
        cells.name = !entry->name2.empty() ? entry->name2 : FileTitleOf(d.path);
        lib[static_cast<int>(row)] = std::move(*entry);
    }
    tab.comment = file.comment;
    tab.title = file.title;
    tab.actversion = file.version;
    tab.version = VersionNumber(file.version);
}

int LibraryEditor::SaveLib(const std::filesystem::path& path, int kind, std::filesystem::path* written,
                           std::string* error)
{
    if (kind != LIB_PRESET && kind != LIB_SPEAKER) {
        LogAlways("VornN::SaveSpeakerLib: Error wrong mode " + std::to_string(kind));
        return 0;
    }
    const bool speakers = kind == LIB_SPEAKER;
    LibraryTab& tab = speakers ? speaker_ : preset_;
    DeviceObjectMap& lib = speakers ? SpeakerLib : PresetLib;
    if (!tab.HasTypes())
        return 0;
    lib.comment = tab.comment;
    lib.intern_version = speakers ? "SPKLIB_A" : "LIB_A";
    lib.version = tab.version ? std::to_string(*tab.version) : std::string();
    lib.title = tab.title;
    const int first = speakers ? SpeakerBaseOf(SelectedType(kind)) : 0;
    const int rows = static_cast<int>(tab.rows.size());
    for (int i = 0; i < rows && i < lib.GetCount(); ++i) {
        const LibrarySlotRow& cells = tab.rows[static_cast<size_t>(i)];
        lib[i].comment = SlotDescriptor::Write(first + i, cells.path, cells.comment);
        lib[i].name2 = cells.name;
    }
    DeviceObjectMap copy;
    copy.comment = lib.comment;
    copy.intern_version = lib.intern_version;
    copy.version = lib.version;
    copy.title = lib.title;
    for (int i = 0; i < rows && i < lib.GetCount(); ++i) {
        if (lib[i].GetCount() == 0)
            continue;
        const bool settingRow = !speakers && i == 0;
        auto entry = CopyKept(lib[i], [&](const ObjectO& o) {
            return speakers ? o.IsClean() : KeptInLibrary(o, settingRow);
        });
        for (int k = 0; LogLevel >= LOG_DEBUG && k < entry->GetCount(); ++k)
            LogAt(LOG_DEBUG, "LibraryDialogC::SaveLib: store (" + std::to_string((*entry)[k].id) + "," +
                                 std::to_string((*entry)[k].sid) + ")");
        copy.Add(lib.GetKey(i), std::move(entry));
    }
    const std::string text = WriteObjectListFile(copy, speakers ? 0x120u : kAllEntries, false);
    const KindNames ext = speakers ? kSpeakerLibExt : kPresetLibExt;
    return WriteKindFile(path, ext.plain, ext.enc, text, written, error) ? 1 : -1;
}

void LibraryEditor::StoreLib(int kind, bool ask)
{
    if (kind != LIB_PRESET && kind != LIB_SPEAKER) {
        LogAlways("VornN::SaveSpeakerLib: Error wrong mode " + std::to_string(kind));
        return;
    }
    const bool speakers = kind == LIB_SPEAKER;
    const LibraryTab& tab = speakers ? speaker_ : preset_;
    if (!tab.HasTypes())
        return;
    const KindNames ext = speakers ? kSpeakerLibExt : kPresetLibExt;
    const std::string wantExt = Debug() ? ext.plain : ext.enc;
    const std::string typeName = SelectedName(kind);
    const std::filesystem::path programFolder = context_.programFolder ? context_.programFolder() : std::filesystem::path();
    // The type name becomes a folder only when it is one plain name.
    const std::filesystem::path folder = LibraryFolder(programFolder, typeName);
    const std::string fileName = folder.empty() ? std::string() : folder.filename().string() + wantExt;
    std::filesystem::path path;
    std::filesystem::path backup;
    if (ask) {
        LibraryFileSpec spec;
        spec.save = true;
        spec.title = speakers ? "Save speaker library as" : "Export Preset Library as";
        spec.typeName = "Library File";
        spec.patterns = "*" + wantExt;
        spec.defaultExt = "*" + wantExt;
        spec.folder = folder.empty() ? programFolder / "Products" : folder;
        spec.proposedName = fileName;
        auto chosen = prompts_.ChooseFile(spec);
        if (!chosen)
            return;
        path = *chosen;
    } else if (!folder.empty()) {
        path = folder / fileName;
        if (!ConfirmDefaultStore(kind, path, backup))
            return;
    }
    std::string error;
    std::filesystem::path written;
    const int r = path.empty() ? -1 : SaveLib(path, kind, &written, &error);
    if (r != 1) {
        // The installed library stayed as it was: no second copy of it is left.
        if (!backup.empty()) {
            std::error_code ec;
            std::filesystem::remove(backup, ec);
        }
        if (error.empty())
            error = "No folder for the device type \"" + typeName + "\" under " + (programFolder / "Products").string();
        LogAt(LOG_WARNING, "LibraryDialogC::StoreLib: " + error);
        prompts_.SetStatus(Tr("Error on storing Library"), 5000, 255);
        prompts_.Exclamation(error);
        return;
    }
    if (!ask) {
        const std::string text = Tr("to use default lib please restart PC-Software");
        prompts_.SetStatus(text, 5000, 65280);
        prompts_.PromptOK(text);
    }
}

std::filesystem::path LibraryEditor::BackupNameFor(const std::filesystem::path& file)
{
    // A free name, so that a second store never overwrites the copy of the
    // library that was installed first.
    std::error_code ec;
    for (int n = 1; n <= kMaxBackups; ++n) {
        std::filesystem::path candidate = file;
        candidate += n == 1 ? std::string(".bak") : ".bak" + std::to_string(n);
        if (!std::filesystem::exists(candidate, ec))
            return candidate;
    }
    return {};
}

bool LibraryEditor::ConfirmDefaultStore(int kind, const std::filesystem::path& path, std::filesystem::path& backup)
{
    const bool speakers = kind == LIB_SPEAKER;
    const std::string typeName = SelectedName(kind);
    const bool empty = !HasFilledSlots(kind);
    std::error_code ec;
    const bool installed = std::filesystem::is_regular_file(path, ec);
    // A default library the user fills in the editor replaces nothing and
    // holds what they put in: nothing to ask.
    if (!installed && !empty)
        return true;
    std::string question;
    if (empty)
        question += "The " + std::string(speakers ? "speaker" : "preset") + " library of " + typeName + " holds no " +
                    (speakers ? "speaker" : "preset or setting") + ".\n";
    if (installed) {
        backup = BackupNameFor(path);
        if (backup.empty()) {
            prompts_.Exclamation("No free name beside " + path.string() +
                                 " keeps the installed default library; nothing was stored.");
            return false;
        }
        const auto size = std::filesystem::file_size(path, ec);
        question += "It replaces the installed default library " + path.string() +
                    (ec ? std::string() : " (" + std::to_string(size) + " bytes)") + ", which is kept as " +
                    backup.filename().string() + ".\n";
    }
    question +=
        "Store it as the default " + std::string(speakers ? "speaker" : "preset") + " library of " + typeName + "?";
    if (!prompts_.AskYesNo(question))
        return false;
    if (installed) {
        std::filesystem::copy_file(path, backup, std::filesystem::copy_options::none, ec);
        if (ec) {
            const std::string error = "Cannot keep the installed default library as " + backup.string() + ": " +
                                      ec.message() + "; nothing was stored.";
            LogAt(LOG_WARNING, "LibraryDialogC::StoreLib: " + error);
            prompts_.Exclamation(error);
            backup.clear();
            return false;
        }
    }
    return true;
}

// --- single slot files ---------------------------------------------------------------

int LibraryEditor::ImportSlotFile(const std::filesystem::path& path, int kind, int row, const std::string& encExt)
{
    const bool speakers = kind == LIB_SPEAKER;
    LibraryTab& tab = speakers ? speaker_ : preset_;
    DeviceObjectMap& lib = speakers ? SpeakerLib : PresetLib;
    std::string text;
    if (!ReadKindFile(path, encExt, text)) {
        // An empty or unreadable file changes nothing, but the user who chose
        // it learns which file did not serve.
        LogAt(LOG_WARNING, "LibraryDialogC::Import: cannot read " + path.string());
        prompts_.Exclamation(Tr("Error Reading File") + "\n" + path.string());
        return -1;
    }
    const int type = SelectedType(kind);
    const std::string typeName = SelectedName(kind);
    ObjectList list;
    if (const ObjectList* templ = TemplateOf(type))
        list = *templ;
    list.SetDirty(kAllEntries, false);
    ObjectXmlParse parse(path.filename().string());
    if (ParseObjectList(list, text, kAllEntries, true, GetLengthUnit(), &parse) < 0) {
        LogAt(LOG_WARNING, "LibraryDialogC::Import: invalid object list " + path.string() +
                               (parse.error.empty() ? "" : ": " + parse.error));
        if (speakers)
            return -1;
        prompts_.Exclamation(Tr("Invalid XML"));
        return -2;
    }
    const DeviceTypeMatch match = MatchDeviceType(list.type, list.name, type, typeName);
    if (match == DeviceTypeMatch::OtherType) {
        prompts_.Exclamation(Tr("Incompatible Library type"));
        return speakers ? -2 : -3;
    }
    if (match == DeviceTypeMatch::OtherName) {
        prompts_.Exclamation(Tr("Incompatible device"));
        return speakers ? -3 : -4;
    }
    LibrarySlotRow& cells = tab.rows[static_cast<size_t>(row)];
    cells.path = path.string();
    cells.comment = list.comment;
    cells.name = FileTitleOf(path.string());
    lib[row] = std::move(list);
    return 0;
}

int LibraryEditor::ImportPresetFile(const std::filesystem::path& path, int slot)
{
    if (!preset_.HasTypes())
        return -5;
    if (slot < 1 || slot >= static_cast<int>(preset_.rows.size()))
        return -10;
    return ImportSlotFile(path, LIB_PRESET, slot, kPresetExt.enc);
}

int LibraryEditor::ImportSettingFile(const std::filesystem::path& path)
{
    if (!preset_.HasTypes())
        return -5;
    return ImportSlotFile(path, LIB_PRESET, 0, kSettingExt.enc);
}

int LibraryEditor::ImportSpeakerFile(const std::filesystem::path& path, int row)
{
    if (!speaker_.HasTypes() || row < 0 || row >= static_cast<int>(speaker_.rows.size()))
        return -1;
    return ImportSlotFile(path, LIB_SPEAKER, row, kSpeakerExt.enc);
}

std::optional<std::filesystem::path> LibraryEditor::ChooseSlotFile(int kind, bool setting)
{
    const bool manufacturer = Manufacturer();
    const KindNames ext = kind == LIB_SPEAKER ? kSpeakerExt : setting ? kSettingExt : kPresetExt;
    LibraryFileSpec spec;
    spec.typeName = kind == LIB_SPEAKER ? "Speaker File" : setting ? "Setting File" : "Preset File";
    spec.title = kind == LIB_SPEAKER ? "Open Speaker From" : setting ? "Open Device Setting From" : "Open Preset From";
    spec.patterns = manufacturer ? std::string("*") + ext.plain + " *" + ext.enc : std::string("*") + ext.enc;
    spec.defaultExt = std::string("*") + (manufacturer ? ext.plain : ext.enc);
    return prompts_.ChooseFile(spec);
}

void LibraryEditor::OpenPresetSlot(int row)
{
    if (row < 0 || row >= static_cast<int>(preset_.rows.size()))
        return;
    if (row == 0) {
        if (auto path = ChooseSlotFile(LIB_PRESET, true))
            ImportSettingFile(*path);
        return;
    }
    if (!preset_.HasTypes())
        return;
    if (auto path = ChooseSlotFile(LIB_PRESET, false))
        ImportPresetFile(*path, row);
}

void LibraryEditor::OpenSpeakerSlot(int row)
{
    if (!speaker_.HasTypes() || row < 0 || row >= static_cast<int>(speaker_.rows.size()))
        return;
    if (auto path = ChooseSlotFile(LIB_SPEAKER, false))
        ImportSpeakerFile(*path, row);
}

void LibraryEditor::DropFiles(int kind, int line, const std::vector<std::filesystem::path>& files)
{
    const bool speakers = kind == LIB_SPEAKER;
    const int rows = static_cast<int>((speakers ? speaker_ : preset_).rows.size());
    line = std::max(line, 0);
    int skipped = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const long row = static_cast<long>(line) + static_cast<long>(i);
        if (row >= rows) {
            skipped = static_cast<int>(files.size() - i);
            break;
        }
        if (speakers)
            ImportSpeakerFile(files[i], static_cast<int>(row));
        else if (row == 0)
            ImportSettingFile(files[i]);
        else
            ImportPresetFile(files[i], static_cast<int>(row));
    }
    if (skipped > 0)
        prompts_.PromptOK(
            FormatCount(Tr("%d dropped file(s) did not fit below the last row and were skipped").c_str(), skipped));
}

void LibraryEditor::DropPresetFiles(int line, const std::vector<std::filesystem::path>& files)
{
    DropFiles(LIB_PRESET, line, files);
}

void LibraryEditor::DropSpeakerFiles(int line, const std::vector<std::filesystem::path>& files)
{
    DropFiles(LIB_SPEAKER, line, files);
}

void LibraryEditor::LoadDefaults(int kind)
{
    const bool speakers = kind == LIB_SPEAKER;
    const LibraryTab& tab = speakers ? speaker_ : preset_;
    if (!tab.HasTypes())
        return;
    const auto path = ChooseSlotFile(kind, false);
    if (!path)
        return;
    for (int i = speakers ? 0 : 1; i < static_cast<int>(tab.rows.size()); ++i) {
        if (!IsEmptyName(tab.rows[static_cast<size_t>(i)].name))
            continue;
        if ((speakers ? ImportSpeakerFile(*path, i) : ImportPresetFile(*path, i)) != 0)
            return;
    }
}

void LibraryEditor::LoadDefaultPresets()
{
    LoadDefaults(LIB_PRESET);
}

void LibraryEditor::LoadDefaultSpeakers()
{
    LoadDefaults(LIB_SPEAKER);
}

void LibraryEditor::RebuildPresets()
{
    // The recorded paths may come from someone else's library: only existing
    // regular files on this machine with a preset extension are read, and
    // only after the user has seen the list.
    struct Item {
        int row;
        std::filesystem::path path;
    };
    std::vector<Item> accepted;
    std::string refusedText;
    const bool manufacturer = Manufacturer();
    for (int i = 1; i < static_cast<int>(preset_.rows.size()); ++i) {
        const std::string& recorded = preset_.rows[static_cast<size_t>(i)].path;
        if (recorded.empty())
            continue;
        const std::filesystem::path p(recorded);
        std::error_code ec;
        const bool network = recorded.rfind("\\\\", 0) == 0 || recorded.rfind("//", 0) == 0;
        const bool extOk =
            EndsWithText(recorded, kPresetExt.enc) || (manufacturer && EndsWithText(recorded, kPresetExt.plain));
        const bool regular = !network && p.is_absolute() && std::filesystem::is_regular_file(std::filesystem::symlink_status(p, ec));
        if (extOk && regular)
            accepted.push_back({i, p});
        else
            refusedText += "\n  " + std::to_string(i) + ": " + recorded;
    }
    if (accepted.empty()) {
        if (!refusedText.empty())
            prompts_.PromptOK(Tr("No preset file to rebuild from; these paths were not read:") + refusedText);
        return;
    }
    std::string question = Tr("Rebuild reads these files again:");
    for (const Item& it : accepted)
        question += "\n  " + std::to_string(it.row) + ": " + it.path.string();
    if (!refusedText.empty())
        question += "\n" + Tr("and skips these:") + refusedText;
    question += "\n" + Tr("Continue?");
    if (!prompts_.AskYesNo(question))
        return;
    for (const Item& it : accepted) {
        if (ImportPresetFile(it.path, it.row) != 0)
            continue;
        std::string& comment = preset_.rows[static_cast<size_t>(it.row)].comment;
        if (comment.rfind("rebuild", 0) != 0)
            comment = "rebuild" + comment;
    }
}

void LibraryEditor::ExportSpeaker(int row)
{
    if (!speaker_.HasTypes() || row < 0 || row >= static_cast<int>(speaker_.rows.size()))
        return;
    const bool debug = Debug();
    LibraryFileSpec spec;
    spec.save = true;
    spec.title = "Export Speaker";
    spec.typeName = "Speaker File";
    spec.patterns = debug ? "*.spk" : "*.cspk";
    spec.defaultExt = spec.patterns;
    const auto chosen = prompts_.ChooseFile(spec);
    if (!chosen)
        return;
    ObjectList& list = SpeakerLib[row];
    list = std::move(*CopyKept(list, [](const ObjectO& o) { return o.IsClean(); }));
    const std::string text = WriteObjectList(list, kMark, false, false);
    std::string error;
    if (!WriteKindFile(*chosen, kSpeakerExt.plain, kSpeakerExt.enc, text, nullptr, &error)) {
        LogAt(LOG_WARNING, "LibraryDialogC::ExportSpeaker: " + error);
        prompts_.Exclamation(error);
    }
}
