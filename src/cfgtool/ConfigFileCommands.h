#pragma once
// The configuration tool's file commands: choosing a firmware image and taking
// its checksum, storing and loading the firmware configuration file, and
// enciphering XML files. The window hands in its fields as a ConfigForm and
// shows what comes back; dialogs go through ToolPrompts.

#include "cfgtool/ToolPrompts.h"
#include "foundation/FirmwareConfig.h"

#include <filesystem>
#include <string>

struct ConfigForm {
    std::string binaryFileName; // BINARYFILENAME
    std::string checksumText;   // FWCHECKSUM
    int fwVersion = 0;
    int fwRevision = 0;
    int dspVersion = 6;
    int nrInput = 15;
    int nrOutput = 3;
    int moduleType = 3;
    int displayType = 7;
};

class ConfigFileCommands {
public:
    static const FileType kImageType;
    static const FileType kConfigType;
    static const FileType kXmlType;

    explicit ConfigFileCommands(ToolPrompts& prompts);

    // Loads the image, keeps its checksum and shows it; the image's length (0
    // for a missing or empty file, which changes nothing).
    std::size_t ComputeBinaryChecksum(const std::string& path, ConfigForm& form);
    bool OnSelectBinary(ConfigForm& form);
    bool OnStoreConfig(ConfigForm& form);
    bool OnLoadConfig(ConfigForm& form);
    bool OnCryptXml();

    // Where an enciphered XML file goes: "name.xml" becomes "name.cxml", any other name gets ".cxml" appended.
    static std::string CxmlPath(const std::string& xmlPath);

    // Last directory of every file dialog of the tool (the window state in data.dat).
    std::string lastDirectory;
    int imageChecksum = 0;
    bool imageChecked = false;
    FirmwareConfig configuration{FirmwareConfig::READER_CFGTOOL};

private:
    void Remember(const std::string& chosen);
    // Offers to copy the image into the folder of the stored configuration,
    // where the firmware update looks for it; false when that copy failed.
    bool KeepImageBeside(const std::string& imagePath, const std::filesystem::path& folder);

    ToolPrompts& prompts_;
};
