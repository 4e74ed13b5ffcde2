// The range scan: the 256 addresses of a range on loopback (127.0.2.0 ..
// 127.0.3.0) of which 30 are emulated devices, against a scan of only the
// 30 device addresses, in the same run and with the same engine settings
// as the range scan dialog (no creation after the scan, no end pause).
// Prints its figures; asserts nothing.
#include "discovery/ScanConnectEngine.h"
#include "discovery/ScanDialogRules.h"
#include "dspemu/Emulator.h"
#include "foundation/IOCPPool.h"
#include "foundation/Log.h"
#include "foundation/ManualGuiPump.h"
#include "LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace rangescan_bench {

namespace {

constexpr int kDevices = 30;

int FreePort()
{
    return KernelChosenLoopbackPort(SOCK_STREAM);
}

void Identifiable(dspemu::EmuDevice& d, int serial)
{
    auto define = [&](int cls, int obj, std::vector<int> v) {
        d.Objects().Define({cls, obj, 0x18, int(v.size()), {}});
        d.Objects().SetInts(cls, obj, v);
    };
    define(1, 13, {0});
    define(6, 6, {0x0012A4B5, serial << 16});
    define(15, 1, {1});
    define(15, 2, {0});
    define(9, 220, {0});
    define(9, 221, {0});
    d.Objects().SetInts(1, 3, {serial});
    d.Objects().SetInts(1, 5, {7});
}

struct Result {
    double seconds = 0;
    std::size_t found = 0;
    int peak = 0;
};

Result Scan(IOCPPool& pool, int port, const std::vector<std::string>& ips)
{
    ManualGuiPump pump;
    struct NoUi : ScanEngineUi {
    } ui;
    ScanEngineConfig config;
    config.manufacturerId = 7;
    config.port = port;
    config.createAfterScan = false;
    ScanEngineTiming timing;
    timing.endPauseMs = 0;
    ScanConnectEngine engine(pool, ui, config, timing);
    const auto t = std::chrono::steady_clock::now();
    engine.StartAutoscan(ips);
    pump.RunUntil([&] { return engine.GetState() == ScanConnectEngine::WAITING; }, 300000);
    Result r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    r.found = engine.Found().size();
    r.peak = engine.PeakParallel();
    engine.CloseScans();
    return r;
}

} // namespace

int Main(int, char**)
{
    LogLevel = LOG_CRITICAL;
    const int port = FreePort();
    dspemu::Emulator emu;
    std::vector<std::string> devices;
    for (int i = 0; i < kDevices; ++i) {
        const std::string a = "127.0.2." + std::to_string(1 + 8 * i);
        dspemu::EmuDevice* d = emu.AddDevice(a, port);
        if (!d) {
            std::printf("cannot emulate %s: %s\n", a.c_str(), emu.Error().c_str());
            return 1;
        }
        Identifiable(*d, 2000 + i);
        devices.push_back(a);
    }
    emu.Start();
    IOCPPool pool(4);

    const std::vector<std::string> range = scandialog::EnumerateRange({127, 0, 2, 0}, {127, 0, 3, 0});
    const Result all = Scan(pool, port, range);
    const Result only = Scan(pool, port, devices);
    std::printf("range scan on loopback, %d emulated devices, bound %d at once\n", kDevices,
                ScanConnectEngine::MaxScanCount());
    std::printf("  range of %3zu addresses: %7.3f s  (%zu found, peak %d at once)\n", range.size(), all.seconds,
                all.found, all.peak);
    std::printf("  only the %2zu devices:   %7.3f s  (%zu found, peak %d at once)\n", devices.size(), only.seconds,
                only.found, only.peak);
    std::printf("  cost of the %zu empty addresses: %.3f s (%.2f ms each)\n", range.size() - devices.size(),
                all.seconds - only.seconds,
                1000.0 * (all.seconds - only.seconds) / double(range.size() - devices.size()));
    emu.Stop();
    return 0;
}

} // namespace rangescan_bench
