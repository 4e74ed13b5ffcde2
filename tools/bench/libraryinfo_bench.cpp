// The start-up scan of what the installation holds: 40 default libraries and
// 200 firmware configurations read, deciphered, parsed and checked, against
// reading the same files' bytes alone, in the same run.
//
//   libraryinfo_bench [DATA_DIR]

#include "BenchUtil.h"

#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"
#include "foundation/FirmwareConfig.h"
#include "library/LibraryInfoC.h"
#include "model/LibraryFolder.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace libraryinfo_bench {

namespace fs = std::filesystem;

int Main(int argc, char** argv)
{
    const std::string data = bench::DataDir(argc > 1 ? argv[1] : nullptr);
    const fs::path dir = bench::UseScratchProgramDir("libraryinfo_bench");
    fs::remove_all(dir / ProductsFolderName);
    fs::remove_all(dir / FirmwareFolderName);
    fs::create_directories(dir / FirmwareFolderName);

    DeviceObjectMap templates;
    bench::LoadTypeList(templates, data, 120);
    const std::string key = "bench file key";
    constexpr int kLibraries = 40, kConfigs = 200, kSlots = 4;
    const int types[] = {106, 112, 114, 118, 120, 121, 125, 126};

    // 40 device types of the sample's object lists, each with a preset
    // library of four full slots.
    std::vector<std::pair<std::string, int>> products;
    std::vector<fs::path> files;
    for (int i = 0; i < kLibraries; ++i) {
        const int type = types[i % 8];
        const ObjectList* templ = templates.Find(static_cast<uint32_t>(type));
        if (!templ)
            continue;
        const std::string name = "Bench-" + std::to_string(i);
        products.emplace_back(name, type);
        DeviceObjectMap lib;
        lib.intern_version = "LIB_A";
        lib.title = "BENCH";
        lib.version = "1";
        for (int s = 1; s <= kSlots; ++s) {
            auto e = std::make_unique<ObjectList>(*templ);
            e->type = type;
            e->name = name;
            e->name2 = "Slot " + std::to_string(s);
            e->comment = std::to_string(s) + ",/p/slot.cprs,c";
            lib.Add(static_cast<uint32_t>(type), std::move(e));
        }
        std::string enc;
        CryptClass2::CryptData(enc, WriteObjectListFile(lib, 0xFFFFFFFFu, false), key);
        fs::create_directories(dir / ProductsFolderName / name);
        files.push_back(dir / ProductsFolderName / name / (name + ".cdlb"));
        SaveFileAtomic(files.back(), enc);
    }
    for (int i = 0; i < kConfigs; ++i) {
        FirmwareConfig c(FirmwareConfig::READER_MAIN);
        c.DSPVersion = 1;
        c.Filename = "IMAGE" + std::to_string(i) + ".bin";
        c.FwVersion = 2;
        c.FwRevision = i;
        files.push_back(dir / FirmwareFolderName / ("c" + std::to_string(i) + ".cfg"));
        c.Store(files.back());
    }

    LibraryInfoContext ctx;
    ctx.fileKey = [&] { return key; };
    ctx.programFolder = [&] { return dir; };
    ctx.products = [&] { return products; };
    ctx.withTemplates = [&](const std::function<void(const DeviceObjectMap&)>& fn) { fn(templates); };
    ctx.dspTypeName = [](int) { return std::string("IMAGE7"); };

    constexpr int kRuns = 3;
    double scanMs = 1e300, bytesMs = 1e300;
    std::size_t bytes = 0;
    int libs = 0, images = 0;
    for (int run = 0; run < kRuns; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        LibraryInfoC info(ctx);
        info.Refresh();
        scanMs = std::min(scanMs, bench::Ms(std::chrono::steady_clock::now() - t0));
        libs = static_cast<int>(info.Get().PresetLibraries.size());
        images = static_cast<int>(info.Get().FirmwareImages.size());

        t0 = std::chrono::steady_clock::now();
        bytes = 0;
        for (const fs::path& p : files) {
            std::string b;
            LoadFileBounded(p, b, std::size_t{64} << 20);
            bytes += b.size();
        }
        bytesMs = std::min(bytesMs, bench::Ms(std::chrono::steady_clock::now() - t0));
    }
    std::printf("libraryinfo_bench: %d default libraries, %d firmware configurations, %zu bytes (best of %d)\n",
                libs, images, bytes, kRuns);
    std::printf("  start-up scan (read, decipher, parse, check, overview rows): %9.1f ms\n", scanMs);
    std::printf("  the same files' bytes alone:                                 %9.1f ms\n", bytesMs);
    std::printf("  ratio:                                                       %9.1f x\n",
                bytesMs > 0 ? scanMs / bytesMs : 0.0);
    fs::remove_all(dir / ProductsFolderName);
    fs::remove_all(dir / FirmwareFolderName);
    return libs == kLibraries && images == kConfigs ? 0 : 1;
}

} // namespace libraryinfo_bench
