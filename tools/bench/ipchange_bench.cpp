// Address changes against emulated devices on loopback: one single change,
// then an automatic change of 100 devices (free-address search, the sends,
// the one pause and the wait for every device's discovery answer from its
// new address). A group of any size should take about one pause.
//
// Usage: ipchange_bench [devices] [pause ms]   (defaults 100 and 4000)

#include "discovery/Discovery.h"
#include "discovery/IpChange.h"
#include "discovery/UDPThreadClass.h"
#include "dspemu/DiscoveryResponder.h"
#include "dspemu/Emulator.h"
#include "foundation/LocalAdapters.h"
#include "foundation/NetworkGuard.h"
#include "foundation/SecretSettings.h"
#include "LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ipchange_bench {

namespace {

int FreeUdpPort()
{
    return KernelChosenLoopbackPort(SOCK_DGRAM);
}

double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int Main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::min(250, std::atoi(argv[1]))) : 100;
    const int pauseMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 4000;
    NetworkGuard::ForceLoopbackOnly();
    SecretSettings::Install(std::make_shared<SecretSettings>(SecretSettings::Parse("LoopbackOnly=1")));
    SetAdapterTableSource([](std::vector<AdapterRow>& rows) {
        rows.push_back({1, 0x7F000001u, 0xFF000000u, 1});
        return true;
    });

    const int port1 = FreeUdpPort();
    int port2 = FreeUdpPort();
    while (port2 == port1)
        port2 = FreeUdpPort();
    dspemu::Emulator emu;
    dspemu::DiscoveryResponder responder;
    responder.WhenAddressChanged = [&emu](dspemu::EmuDevice& d, const std::string& to) { emu.MoveListener(d, to); };
    std::vector<dspemu::EmuDevice*> devs;
    for (int i = 0; i <= count; ++i) {
        // Device 0 is the single change's; the others lie outside the adapter
        // network of the automatic change, so all of them are invalid.
        const std::string address = i == 0 ? "127.0.20.9" : "127.0.21." + std::to_string(1 + i % 250);
        dspemu::EmuDevice* d = emu.AddDevice(address, 0);
        if (!d) {
            std::fprintf(stderr, "ipchange_bench: %s\n", emu.Error().c_str());
            return 1;
        }
        d->Objects().SetInts(1, 5, {7});
        dspemu::UdpDiscoveryConfig cfg;
        cfg.dialect = i % 2 ? 2 : 1;
        cfg.report = cfg.dialect == 1 ? "#DEVINFO" : "*DEVINFO";
        cfg.port = cfg.dialect == 1 ? port1 : port2;
        if (!responder.Add(*d, cfg)) {
            std::fprintf(stderr, "ipchange_bench: %s\n", responder.Error().c_str());
            return 1;
        }
        devs.push_back(d);
    }
    emu.Start();
    responder.Start();
    Discovery disc;
    disc.SetManufacturerId(7);
    disc.SetPorts(port1, port2);
    disc.SetBroadcastTarget("127.255.255.255");
    disc.SetPeriods(500, 250);
    UDPThreadClass udp(disc);
    udp.SetPorts(port1, port2);
    disc.Start();

    ipchange::Timing timing;
    timing.pauseMs = pauseMs;
    timing.confirmMs = 6000;
    timing.requestMs = 500;
    ipchange::Sender sender(udp.confirmations, [&udp](const std::vector<int>& o, const std::string& key, int port) {
        udp.ChangeIP(o, key, port);
    });
    std::printf("ipchange_bench: %d emulated devices, pause %d ms, discovery every 500 ms\n", count, pauseMs);

    // One single change.
    auto t0 = std::chrono::steady_clock::now();
    const std::vector<bool> single =
        sender.Run({{1, responder.KeyOf(*devs[0]), responder.PortOf(*devs[0]), "127.0.22.9"}}, timing);
    const double singleMs = Ms(std::chrono::steady_clock::now() - t0);
    std::printf("single change:            %8.1f ms  confirmed %d of 1\n", singleMs, int(single[0]));

    // The automatic change: the search over a table holding every device,
    // then the group.
    NetworkDeviceTable table;
    table.FillAdapterTable({"1,127.0.23.50,255.255.255.0,dynamic primary IP"});
    std::vector<int> ids;
    for (int i = 1; i <= count; ++i) {
        NetworkDeviceRow r;
        r.ip = responder.AddressOf(*devs[std::size_t(i)]);
        r.mac = responder.KeyOf(*devs[std::size_t(i)]);
        r.maker = "Corvanta";
        r.type = "EMU-DSP";
        r.port = responder.PortOf(*devs[std::size_t(i)]);
        table.MT_WriteToTable(r);
    }
    t0 = std::chrono::steady_clock::now();
    const ipchange::GroupRows rows = ipchange::CollectInvalidRows(table);
    std::vector<std::string> addresses;
    const int found = ipchange::FindFreeIP(table, rows.ids, addresses, "127.0.23.", 1,
                                           ipchange::MakeAddressInUse(table.Adapters(), {}));
    const double searchMs = Ms(std::chrono::steady_clock::now() - t0);
    std::vector<ipchange::Request> group;
    for (std::size_t j = 0; j < rows.ids.size(); ++j) {
        DeviceListRow row;
        if (addresses[j] != ipchange::NO_VALID_IP && table.GetRow(rows.ids[j], row))
            group.push_back({row.id, row.mac, row.port, addresses[j]});
    }
    t0 = std::chrono::steady_clock::now();
    const std::vector<bool> result = sender.Run(group, timing);
    const double groupMs = Ms(std::chrono::steady_clock::now() - t0);
    int confirmed = 0;
    for (bool b : result)
        confirmed += b ? 1 : 0;
    std::printf("free-address search:      %8.3f ms  %d addresses for %zu invalid devices\n", searchMs, found,
                rows.ids.size());
    std::printf("automatic change (group): %8.1f ms  confirmed %d of %zu\n", groupMs, confirmed, group.size());
    std::printf("group / single:           %8.2f  (one pause each; %d devices would take %.0f ms one after another)\n",
                groupMs / std::max(1.0, singleMs), count, singleMs * count);
    disc.Stop();
    responder.Stop();
    emu.Stop();
    return confirmed == int(group.size()) && single[0] ? 0 : 2;
}

} // namespace ipchange_bench
