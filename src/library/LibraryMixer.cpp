#include "library/LibraryMixer.h"

#include "foundation/Log.h"
#include "foundation/Translate.h"
#include "library/LibraryTemplates.h"
#include "model/SlotDescriptor.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace {

constexpr int kPresetSid = 4;
constexpr int kSpeakerSid = 5;

// The non-empty comma-separated pieces of a slot list's comment: the first
// is its number ("5,,x" and ",5,x" both name slot 5).
std::optional<std::string_view> FirstPiece(std::string_view comment)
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

// The first `max` characters of a UTF-8 text (never a part of one).
std::string FirstCharacters(const std::string& text, int max)
{
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (count == max)
            return text.substr(0, i);
        ++count;
    }
    return text;
}

} // namespace

// --- the window's state ---------------------------------------------------------

int MixerList::EmptyNames() const
{
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const MixerRow& r) { return r.name.empty(); }));
}

void MixerList::Clear()
{
    rows.clear();
    cursor = -1;
    selection.clear();
}

void MixerInfoPane::Clear()
{
    *this = MixerInfoPane();
}

void MixerDevicePane::Clear()
{
    *this = MixerDevicePane();
}

int MixerTypeSelector::Find(const std::string& name) const
{
    for (size_t k = 0; k < entries.size(); ++k)
        if (entries[k].model == name)
            return static_cast<int>(k);
    return -1;
}

void MixerTypeSelector::Clear()
{
    entries.clear();
    selected = -1;
}

// --- the mixer ------------------------------------------------------------------

LibraryMixer::LibraryMixer(LibraryContext context, LibraryMixerPrompts& prompts)
    : context_(std::move(context)), prompts_(prompts)
{
}

DeviceObjectMap& LibraryMixer::Library(bool speaker, bool main)
{
    return speaker ? (main ? mainSpeakerLibrary : secondSpeakerLibrary)
                   : (main ? mainPresetLibrary : secondPresetLibrary);
}

const DeviceObjectMap& LibraryMixer::Library(bool speaker, bool main) const
{
    return const_cast<LibraryMixer*>(this)->Library(speaker, main);
}

MixerList& LibraryMixer::List(bool speaker, bool main)
{
    return speaker ? (main ? SpeakerArrayLeft : SpeakerArrayRight) : (main ? PresetArrayLeft : PresetArrayRight);
}

const MixerList& LibraryMixer::List(bool speaker, bool main) const
{
    return const_cast<LibraryMixer*>(this)->List(speaker, main);
}

MixerInfoPane& LibraryMixer::Pane(bool speaker, bool main)
{
    return speaker ? (main ? LibMixerSpeakerLeft : LibMixerSpeakerRight)
                   : (main ? LibMixerPresetLeft : LibMixerPresetRight);
}

const MixerInfoPane& LibraryMixer::Pane(bool speaker, bool main) const
{
    return const_cast<LibraryMixer*>(this)->Pane(speaker, main);
}

void LibraryMixer::Shown() const
{
    if (WhenShow)
        WhenShow();
}

int LibraryMixer::SlotCount(int typeId, bool speaker) const
{
    const ObjectT<int>* o = FindTemplateInts(context_.templates ? context_.templates() : nullptr, typeId, 5,
                                             speaker ? kSpeakerSid : kPresetSid);
    if (!o)
        return -1;
    if (o->data.empty())
        return 0;
    // A count from the installed file is bounded like every library's, so a
    // wild value neither overflows nor makes a library of millions of slots.
    const long long count = static_cast<long long>(o->data.back()) + (speaker ? 0 : 1);
    if (count > LibraryEditor::kMaxSlots || count < -1) {
        LogAt(LOG_WARNING, std::string("LibraryMixer::") +
                               (speaker ? "GetSpeakerLibrarySize" : "GetPresetLibrarySize") + ": ERROR slot count " +
                               std::to_string(count) + " of type " + std::to_string(typeId) + " out of range");
        return std::clamp<long long>(count, -1, LibraryEditor::kMaxSlots);
    }
    return static_cast<int>(count);
}

int LibraryMixer::GetPresetLibrarySize(int typeId) const
{
    return SlotCount(typeId, false);
}

int LibraryMixer::GetSpeakerLibrarySize(int typeId) const
{
    return SlotCount(typeId, true);
}

bool LibraryMixer::Matches(bool speaker, const std::string& typeName, int typeId) const
{
    const MixerType& main = speaker ? mainSpeakerType : mainPresetType;
    switch (MatchDeviceType(typeId, typeName, main.id, main.name)) {
    case DeviceTypeMatch::OtherType:
        prompts_.Exclamation(Tr("Device Type does not match"));
        return false;
    case DeviceTypeMatch::OtherName:
        prompts_.Exclamation(Tr("Device TypeName does not match"));
        return false;
    case DeviceTypeMatch::Same:
        break;
    }
    return true;
}

bool LibraryMixer::LibMixerPresetMatches(const std::string& typeName, int typeId) const
{
    return Matches(false, typeName, typeId);
}

bool LibraryMixer::LibMixerSpeakerMatches(const std::string& typeName, int typeId) const
{
    return Matches(true, typeName, typeId);
}

void LibraryMixer::SetMixerLib(bool speaker, bool main)
{
    const int n = speaker ? GetSpeakerLibrarySize(mainSpeakerType.id) : GetPresetLibrarySize(mainPresetType.id);
    DeviceObjectMap& lib = Library(speaker, main);
    lib.Clear();
    for (int i = 0; i < n; ++i)
        lib.Add(static_cast<uint32_t>(i));
    lib.title = speaker ? "SpeakerLib" : "PresetLib";
    lib.comment = speaker ? "Library Mixer Speaker Lib" : "Library Mixer Preset Lib";
    lib.version = "0";
    ShowLibraryInMixer(lib, main, speaker);
}

void LibraryMixer::SetMixerPresetLib(bool main)
{
    SetMixerLib(false, main);
}

void LibraryMixer::SetMixerSpeakerLib(bool main)
{
    SetMixerLib(true, main);
}

void LibraryMixer::ShowLibraryInMixer(const DeviceObjectMap& library, bool main, bool speaker)
{
    // The library may be one of the mixer's own, which the steps below must
    // not see change.
    const DeviceObjectMap lib(library);
    const char* where = speaker ? "LibraryMixer::ShowLibraryInMixer(speaker): " : "LibraryMixer::ShowLibraryInMixer: ";

    MixerType type = speaker ? mainSpeakerType : mainPresetType;
    if (lib.GetCount() > 0 && !lib[0].name.empty())
        type = {lib[0].name, lib[0].type};
    const int presets = GetPresetLibrarySize(type.id);
    const int first = speaker ? presets : 0;

    MixerList& list = List(speaker, main);
    list.Clear();
    MixerInfoPane& pane = Pane(speaker, main);
    pane.Info_Lib_Name = lib.title;
    pane.Info_Lib_Version = lib.version;
    pane.Info_Lib_Comment = lib.comment;
    if (main) {
        Pane(speaker, true).Info_Lib_Type = type.name;
        Pane(speaker, false).Info_Lib_Type = type.name;
    }

    const int count = lib.GetCount();
    list.rows.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        list.rows[static_cast<size_t>(i)].number = first + i;

    // A slot list without a comment follows the one before it; the first
    // such list is the first slot of the kind.
    long long number = first - 1;
    for (int i = 0; i < count; ++i) {
        const ObjectList& slot = lib[i];
        std::string name;
        bool valid = true;
        if (const std::optional<std::string_view> piece = FirstPiece(slot.comment)) {
            name = slot.name2.empty() ? "NoName" : slot.name2;
            if (const std::optional<int> read = SlotDescriptor::Read(*piece).slot) {
                number = *read;
            } else {
                ++number;
                valid = false;
            }
        } else {
            ++number;
        }
        // Whatever a slot list claims, only a row the list has gets its
        // name: a number from a file or a device may lie anywhere.
        const long long row = number - first;
        if (!valid || row < 0 || row >= count) {
            const std::string named =
                valid ? std::to_string(number) : "\"" + std::string(*FirstPiece(slot.comment)) + "\"";
            LogAt(LOG_WARNING, std::string(where) + "ERROR slot list " + std::to_string(i) + " names slot " + named +
                                   ", no row of the " + std::to_string(count) + " rows: ignored");
            continue;
        }
        list.rows[static_cast<size_t>(row)].name = name;
    }
    Shown();
}

void LibraryMixer::ResetLibraryMixer()
{
    ++resets_;
    mainPresetType.id = -1;
    mainSpeakerType.id = -1;
    for (MixerList* l : {&PresetArrayLeft, &PresetArrayRight, &SpeakerArrayLeft, &SpeakerArrayRight})
        l->Clear();
    for (MixerInfoPane* p : {&LibMixerPresetLeft, &LibMixerPresetRight, &LibMixerSpeakerLeft, &LibMixerSpeakerRight})
        p->Clear();
    LibMixerPresetDeviceRight.Clear();
    LibMixerSpeakerDeviceRight.Clear();
    selectPresetLibType.Clear();
    selectSpeakerLibType.Clear();
    for (DeviceObjectMap* lib : {&mainPresetLibrary, &secondPresetLibrary, &mainSpeakerLibrary, &secondSpeakerLibrary})
        *lib = DeviceObjectMap();
    Shown();
}

void LibraryMixer::NewLibraries(bool speaker)
{
    MixerType& main = speaker ? mainSpeakerType : mainPresetType;
    MixerTypeSelector& selector = speaker ? selectSpeakerLibType : selectPresetLibType;
    const int n = speaker ? GetSpeakerLibrarySize(main.id) : GetPresetLibrarySize(main.id);
    const bool untouched = List(speaker, true).EmptyNames() == n && List(speaker, false).EmptyNames() == n;
    if (n >= 0 && !untouched &&
        !prompts_.AskOkCancelTitled(
            Tr("Library Mixer"),
            Tr(speaker ? "This will clear both Speaker Libraries and create empty library templates!"
                       : "This will clear existing Preset Libraries and create empty library templates!"))) {
        if (!main.name.empty()) {
            const int k = selector.Find(main.name);
            if (k >= 0)
                selector.selected = k;
        }
        Shown();
        return;
    }
    if (selector.selected >= 0 && selector.selected < static_cast<int>(selector.entries.size())) {
        const LibraryType& chosen = selector.entries[static_cast<size_t>(selector.selected)];
        main = {chosen.model, chosen.key};
    }
    SetMixerLib(speaker, true);
    SetMixerLib(speaker, false);
}

void LibraryMixer::NewPresetLibraries()
{
    NewLibraries(false);
}

void LibraryMixer::NewSpeakerLibraries()
{
    NewLibraries(true);
}

void LibraryMixer::Rename(bool speaker)
{
    MixerList& list = List(speaker, true);
    if (list.cursor < 0 || list.cursor >= list.RowCount()) {
        LogAt(LOG_NOTE, std::string("LibraryMixer::Rename: no current row in the main ") +
                            (speaker ? "speaker" : "preset") + " list");
        return;
    }
    const int row = list.cursor;
    std::string name = list.rows[static_cast<size_t>(row)].name;
    if (name.empty()) {
        prompts_.PromptOKTitled(Tr("Rename Preset"), Tr(speaker ? "Empty Speaker" : "Empty Preset"));
        return;
    }
    name = FirstCharacters(name, kMaxSlotName);
    if (!prompts_.RunRenameDialog(name, kMaxSlotName))
        return;
    // The list may have changed while the window ran.
    if (row >= list.RowCount())
        return;
    list.rows[static_cast<size_t>(row)].name = FirstCharacters(name, kMaxSlotName);
    Shown();
}

void LibraryMixer::RenamePresetLibMixer()
{
    Rename(false);
}

void LibraryMixer::RenameSpeakerLibMixer()
{
    Rename(true);
}
