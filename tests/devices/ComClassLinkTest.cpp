// A handler over the program's own link, against the emulator on loopback.

#include "devices/ComClassLink.h"
#include "TestGuiPump.h"
#include "HandlerFixture.h"
#include "dspemu/Emulator.h"
#include "foundation/IOCPPool.h"
#include "model/ValueRegistry.h"

namespace {

std::vector<std::uint8_t> IntBytes(std::initializer_list<std::int32_t> v)
{
    std::vector<std::uint8_t> b;
    for (std::int32_t x : v)
        for (int i = 0; i < 4; i++)
            b.push_back(std::uint8_t(std::uint32_t(x) >> (8 * i)));
    return b;
}

class ComClassLinkTest : public ::testing::Test {
protected:
    static constexpr int DEV = 7;

    void SetUp() override
    {
        dev = emu.AddDevice("127.0.0.1", 0);
        ASSERT_NE(dev, nullptr) << emu.Error();
        dev->Objects().Define({3, 10, 0x18, 1, IntBytes({1})});
        dev->Objects().Define({9, 220, 0x18, 2, IntBytes({4, 5})});
        ASSERT_TRUE(emu.Start());

        auto list = std::make_unique<ObjectList>();
        list->AddObject(K(3, 10), MakeObject<int>(3, 10, {0}));
        dispatcher.SetObjectList(DEV, std::move(list));
        host.makeLink = [this] { return std::make_unique<ComClassLink>(pool, &registry); };
        info.DevId = DEV;
        info.Con.SetEthernet({127, 0, 0, 1});
        handler = std::make_unique<TestFamily>(info, &dispatcher, &host);
        handler->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
        handler->SetDispatcher(&dispatcher);
    }
    void TearDown() override { handler.reset(); }

    bool SawState(int state)
    {
        for (auto& s : handler->States())
            if (s.first == state)
                return true;
        return false;
    }

    IOCPPool pool{4};
    dspemu::Emulator emu;
    dspemu::EmuDevice* dev = nullptr;
    TestGuiPump pump;
    CDispatchBase dispatcher;
    RecordingHost host;
    ValueRegistry registry;
    DeviceInfo info;
    std::unique_ptr<TestFamily> handler;
};

} // namespace

TEST_F(ComClassLinkTest, HandlerConnectsReadsIntoTheModelAndFilesSerialValues)
{
    DeviceLink& link = handler->GetLink();
    ASSERT_EQ(link.Connect(0, "127.0.0.1", dev->Port()), 0);
    ASSERT_TRUE(WaitUntil([&] { return SawState(CDS_RECONNECTED); }));
    EXPECT_EQ(link.GetState(), DeviceLink::CONNECTED);
    EXPECT_TRUE(handler->IsConnected());

    dev->Objects().SetInts(3, 10, {42});
    ASSERT_EQ(link.Read(3, 10, true), 0);
    ASSERT_EQ(link.Read(9, 220, true), 0);
    ASSERT_EQ(link.Read(1, 3, true), 0);
    ASSERT_TRUE(WaitUntil([&] {
        std::vector<int> v;
        return dispatcher.GetValues<int>(DEV, K(3, 10), v) && v == std::vector<int>{42} &&
               !registry.Find(100234, 9, 220).empty();
    }));
    // The (9, 220) value came before the serial on this link and waited for it.
    EXPECT_EQ(registry.Find(100234, 9, 220), (std::vector<uint32_t>{4, 5}));
    EXPECT_TRUE(registry.Find(0, 9, 220).empty());

    // The device goes away: the handler hears it as a lost connection.
    dev->ResetConnections();
    ASSERT_TRUE(WaitUntil([&] { return SawState(CDS_CONNECTIONLOST); }));
    EXPECT_EQ(link.GetState(), DeviceLink::LOST);
    EXPECT_EQ(link.WriteInts(3, 10, {1}, true), -1);
}

TEST_F(ComClassLinkTest, HandlerTakesOverTheLinkOfAnotherWrapper)
{
    ComClass scan(pool);
    ASSERT_EQ(scan.Connect(0, "127.0.0.1", dev->Port()), 0);
    ASSERT_TRUE(WaitUntil([&] { return scan.GetState() == ComClass::ST_CONNECTED; }));
    ASSERT_TRUE(dev->WaitForConnections(1, TestWaitInt(kTestWait)));

    DeviceLink& link = handler->GetLink();
    ASSERT_EQ(link.PickConnection(scan), 0);
    EXPECT_EQ(scan.GetState(), ComClass::ST_IDLE);
    EXPECT_EQ(link.GetState(), DeviceLink::CONNECTED);
    // Taken over, not announced again.
    pump.RunPending();
    EXPECT_FALSE(SawState(CDS_RECONNECTED));

    dev->Objects().SetInts(3, 10, {17});
    ASSERT_EQ(link.Read(3, 10, true), 0);
    ASSERT_TRUE(WaitUntil([&] {
        std::vector<int> v;
        return dispatcher.GetValues<int>(DEV, K(3, 10), v) && v == std::vector<int>{17};
    }));
    EXPECT_EQ(dev->AcceptedCount(), 1); // one TCP connection all along
}
