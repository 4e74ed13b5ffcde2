#include "cfgtool/ConfigFileCommands.h"

#include "cfgtool/ModuleIdentity.h"
#include "foundation/AtomicFile.h"
#include "foundation/Log.h"

#include <filesystem>

namespace fs = std::filesystem;

const FileType ConfigFileCommands::kImageType{"Firmware files", "*.bin", "bin"};
const FileType ConfigFileCommands::kConfigType{"Firmware config files", "*.cfg", "cfg"};
const FileType ConfigFileCommands::kXmlType{"XML files", "*.xml", "xml"};

namespace {
// Firmware images of a DSP module are a few MiB; anything far larger is not one.
constexpr std::size_t kMaxImage = std::size_t(256) << 20;
constexpr std::size_t kMaxXml = std::size_t(64) << 20;
} // namespace

ConfigFileCommands::ConfigFileCommands(ToolPrompts& prompts) : prompts_(prompts) {}

void ConfigFileCommands::Remember(const std::string& chosen)
{
    lastDirectory = fs::path(chosen).parent_path().string();
}

std::size_t ConfigFileCommands::ComputeBinaryChecksum(const std::string& path, ConfigForm& form)
{
    std::string data;
    if (path.empty() || !LoadFileBounded(path, data, kMaxImage) || data.empty())
        return 0;
    imageChecksum = ComputeChecksum(data);
    form.checksumText = HexText(imageChecksum);
    imageChecked = true;
    return data.size();
}

bool ConfigFileCommands::OnSelectBinary(ConfigForm& form)
{
    const std::string path = prompts_.ChooseOpen(kImageType, lastDirectory);
    if (path.empty())
        return false;
    Remember(path);
    form.binaryFileName = path;
    return ComputeBinaryChecksum(path, form) > 0;
}

bool ConfigFileCommands::OnStoreConfig(ConfigForm& form)
{
    if (!imageChecked && ComputeBinaryChecksum(form.binaryFileName, form) == 0) {
        prompts_.ShowMessage("Binary can't be readen");
        return false;
    }
    const std::string path = prompts_.ChooseSave(kConfigType, lastDirectory);
    if (path.empty())
        return false;
    Remember(path);
    const auto cut = form.binaryFileName.find_last_of("/\\");
    configuration.Filename = cut == std::string::npos ? form.binaryFileName : form.binaryFileName.substr(cut + 1);
    configuration.Inputs = form.nrInput;
    configuration.Outputs = form.nrOutput;
    configuration.DSPVersion = form.dspVersion;
    configuration.ModuleType = form.moduleType;
    configuration.DisplayType = form.displayType;
    configuration.Checksum = imageChecksum;
    configuration.FwVersion = form.fwVersion;
    configuration.FwRevision = form.fwRevision;
    std::string error;
    if (!configuration.Store(path, &error)) {
        LogAt(LOG_WARNING, "VORN3Config::OnStoreConfig: " + error);
        prompts_.ShowMessage(error);
        return false;
    }
    return KeepImageBeside(form.binaryFileName, fs::path(path).parent_path());
}

bool ConfigFileCommands::KeepImageBeside(const std::string& imagePath, const fs::path& folder)
{
    // A bare name (read from a configuration) names no file of its own.
    const fs::path image(imagePath);
    if (!image.has_parent_path() || configuration.Filename.empty())
        return true;
    const fs::path beside = folder / configuration.Filename;
    std::error_code ec;
    if (fs::equivalent(image, beside, ec))
        return true;
    std::string data, there;
    if (!LoadFileBounded(image.string(), data, kMaxImage) || data.empty()) {
        prompts_.ShowMessage("Binary can't be readen");
        return false;
    }
    const bool exists = fs::exists(beside, ec);
    if (exists && LoadFileBounded(beside.string(), there, kMaxImage) && there == data)
        return true;
    // The configuration keeps only the image's name: the flashing tool and
    // the program's updater look for it in the configuration's folder.
    const std::string question = "The firmware image must lie beside the configuration file. Copy " + image.string() +
                                 " to " + folder.string() + "?" +
                                 (exists ? " The file " + beside.string() + " there is replaced." : std::string());
    // Declined, the configuration stays written: the user places the image.
    if (!prompts_.AskYesNo(question))
        return true;
    std::string error;
    if (!SaveFileAtomic(beside, data, &error)) {
        LogAt(LOG_WARNING, "VORN3Config::OnStoreConfig: " + error);
        prompts_.ShowMessage(error);
        return false;
    }
    return true;
}

bool ConfigFileCommands::OnLoadConfig(ConfigForm& form)
{
    const std::string path = prompts_.ChooseOpen(kConfigType, lastDirectory);
    if (path.empty())
        return false;
    Remember(path);
    if (configuration.Load(path) != 0) {
        prompts_.ShowMessage("Error on reading config file");
        return false;
    }
    form.nrInput = configuration.Inputs;
    form.nrOutput = configuration.Outputs;
    form.dspVersion = configuration.DSPVersion;
    form.moduleType = configuration.ModuleType;
    form.displayType = configuration.DisplayType;
    form.fwVersion = configuration.FwVersion;
    form.fwRevision = configuration.FwRevision;
    imageChecksum = configuration.Checksum;
    form.checksumText = HexText(imageChecksum);
    form.binaryFileName = configuration.Filename;
    return true;
}

std::string ConfigFileCommands::CxmlPath(const std::string& xmlPath)
{
    const std::string ext = ".xml";
    if (xmlPath.size() > ext.size() && xmlPath.compare(xmlPath.size() - ext.size(), ext.size(), ext) == 0)
        return xmlPath.substr(0, xmlPath.size() - ext.size()) + ".cxml";
    return xmlPath + ".cxml";
}

bool ConfigFileCommands::OnCryptXml()
{
    const std::string path = prompts_.ChooseOpen(kXmlType, lastDirectory);
    if (path.empty())
        return false;
    Remember(path);
    std::string data;
    if (!LoadFileBounded(path, data, kMaxXml)) {
        prompts_.ShowMessage("Can't read file " + path);
        return false;
    }
    // The cipher has nothing to work on; an empty .cxml would only look like a result.
    if (data.empty()) {
        prompts_.ShowMessage("The XML file is empty: " + path);
        return false;
    }
    const std::string out = CxmlPath(path);
    std::error_code ec;
    if (fs::exists(out, ec) && !prompts_.AskYesNo("The file " + out + " exists. Replace it?"))
        return false;
    std::string error;
    if (!SaveFileAtomic(out, configuration.Encipher(data), &error)) {
        LogAt(LOG_WARNING, "VORN3Config::OnCryptXml: " + error);
        prompts_.ShowMessage(error);
        return false;
    }
    return true;
}
