// The library editor's reader of whole preset and speaker libraries: a file
// from anyone, deciphered or not, parsed over the type's template, checked
// entry by entry, old libraries upgraded. Whatever the bytes, the tables keep
// their rows and every row keeps its library entry.
#include "FuzzSeeds.h"

#include "library/LibraryEditor.h"
#include "model/ObjectXml.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class SilentPrompts : public LibraryPrompts {
public:
    void Exclamation(const std::string&) override {}
    void PromptOK(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return false; }
    std::optional<std::filesystem::path> ChooseFile(const LibraryFileSpec&) override { return std::nullopt; }
    void SetStatus(const std::string&, int, int) override {}
};

const DeviceObjectMap& Templates()
{
    static const DeviceObjectMap lists = [] {
        std::ifstream in(std::string(VELTANO_DATA_DIR) + "/Veltano_NoDante.xml", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        DeviceObjectMap m;
        ParseObjectListFile(m, s.str(), 0xFFFFFFFFu, nullptr, true);
        return m;
    }();
    return lists;
}

const char* const kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><head><intern_version>";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string entry = "<objectlist><head><deviceinfo><type>120</type><name>Vorn44-SP</name></deviceinfo>"
                              "<comment>3,/p/a.cprs,a, b</comment><name>a</name></head><body>"
                              "<object id=\"5\" sid=\"14\" dtype=\"int\"><count>1</count><initial><int>25</int>"
                              "</initial></object></body></objectlist>";
    WriteSeedsIfAsked("library", {std::string("\x00", 1) + kHead + "LIB_A</intern_version><title>t</title>"
                                      "<version>3</version></head>" + entry + "</root>",
                                  std::string("\x04", 1) + kHead + "</intern_version></head>" + entry + entry + "</root>",
                                  std::string("\x01", 1) + kHead + "SPKLIB_A</intern_version></head>" + entry + "</root>"});
    Templates();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // First byte: bit 0 speaker library, bit 1 user level (the file is
    // deciphered), bit 2 an old library's speaker types present.
    const std::uint8_t mode = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    SilentPrompts prompts;
    LibraryContext context;
    context.isDebugMode = [] { return false; };
    context.isManufacturerMode = [mode] { return (mode & 2) == 0; };
    context.fileKey = [] { return std::string("VEXMORNVeltano Sample"); };
    context.programFolder = [] { return std::filesystem::path("/nonexistent"); };
    context.templates = [] { return &Templates(); };
    LibraryEditor editor(context, prompts);
    editor.AddPresetType(120, "Vorn44-SP");
    if ((mode & 1) || (mode & 4))
        editor.AddSpeakerType(120, "Vorn44-SP");
    const int kind = (mode & 1) ? LIB_SPEAKER : LIB_PRESET;
    const size_t presetRows = editor.PresetTab().rows.size();
    const size_t speakerRows = editor.SpeakerTab().rows.size();
    editor.LoadLibData(kind == LIB_SPEAKER ? "fuzz.slb" : "fuzz.dlb", bytes, kind);
    if (editor.PresetTab().rows.size() != presetRows || editor.SpeakerTab().rows.size() != speakerRows ||
        editor.PresetLib.GetCount() != static_cast<int>(presetRows) ||
        editor.SpeakerLib.GetCount() != static_cast<int>(speakerRows) + 1 || editor.SpeakerLib[static_cast<int>(speakerRows)].GetCount() != 0)
        __builtin_trap();
    return 0;
}
