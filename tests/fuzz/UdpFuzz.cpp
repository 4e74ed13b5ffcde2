// The discovery texts: one datagram from the network is classified and split,
// and a device report becomes a ping-list entry by either parser's reading,
// as the discovery receiver and the network view do.
#include "FuzzSeeds.h"

#include "discovery/UdpProtocol.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WriteSeedsIfAsked("udp", {"#DEVINFO_DSP-A_0011223344AA_100", "*DEVINFO_DSP-A_0011223344AA_-3",
                              "#DEVINF2_EMU-DSP_001A2B3C4D5E_120_9", "#DEVINF2_FARSK-DSP_0011223344AA_9",
                              "#DEVINF3;EMU-DSP;001A2B3C4D5E;3;9", "#DEVINF3;dsp-b;;0011223344AA;;7",
                              "#NOTIFY_MAC_0011223344AA", "#DEBUG_hello", "*PING", "#DEVINFO_"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The receiver reads no more than UDP_MAX_LENGTH bytes of a datagram;
    // longer inputs are still fed here, the split must bear them too.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const UdpMessage m = ParseUdpText(text);
    if (m.kind != UdpKind::None && m.fields.empty())
        __builtin_trap();
    for (const std::string& f : m.fields)
        if (f.empty())
            __builtin_trap(); // empty fields are dropped
    // The receiver reads the key of a "#NOTIFY_MAC" unchecked.
    if (m.kind == UdpKind::NotifyMac && m.fields.size() < 2)
        __builtin_trap();
    for (UdpParser parser : {UdpParser::MainWindow, UdpParser::NetworkView}) {
        (void)ReadDevInf(parser, m);
        for (int installation : {0, 9}) {
            PingListEntry e;
            if (BuildPingListEntry(parser, m, "127.0.0.1", 1234, installation, e)) {
                if (m.kind != UdpKind::DevInfo && m.kind != UdpKind::DevInf2 && m.kind != UdpKind::DevInf3)
                    __builtin_trap();
                (void)IsValidDeviceKey(e.key);
                (void)IsValidDeviceType(e.type);
                if (e.role < 0 || e.role > 2)
                    __builtin_trap();
            }
        }
    }
    (void)UdpAtoi(text);
    (void)SplitUdpFields(text, '_');
    return 0;
}
