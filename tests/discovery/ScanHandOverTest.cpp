// The engine as the scan link provider of the device system: found devices
// are added through AddPhysicalDevice, whose handlers take over the links the
// identification opened (one accepted connection per device) and stay online
// after the engine has cleaned up; a foreign maker's device is refused there
// and its scan link closed by the clean-up.

#include "../system/SystemFixture.h"
#include "ScanCTestKit.h"
#include "discovery/ScanConnectEngine.h"
#include "dspemu/DeviceTypeSource.h"

namespace {

constexpr int kHandOverMaker = 7;

class ScanHandOverTest : public SystemTest {
protected:
    void TearDown() override
    {
        engine.reset();
        SystemTest::TearDown();
        emu.Stop();
    }
    dspemu::EmuDevice* Emulate(const std::string& address, int maker)
    {
        dspemu::DeviceTypeData data;
        std::string error;
        EXPECT_TRUE(dspemu::LoadDeviceType(VELTANO_DATA_DIR, 112, data, error)) << error;
        dspemu::EmuDevice* d = emu.AddDevice(address, port);
        EXPECT_NE(d, nullptr) << emu.Error();
        if (!d)
            return nullptr;
        d->Objects().Load(data.objects);
        MakeIdentifiable(*d);
        DefineInts(*d, 1, 5, {maker});
        DefineInts(*d, 9, 7, {0, 0, 0, 0});
        d->Objects().SetText(9, 7, "Vorn24");
        return d;
    }

    int port = [] {
        dspemu::Emulator probe;
        dspemu::EmuDevice* d = probe.AddDevice("127.0.0.1", 0);
        return d ? d->Port() : 0;
    }();
    dspemu::Emulator emu;
    ScanEngineUi ui;
    std::unique_ptr<ScanConnectEngine> engine;
};

} // namespace

TEST_F(ScanHandOverTest, FoundDevicesComeOnlineOnTheirScanLinksAndForeignOnesAreRefused)
{
    sys.SetManufacturerId(kHandOverMaker);
    products.products["Vorn24"] = {112, {}};
    dspemu::EmuDevice* own = Emulate("127.0.0.121", kHandOverMaker);
    dspemu::EmuDevice* foreign = Emulate("127.0.0.122", kHandOverMaker + 1);
    ASSERT_TRUE(own && foreign);
    ASSERT_TRUE(emu.Start());

    ScanEngineConfig c;
    c.manufacturerId = kHandOverMaker;
    c.port = port;
    c.debugAccess = [this] { return sys.DebugAccess(); };
    c.addDevice = [this](const DeviceInfo& info, ScanLinkProvider* scans) { sys.AddPhysicalDevice(info, scans); };
    ScanEngineTiming t;
    t.scan = {10, 3000};
    t.endPauseMs = 10;
    t.createGapMs = 5;
    engine = std::make_unique<ScanConnectEngine>(pool, ui, c, t);

    LogCapture log;
    ASSERT_TRUE(engine->StartAutoscan({"127.0.0.121", "127.0.0.122"}));
    ASSERT_TRUE(WaitUntil([&] { return engine->GetState() == ScanConnectEngine::WAITING; }));
    pump.RunPending();
    pump.AdvanceTime(2000);
    ASSERT_TRUE(WaitUntil([&] { return engine->GetState() == ScanConnectEngine::IDLE; }));

    EXPECT_TRUE(log.Has("Orvilla3::ScanBus: Device with wrong man_id found and reject"));
    EXPECT_EQ(sys.FindDeviceByAddress("ETHER:127.0.0.122"), nullptr);
    CDeviceHandler* h = sys.FindDeviceByAddress("ETHER:127.0.0.121");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetInfo().Type, 112);
    EXPECT_EQ(h->GetInfo().Serial, 100234);
    ASSERT_TRUE(WaitUntil([h] { return (h->GetFlags() & CDeviceHandler::FLAG_ONLINE) != 0; }));
    EXPECT_EQ(own->AcceptedCount(), 1) << "the handler connected on the scan's link";
    EXPECT_EQ(engine->ScannedCount(), 0);
    EXPECT_TRUE(foreign->WaitForConnections(0, TestWaitInt(5000))) << "the refused device's scan link was closed";
    EXPECT_EQ(own->ConnectionCount(), 1);
}
