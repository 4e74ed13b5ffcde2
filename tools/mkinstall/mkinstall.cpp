// mkinstall: writes what the sample installation holds beside its object
// lists: a default preset library (and, for the types that keep speakers, a
// default speaker library) for some device types under Products/<type>/, and
// two firmware images with their configuration files under Firmware/.
//
//   mkinstall DATA_DIR
//
// The libraries are written by the library editor's own writer, enciphered
// under the run-time key of the sample's manufacturer, exactly as a user at
// the manufacturer level stores a default library, and in plain form as the
// debug level stores and reads them; the configurations by
// FirmwareConfig::Store. Run it after the object lists change and commit the
// result.

#include "foundation/AtomicFile.h"
#include "foundation/FirmwareConfig.h"
#include "foundation/SecretSettings.h"
#include "library/LibraryEditor.h"
#include "model/LibraryFolder.h"
#include "model/ObjectXml.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kManufacturerName = "Veltano Sample";

class NoPrompts : public LibraryPrompts {
public:
    void Exclamation(const std::string& text) override { std::fprintf(stderr, "mkinstall: %s\n", text.c_str()); }
    void PromptOK(const std::string& text) override { std::fprintf(stderr, "mkinstall: %s\n", text.c_str()); }
    bool AskYesNo(const std::string&) override { return true; }
    std::optional<fs::path> ChooseFile(const LibraryFileSpec&) override { return std::nullopt; }
    void SetStatus(const std::string&, int, int) override {}
};

bool ReadText(const fs::path& path, std::string& text)
{
    if (LoadFileBounded(path, text, std::size_t{64} << 20))
        return true;
    std::fprintf(stderr, "mkinstall: cannot read %s\n", path.string().c_str());
    return false;
}

// The per-type lists as the program's loader leaves them: each type's objects
// with the shared internal objects added.
bool LoadTemplates(const fs::path& data, DeviceObjectMap& out)
{
    std::string types, virt;
    if (!ReadText(data / "Veltano_NoDante.xml", types) || !ReadText(data / "virtobj.xml", virt))
        return false;
    DeviceObjectMap typeLists, virtLists;
    if (ParseObjectListFile(typeLists, types, 0xFFFFFFFFu, nullptr, true) != 0 ||
        ParseObjectListFile(virtLists, virt, 0xFFFFFFFFu, nullptr, true) != 0)
        return false;
    for (int i = 0; i < typeLists.GetCount(); ++i) {
        auto list = std::make_unique<ObjectList>(typeLists[i]);
        if (virtLists.GetCount() > 0)
            for (int k = 0; k < virtLists[0].GetCount(); ++k)
                if (!list->Find(virtLists[0].GetKey(k)))
                    list->AddObject(virtLists[0].GetKey(k), virtLists[0][k].Clone());
        out.Add(typeLists.GetKey(i), std::move(list));
    }
    return true;
}

struct LibrarySpec {
    int type;
    const char* name;
    bool speakers;
};

// The library names and numbers the sample devices report ((9, 9) "FACTORY01",
// (9, 6) "SPEAKERS01"), so a fresh emulated device holds the current library.
constexpr LibrarySpec kLibraries[] = {
    {112, "Vorn24", false},
    {120, "Vorn44-SP", true},
    {125, "Trux8.0", false},
};
constexpr int kFilledSlots = 4;

bool WriteLibrary(LibraryEditor& editor, const DeviceObjectMap& templates, const fs::path& data, const LibrarySpec& s,
                  int kind)
{
    const bool speakers = kind == LIB_SPEAKER;
    LibraryTab& tab = speakers ? editor.SpeakerTab() : editor.PresetTab();
    DeviceObjectMap& lib = speakers ? editor.SpeakerLib : editor.PresetLib;
    const ObjectList* templ = templates.Find(static_cast<uint32_t>(s.type));
    if (!templ)
        return false;
    const int first = speakers ? 0 : 1; // preset row 0 is the device setting
    const int base = speakers ? editor.SpeakerBaseOf(s.type) : 0;
    for (int r = first; r < first + kFilledSlots && r < static_cast<int>(tab.rows.size()); ++r) {
        ObjectList entry = *templ;
        entry.type = s.type;
        entry.name = s.name;
        lib[r] = std::move(entry);
        const int n = speakers ? r + 1 : r;
        const std::string title = std::string(speakers ? "Speaker " : "Factory ") + std::to_string(n);
        editor.SetSlotName(kind, r, title);
        tab.rows[static_cast<size_t>(r)].path = std::string("factory/") + s.name + (speakers ? "_spk" : "_") +
                                                std::to_string(base + r) + (speakers ? ".cspk" : ".cprs");
        editor.SetSlotComment(kind, r, "sample " + title);
    }
    tab.title = speakers ? "SPEAKERS" : "FACTORY";
    tab.version = 1;
    tab.comment = std::string("sample default library of ") + s.name;
    const fs::path folder = LibraryFolder(data, s.name);
    fs::path written;
    std::string error;
    if (folder.empty() || editor.SaveLib(folder / s.name, kind, &written, &error) != 1) {
        std::fprintf(stderr, "mkinstall: %s\n", error.c_str());
        return false;
    }
    std::printf("mkinstall: wrote %s\n", written.string().c_str());
    return true;
}

struct ImageSpec {
    const char* title;
    int version, revision;
};

// One image for the module every sample device reports, one named after a
// device type's DSP module so the overview shows it.
constexpr ImageSpec kImages[] = {{"DSP-CORE-2", 2, 14}, {"Trux8.0", 2, 14}};

bool WriteFirmware(const fs::path& data)
{
    const fs::path folder = data / FirmwareFolderName;
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (const ImageSpec& i : kImages) {
        // A recognisable image body; the updater checks it against the checksum.
        std::string image = std::string("VELTANO-SAMPLE-IMAGE ") + i.title + " V" + std::to_string(i.version) + "." +
                            std::to_string(i.revision) + "\n";
        image.resize(4096, '\xFF');
        const std::string imageName = std::string(i.title) + ".bin";
        std::string error;
        if (!SaveFileAtomic(folder / imageName, image, &error)) {
            std::fprintf(stderr, "mkinstall: %s\n", error.c_str());
            return false;
        }
        FirmwareConfig cfg(FirmwareConfig::READER_MAIN);
        cfg.DSPVersion = 1;
        cfg.Filename = imageName;
        cfg.Inputs = 2;
        cfg.Outputs = 4;
        cfg.Checksum = ComputeChecksum(image);
        cfg.FwVersion = i.version;
        cfg.FwRevision = i.revision;
        const fs::path cfgPath = folder / (std::string(i.title) + ".cfg");
        if (!cfg.Store(cfgPath, &error)) {
            std::fprintf(stderr, "mkinstall: %s\n", error.c_str());
            return false;
        }
        FirmwareConfig back(FirmwareConfig::READER_MAIN);
        if (back.Load(cfgPath) != 0 || back.Filename != imageName || back.FwRevision != i.revision) {
            std::fprintf(stderr, "mkinstall: %s does not read back\n", cfgPath.string().c_str());
            return false;
        }
        std::printf("mkinstall: wrote %s and %s\n", (folder / imageName).string().c_str(), cfgPath.string().c_str());
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: mkinstall DATA_DIR\n");
        return 2;
    }
    const fs::path data = argv[1];
    auto settings = std::make_shared<SecretSettings>(SecretSettings::LoadFrom(data / "veltano.ini"));
    SecretSettings::Install(settings);
    DeviceObjectMap templates;
    if (!LoadTemplates(data, templates)) {
        std::fprintf(stderr, "mkinstall: the object lists of %s do not parse\n", data.string().c_str());
        return 1;
    }
    const std::string key = settings->RuntimeFileKey(kManufacturerName);
    NoPrompts prompts;
    // Each library twice: enciphered for the user levels and plain for the
    // debug level, as the installation's object files are.
    for (const bool plain : {false, true})
        for (const LibrarySpec& s : kLibraries) {
            LibraryContext c;
            c.isDebugMode = [plain] { return plain; };
            c.isManufacturerMode = [] { return true; };
            c.fileKey = [key] { return key; };
            c.programFolder = [data] { return data; };
            c.templates = [&templates] { return &templates; };
            LibraryEditor editor(c, prompts);
            editor.AddPresetType(s.type, s.name);
            editor.AddSpeakerType(s.type, s.name);
            editor.ClearPresetLib();
            editor.ClearSpeakerLib();
            if (!WriteLibrary(editor, templates, data, s, LIB_PRESET))
                return 1;
            if (s.speakers && !WriteLibrary(editor, templates, data, s, LIB_SPEAKER))
                return 1;
        }
    return WriteFirmware(data) ? 0 : 1;
}
