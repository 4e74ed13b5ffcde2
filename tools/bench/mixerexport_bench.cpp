// Exporting a 33-slot preset library from the library mixer (the check, the
// stamping of the head and the named slots, the object filter, the writer,
// the enciphering and the atomic write) against pugixml writing the same
// library text alone, in the same run. Prints figures.

#include "BenchUtil.h"

#include "library/LibraryMixer.h"
#include "model/ObjectKey.h"

#include <pugixml.hpp>

#include <cstdio>

namespace mixerexport_bench {

namespace {

constexpr int kSlots = 33;

class ExportPrompts : public LibraryMixerPrompts {
public:
    void Exclamation(const std::string& text) override { std::printf("box: %s\n", text.c_str()); }
    void PromptOK(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return true; }
    std::optional<std::filesystem::path> ChooseFile(const LibraryFileSpec&) override { return target; }
    void SetStatus(const std::string&, int, int) override {}
    void PromptOKTitled(const std::string&, const std::string&) override {}
    bool AskOkCancelTitled(const std::string&, const std::string&) override { return true; }
    bool RunRenameDialog(std::string&, int) override { return false; }
    int AskTitled(const std::string&, Icon, const std::string& text, const std::vector<std::string>&) override
    {
        std::printf("box: %s\n", text.c_str());
        return 1;
    }
    std::filesystem::path target;
};

} // namespace

int Main(int argc, char** argv)
{
    const std::string data = bench::DataDir(argc > 1 ? argv[1] : nullptr);
    DeviceObjectMap lists;
    ParseObjectListFile(lists, bench::ReadFile(data + "/Veltano_NoDante.xml"), 0xFFFFFFFFu, nullptr, true);
    int largest = -1;
    for (int i = 0; i < lists.GetCount(); ++i)
        if (largest < 0 || lists[i].GetCount() > lists[largest].GetCount())
            largest = i;
    if (largest < 0) {
        std::printf("no object lists in %s\n", data.c_str());
        return 1;
    }
    // The largest type, made a type of 33 preset slots.
    ObjectList& templ = lists[largest];
    if (auto* counts = templ.FindT<int>(ObjectKey::Make(5, 4)))
        counts->data = {kSlots - 1};
    templ.SetDirty(0xFFFFFFFFu, true);

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "mixerexport_bench";
    std::filesystem::create_directories(dir);
    ExportPrompts prompts;
    prompts.target = dir / "export.cdlb";
    LibraryContext context;
    context.isDebugMode = [] { return false; };
    context.fileKey = [] { return std::string("VEXMORNVeltano Sample"); };
    context.programFolder = [dir] { return dir; };
    context.templates = [&lists] { return &lists; };
    LibraryMixer mixer(std::move(context), prompts);
    mixer.mainPresetType = {templ.name, templ.type};
    mixer.SetMixerPresetLib(true);
    if (mixer.mainPresetLibrary.GetCount() != kSlots) {
        std::printf("the type gives %d slots, not %d\n", mixer.mainPresetLibrary.GetCount(), kSlots);
        return 1;
    }
    for (int s = 0; s < kSlots; ++s) {
        mixer.mainPresetLibrary[s] = templ;
        mixer.PresetArrayLeft.rows[static_cast<size_t>(s)].name = "slot" + std::to_string(s);
    }
    mixer.LibMixerPresetLeft.Info_Lib_Type = templ.name;
    mixer.LibMixerPresetLeft.Info_Lib_Name = "Bench";

    // The same library text, as a document pugixml writes by itself.
    pugi::xml_document doc;
    const std::string text = mixer.StampedLibraryText(false);
    if (!doc.load_buffer(text.data(), text.size())) {
        std::printf("the exported text does not parse\n");
        return 1;
    }
    const std::string plainFile = (dir / "pugixml.xml").string();

    constexpr int kRuns = 5;
    double exportMs = 0, pugiMs = 0, textMs = 0;
    for (int r = 0; r < kRuns; ++r) {
        const auto s0 = std::chrono::steady_clock::now();
        const std::string again = mixer.StampedLibraryText(false);
        textMs += bench::Ms(std::chrono::steady_clock::now() - s0);
        if (again.size() != text.size())
            std::printf("run %d: the text changed size\n", r);
        const auto t0 = std::chrono::steady_clock::now();
        mixer.ExportPresetLibMixer();
        const auto t1 = std::chrono::steady_clock::now();
        const bool saved = doc.save_file(plainFile.c_str());
        const auto t2 = std::chrono::steady_clock::now();
        if (!saved)
            std::printf("run %d: pugixml could not write %s\n", r, plainFile.c_str());
        exportMs += bench::Ms(t1 - t0);
        pugiMs += bench::Ms(t2 - t1);
    }
    std::printf("type %d \"%s\": %d objects per slot, %d slots, library text %zu bytes, written %ju bytes\n",
                templ.type, templ.name.c_str(), templ.GetCount(), kSlots, text.size(),
                static_cast<std::uintmax_t>(std::filesystem::file_size(prompts.target)));
    std::printf("mixer export (filter, stamp, write, encipher, atomic save): %8.2f ms (mean of %d)\n", exportMs / kRuns,
                kRuns);
    std::printf("  of which stamping, filtering and the writer:              %8.2f ms\n", textMs / kRuns);
    std::printf("pugixml writing the same text:                              %8.2f ms (mean of %d), export %.2fx\n",
                pugiMs / kRuns, kRuns, pugiMs > 0 ? exportMs / pugiMs : 0.0);
    std::filesystem::remove_all(dir);
    return 0;
}

} // namespace mixerexport_bench
