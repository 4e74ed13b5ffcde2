#pragma once
// The user's settings of the main window that config.bin keeps between runs:
// the fields, their defaults, and their order in the file. The main window
// derives from it, so every field keeps its name there.
//
// config.bin is the framed stream of these fields, in this order:
//   1  file dialogs: the folders, then the history (each a count and texts)
//   2  AUTOUPDATE option          one byte: 0 unset, 1 off, 2 on
//   3  SYSTEMEDITABLE option      one byte, as above
//   4  systemSlots                count and texts, slot 1 first
//   5  defaultDeviceName          text
//   6  HideToolbar option         one byte, as above
//   7  range of the IP-range scan two texts: first, last address
//   8  runInWorker                one byte, always written as 0
//   9  changeIpAddress            text
//  10  userCanEditSpeakerLibrary  one byte
//  11  userCanEditPresetLibrary   one byte
//  12  mergeSpecialParameters     one byte
//  13  informUpdateRequired       one byte
//  14  informDevicesSameName      one byte
//  15  debugLevel                 32-bit integer
//  16  liteMode                   one byte
//  17  quick scan dialog          nothing
// The screen scale is not kept; it is 1.0 at every start.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class FramedStream;

// A settings option that may also never have been set.
enum class OptionValue : std::uint8_t { Unset = 0, Off = 1, On = 2 };

class UserSettings {
public:
    // What reading keeps of the file's lists and texts: far past what a user
    // makes (a path is at most a few thousand bytes, the lists hold what the
    // dialogs remember), so only a damaged or hostile file is cut, with a
    // log line; its cost stays in proportion to its size.
    static constexpr std::size_t MaxListEntries = 1000;
    static constexpr std::size_t MaxTextLength = 32768;

    // Reads or writes the fields in file order. After reading: runInWorker is
    // cleared and an empty default device name, or one beginning with a
    // blank, becomes "DEVICE". The same check runs after writing (it does not
    // change what was written).
    void Serialize(FramedStream& s);

    // Reads the file into these fields; a missing, truncated or foreign file
    // leaves every field as it was and answers false.
    bool LoadSettings(const std::filesystem::path& file);
    // Writes the file whole (temporary file renamed over it); on failure
    // *error names the path.
    bool StoreSettings(const std::filesystem::path& file, std::string* error) const;

    bool operator==(const UserSettings&) const = default;

    // File dialogs of the main window: the folders they were left in, the
    // latest first.
    std::vector<std::string> fileSelFolders;
    // Puts folder first among fileSelFolders (once), keeping the latest
    // RememberedFolders; an empty folder changes nothing.
    void RememberFileFolder(const std::string& folder);
    static constexpr std::size_t RememberedFolders = 16;
    std::vector<std::string> fileSelHistory;
    // "Enable &Automatic System Update".
    OptionValue autoUpdate = OptionValue::Unset;
    // "&User can edit settings".
    OptionValue systemEditable = OptionValue::Unset;
    // File path of each system shortcut slot, slot 1 first; kept as read (the
    // set-up pads the list to its slots).
    std::vector<std::string> systemSlots;
    std::string defaultDeviceName = "DEVICE";
    // "Hide Toolbar".
    OptionValue hideToolbar = OptionValue::Unset;
    // The range of the IP-range scan dialog.
    std::string scanFirstAddress = "192.168.1.0";
    std::string scanLastAddress = "192.168.1.50";
    bool runInWorker = false;
    // A proposed device address; read and written back unchanged.
    std::string changeIpAddress = "192.168.10.20";
    bool userCanEditSpeakerLibrary = false;
    bool userCanEditPresetLibrary = true;
    bool mergeSpecialParameters = false;
    bool informUpdateRequired = true;
    bool informDevicesSameName = false;
    // Becomes the process-wide debug level only when the manufacturer
    // settings are confirmed.
    int debugLevel = 4;
    bool liteMode = false;

private:
    void FixDefaultDeviceName();
};
