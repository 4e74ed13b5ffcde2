// The network view's readers of outside input: a datagram read by the view's
// parser and written into the device table, the same bytes written as a row
// straight from a sweep (address, name and MAC from the network), and the
// neighbour table's text. Every cell stays printable and bounded, row ids stay
// unique and rising, and a MAC is empty or twelve upper-case hex digits.
#include "FuzzSeeds.h"

#include "discovery/IcmpHelper.h"
#include "discovery/NetworkDeviceTable.h"
#include "discovery/UDPThreadClass.h"
#include "foundation/LocalAdapters.h"
#include "foundation/Log.h"

#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

struct View {
    View()
    {
        SetLogSink([](std::string_view) {});
        SetAdapterTableSource([](std::vector<AdapterRow>& rows) {
            rows.push_back({1, 0x7F000001u, 0xFF000000u, 1});
            return true;
        });
        disc.RefreshAdapterNetworks();
        table.FillAdapterTable({"1,127.0.0.50,255.255.255.0,dynamic primary IP"});
        table.SetMakerMacPrefix("027F00");
        udp.notifyEnabled = true;
        udp.WhenPing = [this](PingListEntry e) {
            NetworkDeviceRow r;
            r.ip = e.ip;
            r.type = e.type;
            r.maker = NetworkDeviceTable::MAKER;
            r.mac = e.key;
            r.port = e.port;
            r.role = e.role;
            r.slaveId = e.followerId;
            table.MT_WriteToTable(r);
        };
        udp.WhenNotifyMac = [](std::string mac) {
            if (mac.size() != 12)
                __builtin_trap();
        };
    }
    Discovery disc;
    UDPThreadClass udp{disc};
    NetworkDeviceTable table;
};

void Check(const NetworkDeviceTable& t)
{
    if (t.RowCount() > NetworkDeviceTable::MAX_ROWS)
        __builtin_trap();
    int lastId = 0;
    for (const DeviceListRow& r : t.Rows()) {
        if (r.id <= lastId)
            __builtin_trap();
        lastId = r.id;
        for (const std::string* s : {&r.ip, &r.name, &r.maker, &r.mac}) {
            if (s->size() > NetworkDeviceTable::MAX_TEXT)
                __builtin_trap();
            for (char c : *s)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                    __builtin_trap();
        }
        if (r.mac.size() < 5 || r.timeout < 1)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WriteSeedsIfAsked(
        "network_view",
        {"#DEVINFO_EMU-DSP_001A2B3C4D5E", "*DEVINFO_EMU-DSP_027F00000002_5", "#DEVINF2_EMU-DSP_001A2B3C4D5F_120_0",
         "#NOTIFY_MAC=001A2B3C4D5E", "127.0.0.9\nprinter\x01.lan\na4:2b:b0:01:02:0f",
         "IP address HW type Flags HW address Mask Device\n127.0.0.9 0x1 0x2 a4:2b:b0:01:02:0f * eth0\n"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static View view;
    const std::string text(reinterpret_cast<const char*>(data), size);

    UdpRequest req;
    req.from.sin_family = AF_INET;
    req.from.sin_port = htons(3007);
    req.from.sin_addr.s_addr = htonl(0x7F000002u);
    req.text = text.substr(0, UDP_MAX_LENGTH);
    view.udp.ParseRequest(req);

    // The same bytes as a sweep's row: address, name and MAC split at line ends.
    NetworkDeviceRow row;
    row.maker = NetworkDeviceTable::OTHER_MAKER;
    std::string* fields[] = {&row.ip, &row.type, &row.mac};
    std::size_t at = 0;
    for (std::string* f : fields) {
        const std::size_t end = text.find('\n', at);
        *f = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    view.table.WriteTable({row});
    if (view.table.RowCount() > 512)
        view.table.RemoveRows(view.table.RowIds());
    view.table.AgeRows();
    Check(view.table);
    (void)view.table.IsIPListed(row.ip);
    (void)view.table.GetIPMakerKind(row.ip);

    const std::string mac = IcmpHelper::MacFromArpTable(text, "127.0.0.9");
    if (!mac.empty()) {
        if (mac.size() != 12)
            __builtin_trap();
        for (char c : mac)
            if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
                __builtin_trap();
    }
    return 0;
}
