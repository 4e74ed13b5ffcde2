// The module handlers over the program's own link against emulated devices
// of both families, made from the installation's object lists, on loopback.

#include "TestGuiPump.h"
#include "VornFixture.h"
#include "devices/ComClassLink.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"
#include "model/InternalObjects.h"
#include "model/ValueRegistry.h"

namespace {

struct Sent {
    int command;
    int cls, obj;
    int value;
};

} // namespace

class VornLinkTest : public ::testing::Test {
protected:
    struct Unit {
        dspemu::EmuDevice* dev = nullptr;
        std::unique_ptr<CDeviceHandler> handler;
        CVorn24DeviceHandler* h = nullptr;
        std::unique_ptr<ComClass> scan;
    };

    void SetUp() override
    {
        SetGuiLocalLoop([this](int ms) { pump.WaitAndRun(ms); });
        host.makeLink = [this] { return std::make_unique<ComClassLink>(pool, &registry); };
    }
    void TearDown() override
    {
        ticker.Stop();
        for (auto& u : units)
            u.handler.reset();
        units.clear();
        emu.Stop();
        SetGuiLocalLoop(nullptr);
    }

    // An emulated device of the type and its handler (not yet connected).
    Unit& AddUnit(int devId, int type)
    {
        units.emplace_back();
        Unit& u = units.back();
        u.dev = emu.AddDevice("127.0.0.1", 0);
        EXPECT_NE(u.dev, nullptr) << emu.Error();
        const dspemu::DeviceTypeData& data = TypeData(type);
        u.dev->Objects().Clear();
        u.dev->Objects().Load(data.objects);
        ticker.Add(u.dev->Objects(), data.live, static_cast<std::uint32_t>(devId));
        dispatcher.SetObjectList(static_cast<uint32_t>(devId), DeviceList(type));
        DeviceInfo info;
        info.DevId = devId;
        info.Type = type;
        info.Con.SetEthernet({127, 0, 0, 1});
        u.handler = HandlerFactory::Create(info, &dispatcher, &host);
        u.h = dynamic_cast<CVorn24DeviceHandler*>(u.handler.get());
        u.handler->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
        return u;
    }
    const dspemu::DeviceTypeData& TypeData(int type)
    {
        auto it = types.find(type);
        if (it == types.end()) {
            dspemu::DeviceTypeData d;
            std::string error;
            EXPECT_TRUE(dspemu::LoadDeviceType(VELTANO_DATA_DIR, type, d, error)) << error;
            it = types.emplace(type, std::move(d)).first;
        }
        return it->second;
    }
    // As the device system does with a device found on the network: the scan's
    // live link goes to the handler, which is told it is connected.
    void ConnectFound(Unit& u)
    {
        u.scan = std::make_unique<ComClass>(pool);
        ASSERT_EQ(u.scan->Connect(0, "127.0.0.1", u.dev->Port()), 0);
        ASSERT_TRUE(WaitUntil([&] { return u.scan->GetState() == DeviceLink::CONNECTED; }));
        ASSERT_EQ(u.handler->GetLink().PickConnection(*u.scan), 0);
        u.handler->ChangeDeviceState(CDS_CONNECTED, 0);
    }
    bool Online(const Unit& u) const { return u.handler->GetFlags() & CDeviceHandler::FLAG_ONLINE; }
    int IntOf(int devId, int cls, int obj)
    {
        std::vector<int> v;
        if (!dispatcher.GetValues<int>(static_cast<uint32_t>(devId), K(cls, obj), v) || v.empty())
            return INT_MIN;
        return v[0];
    }
    static std::vector<Sent> Received(dspemu::EmuDevice& d)
    {
        std::vector<Sent> out;
        for (const auto& e : d.Record().Snapshot())
            if (!(e.cls == 0 && e.obj == 0)) // keep-alives come whenever the link is quiet
                out.push_back({e.Command(), e.cls, e.obj, e.payload.size() >= 4 ? e.Int(0) : 0});
        return out;
    }
    static int CountReads(const std::vector<dspemu::RecordedEntry>& entries, int cls, int obj)
    {
        int n = 0;
        for (const auto& e : entries)
            n += e.Command() == 0 && e.cls == cls && e.obj == obj;
        return n;
    }
    static int CountReads(dspemu::EmuDevice& d, int cls, int obj) { return CountReads(d.Record().Snapshot(), cls, obj); }
    // Waits until the device has received `count` reads of the object (the
    // recorder calls the test with its entries under its own lock).
    static bool WaitReads(dspemu::EmuDevice& d, int cls, int obj, int count)
    {
        return d.Record().WaitFor(
            [&](const std::vector<dspemu::RecordedEntry>& e) { return CountReads(e, cls, obj) >= count; },
            TestWaitInt(kTestWait));
    }

    IOCPPool pool{4};
    dspemu::Emulator emu;
    dspemu::LiveValueTicker ticker;
    TestGuiPump pump;
    CDispatchBase dispatcher;
    VornHost host;
    ValueRegistry registry;
    std::map<int, dspemu::DeviceTypeData> types;
    std::deque<Unit> units;
};

TEST_F(VornLinkTest, ConnectSequenceReachesTheDeviceInOrderAndTheFenceBringsItOnline)
{
    int id = 60;
    for (int type : {112, 114, 120, 121}) {
        SCOPED_TRACE(type);
        Unit& u = AddUnit(++id, type);
        if (units.size() == 1) {
            ASSERT_TRUE(emu.Start());
        }
        ConnectFound(u);
        ASSERT_TRUE(WaitUntil([&] {
            return Online(u) && IntOf(id, InternalObject::CLASS, InternalObject::ONLINE) == 1;
        })) << "the fence's answer never came";
        // The state's own read of the active preset is on its way.
        ASSERT_TRUE(WaitReads(*u.dev, 5, 11, 2));

        // What the device received, in order (reads 0, writes 1).
        std::vector<std::string> got;
        for (const Sent& s : Received(*u.dev)) {
            std::string t = (s.command == 0 ? "R " : "W ") + std::to_string(s.cls) + "/" + std::to_string(s.obj);
            if (s.command != 0)
                t += "=" + std::to_string(s.value);
            got.push_back(t);
        }
        const std::vector<std::string> expected = {
            "R 5/1",     "R 5/4",    "R 5/5",  "R 100/0", "R 24/1",   "R 24/2",    "R 8/1",    "R 8/2",  "R 8/3",
            "R 8/20",    "R 8/22",   "R 8/30", "R 8/32",  "R 8/40",   "R 8/42",    "R 8/50",   "R 8/52", "W 6/1=1",
            "W 1/100=1", "R 0/1000", "R 5/11", "R 0/999", "W 10/9=0", "W 10/15=1", "W 18/1=0", "R 5/11"};
        EXPECT_EQ(got, expected);

        // The answers are in the model: counts, the delay limits and the active preset.
        const std::vector<std::int32_t> presets = u.dev->Objects().GetInts(5, 4);
        ASSERT_FALSE(presets.empty());
        EXPECT_EQ(IntOf(id, 5, 4), presets[0]);
        const std::vector<std::int32_t> delay = u.dev->Objects().GetInts(24, 1);
        ASSERT_FALSE(delay.empty());
        auto maxObj = dispatcher.CopyObject(static_cast<uint32_t>(id), K(24, 10));
        ASSERT_NE(maxObj, nullptr);
        EXPECT_EQ(dynamic_cast<ObjectT<int>*>(maxObj.get())->max(), delay[0]);
        // Nothing the device answered was written back to it.
        for (const Sent& s : Received(*u.dev)) {
            if (s.command != 0) {
                EXPECT_TRUE((s.cls == 10 || s.cls == 6 || s.cls == 18 || s.cls == 1)) << s.cls << "/" << s.obj;
            }
        }
    }
}

TEST_F(VornLinkTest, TwoDevicesOfOneClassAreBothPolledAndTheirMetersArrive)
{
    Unit& a = AddUnit(71, 112);
    Unit& b = AddUnit(72, 126);
    Unit& c = AddUnit(73, 120);
    ASSERT_TRUE(emu.Start());
    ticker.Start(20);
    for (Unit* u : {&a, &b, &c}) {
        ConnectFound(*u);
        ASSERT_TRUE(WaitUntil([&] { return Online(*u); }));
    }
    // 3 s of ticks, every handler each time, in the main window's order.
    for (int t = 0; t < 30; ++t)
        for (Unit* u : {&a, &b, &c})
            u->handler->PopulateLiveData();
    for (Unit* u : {&a, &b, &c}) {
        ASSERT_TRUE(WaitReads(*u->dev, 8, 15, 3));
        EXPECT_EQ(CountReads(*u->dev, 8, 15), 3);
        EXPECT_EQ(CountReads(*u->dev, 6, 90), 3);
    }
    // With the meters held still, the next fast poll brings every device's own value.
    ticker.Stop();
    for (Unit* u : {&a, &b, &c})
        u->dev->Objects().SetInts(8, 12, {-100 - u->handler->GetDevId()});
    for (int t = 0; t < 10; ++t)
        for (Unit* u : {&a, &b, &c})
            u->handler->PopulateLiveData();
    for (Unit* u : {&a, &b, &c}) {
        const int id = u->handler->GetDevId();
        EXPECT_TRUE(WaitUntil([&] {
            for (Unit* v : {&a, &b, &c})
                v->handler->PublishPendingKeys();
            return IntOf(id, 8, 12) == -100 - id;
        })) << id;
    }
}

TEST_F(VornLinkTest, UserChangesReachTheDeviceAndALostDeviceGoesOffline)
{
    Unit& u = AddUnit(81, 120);
    ASSERT_TRUE(emu.Start());
    ConnectFound(u);
    ASSERT_TRUE(WaitUntil([&] { return Online(u); }));

    // The input link: a change of input 1 is written for input 2 as well.
    const uint32_t link = K(61003, 10), gain = K(100, 10);
    dispatcher.SetValue<int>(81, &link, std::vector<int>{1}, 0, nullptr);
    dispatcher.SetValue<int>(81, &gain, std::vector<int>{-60}, 0, nullptr);
    ASSERT_TRUE(WaitUntil([&] {
        auto v = u.dev->Objects().GetInts(101, 10);
        return !v.empty() && v[0] == -60;
    }));
    EXPECT_EQ(u.dev->Objects().GetInts(100, 10).at(0), -60);

    u.dev->ResetConnections();
    // The link goes first; the page's online mark follows on the GUI thread.
    ASSERT_TRUE(WaitUntil([&] { return !Online(u); }));
    EXPECT_TRUE(WaitUntil([&] { return IntOf(81, InternalObject::CLASS, InternalObject::ONLINE) == 0; }))
        << IntOf(81, InternalObject::CLASS, InternalObject::ONLINE);
}
