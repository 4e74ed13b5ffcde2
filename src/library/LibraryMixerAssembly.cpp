// Assembling and writing a library in the mixer: rows and files dragged onto
// the slot lists, the export of a main library to a library file, and the
// clearing of selected slots.
//
// A drop is asked twice: while it hovers, only whether it would be taken;
// once released, it acts. The window calls the second time only after the
// drop has ended, as the actions may open boxes and the progress display.

#include "library/LibraryMixer.h"

#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"
#include "foundation/Log.h"
#include "foundation/Translate.h"
#include "model/LibraryFolder.h"
#include "model/ObjectXml.h"
#include "model/SlotDescriptor.h"

#include <algorithm>

namespace {

constexpr uint32_t kAllSlots = 0xFFFFFFFFu;
// The `mark` bits the export filters by.
constexpr uint8_t kMarkNotInSetting = 0x01;
constexpr uint8_t kMarkSpeaker = 0x04;

bool EndsWithTail(const std::string& s, const char* tail)
{
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The kind of a file by the exact ending of its name.
bool EndsWithEither(const std::filesystem::path& path, const char* plain, const char* enc)
{
    const std::string s = path.string();
    return EndsWithTail(s, plain) || EndsWithTail(s, enc);
}

// The first non-empty comma-separated piece of a slot list's comment.
std::optional<std::string> FirstPieceText(const std::string& comment)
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

const char* ListId(bool speaker, bool main)
{
    return speaker ? (main ? "SpeakerArrayLeft" : "SpeakerArrayRight")
                   : (main ? "PresetArrayLeft" : "PresetArrayRight");
}

} // namespace

// --- drag and drop --------------------------------------------------------------------

MixerDrag LibraryMixer::DragRows(bool speaker, bool main) const
{
    const MixerList& list = List(speaker, main);
    MixerDrag drag{ListId(speaker, main), {}};
    for (int r : list.selection)
        if (r >= 0 && r < list.RowCount())
            drag.rows.push_back(r);
    std::sort(drag.rows.begin(), drag.rows.end());
    drag.rows.erase(std::unique(drag.rows.begin(), drag.rows.end()), drag.rows.end());
    return drag;
}

MixerDrag LibraryMixer::DragPresetMixerLeft() const
{
    return DragRows(false, true);
}

MixerDrag LibraryMixer::DragPresetMixerRight() const
{
    return DragRows(false, false);
}

MixerDrag LibraryMixer::DragSpeakerMixerLeft() const
{
    return DragRows(true, true);
}

MixerDrag LibraryMixer::DragSpeakerMixerRight() const
{
    return DragRows(true, false);
}

bool LibraryMixer::DropOnMain(int row, const MixerDrop& drop, bool release, bool speaker)
{
    DeviceObjectMap& lib = Library(speaker, true);
    MixerList& list = List(speaker, true);
    // An empty main library first gets its slot 0, and the row that stands for it.
    const auto realizeSlotZero = [&] {
        if (lib.GetCount() > 0)
            return;
        lib.Add(0);
        if (list.RowCount() == 0)
            list.rows.push_back({speaker ? std::max(GetPresetLibrarySize(mainSpeakerType.id), 0) : 0, {}});
    };

    if (drop.rows) {
        const std::string& id = drop.rows->id;
        if (id != ListId(speaker, true) && id != ListId(speaker, false))
            return false;
        if (!release)
            return true;
        if (!speaker)
            realizeSlotZero();
        const bool fromMain = id == ListId(speaker, true);
        const MixerList& source = List(speaker, fromMain);
        std::vector<int> rows = drop.rows->rows;
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        std::vector<int> numbers;
        std::vector<std::string> names;
        for (int r : rows) {
            if (r < 0 || r >= source.RowCount())
                continue;
            numbers.push_back(source.rows[static_cast<size_t>(r)].number);
            names.push_back(source.rows[static_cast<size_t>(r)].name);
        }
        WriteDrop(numbers, names, row, fromMain, speaker);
        return true;
    }

    if (drop.files.empty())
        return false;
    if (!release)
        return true;
    realizeSlotZero();
    int s = row;
    for (const std::filesystem::path& file : drop.files) {
        if (!speaker && s == 0) {
            // Slot 0 is the device setting: only a setting file goes there.
            if (EndsWithEither(file, ".set", ".cset")) {
                ReadSettingFileForLib(file);
                s = 1;
            } else {
                LogAt(LOG_NOTE,
                      "Orvilla3::DnDInsertPresetMixerLeft:Wrong File Type: Not Device setting File: " + file.string());
            }
            continue;
        }
        if (speaker ? EndsWithEither(file, ".spk", ".cspk") : EndsWithEither(file, ".prs", ".cprs")) {
            if (speaker)
                ReadSpeakerFileForLib(file, s);
            else
                ReadPresetFileForLib(file, s);
            ++s;
        } else if (speaker ? EndsWithEither(file, ".slb", ".cslb") : EndsWithEither(file, ".dlb", ".cdlb")) {
            // A library replaces the main side whole; what follows it is not looked at.
            if (speaker)
                ReadSpeakerLibFileForLib(file, true);
            else
                ReadPresetLibFileForLib(file, true);
            break;
        }
    }
    return true;
}

bool LibraryMixer::DropOnAuxiliary(const MixerDrop& drop, bool release, bool speaker)
{
    // The auxiliary library is read-only: no rows are dropped on it.
    if (drop.rows || drop.files.empty())
        return false;
    if (!release)
        return true;
    const char* plain = speaker ? ".slb" : ".dlb";
    const char* enc = speaker ? ".cslb" : ".cdlb";
    const auto file = std::find_if(drop.files.begin(), drop.files.end(),
                                   [&](const std::filesystem::path& f) { return EndsWithEither(f, plain, enc); });
    if (file == drop.files.end())
        return true;
    std::string text;
    if (ReadMixerFile(*file, enc, text) != 0 || text.empty())
        return true;
    ImportPresetLibMixerCB(text, false, speaker);
    return true;
}

bool LibraryMixer::DnDInsertPresetMixerLeft(int row, const MixerDrop& drop, bool release)
{
    return DropOnMain(row, drop, release, false);
}

bool LibraryMixer::DnDInsertSpeakerMixerLeft(int row, const MixerDrop& drop, bool release)
{
    return DropOnMain(row, drop, release, true);
}

bool LibraryMixer::DnDInsertPresetMixerRight(int, const MixerDrop& drop, bool release)
{
    return DropOnAuxiliary(drop, release, false);
}

bool LibraryMixer::DnDInsertSpeakerMixerRight(int, const MixerDrop& drop, bool release)
{
    return DropOnAuxiliary(drop, release, true);
}

// --- export ------------------------------------------------------------------------------

bool LibraryMixer::CheckLibForExport(bool speaker)
{
    const int n = speaker ? GetSpeakerLibrarySize(mainSpeakerType.id) : GetPresetLibrarySize(mainPresetType.id);
    const MixerList& list = List(speaker, true);
    const DeviceObjectMap& lib = Library(speaker, true);
    // Slot 0 of a preset library, the device setting, is not counted.
    int empty = 0;
    for (int r = speaker ? 0 : 1; r < list.RowCount(); ++r)
        if (list.rows[static_cast<size_t>(r)].name.empty() && (r >= lib.GetCount() || lib[r].GetCount() == 0))
            ++empty;
    if (empty == (speaker ? n : n - 1)) {
        prompts_.Exclamation(Tr(speaker ? "The Speaker Library is empty. Nothing to Export!"
                                        : "The Preset Library is empty. Nothing to Export!"));
        return false;
    }
    if (empty > 0) {
        const std::string text =
            std::to_string(empty) + " " +
            Tr(speaker ? "Speakers are left empty. It is recommended to fill all empty slots with default Speaker. "
                         "Click \"Default Speaker\" and select your default Speaker!"
                       : "Presets are left empty. It is recommended to fill all empty slots with default Preset. "
                         "Click \"Default Preset\" and select your default Preset!");
        return prompts_.AskTitled(Tr(speaker ? "Export Speaker Lib" : "Export Preset Lib"),
                                  LibraryMixerPrompts::Icon::Exclamation, text, {Tr("OK"), Tr("Continue Export")}) == 1;
    }
    return true;
}

bool LibraryMixer::CheckPresetLibForExport()
{
    return CheckLibForExport(false);
}

bool LibraryMixer::CheckSpeakerLibForExport()
{
    return CheckLibForExport(true);
}

bool LibraryMixer::KeptInExport(const ObjectO& object, bool speaker, int slot)
{
    // An object whose value was never set from a file or a device is not
    // part of any library.
    if (!object.IsClean())
        return false;
    if (speaker)
        return (object.mark & kMarkSpeaker) != 0 && (object.ch & 0x7F) == 0;
    if (slot == 0)
        return object.IsSysParam() && (object.mark & kMarkNotInSetting) == 0;
    return object.IsPreset();
}

std::string LibraryMixer::StampedLibraryText(bool speaker)
{
    DeviceObjectMap& lib = Library(speaker, true);
    const MixerList& list = List(speaker, true);
    const MixerInfoPane& pane = Pane(speaker, true);
    const std::string folder = context_.programFolder ? context_.programFolder().string() : std::string();

    lib.comment = pane.Info_Lib_Comment;
    lib.intern_version = speaker ? "SPKLIB_A" : "LIB_A";
    lib.version = pane.Info_Lib_Version;
    lib.title = pane.Info_Lib_Name;
    // The name column is what a slot is called; a row without a name leaves
    // its slot's head as it was.
    const std::string entry =
        pane.Info_Lib_Type + (speaker ? " Speaker Objectliste XML first shot" : " Preset Objectliste XML first shot");
    for (int i = 0; i < list.RowCount() && i < lib.GetCount(); ++i) {
        const MixerRow& row = list.rows[static_cast<size_t>(i)];
        if (row.name.empty())
            continue;
        lib[i].comment = SlotDescriptor::Write(row.number, folder, entry);
        lib[i].name2 = row.name;
    }

    DeviceObjectMap copy;
    copy.comment = lib.comment;
    copy.intern_version = lib.intern_version;
    copy.version = lib.version;
    copy.title = lib.title;
    // A slot list that names no slot number is taken as the one after the
    // list before it, as the mixer numbers it on display.
    int slot = -1;
    for (int i = 0; i < lib.GetCount(); ++i) {
        const ObjectList& source = lib[i];
        const std::optional<std::string> piece = FirstPieceText(source.comment);
        const std::optional<int> named = piece ? SlotDescriptor::Read(*piece).slot : std::nullopt;
        slot = named ? *named : slot + 1;
        if (source.GetCount() == 0)
            continue;
        auto kept = std::make_unique<ObjectList>();
        static_cast<listinfo&>(*kept) = source;
        for (int k = 0; k < source.GetCount(); ++k)
            if (KeptInExport(source[k], speaker, slot))
                kept->AddObject(source.GetKey(k), source[k].Clone());
        copy.Add(lib.GetKey(i), std::move(kept));
    }
    return WriteObjectListFile(copy, kAllSlots, false);
}

void LibraryMixer::ExportLib(bool speaker)
{
    if (!CheckLibForExport(speaker))
        return;
    if (Library(speaker, true).GetCount() == 0) {
        prompts_.Exclamation(Tr("Nothing to Export"));
        return;
    }
    const std::string type = Pane(speaker, true).Info_Lib_Type;
    const bool debug = context_.isDebugMode && context_.isDebugMode();
    const char* plain = speaker ? ".slb" : ".dlb";
    const char* enc = speaker ? ".cslb" : ".cdlb";
    const std::filesystem::path programFolder =
        context_.programFolder ? context_.programFolder() : std::filesystem::path();
    // The type text names a folder only when it is one plain name.
    const std::string typeFolder = LibraryFolderName(type);

    LibraryFileSpec spec;
    spec.save = true;
    spec.title = speaker ? "Export Speaker Library as" : "Export Preset Library as";
    spec.typeName = "Library File";
    spec.patterns = std::string("*") + (debug ? plain : enc);
    spec.defaultExt = spec.patterns;
    spec.folder = typeFolder.empty() ? programFolder : programFolder / typeFolder;
    spec.proposedName = typeFolder;
    const std::optional<std::filesystem::path> chosen = prompts_.ChooseFile(spec);
    if (!chosen)
        return;

    std::string text = StampedLibraryText(speaker);
    // The written name carries the extension of what the file holds, so it
    // is read back the way it was written.
    const std::filesystem::path target = NameForContent(*chosen, plain, enc, !debug);
    std::string error;
    bool written = false;
    if (!debug) {
        std::string ciphered;
        if (CryptClass2::CryptData(ciphered, text, context_.fileKey ? context_.fileKey() : std::string()) != 0)
            error = "The file key is not usable; nothing was written to " + target.string();
        else
            written = SaveFileAtomic(target, ciphered, &error);
    } else {
        written = SaveFileAtomic(target, text, &error);
    }
    if (!written) {
        LogAt(LOG_WARNING,
              std::string(speaker ? "Orvilla3::ExportSpeakerLibMixer: " : "Orvilla3::ExportPresetLibMixer: ") + error);
        prompts_.Exclamation(error);
    }
}

void LibraryMixer::ExportPresetLibMixer()
{
    ExportLib(false);
}

void LibraryMixer::ExportSpeakerLibMixer()
{
    ExportLib(true);
}

// --- clearing selected slots -------------------------------------------------------------

void LibraryMixer::ClearSelected(bool speaker)
{
    MixerList& list = List(speaker, true);
    DeviceObjectMap& lib = Library(speaker, true);
    std::vector<int> filled;
    for (int r : DragRows(speaker, true).rows)
        if (r < lib.GetCount() && lib[r].GetCount() > 0)
            filled.push_back(r);
    if (filled.empty()) {
        prompts_.AskTitled(Tr("Library Mixer"), LibraryMixerPrompts::Icon::Exclamation,
                           Tr(speaker ? "No Speaker selected to Clear" : "No Preset selected to Clear"), {Tr("OK")});
        return;
    }
    const std::string question = Tr(speaker ? "Are you sure you want to clear Speakers from Library? No="
                                            : "Are you sure you want to clear Presets from Library? No=") +
                                 std::to_string(filled.size());
    if (prompts_.AskTitled(Tr("Library Mixer"), LibraryMixerPrompts::Icon::Information, question,
                           {Tr("Continue"), Tr("Cancel")}) != 0)
        return;
    // The slot keeps its head (number, device information); it loses its
    // objects and its name, so that it counts as empty from now on.
    for (int r : filled) {
        lib[r].Clear();
        list.rows[static_cast<size_t>(r)].name.clear();
    }
    Shown();
}

void LibraryMixer::ClearSelectedPresets()
{
    ClearSelected(false);
}

void LibraryMixer::ClearSelectedSpeakers()
{
    ClearSelected(true);
}
