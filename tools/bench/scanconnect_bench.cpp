// The scan-and-connect engine: identifying 100 emulated devices on loopback
// (127.0.1.1 .. 127.0.1.100, one port) with at most 20 identifications at
// once, against 100 single identifications one after another in the same
// run, and against what the bound alone allows (waves of 20, each as long as
// one identification). The engine's pause after the scan is set to 0 so the
// figure is the identification itself. Prints its figures; asserts nothing.
#include "discovery/ScanConnectEngine.h"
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

namespace scanconnect_bench {

namespace {

constexpr int kDevices = 100;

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
}

double Since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

} // namespace

int Main(int, char**)
{
    LogLevel = LOG_CRITICAL;
    const int port = FreePort();
    dspemu::Emulator emu;
    std::vector<std::string> ips;
    for (int i = 1; i <= kDevices; ++i) {
        const std::string a = "127.0.1." + std::to_string(i);
        dspemu::EmuDevice* d = emu.AddDevice(a, port);
        if (!d) {
            std::printf("cannot emulate %s: %s\n", a.c_str(), emu.Error().c_str());
            return 1;
        }
        Identifiable(*d, 1000 + i);
        ips.push_back(a);
    }
    emu.Start();
    IOCPPool pool(4);

    // 100 single identifications, one after another.
    int ok = 0;
    const auto t0 = std::chrono::steady_clock::now();
    {
        std::vector<std::unique_ptr<ScanC>> scans;
        for (const std::string& ip : ips) {
            scans.push_back(std::make_unique<ScanC>(pool));
            DeviceInfo info;
            ok += scans.back()->Scan(ip, port, info, 3500) == 0;
        }
    }
    const double serial = Since(t0);

    // The engine.
    ManualGuiPump pump;
    struct NoUi : ScanEngineUi {
    } ui;
    ScanEngineConfig config;
    config.manufacturerId = 7;
    config.port = port;
    ScanEngineTiming timing;
    timing.endPauseMs = 0;
    ScanConnectEngine engine(pool, ui, config, timing);
    const auto t1 = std::chrono::steady_clock::now();
    engine.StartAutoscan(ips);
    pump.RunUntil([&] { return engine.GetState() == ScanConnectEngine::WAITING; }, 120000);
    const double parallel = Since(t1);
    const std::size_t found = engine.Found().size();
    const int peak = engine.PeakParallel();
    engine.CloseScans();

    const double one = serial / kDevices;
    const int waves = (kDevices + ScanConnectEngine::MaxScanCount() - 1) / ScanConnectEngine::MaxScanCount();
    std::printf("identify %d emulated devices on loopback (one port)\n", kDevices);
    std::printf("  one after another:   %7.3f s  (%d identified, %.1f ms each)\n", serial, ok, one * 1000);
    std::printf("  engine, bound %2d:    %7.3f s  (%zu identified, peak %d at once)\n",
                ScanConnectEngine::MaxScanCount(), parallel, found, peak);
    std::printf("  bound alone allows:  %7.3f s  (%d waves of one identification)\n", waves * one, waves);
    std::printf("  speed-up over serial: %.1fx\n", serial / parallel);
    emu.Stop();
    return 0;
}

} // namespace scanconnect_bench
