// The emulated modules' chain objects: the token written to (7,22) read back
// from (7,23) with the module's link numbers, and the option that sets them.

#include "dspemu/ChainTopology.h"
#include "TestWait.h"
#include "EmuClient.h"
#include "dspemu/Emulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace dspemu;

namespace {

// The ints of (7,23) after writing token to (7,22), read at once over the wire.
std::vector<std::int32_t> WriteAndRead(EmuClient& c, std::int32_t token)
{
    ASPFrameWriter w;
    w.AddInts(ASP_HEAD_WRITE_INTS, 7, 22, {token});
    w.Add(ASP_HEAD_READ, 7, 23);
    c.Send(w.Finish());
    std::vector<std::int32_t> out;
    for (const EmuEntry& e : c.ReadEntries(1, kTestWait))
        for (std::size_t i = 0; i < e.payload.size() / 4; ++i)
            out.push_back(e.Int(i));
    return out;
}

} // namespace

TEST(ChainTopologyTest, TheTokenComesBackWithTheLinksUnlessTheModuleIsSilentOrLate)
{
    struct Case {
        const char* what;
        ChainLink link;
        std::vector<std::int32_t> first; // read right after the write
    } cases[] = {
        {"echoes at once", {7, 3, true, 0}, {99, 7, 3, 0, 0, 0}},
        {"never echoes", {8, 7, false, 0}, {0, 8, 7, 0, 0, 0}},
        {"echoes late", {9, 8, true, 300}, {0, 9, 8, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Emulator emu;
        EmuDevice* dev = emu.AddDevice("127.0.0.1", 0);
        ASSERT_NE(dev, nullptr) << emu.Error();
        AddChainLink(*dev, c.link);
        ASSERT_TRUE(emu.Start());
        EmuClient client(dev->Port());
        ASSERT_TRUE(client.Connected());
        EXPECT_EQ(WriteAndRead(client, 99), c.first) << c.what;
        EXPECT_EQ(dev->Objects().GetInts(7, 22), std::vector<std::int32_t>{99}) << c.what;
        if (c.link.echoDelayMs > 0) {
            // The late echo arrives in the end; poll the store, no timing asserted.
            WaitUntil([&] { return dev->Objects().GetInts(7, 23)[0] == 99; });
            EXPECT_EQ(dev->Objects().GetInts(7, 23), (std::vector<std::int32_t>{99, 9, 8, 0, 0, 0}));
        }
        emu.Stop();
    }
}

TEST(ChainTopologyTest, ParsesTheCommandLineForm)
{
    struct Case {
        const char* text;
        bool ok;
        std::string address;
        int own, up;
        bool echo;
        int delay;
    } cases[] = {
        {"127.0.0.2=2,1", true, "127.0.0.2", 2, 1, true, 0},
        {"127.0.0.3=-1,0,silent", true, "127.0.0.3", -1, 0, false, 0},
        {"127.0.0.4=4,3,late:250", true, "127.0.0.4", 4, 3, true, 250},
        {"127.0.0.4", false, "", 0, 0, true, 0},
        {"=1,2", false, "", 0, 0, true, 0},
        {"127.0.0.4=1", false, "", 0, 0, true, 0},
        {"127.0.0.4=1,x", false, "", 0, 0, true, 0},
        {"127.0.0.4=1,2,late:-5", false, "", 0, 0, true, 0},
        {"127.0.0.4=1,2,loud", false, "", 0, 0, true, 0},
        {"127.0.0.4=1,2,silent,3", false, "", 0, 0, true, 0},
    };
    for (const Case& c : cases) {
        std::string address, error;
        ChainLink link;
        EXPECT_EQ(ParseChainLinkOption(c.text, address, link, error), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(address, c.address);
        EXPECT_EQ(link.ownLink, c.own) << c.text;
        EXPECT_EQ(link.upstreamLink, c.up) << c.text;
        EXPECT_EQ(link.echo, c.echo) << c.text;
        EXPECT_EQ(link.echoDelayMs, c.delay) << c.text;
    }
}
