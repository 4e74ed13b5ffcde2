// The library mixer's imports: whole library files into either side of a tab,
// single preset, speaker and device-setting files into a slot of the main
// library, the default entries, and rows dragged onto the main list.
//
// A library imported into the main side may bring another device type. Its
// whole text is checked against the new type's slot counts before anything
// changes, so a file that does not fit leaves the previous type and library
// in place; only then both libraries of the kind start afresh with the new
// type's size. Every slot written is bounded by the library's real size, as
// the numbers in a file can name any slot.

#include "library/LibraryMixer.h"

#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"
#include "foundation/Log.h"
#include "foundation/Translate.h"
#include "library/LibraryTemplates.h"
#include "model/ObjectXml.h"
#include "model/SlotDescriptor.h"

#include <cstdio>
#include <utility>

namespace {

constexpr uint32_t kAllObjects = 0xFFFFFFFFu;
// Mixer log lines are written from this level on.
constexpr int kMixerLog = LOG_NOTE;

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The file's name without folder and extension.
std::string StemOf(const std::filesystem::path& path)
{
    return path.stem().string();
}

// The first non-empty comma-separated piece of a slot list's comment.
std::optional<std::string> FirstCommentPiece(const std::string& comment)
{
    size_t start = 0;
    while (start <= comment.size()) {
        const size_t end = std::min(comment.find(',', start), comment.size());
        if (end > start)
            return comment.substr(start, end - start);
        start = end + 1;
    }
    return std::nullopt;
}

std::string Format2(const char* fmt, int a, int b)
{
    char buf[256];
    // fmt holds integer conversions only, which no locale changes.
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

} // namespace

// --- reading files ------------------------------------------------------------------

int LibraryMixer::ReadMixerFile(const std::filesystem::path& path, const char* encExt, std::string& text) const
{
    text.clear();
    std::string bytes;
    if (!LoadFileBounded(path, bytes, LibraryEditor::kMaxFileBytes) || bytes.empty()) {
        LogAt(LOG_WARNING, "LibraryMixer::ReadFile: empty or unreadable file " + path.string());
        return -1;
    }
    if (!EndsWith(path.string(), encExt)) {
        // Plain files are the manufacturer's; a name typed into the chooser
        // or a dropped file must not open them at a lower level.
        if (!(context_.isManufacturerMode && context_.isManufacturerMode())) {
            LogAt(LOG_WARNING,
                  "LibraryMixer::ReadFile: plain file refused below the manufacturer level: " + path.string());
            return -2;
        }
        text.swap(bytes);
        return 0;
    }
    if (CryptClass2::CryptData(text, bytes, context_.fileKey ? context_.fileKey() : std::string()) != 0) {
        LogAt(LOG_WARNING, "LibraryMixer::ReadFile: the file key is not usable for " + path.string());
        text.clear();
        return -1;
    }
    return 0;
}

void LibraryMixer::ShowReadFailure(int result) const
{
    prompts_.Exclamation(
        Tr(result == -2 ? "Plain files can be opened at the Manufacturer level only" : "Error Reading File"));
}

std::optional<ObjectList> LibraryMixer::ReadSlotList(const std::string& text, bool speaker) const
{
    const int type = speaker ? mainSpeakerType.id : mainPresetType.id;
    const DeviceObjectMap* templates = context_.templates ? context_.templates() : nullptr;
    ObjectList list;
    if (const ObjectList* templ = templates ? templates->Find(static_cast<uint32_t>(type)) : nullptr)
        list = *templ;
    // The slot's head texts are the file's: a file without a name must not
    // show the template's.
    list.name2.clear();
    list.comment.clear();
    list.SetDirty(kAllObjects, false);
    if (ParseObjectList(list, text, kAllObjects, true) < 0)
        return std::nullopt;
    return list;
}

// --- whole libraries -----------------------------------------------------------------

int LibraryMixer::ImportPresetLibMixerCB(const std::string& library, bool main, bool speaker)
{
    const int r = ImportLibraryText(library, main, speaker);
    if (r != 0 && main)
        prompts_.Exclamation(Tr(speaker ? "Speaker Library could not be imported. The Main Library is unchanged"
                                        : "Preset Library could not be imported. The Main Library is unchanged"));
    return r;
}

int LibraryMixer::ImportLibraryText(const std::string& library, bool main, bool speaker)
{
    const char* where = "Orvilla3::ImportPresetLibMixerCB:";
    DeviceObjectMap plain;
    if (library.size() > LibraryEditor::kMaxFileBytes ||
        ParseObjectListFile(plain, library, kAllObjects, nullptr, true) != 0 || plain.GetCount() == 0) {
        LogAt(kMixerLog, "Orvilla3::ImportLibMixerCB:Error importing Preset Library");
        return -1;
    }
    const MixerType fileType{plain[0].name, plain[0].type};
    if (!importHost.productInstalled || !importHost.productInstalled(fileType.name, fileType.id)) {
        LogAt(kMixerLog, std::string(where) + "Preset Library of unknown device Type");
        return -2;
    }
    const DeviceObjectMap* templates = context_.templates ? context_.templates() : nullptr;
    const ObjectList* templ = templates ? templates->Find(static_cast<uint32_t>(fileType.id)) : nullptr;
    if (!templ) {
        LogAt(kMixerLog, std::string(where) + "no object list for device type " + std::to_string(fileType.id));
        return -3;
    }
    DeviceObjectMap file;
    if (ParseObjectListFile(file, library, kAllObjects, templ, true) != 0 || file.GetCount() != plain.GetCount()) {
        LogAt(kMixerLog, "Orvilla3::ImportLibMixerCB:Error importing Preset Library");
        return -1;
    }
    // The objects come from the template, the head texts from the file alone:
    // a list without a number or a name must not take the template's.
    for (int i = 0; i < file.GetCount(); ++i) {
        file[i].comment = plain[i].comment;
        file[i].name2 = plain[i].name2;
    }
    for (int i = 0; i < file.GetCount(); ++i) {
        if (file[i].type != fileType.id)
            LogAt(kMixerLog, std::string(where) + "Incompatible Preset type: " + std::to_string(file[i].type) +
                                 "Preset: " + std::to_string(i));
        if (file[i].name != fileType.name)
            LogAt(kMixerLog, std::string(where) + "Incompatible Preset device Name: " + file[i].name +
                                 "Preset: " + std::to_string(i));
    }

    MixerType& mainType = speaker ? mainSpeakerType : mainPresetType;
    if (!main) {
        SetMixerLib(speaker, false);
        if (MatchDeviceType(fileType.id, fileType.name, mainType.id, mainType.name) != DeviceTypeMatch::Same) {
            prompts_.Exclamation(
                Tr(speaker ? "Speaker Library Type does not match Main Lib type. Import or select same type for "
                             "the Main Library"
                           : "Preset Library Type does not match Main Lib type. Import or select same type for "
                             "the Main Library"));
            return -2;
        }
    }

    // The type the slots are counted by: on the main side the library's own
    // (an unnamed library keeps the current one).
    const MixerType newType = main && !fileType.name.empty() ? fileType : mainType;
    const int presets = GetPresetLibrarySize(newType.id);
    const int slots = speaker ? GetSpeakerLibrarySize(newType.id) : presets;

    // Every list's slot, or the code it stops with.
    std::vector<int> index(static_cast<size_t>(file.GetCount()), -1);
    int stop = 0;
    int checked = 0;
    for (; checked < file.GetCount(); ++checked) {
        const std::optional<std::string> piece = FirstCommentPiece(file[checked].comment);
        if (!piece) {
            LogAt(kMixerLog, std::string(where) + "slot list " + std::to_string(checked) + " has no slot number");
            stop = -2;
            break;
        }
        const std::optional<int> s = SlotDescriptor::Read(*piece).slot;
        const long long k = s ? static_cast<long long>(*s) - (speaker ? presets : 0) : -1;
        if (!s || k < 0 || k >= slots) {
            LogAt(kMixerLog, std::string(where) + "slot number " + *piece + " of slot list " + std::to_string(checked) +
                                 " lies outside the " + std::to_string(slots) + " slots");
            stop = -1;
            break;
        }
        index[static_cast<size_t>(checked)] = static_cast<int>(k);
    }
    if (main && stop != 0)
        return stop;

    DeviceObjectMap& lib = Library(speaker, main);
    if (main) {
        const bool changed = newType.id != mainType.id || newType.name != mainType.name;
        mainType = newType;
        MixerTypeSelector& selector = speaker ? selectSpeakerLibType : selectPresetLibType;
        if (const int k = selector.Find(newType.name); k >= 0)
            selector.selected = k;
        SetMixerLib(speaker, true);
        // The auxiliary library must be of the main type and size.
        if (changed)
            SetMixerLib(speaker, false);
    }
    for (int i = 0; i < checked; ++i) {
        const int k = index[static_cast<size_t>(i)];
        if (k >= lib.GetCount())
            break; // the numbers were checked against this size; never past it
        lib[k] = std::move(file[i]);
    }
    // The head comes with the first list placed.
    if (checked > 0) {
        lib.title = file.title;
        lib.comment = file.comment;
        lib.version = file.version;
    }
    if (stop != 0)
        return stop;
    ShowLibraryInMixer(lib, main, speaker);
    return 0;
}

int LibraryMixer::ReadPresetLibFileForLib(const std::filesystem::path& path, bool main)
{
    std::string text;
    if (ReadMixerFile(path, ".cdlb", text) != 0)
        return -1;
    return ImportPresetLibMixerCB(text, main, false);
}

int LibraryMixer::ReadSpeakerLibFileForLib(const std::filesystem::path& path, bool main)
{
    std::string text;
    if (ReadMixerFile(path, ".cslb", text) != 0)
        return -1;
    return ImportPresetLibMixerCB(text, main, true);
}

void LibraryMixer::ImportLibraryFileLibMixer(bool main, bool speaker)
{
    const bool manufacturer = context_.isManufacturerMode && context_.isManufacturerMode();
    LibraryFileSpec spec;
    spec.title = speaker ? "Open Speaker Library from" : "Open Preset Library from";
    spec.typeName = "Library File";
    spec.patterns = speaker ? (manufacturer ? "*.slb *.cslb" : "*.cslb") : (manufacturer ? "*.dlb *.cdlb" : "*.cdlb");
    spec.defaultExt = speaker ? "*.cslb" : "*.cdlb";
    spec.folder = context_.programFolder ? context_.programFolder() : std::filesystem::path();
    const std::optional<std::filesystem::path> path = prompts_.ChooseFile(spec);
    if (!path)
        return;
    std::string text;
    if (const int r = ReadMixerFile(*path, speaker ? ".cslb" : ".cdlb", text); r != 0) {
        ShowReadFailure(r);
        return;
    }
    ImportPresetLibMixerCB(text, main, speaker);
}

// --- single files into the main library -----------------------------------------------

int LibraryMixer::ReadSlotFile(const std::filesystem::path& path, int slot, bool speaker, bool setting)
{
    const char* what = setting   ? "Orvilla3::ReadSettingFileForLib: "
                       : speaker ? "Orvilla3::ReadSpeakerFileForLib: "
                                 : "Orvilla3::ReadPresetFileForLib: ";
    const int limit = speaker ? GetSpeakerLibrarySize(mainSpeakerType.id) : GetPresetLibrarySize(mainPresetType.id);
    std::string text;
    if (ReadMixerFile(path, setting ? ".cset" : speaker ? ".cspk" : ".cprs", text) != 0)
        return -1;
    std::optional<ObjectList> list = ReadSlotList(text, speaker);
    if (!list) {
        LogAt(kMixerLog, what + std::string("invalid object list ") + path.string());
        prompts_.Exclamation(Tr("Invalid XML"));
        return -3;
    }
    if (!Matches(speaker, list->name, list->type))
        return setting ? 0 : -4;
    const std::string name = list->name2.empty() ? StemOf(path) : list->name2;
    DeviceObjectMap& lib = Library(speaker, true);
    MixerList& rows = List(speaker, true);
    if (setting)
        slot = 0;
    if (slot < 0 || slot >= limit || slot >= lib.GetCount()) {
        LogAt(kMixerLog,
              what + std::string(speaker ? "Max Speaker reached: " : "Max Preset reached: ") + std::to_string(slot));
        return 0;
    }
    lib[slot] = std::move(*list);
    if (slot < rows.RowCount())
        rows.rows[static_cast<size_t>(slot)].name = name;
    Shown();
    return 0;
}

int LibraryMixer::ReadPresetFileForLib(const std::filesystem::path& path, int slot)
{
    return ReadSlotFile(path, slot, false, false);
}

int LibraryMixer::ReadSpeakerFileForLib(const std::filesystem::path& path, int slot)
{
    return ReadSlotFile(path, slot, true, false);
}

int LibraryMixer::ReadSettingFileForLib(const std::filesystem::path& path)
{
    return ReadSlotFile(path, 0, false, true);
}

// --- default entries ---------------------------------------------------------------------

void LibraryMixer::ImportDefaultFile(bool speaker)
{
    const bool manufacturer = context_.isManufacturerMode && context_.isManufacturerMode();
    LibraryFileSpec spec;
    spec.title = speaker ? "Open Speaker from" : "Open Preset from";
    spec.typeName = speaker ? "Speaker File" : "Preset File";
    spec.patterns = speaker ? (manufacturer ? "*.spk *.cspk" : "*.cspk") : (manufacturer ? "*.prs *.cprs" : "*.cprs");
    spec.defaultExt = speaker ? "*.cspk" : "*.cprs";
    spec.folder = context_.programFolder ? context_.programFolder() : std::filesystem::path();
    const std::optional<std::filesystem::path> path = prompts_.ChooseFile(spec);
    if (!path)
        return;
    std::string text;
    if (const int r = ReadMixerFile(*path, speaker ? ".cspk" : ".cprs", text); r != 0) {
        ShowReadFailure(r);
        return;
    }
    const std::optional<ObjectList> list = ReadSlotList(text, speaker);
    if (!list) {
        prompts_.Exclamation(Tr("Invalid XML"));
        return;
    }
    if (!Matches(speaker, list->name, list->type))
        return;
    const std::string name = list->name2.empty() ? StemOf(*path) : list->name2;
    DeviceObjectMap& lib = Library(speaker, true);
    MixerList& rows = List(speaker, true);
    // Slot 0 of a preset library is the device setting, never a preset.
    for (int r = speaker ? 0 : 1; r < rows.RowCount() && r < lib.GetCount(); ++r) {
        MixerRow& row = rows.rows[static_cast<size_t>(r)];
        if (!row.name.empty() || lib[r].GetCount() > 0)
            continue;
        row.name = name;
        lib[r] = *list; // a copy of its own: every object copied
    }
    Shown();
}

void LibraryMixer::ImportPresetFileLibMixer()
{
    ImportDefaultFile(false);
}

void LibraryMixer::ImportSpeakerFileLibMixer()
{
    ImportDefaultFile(true);
}

// --- rows dragged onto the main list ---------------------------------------------------

void LibraryMixer::WriteDrop(const std::vector<int>& numbers, const std::vector<std::string>& names, int row,
                             bool fromMain, bool speaker)
{
    const std::string where =
        speaker ? "Orvilla3::WriteDropSpeakerMixerLeft: " : "Orvilla3::WriteDropPresetMixerLeft: ";
    const MixerType& type = speaker ? mainSpeakerType : mainPresetType;
    const int presets = GetPresetLibrarySize(type.id);
    const int base = speaker ? presets : 0;
    const int limit = speaker ? presets + GetSpeakerLibrarySize(type.id) : presets;
    const int n = static_cast<int>(numbers.size());
    const bool progress = n > 4;
    if (progress && importHost.showProgress)
        importHost.showProgress(
            n, Tr(speaker ? "Copying Speaker to Main Library..." : "Copying Preset to Main Library..."));

    const DeviceObjectMap& source = Library(speaker, fromMain);
    DeviceObjectMap& target = Library(speaker, true);
    MixerList& rows = List(speaker, true);
    for (int i = 0; i < n; ++i) {
        const int s = numbers[static_cast<size_t>(i)];
        const std::string name = i < static_cast<int>(names.size()) ? names[static_cast<size_t>(i)] : std::string();
        const long long t = static_cast<long long>(base) + row + i;
        if (s < 0 || name.empty()) {
            LogAt(kMixerLog, where + "Empty Source");
            continue;
        }
        if (t >= limit) {
            LogAt(kMixerLog, where + (speaker ? "Max Speaker reached" : "Max Preset reached"));
            continue;
        }
        const int from = s - base;
        if (speaker && from < 0)
            break;
        if (!speaker && (fromMain ? (s == 0 || t == 0) : ((s == 0) != (t == 0)))) {
            LogAt(kMixerLog, "Device Setting(Preset0) can not be copied");
            continue;
        }
        const long long to = t - base;
        if (from >= source.GetCount() || to < 0 || to >= target.GetCount() || to >= rows.RowCount()) {
            LogAt(kMixerLog, where + "no slot " + std::to_string(s) + " to copy to row " + std::to_string(to));
            continue;
        }
        const ObjectList& list = source[from];
        if (!Matches(speaker, list.name, list.type))
            continue;
        if (progress && importHost.setProgress)
            importHost.setProgress(i + 1, n,
                                   Format2(Tr(speaker ? "Copying Speaker  %d  To Main Lib Speaker %d "
                                                      : "Copying Preset  %d  To Main Lib Preset %d ")
                                               .c_str(),
                                           s, static_cast<int>(t)));
        ObjectList copy(list); // the source may be the target's own slot
        target[static_cast<int>(to)] = std::move(copy);
        rows.rows[static_cast<size_t>(to)].name = name;
        Shown();
    }
    if (progress && importHost.closeProgress)
        importHost.closeProgress();
}

void LibraryMixer::WriteDropPresetMixerLeft(const std::vector<int>& numbers, const std::vector<std::string>& names,
                                            int row, bool fromMain)
{
    WriteDrop(numbers, names, row, fromMain, false);
}

void LibraryMixer::WriteDropSpeakerMixerLeft(const std::vector<int>& numbers, const std::vector<std::string>& names,
                                             int row, bool fromMain)
{
    WriteDrop(numbers, names, row, fromMain, true);
}
