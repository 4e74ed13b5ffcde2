// Storing on every device: 50 emulated two-input modules, each on its own
// loopback address and each answering 500 ms after a request, told to store
// through the device system (all at once), against one device's store and
// against the same 50 stores one after another. Prints its figures; asserts
// nothing.

#include "BenchUtil.h"
#include "EmuFleet.h"
#include "devices/GuiLocalLoop.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"
#include "foundation/Log.h"
#include "foundation/ManualGuiPump.h"
#include "model/ObjectXml.h"
#include "system/DeviceSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace storeparam_bench {

namespace {

using Clock = std::chrono::steady_clock;
using bench::Ms;
using bench::ScanLinks;
constexpr int kDevices = 50;
constexpr int kType = 114;
constexpr int kAnswerDelayMs = 500;

std::string Address(int i)
{
    return "127.0.2." + std::to_string(1 + i);
}

int Answered(const std::vector<CDeviceHandler*>& handlers)
{
    return static_cast<int>(
        std::count_if(handlers.begin(), handlers.end(), [](CDeviceHandler* h) { return h->GetWaitResult() == 1; }));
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
    if (!bench::StartEmulated(emu, type, kDevices, Address, devs))
        return 1;
    bench::ConnectScanLinks(scan, pool, pump, devs, Address);

    int result = 0;
    {
        DeviceSystem sys;
        bench::PrepareSystem(sys, pool, products, kType, *typeList);
        std::vector<CDeviceHandler*> handlers;
        const bool online = bench::AddOnlineDevices(sys, scan, pump, kDevices, 2, "Vorn24-SP", handlers);
        if (!online) {
            std::printf("not every device came online\n");
            result = 1;
        } else {
            dspemu::Faults slow;
            slow.delayMs = kAnswerDelayMs;
            for (dspemu::EmuDevice* d : devs)
                d->SetFaults(slow);
            std::printf("storeparam_bench: %d emulated two-input modules, each answering %d ms after a request\n",
                        kDevices, kAnswerDelayMs);
            for (int round = 0; round < 2; ++round) {
                auto t0 = Clock::now();
                handlers[0]->StoreParameters();
                const double one = Ms(Clock::now() - t0);
                const int oneAnswered = handlers[0]->GetWaitResult() == 1 ? 1 : 0;

                t0 = Clock::now();
                sys.StoreDeviceParam();
                const double all = Ms(Clock::now() - t0);
                const int allAnswered = Answered(handlers);

                t0 = Clock::now();
                for (CDeviceHandler* h : handlers)
                    h->StoreParameters();
                const double sequential = Ms(Clock::now() - t0);
                const int seqAnswered = Answered(handlers);

                std::printf("one device's store:                          %8.1f ms  (%d/1 answered)\n", one,
                            oneAnswered);
                std::printf("StoreDeviceParam, %d devices at once:        %8.1f ms  (%d/%d answered; includes the "
                            "100 ms pause)\n",
                            kDevices, all, allAnswered, kDevices);
                std::printf("the same %d stores one after another:        %8.1f ms  (%d/%d answered)\n", kDevices,
                            sequential, seqAnswered, kDevices);
            }
            for (dspemu::EmuDevice* d : devs)
                d->SetFaults({});
        }
        sys.SetCloseDelayMs(5000);
        sys.GUI_DeviceClose();
    }
    scan.links.clear();
    emu.Stop();
    SetGuiLocalLoop(nullptr);
    return result;
}

} // namespace storeparam_bench
