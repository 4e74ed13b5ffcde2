// The updater's library run: 11 emulated two-input modules, each on its own
// loopback address and answering without delay, receive a default preset
// library of 33 slots through UpdaterC's run (its private pool serves them
// all at once). Prints the run's wall time against the sum of the single
// devices' dump times in the same run (each from its "empty" name to its
// reload, as the device received them); asserts nothing.

#include "BenchUtil.h"
#include "EmuFleet.h"
#include "devices/GuiLocalLoop.h"
#include "foundation/ASPPacket.h"
#include "foundation/CryptClass2.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "library/LibraryInfoC.h"
#include "library/ui/UpdaterC.h"
#include "model/LibraryFolder.h"
#include "model/SlotDescriptor.h"

#include <QApplication>
#include <QTableWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace updaterlibrary_bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::Ms;
constexpr int kDevices = 11;
constexpr int kSlots = 33;
constexpr int kType = 112;
constexpr const char* kProduct = "Vorn24";
const std::string kKey = "VEXMORNbench";

std::string Address(int i)
{
    return "127.0.9." + std::to_string(1 + i);
}

// Slots 0 .. 32: the devices are told to keep 32 presets.
bool WriteLibrary(const fs::path& dir, const ObjectList& templ)
{
    DeviceObjectMap lib;
    lib.title = "Bench";
    lib.version = "1";
    lib.intern_version = "LIB_A";
    for (int slot = 0; slot < kSlots; ++slot) {
        auto e = std::make_unique<ObjectList>(templ);
        e->type = kType;
        e->name = kProduct;
        e->name2 = "Bench " + std::to_string(slot);
        e->comment = SlotDescriptor::Write(slot, "bench", "bench entry");
        lib.Add(static_cast<uint32_t>(kType), std::move(e));
    }
    std::string enc;
    if (CryptClass2::CryptData(enc, WriteObjectListFile(lib, 0xFFFFFFFFu, false), kKey) != 0)
        return false;
    const fs::path folder = LibraryFolder(dir, kProduct);
    fs::create_directories(folder);
    std::ofstream(folder / (std::string(kProduct) + ".cdlb"), std::ios::binary | std::ios::trunc) << enc;
    return true;
}

} // namespace

int Main(int argc, char** argv)
{
    bench::OffscreenUnlessChosen();
    QApplication app(argc, argv);
    const std::string data = bench::DataDir(argc > 1 ? argv[1] : nullptr);
    LogLevel = LOG_CRITICAL;
    dspemu::DeviceTypeData type;
    if (!bench::LoadEmuType(data, kType, type))
        return 1;
    DeviceObjectMap lists;
    const ObjectList* typeList = bench::LoadTypeList(lists, data, kType);
    if (!typeList)
        return 1;
    const fs::path dir = fs::temp_directory_path() / ("updaterlibrary_bench_" + std::to_string(::getpid()));
    if (!WriteLibrary(dir, *typeList)) {
        std::printf("cannot write the library\n");
        return 1;
    }

    ManualGuiPump pump;
    SetGuiLocalLoop([&pump](int ms) { pump.WaitAndRun(ms); });
    IOCPPool pool(4);
    bench::OneProduct products(kProduct, kType);
    bench::ScanLinks scan;
    dspemu::Emulator emu;
    std::vector<dspemu::EmuDevice*> devs;
    if (!bench::StartEmulated(emu, type, kDevices, Address, devs, [&](dspemu::EmuDevice& d, int) {
            d.Objects().SetInts(5, 4, {kSlots - 1});
            d.EnableLibrary(type.library);
        }))
        return 1;
    bench::ConnectScanLinks(scan, pool, pump, devs, Address);

    int result = 0;
    {
        DeviceSystem sys;
        bench::PrepareSystem(sys, pool, products, kType, *typeList);
        std::vector<CDeviceHandler*> handlers;
        LibraryInfoContext c;
        c.fileKey = [] { return kKey; };
        c.programFolder = [dir] { return dir; };
        c.products = [] { return std::vector<std::pair<std::string, int>>{{kProduct, kType}}; };
        c.withTemplates = [&lists](const std::function<void(const DeviceObjectMap&)>& fn) { fn(lists); };
        LibraryInfoC libraries(c);
        libraries.Refresh();
        if (!libraries.HasPresetLibrary(kProduct)) {
            std::printf("the library was not read\n");
            result = 1;
        } else if (!bench::AddOnlineDevices(sys, scan, pump, kDevices, 9, kProduct, handlers)) {
            std::printf("not every device came online\n");
            result = 1;
        } else {
            UpdaterContext uc;
            uc.system = &sys;
            uc.libraries = &libraries;
            UpdaterC updater(uc);
            std::atomic<bool> done{false};
            UpdaterC::LibraryRunServices run;
            run.message = [&](const std::string&, const std::string&, bool) {};
            run.pauseLiveData = [&](bool on) { sys.SetLiveDataPaused(on); };
            updater.SetLibraryRunServices(run);
            updater.FillDevices();
            std::vector<int> ids;
            for (CDeviceHandler* h : handlers)
                ids.push_back(h->GetDevId());
            for (dspemu::EmuDevice* d : devs)
                d->Record().Clear();
            std::printf("updaterlibrary_bench: %d emulated two-input modules, a preset library of %d slots, answers "
                        "without delay\n",
                        kDevices, kSlots);
            const auto t0 = Clock::now();
            std::thread job([&] {
                updater.UpdateThread(ids, false);
                done = true;
            });
            while (!done.load()) {
                QApplication::processEvents();
                pump.RunPending();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            job.join();
            const double wall = Ms(Clock::now() - t0);
            double sum = 0, longest = 0;
            int measured = 0;
            for (dspemu::EmuDevice* d : devs) {
                Clock::time_point first{}, last{};
                for (const auto& e : d->Record().Snapshot()) {
                    if (e.Command() != ASP_CMD_WRITE)
                        continue;
                    if (e.cls == 9 && e.obj == 9 && first == Clock::time_point{})
                        first = e.time;
                    if (e.cls == 1 && e.obj == 100)
                        last = e.time;
                }
                if (first != Clock::time_point{} && last > first) {
                    const double one = Ms(last - first);
                    sum += one;
                    longest = std::max(longest, one);
                    ++measured;
                }
            }
            std::printf("devices updated:                          %d/%d (%s)\n", measured, kDevices,
                        updater.IsLibraryOk() ? "successful" : "with errors");
            std::printf("the run, wall time:                       %8.1f ms (includes the 500 ms pause after each "
                        "device)\n",
                        wall);
            std::printf("sum of the single-device dump times:      %8.1f ms\n", sum);
            std::printf("longest single-device dump:               %8.1f ms\n", longest);
            if (wall > 0)
                std::printf("sum / wall:                               %8.2f\n", sum / wall);
        }
        sys.SetCloseDelayMs(5000);
        sys.GUI_DeviceClose();
    }
    scan.links.clear();
    emu.Stop();
    SetGuiLocalLoop(nullptr);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return result;
}

} // namespace updaterlibrary_bench
