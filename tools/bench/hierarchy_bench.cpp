// The hierarchy scan over 64 emulated two-input modules, each on its own
// loopback address and wired into chains of four: the whole scan (token
// write, the fixed 4000 ms wait, the records read back, the chains linked),
// its time beyond the fixed wait, beside reading the mode records (7,23) of
// the same devices alone. Prints its figures; asserts nothing.

#include "BenchUtil.h"
#include "EmuFleet.h"
#include "devices/GuiLocalLoop.h"
#include "dspemu/ChainTopology.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"
#include "foundation/Log.h"
#include "foundation/ManualGuiPump.h"
#include "model/ObjectXml.h"
#include "system/DeviceSystem.h"
#include "system/HierarchyScan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace hierarchy_bench {

namespace {

using Clock = std::chrono::steady_clock;
using bench::Ms;
using bench::ScanLinks;
constexpr int kDevices = 64;
constexpr int kChain = 4;
constexpr int kType = 114;
constexpr std::chrono::milliseconds kWait{4000};
constexpr std::chrono::milliseconds kReadWait{2000};

std::string Address(int i)
{
    return "127.0.3." + std::to_string(1 + i);
}

int Present(const std::vector<HierarchyRecord>& records)
{
    return static_cast<int>(
        std::count_if(records.begin(), records.end(), [](const HierarchyRecord& r) { return r.present; }));
}

} // namespace

int Main(int argc, char** argv)
{
    const std::string data = bench::DataDir(argc > 1 ? argv[1] : nullptr);
    LogLevel = LOG_CRITICAL;
    dspemu::DeviceTypeData type;
    if (!bench::LoadEmuType(data, kType, type))
        return 1;
    DeviceObjectMap lists;
    const ObjectList* typeList = bench::LoadTypeList(lists, data, kType);
    if (!typeList)
        return 1;

    ManualGuiPump pump;
    SetGuiLocalLoop([&pump](int ms) { pump.WaitAndRun(ms); });
    IOCPPool pool(4);
    bench::OneProduct products("Vorn24-SP", kType);
    ScanLinks scan;
    dspemu::Emulator emu;
    std::vector<dspemu::EmuDevice*> devs;
    // Chains of four: link numbers 1 + i, the first of each chain hangs from nothing.
    const auto chain = [](dspemu::EmuDevice& d, int i) { dspemu::AddChainLink(d, {1 + i, i % kChain == 0 ? 0 : i}); };
    if (!bench::StartEmulated(emu, type, kDevices, Address, devs, chain))
        return 1;
    bench::ConnectScanLinks(scan, pool, pump, devs, Address);

    int result = 0;
    {
        DeviceSystem sys;
        bench::PrepareSystem(sys, pool, products, kType, *typeList);
        std::vector<CDeviceHandler*> handlers;
        const bool online = bench::AddOnlineDevices(sys, scan, pump, kDevices, 3, "Vorn24-SP", handlers);
        if (!online) {
            std::printf("not every device came online\n");
            result = 1;
        } else {
            std::printf("hierarchy_bench: %d emulated two-input modules in chains of %d, fixed wait %lld ms\n",
                        kDevices, kChain, static_cast<long long>(kWait.count()));
            for (int round = 0; round < 3; ++round) {
                const int token = HierarchyToken(static_cast<std::uint32_t>(1000 + round));
                auto t0 = Clock::now();
                std::vector<HierarchyRecord> records = ScanModeRecords(handlers, token, kWait, kReadWait);
                LinkHierarchyRecords(records, token);
                const std::vector<HierarchyChain> chains = BuildHierarchyChains(records);
                const double scanMs = Ms(Clock::now() - t0);
                size_t followers = 0;
                for (const HierarchyChain& c : chains)
                    followers += c.followers.size();

                t0 = Clock::now();
                const std::vector<HierarchyRecord> alone = ReadModeRecords(handlers, kReadWait);
                const double readMs = Ms(Clock::now() - t0);

                std::printf("scan of %d devices:                 %8.1f ms  (beyond the fixed wait: %6.1f ms; "
                            "%zu chains, %zu followers)\n",
                            kDevices, scanMs, scanMs - static_cast<double>(kWait.count()), chains.size(), followers);
                std::printf("reading (7,23) of the same devices: %8.1f ms  (%d/%d answered)\n", readMs, Present(alone),
                            kDevices);
            }
        }
        sys.SetCloseDelayMs(5000);
        sys.GUI_DeviceClose();
    }
    scan.links.clear();
    emu.Stop();
    SetGuiLocalLoop(nullptr);
    return result;
}

} // namespace hierarchy_bench
