// A full preset library of the installation's largest device type: every slot
// filled from a file holding every object of the type, stored enciphered and
// loaded back by the library editor, against pugixml parsing and writing the
// same plain text alone, in the same run. The ratios are the figures: what the
// editor's filters, descriptors, cipher, template copies and checks cost over a
// bare XML parse or write of the same document.
//
// Usage: library_bench [installation folder] [rounds]   (defaults: VELTANO_HOME or ./data, 5)

#include "BenchUtil.h"

#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"
#include "library/LibraryEditor.h"

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace library_bench {

namespace {

const std::string kKey = "VEXMORNVeltano Sample";

class NoPrompts : public LibraryPrompts {
public:
    void Exclamation(const std::string& t) override { std::printf("box: %s\n", t.c_str()); }
    void PromptOK(const std::string& t) override { std::printf("box: %s\n", t.c_str()); }
    bool AskYesNo(const std::string&) override { return false; }
    std::optional<std::filesystem::path> ChooseFile(const LibraryFileSpec&) override { return std::nullopt; }
    void SetStatus(const std::string&, int, int) override {}
};

template <class F> double BestMs(int rounds, F&& f)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, bench::Ms(std::chrono::steady_clock::now() - t0));
    }
    return best;
}

} // namespace

int Main(int argc, char** argv)
{
    const std::string data = bench::DataDir(argc > 1 ? argv[1] : nullptr);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::filesystem::path dir = bench::UseScratchProgramDir("veltano_library_bench");

    DeviceObjectMap templates;
    ParseObjectListFile(templates, bench::ReadFile(data + "/Veltano_NoDante.xml"), 0xFFFFFFFFu, nullptr, true);
    int largest = -1;
    for (int i = 0; i < templates.GetCount(); ++i)
        if (largest < 0 || templates[i].GetCount() > templates[largest].GetCount())
            largest = i;
    if (largest < 0) {
        std::printf("no object lists in %s\n", data.c_str());
        return 1;
    }
    const ObjectList& templ = templates[largest];
    std::printf("type %d (%s): %d objects\n", templ.type, templ.name.c_str(), templ.GetCount());

    NoPrompts prompts;
    LibraryContext context;
    context.isDebugMode = [] { return false; };
    context.isManufacturerMode = [] { return true; };
    context.fileKey = [] { return kKey; };
    context.programFolder = [dir] { return dir; };
    context.templates = [&templates] { return &templates; };
    LibraryEditor editor(context, prompts);
    editor.AddPresetType(templ.type, templ.name);

    // One enciphered slot file holding every object of the type, in every slot.
    std::string slot = WriteObjectList(templ, 0xFFFFFFFFu, false, false);
    std::string enc;
    CryptClass2::CryptData(enc, slot, kKey);
    const std::filesystem::path settingFile = dir / "all.cset";
    const std::filesystem::path presetFile = dir / "all.cprs";
    std::ofstream(settingFile, std::ios::binary) << enc;
    std::ofstream(presetFile, std::ios::binary) << enc;
    const int rows = static_cast<int>(editor.PresetTab().rows.size());
    if (editor.ImportSettingFile(settingFile) != 0)
        std::printf("the setting slot was not filled\n");
    for (int r = 1; r < rows; ++r)
        if (editor.ImportPresetFile(presetFile, r) != 0)
            std::printf("slot %d was not filled\n", r);

    const std::filesystem::path lib = dir / "bench.cdlb";
    const double store = BestMs(rounds, [&] {
        if (editor.SaveLib(lib, LIB_PRESET) != 1)
            std::printf("store failed\n");
    });
    const std::string stored = bench::ReadFile(lib.string());
    std::string plain;
    CryptClass2::CryptData(plain, stored, kKey);
    const double load = BestMs(rounds, [&] { editor.LoadPresetLibFile(lib); });

    pugi::xml_document doc;
    const double parse = BestMs(rounds, [&] {
        doc.reset();
        doc.load_buffer(plain.data(), plain.size(), pugi::parse_default & ~pugi::parse_doctype);
    });
    std::string written;
    const double write = BestMs(rounds, [&] {
        std::ostringstream out;
        doc.save(out, "", pugi::format_raw);
        written = out.str();
    });

    // Where the store's time goes: the object-list writer and the cipher alone.
    DeviceObjectMap back;
    ParseObjectListFile(back, plain, 0xFFFFFFFFu, nullptr, true);
    const double writer = BestMs(rounds, [&] { written = WriteObjectListFile(back, 0xFFFFFFFFu, false); });
    std::string cipher;
    const double crypt = BestMs(rounds, [&] { CryptClass2::CryptData(cipher, plain, kKey); });
    const double atomic = BestMs(rounds, [&] { SaveFileAtomic(dir / "atomic.cdlb", stored); });

    std::printf("library: %d slots, %zu bytes \n", rows, stored.size());
    std::printf("store (filter, write, encipher, atomic file): %9.2f ms\n", store);
    std::printf("pugixml write of the same document:           %9.2f ms   ratio %.2f\n", write, store / write);
    std::printf("  of which the object-list writer:            %9.2f ms\n", writer);
    std::printf("  of which the cipher:                        %9.2f ms\n", crypt);
    std::printf("  of which the atomic file write:             %9.2f ms\n", atomic);
    std::printf("load (read, decipher, parse, check, slots):   %9.2f ms\n", load);
    std::printf("pugixml parse of the same text:               %9.2f ms   ratio %.2f\n", parse, load / parse);
    return 0;
}

} // namespace library_bench
