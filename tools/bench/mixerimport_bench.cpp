// Importing a full preset library of the largest sample device type into the
// library mixer's main side, against parsing the same text alone: what the
// mixer adds (the second, template-less read for the head texts, the checks
// of every slot number, placing the lists and showing them). Prints figures.

#include "BenchUtil.h"

#include "library/LibraryMixer.h"
#include "model/ObjectKey.h"
#include "model/SlotDescriptor.h"

#include <cstdio>

namespace mixerimport_bench {

namespace {

class SilentPrompts : public LibraryMixerPrompts {
public:
    void Exclamation(const std::string& text) override { std::printf("box: %s\n", text.c_str()); }
    void PromptOK(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return true; }
    std::optional<std::filesystem::path> ChooseFile(const LibraryFileSpec&) override { return std::nullopt; }
    void SetStatus(const std::string&, int, int) override {}
    void PromptOKTitled(const std::string&, const std::string&) override {}
    bool AskOkCancelTitled(const std::string&, const std::string&) override { return true; }
    bool RunRenameDialog(std::string&, int) override { return false; }
    int AskTitled(const std::string&, Icon, const std::string&, const std::vector<std::string>& buttons) override
    {
        return static_cast<int>(buttons.size()) - 1;
    }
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
    const ObjectList& templ = lists[largest];
    const auto* counts = templ.FindT<int>(ObjectKey::Make(5, 4));
    const int presets = counts && !counts->data.empty() ? counts->data.back() + 1 : 0;

    DeviceObjectMap library;
    library.title = "Bench";
    library.intern_version = "LIB_A";
    for (int s = 0; s < presets; ++s) {
        auto slot = std::make_unique<ObjectList>(templ);
        slot->comment = SlotDescriptor::Write(s, "", "");
        slot->name2 = "slot" + std::to_string(s);
        library.Add(static_cast<uint32_t>(templ.type), std::move(slot));
    }
    const std::string text = WriteObjectListFile(library, 0xFFFFFFFFu, false);

    SilentPrompts prompts;
    LibraryContext context;
    context.templates = [&lists] { return &lists; };
    LibraryMixer mixer(std::move(context), prompts);
    mixer.importHost.productInstalled = [](const std::string&, int) { return true; };

    constexpr int kRuns = 5;
    double parseMs = 0, importMs = 0;
    for (int r = 0; r < kRuns; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        DeviceObjectMap parsed;
        const int pr = ParseObjectListFile(parsed, text, 0xFFFFFFFFu, &templ, true);
        auto t1 = std::chrono::steady_clock::now();
        const int ir = mixer.ImportPresetLibMixerCB(text, true, false);
        auto t2 = std::chrono::steady_clock::now();
        if (pr != 0 || ir != 0)
            std::printf("run %d: parse %d, import %d\n", r, pr, ir);
        parseMs += bench::Ms(t1 - t0);
        importMs += bench::Ms(t2 - t1);
    }
    std::printf("type %d \"%s\": %d objects, %d preset slots, library text %zu bytes\n", templ.type, templ.name.c_str(),
                templ.GetCount(), presets, text.size());
    std::printf("parse alone:           %8.2f ms per library (mean of %d)\n", parseMs / kRuns, kRuns);
    std::printf("import into main side: %8.2f ms per library (mean of %d), %.2fx the parse\n", importMs / kRuns, kRuns,
                parseMs > 0 ? importMs / parseMs : 0.0);
    return 0;
}

} // namespace mixerimport_bench
