#pragma once
// The library mixer without a window: the four libraries it assembles (main
// and auxiliary preset library, main and auxiliary speaker library), the main
// device type of each kind, and what its window shows of them (the four slot
// lists, the information panes, the device panes and the type selectors).
// The window (library/ui) draws this state and hands the user's actions to
// the operations here; WhenShow tells it that the state changed.
//
// Slots. A device type has P preset and S speaker slots, counted from its
// template objects (5, 4) (last element + 1) and (5, 5) (last element).
// Preset slot k is numbered k, slot 0 being the device setting; speaker slot
// k is numbered P + k. A slot list names its number as the first
// comma-separated piece of its head `comment` and its name in its head
// `name` (`name2`). Row i of a list always stands for slot list i of its
// library; the name a slot list carries goes to the row of its number, and
// only when that row exists.
//
// The auxiliary libraries have no type of their own: what goes into them must
// be of the main type of their kind, and they have its slot count.
// GUI thread only.

#include "library/LibraryEditor.h"
#include "library/LibraryMixerPrompts.h"
#include "library/LibraryTypeLists.h"
#include "library/MixerDeviceSource.h"
#include "model/DeviceObjectMap.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The main type of one kind: the device type name and id (-1: none).
struct MixerType {
    std::string name;
    int id = -1;
};

// One row of a slot list: the number column and the name column. The name
// column is what a main-library slot is called (renaming changes only it).
struct MixerRow {
    int number = 0;
    std::string name;
};

// One slot list ("Preset No."/"Preset Name", "Speaker No."/"Speaker Name"),
// its current row and its selected rows as the user left them.
struct MixerList {
    std::vector<MixerRow> rows;
    int cursor = -1;
    std::vector<int> selection;

    int RowCount() const { return static_cast<int>(rows.size()); }
    int EmptyNames() const;
    void Clear();
};

// An information pane: "Library comment:", "Library version:", "Library
// Name:", "Library DevType:".
struct MixerInfoPane {
    std::string Info_Lib_Comment;
    std::string Info_Lib_Version;
    std::string Info_Lib_Name;
    std::string Info_Lib_Type;
    void Clear();
};

// A device pane of the auxiliary side: the device to read from and what it is.
struct MixerDevicePane {
    std::vector<std::string> devices; // the device selector's entries
    int selected = -1;
    std::string Info_Dev_IP;
    std::string Info_Dev_Name;
    std::string Info_Dev_Type;
    std::string Info_Dev_devid;
    // Entry k of `devices` reads the device with id deviceIds[k]; a
    // placeholder entry has no id. Ids, not positions in the system's list
    // or names, so that a changed list or two devices of one name never make
    // an entry read another device.
    std::vector<int> deviceIds;
    // Off while the selector holds only its placeholder.
    bool editable = true;
    void Clear();
};

// A type selector: entry k is type k of the kind's type list.
struct MixerTypeSelector {
    std::vector<LibraryType> entries; // key: device type id, model: type name
    int selected = -1;

    // The entry showing the name, or -1.
    int Find(const std::string& name) const;
    void Clear();
};

class LibraryMixer {
public:
    // Longest slot name the rename window takes.
    static constexpr int kMaxSlotName = 16;

    LibraryMixer(LibraryContext context, LibraryMixerPrompts& prompts);

    // Both types none, all four libraries, lists, panes and selectors empty.
    void ResetLibraryMixer();
    // Shows a copy of `library` on the main (left) or auxiliary (right) side
    // of the preset or speaker tab. Only a main library writes its type into
    // the tab's type fields.
    void ShowLibraryInMixer(const DeviceObjectMap& library, bool main, bool speaker);
    // Takes the type chosen in the kind's selector as the main type and starts
    // both libraries of the kind empty; asks first when that would discard a
    // named slot.
    void NewPresetLibraries();
    void NewSpeakerLibraries();
    // Renames the current slot of the main list (the name column only).
    void RenamePresetLibMixer();
    void RenameSpeakerLibMixer();
    // Makes the main or auxiliary library of a kind an empty library of the
    // main type and shows it.
    void SetMixerPresetLib(bool main);
    void SetMixerSpeakerLib(bool main);
    // P and S of a device type: 0 when the object holds no elements; -1 when
    // the type or its object is unknown or the object is not an int object.
    int GetPresetLibrarySize(int typeId) const;
    int GetSpeakerLibrarySize(int typeId) const;
    // Whether a slot list's device type (its head's name and id) is the main
    // type of the kind; a mismatch is shown in an exclamation box.
    bool LibMixerPresetMatches(const std::string& typeName, int typeId) const;
    bool LibMixerSpeakerMatches(const std::string& typeName, int typeId) const;

    // The parts of one side of a tab.
    DeviceObjectMap& Library(bool speaker, bool main);
    MixerList& List(bool speaker, bool main);
    MixerInfoPane& Pane(bool speaker, bool main);
    const DeviceObjectMap& Library(bool speaker, bool main) const;
    const MixerList& List(bool speaker, bool main) const;
    const MixerInfoPane& Pane(bool speaker, bool main) const;

    // --- opening: the type selectors and the real devices ------------------------
    // The types of each kind the user may build libraries of, from the
    // product table in its order: "Unknown" and "TestGUI" never; presets at
    // the manufacturer level, with the user's preset setting or for a
    // SuperUser type; speakers likewise, and only the speaker library types.
    static LibraryTypeLists MixerTypeLists(const std::vector<LibraryProduct>& products, const LibraryAccess& access);
    // Empties both type selectors, lists the types and selects the first.
    void FillLibTypeLists(const std::vector<LibraryProduct>& products, const LibraryAccess& access);
    // Where the device panes find devices and read their libraries (set once
    // by the main window; none: no device is listed).
    void SetDeviceSource(MixerDeviceSource* source) { deviceSource_ = source; }
    // Empty the device pane of the kind and list the real devices (speaker:
    // those that keep a speaker library), or the placeholder entry.
    void FillPresetDeviceList();
    void FillSpeakerDeviceList();
    // The device pane's selection changed: reads the chosen device's library
    // into the auxiliary library of the kind when the device is of the main
    // type. Refused while a read of any device runs.
    void LibMixerPresetDeviceDropCB();
    void LibMixerSpeakerDeviceDropCB();
    bool IsDeviceReadRunning() const { return deviceReadRunning_; }
    // Whether a device type id is one of the speaker library types.
    static bool IsMixerSpeakerType(int typeId);

    // --- state -----------------------------------------------------------------
    DeviceObjectMap mainPresetLibrary;
    DeviceObjectMap secondPresetLibrary;
    DeviceObjectMap mainSpeakerLibrary;
    DeviceObjectMap secondSpeakerLibrary;
    MixerType mainPresetType;
    MixerType mainSpeakerType;

    MixerList PresetArrayLeft;
    MixerList PresetArrayRight;
    MixerList SpeakerArrayLeft;
    MixerList SpeakerArrayRight;
    MixerInfoPane LibMixerPresetLeft;
    MixerInfoPane LibMixerPresetRight;
    MixerInfoPane LibMixerSpeakerLeft;
    MixerInfoPane LibMixerSpeakerRight;
    MixerDevicePane LibMixerPresetDeviceRight;
    MixerDevicePane LibMixerSpeakerDeviceRight;
    MixerTypeSelector selectPresetLibType;
    MixerTypeSelector selectSpeakerLibType;

    // Told after an operation changed the state the window shows.
    std::function<void()> WhenShow;

    const LibraryContext& Context() const { return context_; }
    LibraryMixerPrompts& Prompts() const { return prompts_; }

    // --- importing files and copying slots into the libraries ------------------
    // What the imports take from the program around the mixer: whether the
    // product table has a device type of that name and id, and the main
    // window's progress display.
    struct ImportHost {
        std::function<bool(const std::string& productName, int type)> productInstalled;
        std::function<void(int total, const std::string& text)> showProgress;
        std::function<void(int pos, int total, const std::string& text)> setProgress;
        std::function<void()> closeProgress;
    };
    ImportHost importHost;

    // The import buttons: a library file into one side of a tab; a preset
    // (speaker) file copied into every empty, unnamed slot of the main library.
    void ImportLibraryFileLibMixer(bool main, bool speaker);
    void ImportPresetFileLibMixer();
    void ImportSpeakerFileLibMixer();
    // A library text into one side: 0 done; -1 no library, or a slot number
    // outside the side's slots; -2 the type is not installed, is not the main
    // type (auxiliary side) or a slot list has no number; -3 no object list of
    // the type. The main side takes the library whole or not at all.
    int ImportPresetLibMixerCB(const std::string& library, bool main, bool speaker);
    // Library files: -1 empty, unreadable or refused at this level, else the
    // text's result.
    int ReadPresetLibFileForLib(const std::filesystem::path& path, bool main);
    int ReadSpeakerLibFileForLib(const std::filesystem::path& path, bool main);
    // One file into a main slot: 0 done (also past the last slot); -1 empty,
    // unreadable or refused at this level; -3 no valid object list; -4 another
    // device type.
    int ReadPresetFileForLib(const std::filesystem::path& path, int slot);
    int ReadSpeakerFileForLib(const std::filesystem::path& path, int slot);
    // A device-setting file into slot 0: 0 done or refused by the type check;
    // -1 and -3 as above.
    int ReadSettingFileForLib(const std::filesystem::path& path);
    // Rows dragged onto the main list at `row`: their slot numbers and names,
    // from the main list itself or from the auxiliary one.
    void WriteDropPresetMixerLeft(const std::vector<int>& numbers, const std::vector<std::string>& names, int row,
                                  bool fromMain);
    void WriteDropSpeakerMixerLeft(const std::vector<int>& numbers, const std::vector<std::string>& names, int row,
                                   bool fromMain);

private:
    // The text of a file of a kind, deciphered when its name ends with the
    // enciphered extension (exactly); a plain file is read at the manufacturer
    // level only. 0; -1 empty or unreadable; -2 a plain file refused.
    int ReadMixerFile(const std::filesystem::path& path, const char* encExt, std::string& text) const;
    // The box telling why a chosen file was not read.
    void ShowReadFailure(int result) const;
    int ImportLibraryText(const std::string& library, bool main, bool speaker);
    int ReadSlotFile(const std::filesystem::path& path, int slot, bool speaker, bool setting);
    std::optional<ObjectList> ReadSlotList(const std::string& text, bool speaker) const;
    void ImportDefaultFile(bool speaker);
    void WriteDrop(const std::vector<int>& numbers, const std::vector<std::string>& names, int row, bool fromMain,
                   bool speaker);

private:
    int SlotCount(int typeId, bool speaker) const;
    void SetMixerLib(bool speaker, bool main);
    void NewLibraries(bool speaker);
    void Rename(bool speaker);
    bool Matches(bool speaker, const std::string& typeName, int typeId) const;
    void Shown() const;

    LibraryContext context_;
    LibraryMixerPrompts& prompts_;

    // --- opening and device reads (LibraryMixerDevices.cpp) -----------------------
    void FillDeviceList(bool speaker);
    void ReadDeviceLibrary(bool speaker);
    MixerDeviceSource* deviceSource_ = nullptr;
    bool deviceReadRunning_ = false;
    // The entry last chosen in each device pane, put back when a choice is
    // refused.
    int presetChosen_ = -1;
    int speakerChosen_ = -1;
    // Counts the resets, so that a read the mixer's closing overtook is dropped.
    unsigned resets_ = 0;
};
