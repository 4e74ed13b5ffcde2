// The network view: one full refresh of the device table (colour pass,
// address validity, select options, other-makers filter) of 250 and of 1000
// rows, against copying the same rows' texts in the same run; and one row
// write (insertion or update, which refreshes the whole table). Prints its
// figures; asserts nothing.
#include "discovery/NetworkDeviceTable.h"
#include "foundation/Log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace network_view_bench {

namespace {

double BestSeconds(const std::function<void()>& run, int reps = 15)
{
    double best = 1e9;
    for (int rep = 0; rep < reps; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

volatile std::size_t g_sink;

// n rows: two thirds the maker's (every tenth sharing its address with the
// next one, a few outside the adapter networks, Leaders and Followers), one
// third other makers' hosts.
void Fill(NetworkDeviceTable& t, int n)
{
    t.FillAdapterTable({"3,192.168.1.20,255.255.255.0,dynamic primary IP", "4,10.20.0.5,255.255.0.0,primary IP"});
    t.SetAdapterSelected(2, true);
    std::vector<NetworkDeviceRow> rows;
    for (int i = 0; i < n; ++i) {
        NetworkDeviceRow r;
        char mac[16];
        std::snprintf(mac, sizeof mac, "%s%06X", i % 3 == 2 ? "A0B1C2" : "027F00", i);
        r.mac = mac;
        const int host = i % 10 == 1 ? i - 1 : i;
        r.ip = i % 50 == 7 ? "172.16.0." + std::to_string(i % 250 + 1)
                           : "10.20." + std::to_string(host / 250) + "." + std::to_string(host % 250 + 1);
        if (i % 3 == 2) {
            r.maker = NetworkDeviceTable::OTHER_MAKER;
            r.ip = "10.20.0." + std::to_string(i % 254 + 1); // inside the swept network
            r.type = "host-" + std::to_string(i) + ".example.lan";
            r.time = i % 7;
        } else {
            r.maker = NetworkDeviceTable::MAKER;
            r.type = i % 5 == 0 ? "FARSK-DSP" : "EMU-DSP";
            r.port = 3007;
            r.role = i % 4 == 0 ? 1 : (i % 4 == 1 ? 2 : 0);
        }
        rows.push_back(r);
    }
    t.WriteTable(rows);
    t.SetIncludeOtherMakers(false);
}

void Figures(int n)
{
    NetworkDeviceTable t;
    Fill(t, n);
    const std::vector<DeviceListRow> rows = t.Rows();
    const double refresh = BestSeconds([&] { t.RefreshRows(); });
    const double copy = BestSeconds([&] {
        std::size_t bytes = 0;
        std::vector<std::string> texts;
        texts.reserve(rows.size() * 6);
        for (const DeviceListRow& r : rows)
            for (const std::string* s : {&r.ip, &r.validity, &r.name, &r.maker, &r.mac, &r.module}) {
                texts.push_back(*s);
                bytes += texts.back().size();
            }
        g_sink = bytes;
    });
    NetworkDeviceRow seen;
    seen.ip = rows[0].ip;
    seen.mac = rows[0].mac;
    seen.maker = rows[0].maker;
    seen.type = "EMU-DSP";
    const double write = BestSeconds([&] { t.MT_WriteToTable(seen); });
    std::printf("%5d rows (%zu kept, %d invalid): full refresh %8.1f us   copying the rows' texts %8.1f us   "
                "(ratio %.1f)   one row write %8.1f us\n",
                n, t.RowCount(), t.InvalidIpCount(), refresh * 1e6, copy * 1e6, refresh / copy, write * 1e6);
}

} // namespace

int Main(int, char**)
{
    SetLogSink([](std::string_view) {});
    std::printf("Network view device table (best of 15 runs)\n");
    Figures(250);
    Figures(1000);
    return 0;
}

} // namespace network_view_bench
