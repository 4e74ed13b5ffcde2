#pragma once
// What the installation holds: the default preset and speaker library of each
// device type (Products/<type>/<type>.cdlb, .cslb) and the firmware images of
// the DSP modules (Firmware/*.cfg beside their images). Read once at start-up
// by Refresh; from then on the tables are the program's reference of what is
// current, read by the device handlers, the overview, the scan dialogs'
// update question and the updater.
//
// Threads. Refresh runs on the start-up worker and builds a complete set of
// tables aside; only then is it published, once, through an atomic pointer.
// Readers on any thread see either nothing (before start-up ends) or the
// whole set, and take no lock: the published tables never change again. A
// second Refresh is refused, so a pointer a reader holds stays valid for the
// life of the object.
//
// Firmware keys are the images' file titles in upper case; every lookup
// upper-cases its key too, so "Vorn24" and "VORN24" find the same image.

#include "discovery/ScanDialogRules.h"
#include "foundation/DeviceInfo.h"
#include "model/DeviceObjectMap.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One firmware image as its configuration file describes it.
struct FirmwareImage {
    std::string CfgFile;  // the configuration's file name, without folder
    std::string Filename; // the image file name as the configuration gives it
    int FwVersion = 0;
    int FwRevision = 0;
};

// One listed file.
struct FileEntry {
    std::string Name;
    std::int64_t Length = 0;
    std::filesystem::file_time_type Time{};
};

// One row of the overview grid, as its cells show it.
struct LibraryOverviewRow {
    std::string number, deviceType, type;
    std::string presetLibrary, presetVersion;
    std::string speakerLibrary, speakerVersion;
    std::string firmwareVersion;
    bool hasPreset = false, hasSpeaker = false, hasFirmware = false;
};

// What the scans take from the program around them.
struct LibraryInfoContext {
    std::function<bool()> isDebugMode;
    // The run-time file key the installed libraries are enciphered with.
    std::function<std::string()> fileKey;
    std::function<std::filesystem::path()> programFolder;
    // The product table in order: (product name, type id).
    std::function<std::vector<std::pair<std::string, int>>()> products;
    // Runs fn with the device-type templates (one list per type id), under
    // whatever lock guards them.
    std::function<void(const std::function<void(const DeviceObjectMap&)>&)> withTemplates;
    std::function<std::string(int type)> dspTypeName;
    // An information box; from the start-up worker it is shown on the GUI thread.
    std::function<void(const std::string&)> information;
};

class LibraryInfoC : public scandialog::VersionCheck {
public:
    // At most this many configuration files are read per scan.
    static constexpr int kMaxFirmwareFiles = 200;

    // Name-ordered tables that keep their keys unique.
    template <class V> using Table = std::vector<std::pair<std::string, V>>;

    struct Tables {
        Table<std::unique_ptr<DeviceObjectMap>> PresetLibraries;
        Table<std::unique_ptr<DeviceObjectMap>> SpeakerLibraries;
        Table<FirmwareImage> FirmwareImages;
        int OldPresetLibraryCount = 0;
        int OldSpeakerLibraryCount = 0;
        // Files that could not be deciphered or parsed: not old, just broken.
        int UnreadablePresetLibraryCount = 0;
        int UnreadableSpeakerLibraryCount = 0;
        int firmwareScan = 0; // ScanFirmware's result
        std::vector<LibraryOverviewRow> rows;
    };

    explicit LibraryInfoC(LibraryInfoContext context = {});
    ~LibraryInfoC() override;
    LibraryInfoC(const LibraryInfoC&) = delete;
    LibraryInfoC& operator=(const LibraryInfoC&) = delete;

    // Before Refresh, on the thread that runs it.
    void SetContext(LibraryInfoContext context) { context_ = std::move(context); }

    // Scans both library kinds and the firmware folder, builds the overview
    // rows and publishes the tables; 0. A second call does nothing and gives -1.
    int Refresh();
    bool IsRefreshed() const { return published_.load(std::memory_order_acquire) != nullptr; }

    // The scans on a table set of the caller's (Refresh runs them in order).
    int ScanDefaultLibraries(Tables& t) const;
    int ScanDefaultSpeakerLibraries(Tables& t) const;
    // 0 after a scan, -1 when the folder cannot be listed (table unchanged).
    int ScanFirmware(Tables& t) const;
    int ScanFirmware(const std::filesystem::path& folder, Table<FirmwareImage>& images) const;

    // Lists folder: files matching a pattern of the list (separated by ';', ','
    // or blanks; '*' and '?' wildcards; case ignored) and sub-folders, each
    // keyed by its lower-case name and ordered by name. Sub-folders are listed,
    // never searched. False when the folder cannot be listed.
    static bool FetchDir(const std::string& patterns, const std::filesystem::path& folder, Table<FileEntry>& files,
                         Table<std::string>& folders);

    // The device's states: preset, speaker, firmware; 0 nothing to compare,
    // 1 current, 2 another one. Always 0.
    int CheckVersion(const DeviceInfo& info, int& preset, int& speaker, int& firmware) const;
    void CheckVersion(const DeviceInfo& info, int states[3]) override;

    bool HasPresetLibrary(const std::string& typeName) const { return FindPresetLibrary(typeName) != nullptr; }
    bool HasSpeakerLibrary(const std::string& typeName) const { return FindSpeakerLibrary(typeName) != nullptr; }
    const DeviceObjectMap* FindPresetLibrary(const std::string& typeName) const;
    const DeviceObjectMap* FindSpeakerLibrary(const std::string& typeName) const;
    // The image under the upper-case form of name, or null.
    const FirmwareImage* FindFirmware(const std::string& name) const;
    // The image a device is compared with and updated to. A module type takes
    // the image named after its DSP type when there is one; otherwise the
    // image of the DSP module the device reports. Several products share one
    // module, so a product's type name often names no image while the module
    // the device runs does.
    struct DeviceFirmware {
        const FirmwareImage* image = nullptr;
        std::string key;     // the table key it was found under
        bool byType = false; // found through the DSP type name
    };
    DeviceFirmware FindDeviceFirmware(const DeviceInfo& info) const;

    // The published tables; empty ones before Refresh.
    const Tables& Get() const;

private:
    int ScanLibraries(Tables& t, bool speakers) const;

    LibraryInfoContext context_;
    std::unique_ptr<Tables> owned_;
    std::atomic<const Tables*> published_{nullptr};
    std::atomic<bool> refreshing_{false};
};
