// Discovery: datagrams read per second by both parsers (classification,
// field split, report reading, key and type checks) against a plain split of
// the same texts at their separator in the same run; and the time until 200
// emulated devices on loopback are all in the found-device table, with the
// program's own send period. Prints its figures; asserts nothing.
#include "discovery/Discovery.h"
#include "dspemu/DiscoveryResponder.h"
#include "dspemu/Emulator.h"
#include "foundation/LocalAdapters.h"
#include "foundation/Log.h"
#include "foundation/SecretSettings.h"
#include "LoopbackPort.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace discovery_bench {

namespace {

double BestSeconds(const std::function<void()>& run)
{
    double best = 1e9;
    for (int rep = 0; rep < 7; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

volatile long long g_sink;

int FreeUdpPort()
{
    return KernelChosenLoopbackPort(SOCK_DGRAM);
}

void ParseFigures()
{
    const std::vector<std::string> texts = {
        "#DEVINFO_DSP24_0011223344AA",
        "*DEVINFO__DSP44__0011223344AB_5",
        "#DEVINF2_DSP24_0011223344AC_7",
        "#DEVINF2_FARSK-DSP_0011223344AD_120_0",
        "#DEVINF3;farsk-dsp;0011223344AE;120;0",
        "#DEBUG_some text of a device",
        "#NOTIFY_MAC=0011223344AF",
        "*PING",
    };
    const int rounds = 50000;
    const long long count = static_cast<long long>(texts.size()) * rounds;
    auto parse = [&](UdpParser parser) {
        long long kept = 0;
        for (int r = 0; r < rounds; ++r)
            for (const std::string& t : texts) {
                PingListEntry e;
                if (BuildPingListEntry(parser, ParseUdpText(t), "127.0.0.2", 3007, 7, e) && IsValidDeviceKey(e.key) &&
                    IsValidDeviceType(e.type))
                    ++kept;
            }
        g_sink = kept;
    };
    const double main = BestSeconds([&] { parse(UdpParser::MainWindow); });
    const double view = BestSeconds([&] { parse(UdpParser::NetworkView); });
    const double split = BestSeconds([&] {
        long long n = 0;
        for (int r = 0; r < rounds; ++r)
            for (const std::string& t : texts) {
                const char sep =
                    t.find(';') != std::string::npos ? ';' : (t.find('=') != std::string::npos ? '=' : '_');
                std::vector<std::string> fields;
                std::size_t start = 0;
                for (std::size_t p; (p = t.find(sep, start)) != std::string::npos; start = p + 1)
                    fields.emplace_back(t, start, p - start);
                fields.emplace_back(t, start);
                n += static_cast<long long>(fields.size());
            }
        g_sink = n;
    });
    std::printf("parse: main window parser  %.2f M datagrams/s\n", count / main / 1e6);
    std::printf("parse: network view parser %.2f M datagrams/s\n", count / view / 1e6);
    std::printf("parse: plain split          %.2f M datagrams/s (same texts, same run)\n", count / split / 1e6);
}

void DeviceFigures(int devices)
{
    SetAdapterTableSource([](std::vector<AdapterRow>& rows) {
        rows.push_back({1, 0x7f000001u, 0xff000000u, 1});
        return true;
    });
    SecretSettings::Install(std::make_shared<SecretSettings>(SecretSettings::Parse("LoopbackOnly=1")));
    const int p1 = FreeUdpPort();
    int p2 = FreeUdpPort();
    while (p2 == p1)
        p2 = FreeUdpPort();
    dspemu::Emulator emu;
    dspemu::DiscoveryResponder responder;
    for (int i = 0; i < devices; ++i) {
        const std::string address = "127.0.1." + std::to_string(i + 1);
        dspemu::EmuDevice* dev = emu.AddDevice(address, 0);
        dspemu::UdpDiscoveryConfig cfg;
        cfg.dialect = i % 2 ? 2 : 1;
        cfg.report = i % 2 ? "*DEVINFO" : "#DEVINFO";
        cfg.port = i % 2 ? p2 : p1;
        if (!dev || !responder.Add(*dev, cfg)) {
            std::printf("devices: cannot add %s: %s\n", address.c_str(), responder.Error().c_str());
            return;
        }
    }
    responder.Start();
    Discovery disc;
    disc.SetManufacturerId(7);
    disc.SetPorts(p1, p2);
    disc.SetBroadcastTarget("127.255.255.255");
    const auto t0 = std::chrono::steady_clock::now();
    disc.Start();
    while (disc.GetPingCount() < static_cast<std::size_t>(devices) &&
           std::chrono::steady_clock::now() - t0 < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("devices: %zu of %d emulated devices in the table after %.3f s (first requests go out after the "
                "3 s send period)\n",
                disc.GetPingCount(), devices, s);
    disc.Stop();
    responder.Stop();
    SetAdapterTableSource(nullptr);
}

} // namespace

int Main(int, char**)
{
    LogLevel = LOG_CRITICAL;
    ParseFigures();
    DeviceFigures(200);
    return 0;
}

} // namespace discovery_bench
