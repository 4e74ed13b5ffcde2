// The emulator's discovery answers: the report texts of each kind built from
// the device's own objects, and the commands it keeps.

#include "DiscoveryTestKit.h"
#include "discovery/UDPBroadcastClient.h"
#include "dspemu/DiscoveryResponder.h"
#include "dspemu/Emulator.h"
#include "foundation/DevicePorts.h"

#include <gtest/gtest.h>

TEST(DiscoveryResponder, ReportsCarryTheDevicesKeyTypeAndManufacturerInTheirKindsForm)
{
    struct Case {
        const char* report;
        int state;
        const char* text;
    };
    const Case cases[] = {
        {"#DEVINFO", 0, "#DEVINFO_EMU-DSP_001A2B3C4D5E"},     {"*DEVINFO", 7, "*DEVINFO_EMU-DSP_001A2B3C4D5E_7"},
        {"#DEVINF2", 0, "#DEVINF2_EMU-DSP_001A2B3C4D5E_9"},   {"#DEVINF2", 120, "#DEVINF2_EMU-DSP_001A2B3C4D5E_120_9"},
        {"#DEVINF3", 3, "#DEVINF3;EMU-DSP;001A2B3C4D5E;3;9"},
    };
    dspemu::Emulator emu;
    dspemu::DiscoveryResponder responder;
    for (const Case& c : cases) {
        dspemu::EmuDevice* dev = emu.AddDevice("127.0.0.2", 0);
        ASSERT_NE(dev, nullptr);
        // (6,6): 0x001a2b3c and 0x4d5e0000, the six MAC bytes.
        dev->Objects().Define({6, 6, 0x18, 2, {0x3c, 0x2b, 0x1a, 0x00, 0x00, 0x00, 0x5e, 0x4d}});
        dev->Objects().SetInts(1, 5, {9});
        dspemu::UdpDiscoveryConfig cfg;
        cfg.report = c.report;
        cfg.state = c.state;
        ASSERT_TRUE(responder.Add(*dev, cfg)) << responder.Error();
        EXPECT_EQ(responder.ReportOf(*dev), c.text);
        EXPECT_EQ(responder.KeyOf(*dev), "001A2B3C4D5E");
        // Without a port of its own the device takes its maker's '#' port.
        EXPECT_EQ(responder.PortOf(*dev), DevicePortsFromManufacturerId(9).first);
    }
    dspemu::EmuDevice* dev = emu.AddDevice("127.0.0.3", 0);
    dspemu::UdpDiscoveryConfig bad;
    bad.report = "#DEVINF4";
    EXPECT_FALSE(responder.Add(*dev, bad));
    bad.report = "#DEVINFO";
    bad.broadcast = "255.255.255.255";
    EXPECT_FALSE(responder.Add(*dev, bad)) << "the emulator stays on loopback";
}

TEST(DiscoveryResponder, ADeviceWithoutAMacGetsAStableOneAndKeepsOnlyCommandsForItsKey)
{
    InjectedSettings settings("LoopbackOnly=1");
    dspemu::Emulator emu;
    dspemu::DiscoveryResponder responder;
    const int port = FreeUdpPort();
    dspemu::EmuDevice* dev = emu.AddDevice("127.0.0.2", 0);
    dspemu::UdpDiscoveryConfig cfg;
    cfg.dialect = 2;
    cfg.port = port;
    ASSERT_TRUE(responder.Add(*dev, cfg));
    const std::string key = responder.KeyOf(*dev);
    ASSERT_EQ(key.size(), 12u);
    // The made-up MAC is kept in the device, so the TCP identification reads it too.
    EXPECT_EQ(dev->Objects().GetInts(6, 6).size(), 2u);
    ASSERT_TRUE(responder.Start());
    UDPBroadcastClient client(2);
    client.SetAddress("127.255.255.255", port);
    client.sendBroadcast("*NOTIFY=000000000000");
    client.sendBroadcast("*GETDEVINFO");
    client.sendBroadcast("#GET_DEVINFO"); // the other dialect's request
    std::string lower = key;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    client.sendBroadcast("*NOTIFY=" + lower);
    ASSERT_TRUE(WaitUntil([&] { return !responder.Commands(*dev).empty(); }));
    EXPECT_EQ(responder.Commands(*dev), std::vector<std::string>{"*NOTIFY=" + lower});
    EXPECT_EQ(responder.RequestCount(*dev), 1);
}

TEST(DiscoveryResponder, TwoDevicesWithoutAMacOnOneAddressGetKeysOfTheirOwn)
{
    // The made-up key holds the address and the high byte of the TCP port:
    // two devices on one address whose ports differ only in the low byte
    // would otherwise answer with one key and show as one device.
    dspemu::Emulator emu;
    dspemu::DiscoveryResponder responder;
    dspemu::EmuDevice* first = nullptr;
    dspemu::EmuDevice* second = nullptr;
    for (int port = 40000; port < 40200 && !second; port += 2) {
        first = emu.AddDevice("127.0.0.4", port);
        second = first ? emu.AddDevice("127.0.0.4", port + 1) : nullptr;
    }
    ASSERT_NE(second, nullptr) << "no two neighbouring TCP ports free";
    ASSERT_EQ(first->Port() >> 8, second->Port() >> 8);
    dspemu::UdpDiscoveryConfig cfg;
    cfg.port = FreeUdpPort();
    ASSERT_TRUE(responder.Add(*first, cfg)) << responder.Error();
    cfg.dialect = 2;
    cfg.report = "*DEVINFO";
    ASSERT_TRUE(responder.Add(*second, cfg)) << responder.Error();
    EXPECT_NE(responder.KeyOf(*first), responder.KeyOf(*second));
    // Each keeps its key in the device, where the TCP identification reads it.
    EXPECT_NE(first->Objects().GetInts(6, 6), second->Objects().GetInts(6, 6));
}
