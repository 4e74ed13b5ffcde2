#pragma once
// The library editor's data and operations without a window: one preset
// library and one speaker library of a device type, slot by slot, filled from
// single object-list files or whole library files, and written to a chosen file
// or as the type's default library under the installation.
//
// Slots. P presets and S speakers, from the type's template objects (5, 4) and
// (5, 5). The preset table has P + 1 rows (row 0 the device setting, row r
// slot r); the speaker table has S rows, row r slot P + 1 + r. Row i of a table
// and entry i of its library map always belong together: every operation
// changes both or neither (the speaker map has one more entry than rows, never
// filled).
//
// Files. A reader deciphers a file whose name ends with the kind's enciphered
// extension; below the manufacturer level only enciphered files are the user's,
// so every file is deciphered there. A writer enciphers below the debug level
// and plain text at it, and the name it writes always carries the extension of
// what it holds, so the file is read back the way it was written. Every file is
// written whole (a temporary beside it renamed into place) and a failed write
// is reported with its path.

#include "library/LibraryPrompts.h"
#include "model/DeviceObjectMap.h"

#include <climits>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the editor takes from the program around it.
struct LibraryContext {
    std::function<bool()> isDebugMode;
    std::function<bool()> isManufacturerMode;
    // The run-time file key of the file cipher.
    std::function<std::string()> fileKey;
    // The folder of the installation ("Products/<type>" lies under it).
    std::function<std::filesystem::path()> programFolder;
    // The device-type templates, one list per type id; read only.
    std::function<const DeviceObjectMap*()> templates;
};

// One row of a tab's device-type list: the type id ("key", Null counts as 99)
// and the type name ("model").
struct LibraryType {
    static constexpr int Null = INT_MIN;
    int key = Null;
    std::string model;
};

// One row of a slot table, as its cells show it.
struct LibrarySlotRow {
    std::string label; // "#": "STP" or the slot number
    std::string name;
    std::string path;
    std::string comment;
};

// One tab: its device-type list, its slot table and its library head fields.
struct LibraryTab {
    std::vector<LibraryType> types;
    int selected = -1;
    std::vector<LibrarySlotRow> rows;
    std::string title = "libname";
    std::optional<int> version = 0; // empty field: nothing
    std::string comment;
    std::string actversion;

    bool HasTypes() const { return !types.empty(); }
};

enum LibraryKind : int { LIB_PRESET = 0, LIB_SPEAKER = 1 };

// The name a file of a kind is written under: the extension of what it holds
// (plainExt, or encExt when enciphered). A name with the other form's
// extension has it replaced; any other name gets the extension added.
std::filesystem::path NameForContent(const std::filesystem::path& path, const std::string& plainExt,
                                     const std::string& encExt, bool enciphered);

class LibraryEditor {
public:
    // Largest library or slot file read, and most slots of either kind.
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;
    static constexpr int kMaxSlots = 1000;

    LibraryEditor(LibraryContext context, LibraryPrompts& prompts);

    // --- device-type lists and tables --------------------------------------
    // Adds a type to a tab's list; the first one added becomes selected.
    void AddPresetType(int key, const std::string& model);
    void AddSpeakerType(int key, const std::string& model);
    // Selects a row of a tab's list; another row than before clears the tab.
    void SelectPresetType(int row);
    void SelectSpeakerType(int row);
    // Empties the library and rebuilds its table for the selected type.
    void ClearPresetLib();
    void ClearSpeakerLib();
    void ClearPresetSlot(int row);
    void ClearSpeakerSlot(int row);
    // Whether any slot of a tab's library holds objects (what a change of
    // the device type would discard).
    bool HasFilledSlots(int kind) const;

    // The values of a template object: their number, -2 while the preset
    // type list is empty, -1 when the type, the object or its values are missing.
    int GetObjectTemplateValue(int type, int id, int sid, std::vector<int>& values) const;

    // --- whole libraries ------------------------------------------------------
    // Ask for a library file and load it into the table.
    void LoadPresetLib();
    void LoadSpeakerLib();
    // The same for a file already chosen.
    void LoadPresetLibFile(const std::filesystem::path& path);
    void LoadSpeakerLibFile(const std::filesystem::path& path);
    // The same for the bytes of a file of that name (as read, enciphered or not).
    void LoadLibData(const std::filesystem::path& name, const std::string& bytes, int kind);
    // Writes a library: 1 written, -1 the write failed, 0 nothing to write
    // (empty type list or a wrong kind). `written` gets the name written to
    // (the path with the extension of what it holds), `error` the reason of a
    // failed write naming the path.
    int SaveLib(const std::filesystem::path& path, int kind, std::filesystem::path* written = nullptr,
                std::string* error = nullptr);
    // To a chosen file (ask) or to the default location, with the outcome shown.
    // The default location is written only after the user agreed where it
    // replaces an installed default library (kept beside it as ".bak", or
    // ".bak2" and on when that exists) or where the library holds nothing.
    void StoreLib(int kind, bool ask);
    static constexpr int kMaxBackups = 99;
    // The first free backup name of a file, empty when all are taken.
    static std::filesystem::path BackupNameFor(const std::filesystem::path& file);
    void StorePresetLib(bool ask) { StoreLib(LIB_PRESET, ask); }
    void StoreSpeakerLib() { StoreLib(LIB_SPEAKER, true); }

    // --- single slot files ----------------------------------------------------
    // 0 imported; -1 empty or unreadable; -2 "Invalid XML"; -3 "Incompatible
    // Library type"; -4 "Incompatible device"; -5 no preset type; -10 no such
    // preset slot (below 1 or past the last row).
    int ImportPresetFile(const std::filesystem::path& path, int slot);
    int ImportSettingFile(const std::filesystem::path& path);
    // 0 imported; -1 no speaker type, no such row, empty, unreadable or
    // malformed (no message); -2 "Incompatible Library type"; -3 "Incompatible device".
    int ImportSpeakerFile(const std::filesystem::path& path, int row);
    void OpenPresetSlot(int row);
    void OpenSpeakerSlot(int row);
    // Files dropped in front of `line`: imported into consecutive rows; files
    // that would land past the last row are skipped with one message.
    void DropPresetFiles(int line, const std::vector<std::filesystem::path>& files);
    void DropSpeakerFiles(int line, const std::vector<std::filesystem::path>& files);
    void LoadDefaultPresets();
    void LoadDefaultSpeakers();
    void RebuildPresets();
    void ExportSpeaker(int row);

    // --- state ------------------------------------------------------------------
    const LibraryTab& PresetTab() const { return preset_; }
    const LibraryTab& SpeakerTab() const { return speaker_; }
    // The head fields and cells the user edits.
    LibraryTab& PresetTab() { return preset_; }
    LibraryTab& SpeakerTab() { return speaker_; }
    // Cell edits that keep the cells the user may not type into.
    void SetSlotName(int kind, int row, const std::string& name);
    void SetSlotComment(int kind, int row, const std::string& comment);

    // P and S of a type with the fallbacks: P 0 for the preset table; the
    // speaker numbering's P (24 when unknown); S 0 when unknown.
    int PresetRowsOf(int type) const;
    int SpeakerBaseOf(int type) const;
    int SpeakerRowsOf(int type) const;

    // The selected type id (Null gives 99) and name of a tab; -1 and empty without types.
    int SelectedType(int kind) const;
    std::string SelectedName(int kind) const;

    DeviceObjectMap PresetLib;
    DeviceObjectMap SpeakerLib;

private:
    bool Debug() const { return context_.isDebugMode && context_.isDebugMode(); }
    bool Manufacturer() const { return context_.isManufacturerMode && context_.isManufacturerMode(); }
    std::string FileKey() const { return context_.fileKey ? context_.fileKey() : std::string(); }
    const ObjectList* TemplateOf(int type) const;
    int FirstTemplateValue(int type, int sid) const;

    // Reads a file of a kind: the bytes, deciphered as the name and level say;
    // false when it cannot be read, is empty or cannot be deciphered.
    bool ReadKindFile(const std::filesystem::path& path, const std::string& encExt, std::string& text) const;
    bool DecipherKind(const std::filesystem::path& path, const std::string& bytes, const std::string& encExt,
                      std::string& text) const;
    // Enciphers below the debug level and writes atomically to `path` with the
    // extension of what it holds; false with `error` naming the path.
    bool WriteKindFile(const std::filesystem::path& path, const std::string& plainExt, const std::string& encExt,
                       std::string text, std::filesystem::path* written, std::string* error) const;

    int ImportSlotFile(const std::filesystem::path& path, int kind, int row, const std::string& encExt);
    void LoadLibFile(const std::filesystem::path& path, int kind);
    void UpgradeOldPresetEntry(ObjectList& entry, int slot, int p1) const;
    std::optional<std::filesystem::path> ChooseSlotFile(int kind, bool setting);
    void DropFiles(int kind, int line, const std::vector<std::filesystem::path>& files);
    void LoadDefaults(int kind);
    // Asks before a default store that replaces an installed library or
    // stores an empty one, and keeps the replaced file (its copy's name in
    // backup); false: store nothing.
    bool ConfirmDefaultStore(int kind, const std::filesystem::path& path, std::filesystem::path& backup);

    LibraryContext context_;
    LibraryPrompts& prompts_;
    LibraryTab preset_;
    LibraryTab speaker_;
};
