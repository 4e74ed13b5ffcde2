// Devices found by a scan, added against emulated devices on loopback: the
// handler takes over the link the scan opened and runs its connect sequence
// on it; the refusals of the in-use, manufacturer and product checks.

#include "EmuModules.h"
#include "SystemFixture.h"
#include "ScanLinks.h"
#include "devices/VORN3FARSKDeviceHandler.h"
#include "dspemu/Emulator.h"
#include "foundation/ComClass.h"
#include "foundation/SharedRoutines.h"

namespace {

constexpr int kMaker = 7;

class PhysicalTest : public SystemTest {
protected:
    void SetUp() override
    {
        SystemTest::SetUp();
        sys.SetScanLinkProvider(&scan);
        sys.SetManufacturerId(kMaker);
        products.products["Vorn24"] = {112, {}};
        products.products["Vorn44-SP"] = {120, {}};
        products.products["Drevo-8D"] = {99, {}};
        products.products["Prototype"] = {0, {}};
    }
    void TearDown() override
    {
        SystemTest::TearDown();
        scan.links.clear();
        emu.Stop();
    }

    dspemu::EmuDevice* Emulate(const std::string& address, int type)
    {
        return emumodules::Emulate(emu, address, type);
    }
    // The scan's open link to an emulated device.
    void ScanConnect(dspemu::EmuDevice& d)
    {
        auto link = std::make_unique<ComClass>(pool);
        ASSERT_EQ(link->Connect(0, d.Address(), d.Port()), 0);
        ComClass* l = link.get();
        ASSERT_TRUE(WaitUntil([l] { return l->GetState() == ComClass::ST_CONNECTED; }));
        scan.links["ETHER:" + d.Address()] = std::move(link);
    }
    // The record the identification scan makes of a device.
    static DeviceInfo Found(const std::string& address, const std::string& product, int maker = kMaker)
    {
        DeviceInfo info;
        info.DevName = product;
        info.Kennung = maker;
        std::vector<int> ip;
        EXPECT_TRUE(ParseIP(address, ip));
        info.Con.SetEthernet(ip);
        return info;
    }
    bool WaitOnline(CDeviceHandler* h)
    {
        return h && WaitUntil([h] { return (h->GetFlags() & CDeviceHandler::FLAG_ONLINE) != 0; });
    }

    ScanLinks scan;
    dspemu::Emulator emu;
};

} // namespace

TEST_F(PhysicalTest, AFoundDeviceTakesOverTheScanLinkAndComesOnline)
{
    dspemu::EmuDevice* d = Emulate("127.0.0.1", 112);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(emu.Start());
    ASSERT_NO_FATAL_FAILURE(ScanConnect(*d));
    ComClass* scanLink = scan.links.at("ETHER:127.0.0.1").get();

    LogCapture log;
    DeviceInfo info = Found("127.0.0.1", "Vorn24 \t\r\n\v\f");
    info.UserName = "Stage left  ";
    info.Serial = 1234;
    sys.AddPhysicalDevice(info);
    CDeviceHandler* h = sys.FindDeviceByAddress("ETHER:127.0.0.1");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetInfo().Type, 112);
    EXPECT_EQ(h->GetInfo().DevName, "Vorn24");
    EXPECT_EQ(h->GetInfo().UserName, "Stage left");
    EXPECT_TRUE(h->IsRealDevice());
    ASSERT_TRUE(WaitOnline(h));
    EXPECT_TRUE(h->IsConnected());
    // One connection only: the scan's, now the handler's.
    EXPECT_EQ(d->AcceptedCount(), 1);
    EXPECT_NE(scanLink->GetState(), ComClass::ST_CONNECTED);
    EXPECT_FALSE(log.Has("Orvilla3::AddPhysicalDevice: No Connection found for:ETHER:127.0.0.1"));
    EXPECT_NE(h->GetTile(), nullptr);
    EXPECT_EQ(sys.GetSelectedDevice(), h->GetDevId());
    // Found again by a later scan: already in use.
    const int count = sys.GetDeviceCount();
    sys.AddPhysicalDevice(Found("127.0.0.1", "Vorn24"));
    EXPECT_EQ(sys.GetDeviceCount(), count);
    EXPECT_TRUE(log.Has("Orvilla3::AddPhysicalDevice: Device already in use: ETHER:127.0.0.1"));
    EXPECT_EQ(d->AcceptedCount(), 1);
}

TEST_F(PhysicalTest, FoundDevicesAreCheckedBeforeTheyAreAdded)
{
    struct Case {
        const char* what;
        const char* product;
        int maker;
        bool debug;
        int type; // 0: not added
        const char* line;
    } cases[] = {
        {"own maker", "Vorn44-SP", kMaker, false, 120, nullptr},
        {"foreign maker", "Vorn44-SP", kMaker + 1, false, 0,
         "Orvilla3::ScanBus: Device with wrong man_id found and reject"},
        {"foreign maker at debug level", "Vorn44-SP", kMaker + 1, true, 120, nullptr},
        {"unknown product", "Mystery", kMaker, false, 99, nullptr},
        {"product of type 0", "Prototype", kMaker, false, 0, nullptr},
        {"product of type 0 at debug level", "Prototype", kMaker, true, 0,
         "Orvilla3::GUI_AddDevice: Could not find the objectlist for device type 0"},
    };
    int last = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        access.debug = c.debug;
        LogCapture log;
        const std::string address = "127.0.0." + std::to_string(++last);
        const int before = sys.GetDeviceCount();
        sys.AddPhysicalDevice(Found(address, c.product, c.maker));
        CDeviceHandler* h = sys.FindDeviceByAddress("ETHER:" + address);
        if (c.type) {
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(h->GetInfo().Type, c.type);
            // No scan link for it: kept in the registry, offline, with the line.
            EXPECT_TRUE(log.Has("Orvilla3::AddPhysicalDevice: No Connection found for:ETHER:" + address));
            EXPECT_FALSE(h->IsConnected());
        } else {
            EXPECT_EQ(h, nullptr);
            EXPECT_EQ(sys.GetDeviceCount(), before);
        }
        if (c.line) {
            EXPECT_TRUE(log.Has(c.line));
        }
    }
}

TEST_F(PhysicalTest, OnlyARealDeviceMakesAnAddressInUse)
{
    DeviceInfo virt;
    virt.Type = 112;
    virt.Con.SetEthernet({127, 0, 0, 90});
    ASSERT_EQ(sys.GUI_AddDevice(virt, true), 0);
    sys.AddPhysicalDevice(Found("127.0.0.90", "Vorn24"));
    CDeviceHandler* real = sys.FindDeviceByAddress("ETHER:127.0.0.90");
    ASSERT_NE(real, nullptr);
    EXPECT_NE(real->GetDevId(), virt.DevId);
    // A real device blocks the address whether it is connected or not.
    LogCapture log;
    sys.AddPhysicalDevice(Found("127.0.0.90", "Vorn24"));
    EXPECT_EQ(sys.GetDeviceCount(), 2);
    EXPECT_TRUE(log.Has("Orvilla3::AddPhysicalDevice: Device already in use: ETHER:127.0.0.90"));
}

TEST_F(PhysicalTest, AChainOfLineArrayControllersFindsItsUnitsThroughTheRegistry)
{
    std::vector<dspemu::EmuDevice*> devs;
    for (int i = 0; i < 3; ++i) {
        dspemu::EmuDevice* d = Emulate("127.0.0." + std::to_string(1 + i), 99);
        ASSERT_NE(d, nullptr);
        d->Objects().SetInts(15, 1, {i + 1});
        d->Objects().SetInts(15, 2, {i == 0 ? 2 : 0});
        devs.push_back(d);
    }
    ASSERT_TRUE(emu.Start());
    std::vector<CDeviceHandler*> units;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_FATAL_FAILURE(ScanConnect(*devs[static_cast<size_t>(i)]));
        DeviceInfo info = Found(devs[static_cast<size_t>(i)]->Address(), "Drevo-8D");
        info.ChainPos = i + 1;
        info.Followers = i == 0 ? 2 : 0;
        sys.AddPhysicalDevice(info);
        CDeviceHandler* h = sys.FindDeviceByAddress("ETHER:" + devs[static_cast<size_t>(i)]->Address());
        ASSERT_NE(h, nullptr);
        units.push_back(h);
    }
    for (CDeviceHandler* h : units)
        ASSERT_TRUE(WaitOnline(h));
    for (dspemu::EmuDevice* d : devs)
        EXPECT_EQ(d->AcceptedCount(), 1);

    auto* leader = dynamic_cast<VORN3FARSKDeviceHandler*>(units[0]);
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->GetLineArrayHost(), &sys);
    ASSERT_EQ(leader->FindLinkedDevice(), 2);
    const auto linked = leader->GetLinkedDevices();
    EXPECT_EQ(linked[0], units[1]->GetDevId());
    EXPECT_EQ(linked[1], units[2]->GetDevId());
    // Only the first unit of the chain is shown.
    EXPECT_GE(panes.PageIndex(units[0]->GetDevId()), 0);
    EXPECT_EQ(panes.PageIndex(units[1]->GetDevId()), -1);
    EXPECT_EQ(panes.PageIndex(units[2]->GetDevId()), -1);
}

TEST_F(PhysicalTest, ABlockCopiedOnOneDevicePastesIntoAnotherDevicesChannel)
{
    dspemu::EmuDevice* a = Emulate("127.0.0.1", 112);
    dspemu::EmuDevice* b = Emulate("127.0.0.2", 112);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(emu.Start());
    std::vector<CDeviceHandler*> hs;
    for (dspemu::EmuDevice* d : {a, b}) {
        ASSERT_NO_FATAL_FAILURE(ScanConnect(*d));
        sys.AddPhysicalDevice(Found(d->Address(), "Vorn24"));
        hs.push_back(sys.FindDeviceByAddress("ETHER:" + d->Address()));
        ASSERT_TRUE(WaitOnline(hs.back()));
    }
    // Output 2's crossover on the first device as the user set it: high pass
    // and low pass, mode and frequency.
    const std::map<int, int> values = {{10, 3}, {11, 120}, {14, 4}, {15, 8000}};
    const auto devA = static_cast<uint32_t>(hs[0]->GetDevId());
    for (const auto& [obj, v] : values) {
        const uint32_t key = ObjectKey::Make(61, static_cast<uint16_t>(obj));
        sys.GetDispatcher().SetValue<int>(devA, &key, {v}, 0, nullptr);
    }
    ASSERT_TRUE(WaitUntil([&] { return a->Objects().GetInts(61, 15) == std::vector<std::int32_t>{8000}; }));
    b->Record().Clear();

    // Copied from output 2 (channel 1), pasted into output 3 (channel 2) of the second device.
    sys.CopyBlockEffects(*hs[0], 0x1020, {E_XOVER}, 1);
    sys.PasteBlockEffects(*hs[1], 0x1020, {E_XOVER}, 2);
    ASSERT_TRUE(b->Record().WaitFor(
        [&](const std::vector<dspemu::RecordedEntry>& es) {
            std::map<int, int> got;
            for (const auto& e : es)
                if (e.cls == 62 && e.payload.size() >= 4)
                    got[e.obj] = e.Int(0);
            return got == values;
        },
        TestWaitInt(kTestWait)));
    for (const auto& e : b->Record().Snapshot())
        EXPECT_NE(e.cls, 61) << "the source channel's objects of the target are not written";
    EXPECT_EQ(b->Objects().GetInts(62, 15), std::vector<std::int32_t>{8000});
}
