// A chain of line-array controllers against emulated devices on loopback
// addresses: the leader at 127.0.0.1, its followers at the next addresses,
// each driven by its handler over the program's own link.

#include "LineArrayFixture.h"
#include "devices/ComClassLink.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ASPPacket.h"
#include "foundation/IOCPPool.h"
#include "model/InternalObjects.h"
#include "model/ValueRegistry.h"

namespace {

class ChainEmuTest : public LineArrayTest {
protected:
    void SetUp() override
    {
        LineArrayTest::SetUp();
        std::string error;
        ASSERT_TRUE(dspemu::LoadDeviceType(VELTANO_DATA_DIR, 99, type, error)) << error;
        for (int i = 0; i < 3; ++i) {
            dspemu::EmuDevice* d = emu.AddDevice("127.0.0." + std::to_string(1 + i), 0);
            ASSERT_NE(d, nullptr) << emu.Error();
            d->Objects().Load(type.objects);
            // The chain as the units report it.
            d->Objects().SetInts(15, 1, {i == 0 ? 1 : i + 1});
            d->Objects().SetInts(15, 2, {i == 0 ? 2 : 0});
            devs.push_back(d);
        }
        ASSERT_TRUE(emu.Start());
    }
    void TearDown() override
    {
        for (auto& u : vorn)
            if (u.h)
                u.h->GetLink().Stop(true);
        LineArrayTest::TearDown();
    }

    // A unit connected over its link; the handler hears the connection.
    VORN3FARSKDeviceHandler& Connect(int index)
    {
        const int id = 100 + index;
        Unit<VORN3FARSKDeviceHandler> u;
        u.id = id;
        host.makeLink = [this] { return std::make_unique<ComClassLink>(pool, &registry); };
        dispatcher.SetObjectList(static_cast<uint32_t>(id), DeviceList(99));
        DeviceInfo info;
        info.DevId = id;
        info.Type = 99;
        info.DevName = "Drevo-8D";
        info.Con.SetEthernet({127, 0, 0, 1 + index});
        info.ChainPos = index == 0 ? 1 : index + 1;
        info.Followers = index == 0 ? 2 : 0;
        u.h = std::make_unique<VORN3FARSKDeviceHandler>(info, &dispatcher, &host);
        u.h->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
        u.h->SetLineArrayHost(&chain);
        u.h->SetUi(&ui);
        chain.devices[id] = u.h.get();
        VORN3FARSKDeviceHandler& h = *u.h;
        vorn.push_back(std::move(u));
        EXPECT_EQ(h.GetLink().Connect(0, "127.0.0." + std::to_string(1 + index), devs[index]->Port()), 0);
        EXPECT_TRUE(WaitUntil([&] { return h.IsConnected(); }));
        pump.RunPending();
        // Everything the connection brought in has arrived once the fence is answered.
        EXPECT_EQ(h.Wait(kTestWait), 1);
        pump.RunPending();
        return h;
    }

    // Writes the emulated device received for (cls, obj), as ints.
    static std::vector<std::int32_t> LastWrite(dspemu::EmuDevice& d, int cls, int obj, int* count = nullptr)
    {
        std::vector<std::int32_t> last;
        int n = 0;
        for (const auto& e : d.Record().Snapshot())
            if (e.Command() == ASP_CMD_WRITE && e.cls == cls && e.obj == obj) {
                last.clear();
                for (size_t i = 0; i * 4 < e.payload.size(); ++i)
                    last.push_back(e.Int(i));
                ++n;
            }
        if (count)
            *count = n;
        return last;
    }
    bool WaitWrites(dspemu::EmuDevice& d, int cls, int obj, int n)
    {
        return WaitUntil([&] {
            int c = 0;
            LastWrite(d, cls, obj, &c);
            return c >= n;
        });
    }

    IOCPPool pool{4};
    ValueRegistry registry;
    dspemu::Emulator emu;
    dspemu::DeviceTypeData type;
    std::vector<dspemu::EmuDevice*> devs;
};

} // namespace

TEST_F(ChainEmuTest, ConnectingEndsWithTheFenceAndWritesTheOutputSumsEachTime)
{
    VORN3FARSKDeviceHandler& h = Connect(0);
    h.SetFlagBits(CDeviceHandler::FLAG_ONLINE, false);
    EXPECT_EQ(h.ChangeDeviceState(CDS_CONNECTED, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return IntOf(h.GetDevId(), InternalObject::CLASS, InternalObject::ONLINE) == 1; }));
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(WaitWrites(*devs[0], 34, 10 + i, 1)) << i;
        EXPECT_EQ(LastWrite(*devs[0], 34, 10 + i), std::vector<std::int32_t>{257});
    }
    // The device's chain position arrived and is stored.
    EXPECT_TRUE(WaitUntil([&] { return IntOf(h.GetDevId(), 15, 1) == 1; }));

    // Connected once more: written once more.
    EXPECT_EQ(h.ChangeDeviceState(CDS_CONNECTED, 0), 0);
    EXPECT_TRUE(WaitWrites(*devs[0], 34, 17, 2));
}

TEST_F(ChainEmuTest, LeaderSpreadsTheArrayOverItsFollowersAndForgetsOneThatLeft)
{
    VORN3FARSKDeviceHandler& leader = Connect(0);
    Connect(1);
    Connect(2);
    ASSERT_EQ(leader.FindLinkedDevice(), 2);
    const int L = leader.GetDevId();
    Preset(L, 15, 21, 24);
    PresetFloat(L, 14, 17, 2.4f);
    PresetFloat(L, 14, 12, 5.0f);
    PresetFloat(L, 14, 13, 30.0f);
    Preset(L, 14, 14, 0);
    Preset(L, 14, 18, 0);
    UserInt(L, 14, 16, 24);

    // Element e lives on unit e / 8, output e % 8: its gain and delay as computed.
    for (int e = 0; e < 24; ++e) {
        dspemu::EmuDevice& d = *devs[static_cast<size_t>(e / 8)];
        const int r = e % 8;
        const int gain = IntOf(L, 61050, 1 + e), delay = IntOf(L, 61050, 200 + e);
        ASSERT_NE(gain, INT_MIN);
        ASSERT_TRUE(WaitUntil([&] { return d.Objects().GetInts(26, 10 * (r + 1)) == std::vector<int>{gain}; })) << e;
        ASSERT_TRUE(WaitUntil([&] { return d.Objects().GetInts(24, 14 + r) == std::vector<int>{delay}; })) << e;
    }
    // The program's own result objects never reach a device.
    for (auto* d : devs)
        for (const auto& e : d->Record().Snapshot())
            EXPECT_LT(e.cls, 60000);

    // An input setting reaches every unit once, and nothing comes back.
    UserInt(L, 50, 10, -25);
    for (auto* d : devs)
        ASSERT_TRUE(WaitWrites(*d, 50, 10, 1));
    int back = 0;
    LastWrite(*devs[0], 50, 10, &back);
    EXPECT_EQ(back, 1);

    // The last follower leaves the system: no more writes for it.
    chain.devices.erase(vorn[2].id);
    UserInt(L, 50, 10, -35);
    ASSERT_TRUE(WaitWrites(*devs[1], 50, 10, 2));
    ASSERT_TRUE(WaitWrites(*devs[0], 50, 10, 2));
    // What was sent to the last unit has arrived once its own fence is answered.
    ASSERT_EQ(vorn[2].h->Wait(kTestWait), 1);
    int third = 0;
    LastWrite(*devs[2], 50, 10, &third);
    EXPECT_EQ(third, 1);
}

TEST_F(ChainEmuTest, ColumnConnectsWritesItsOutputSumsAndItsShadingGains)
{
    dspemu::DeviceTypeData column;
    std::string error;
    ASSERT_TRUE(dspemu::LoadDeviceType(VELTANO_DATA_DIR, 125, column, error)) << error;
    dspemu::Emulator emu2;
    dspemu::EmuDevice* d = emu2.AddDevice("127.0.0.4", 0);
    ASSERT_NE(d, nullptr) << emu2.Error();
    d->Objects().Load(column.objects);
    ASSERT_TRUE(emu2.Start());

    host.makeLink = [this] { return std::make_unique<ComClassLink>(pool, &registry); };
    dispatcher.SetObjectList(300, DeviceList(125));
    DeviceInfo info;
    info.DevId = 300;
    info.Type = 125;
    info.DevName = "Trux8.0";
    info.Con.SetEthernet({127, 0, 0, 4});
    Unit<PELKA_TRUXDeviceHandler> u;
    u.id = 300;
    u.h = std::make_unique<PELKA_TRUXDeviceHandler>(info, &dispatcher, &host);
    PELKA_TRUXDeviceHandler& h = *u.h;
    h.SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
    h.SetLineArrayHost(&chain);
    trux.push_back(std::move(u));
    ASSERT_EQ(h.GetLink().Connect(0, "127.0.0.4", d->Port()), 0);
    ASSERT_TRUE(WaitUntil([&] { return h.IsConnected(); }));
    pump.RunPending();
    ASSERT_EQ(h.Wait(kTestWait), 1);

    h.SetFlagBits(CDeviceHandler::FLAG_ONLINE, false);
    h.ChangeDeviceState(CDS_CONNECTED, 0);
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(WaitWrites(*d, 34, 10 + i, 1)) << i;
        EXPECT_EQ(LastWrite(*d, 34, 10 + i), std::vector<std::int32_t>{257});
    }

    // Twelve loudspeakers, eight in the first array: the device's twelve output gains.
    Preset(300, 15, 21, 12);
    PresetFloat(300, 14, 13, 45.0f);
    Preset(300, 14, 26, 4);
    UserInt(300, 14, 16, 8);
    for (int i = 0; i < 12; ++i) {
        const int gain = IntOf(300, 26, 10 * (i + 1));
        ASSERT_GE(gain, -1000);
        ASSERT_LE(gain, 150);
        ASSERT_TRUE(WaitUntil([&] { return d->Objects().GetInts(26, 10 * (i + 1)) == std::vector<int>{gain}; })) << i;
    }
    h.GetLink().Stop(true);
}
