// The scan-and-connect engine against about thirty emulated devices on
// 127.0.0.x and addresses where nothing listens: the bound on parallel
// identifications, duplicates, the order of `found`, progress and log lines,
// the continuation, the creations with the hand-over of each scan link, and
// the clean-up on the GUI thread behind them. The GUI thread is a manual pump,
// so the continuation runs on virtual time.

#include "discovery/ScanConnectEngine.h"
#include "DiscoveryTestKit.h"
#include "ScanCTestKit.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"
#include "foundation/Log.h"
#include "foundation/ManualGuiPump.h"
#include "TestGuiPump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace {

constexpr int kMaker = 7;

struct RecordingUi : ScanEngineUi {
    std::vector<std::string> logs;
    std::vector<std::pair<int, int>> progress;
    std::vector<bool> scanInput, mainInput;
    std::vector<std::string> steps;
    std::vector<Counts> opened;
    int total = -1;
    int done = 0;
    int closed = 0;
    int networkViews = 0;
    std::vector<std::string> asked;
    bool answerOk = false;

    void SetScanInput(bool on) override { scanInput.push_back(on); }
    void SetProgress(int pos, int t) override { progress.emplace_back(pos, t); }
    void AddLog(const std::string& text) override { logs.push_back(text); }
    bool AskInvalidIp(const std::string& text) override
    {
        asked.push_back(text);
        return answerOk;
    }
    void ShowNetworkView() override { ++networkViews; }
    void CloseScanDialog() override { ++closed; }
    void SetMainInput(bool on) override { mainInput.push_back(on); }
    void OpenCreateDialog(const Counts& c) override { opened.push_back(c); }
    void CreateSetTotal(int n) override { total = n; }
    void CreateStep(const std::string& s) override { steps.push_back(s); }
    void CreateDone(bool) override { ++done; }
};

class LogLines {
public:
    LogLines()
    {
        old_ = LogLevel.load();
        LogLevel = LOG_DEBUG;
        SetLogSink([this](std::string_view l) {
            std::lock_guard<std::mutex> g(lock_);
            lines_.emplace_back(l);
        });
    }
    ~LogLines()
    {
        SetLogSink(nullptr);
        LogLevel = old_;
    }
    int Count(const std::string& text) const
    {
        std::lock_guard<std::mutex> g(lock_);
        return int(std::count(lines_.begin(), lines_.end(), text));
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
    int old_;
};

ScanEngineTiming Fast()
{
    ScanEngineTiming t;
    t.connectTimeoutMs = 3500;
    t.scan = {10, 3000};
    t.endPauseMs = 10;
    t.createGapMs = 5;
    t.createWaitMs = 20000; // the test ends long before: the wait must end by itself
    return t;
}

class EngineTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        engine.reset();
        handlers.clear();
        emu.Stop();
    }
    void MakeEngine(ScanEngineTiming timing = Fast())
    {
        ScanEngineConfig c;
        c.manufacturerId = kMaker;
        c.port = port;
        c.debugAccess = [this] { return debug; };
        c.invalidIpCount = [this] { return invalidIps; };
        // What AddPhysicalDevice does with the link: the handler's wrapper
        // picks the scan's connection up.
        c.addDevice = [this](const DeviceInfo& info, ScanLinkProvider* scans) {
            created.push_back(info.Con.GetText());
            ComClass* link = scans->FindScanLink(info.Con.GetText());
            ASSERT_NE(link, nullptr) << info.Con.GetText();
            auto h = std::make_unique<ComClass>(pool);
            EXPECT_EQ(h->PickConnection(*link), 0);
            handlers[info.Con.GetText()] = std::move(h);
        };
        engine = std::make_unique<ScanConnectEngine>(pool, ui, c, timing);
    }
    dspemu::EmuDevice* Device(const std::string& address, int maker = kMaker)
    {
        dspemu::EmuDevice* d = emu.AddDevice(address, port);
        EXPECT_NE(d, nullptr) << emu.Error();
        if (d) {
            MakeIdentifiable(*d, 5000 + int(emu.Devices().size()));
            d->Objects().SetInts(1, 5, {maker});
            // Long enough for the scans to overlap.
            dspemu::ConnectionScenario s;
            s.holdCls = 9, s.holdObj = 8, s.holdMs = 300;
            d->SetScenario(s);
        }
        return d;
    }

    TestGuiPump pump;
    IOCPPool pool{4};
    dspemu::Emulator emu;
    int port = FreeTcpPort();
    RecordingUi ui;
    bool debug = false;
    int invalidIps = 0;
    std::vector<std::string> created;
    std::map<std::string, std::unique_ptr<ComClass>> handlers;
    std::unique_ptr<ScanConnectEngine> engine;
};

} // namespace

TEST_F(EngineTest, ThirtyDevicesAreIdentifiedTwentyAtATimeAndEachHandlerTakesItsOwnScanLink)
{
    std::vector<std::string> ips;
    std::vector<dspemu::EmuDevice*> devs;
    for (int i = 0; i < 30; ++i) {
        const std::string a = "127.0.0." + std::to_string(21 + i);
        devs.push_back(Device(a, i == 4 ? kMaker + 2 : kMaker));
        ASSERT_NE(devs.back(), nullptr);
        ips.push_back(a);
    }
    for (int i = 0; i < 4; ++i)
        ips.push_back("127.0.0." + std::to_string(70 + i)); // nothing listens
    ips.push_back("127.0.0.22");                            // listed twice
    ASSERT_TRUE(emu.Start());
    MakeEngine();
    LogLines log;

    ASSERT_TRUE(engine->StartAutoscan(ips));
    EXPECT_FALSE(engine->StartAutoscan(ips)) << "refused while scanning";
    EXPECT_FALSE(engine->CloseScans()) << "refused while scanning";
    ASSERT_TRUE(WaitUntil([&] { return engine->GetState() == ScanConnectEngine::WAITING; }));
    pump.RunPending();

    EXPECT_EQ(log.Count("MAXScanCount=20"), 1);
    EXPECT_LE(engine->PeakParallel(), 20);
    EXPECT_GE(engine->PeakParallel(), 10) << "the scans overlap";
    EXPECT_EQ(log.Count("Orvilla3::ConnectDevice: ERRORD 127.0.0.22 already scanned"), 1);
    EXPECT_EQ(log.Count("EasyScanC::ConnectDevice:  IP=127.0.0.25  ERROR Unmatching ID! Manufacturer ID: 7, "
                        "Device ID: 9"),
              1);
    EXPECT_EQ(log.Count("EasyScanC::ConnectDevice: IP=127.0.0.70 error=-1"), 1);
    EXPECT_EQ(engine->ScannedCount(), 34);

    // `found` in the order identifications finished, numbered in the log.
    const auto found = engine->Found();
    ASSERT_EQ(found.size(), 30u);
    int line = 0;
    for (const std::string& l : ui.logs)
        if (l.rfind("[", 0) == 0) {
            ++line;
            EXPECT_EQ(l.substr(0, l.find(']') + 1), "[" + std::to_string(line) + "]");
            EXPECT_NE(l.find(found[size_t(line - 1)].Con.GetText() + " Emulated device EMU-DSP "), std::string::npos)
                << l;
        }
    EXPECT_EQ(line, 30);
    EXPECT_EQ(ui.logs.back(), "30 devices connected");
    ASSERT_FALSE(ui.progress.empty());
    EXPECT_EQ(ui.progress.front(), std::make_pair(0, 35));
    EXPECT_EQ(ui.progress.back(), std::make_pair(35, 35));
    EXPECT_EQ(ui.scanInput, (std::vector<bool>{false, true}));

    // The continuation 2000 ms after the scan, not before.
    pump.AdvanceTime(1999);
    pump.RunPending();
    EXPECT_EQ(ui.closed, 0);
    pump.AdvanceTime(1);
    ASSERT_TRUE(WaitUntil([&] { return engine->GetState() == ScanConnectEngine::IDLE; }));
    EXPECT_EQ(ui.closed, 1);
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0].scanned, 35);
    EXPECT_EQ(ui.opened[0].found, 30);
    EXPECT_EQ(ui.opened[0].unreachable, 4);
    EXPECT_EQ(ui.opened[0].invalid, 0);
    EXPECT_EQ(ui.total, 30);
    EXPECT_EQ(ui.steps.size(), 30u);
    EXPECT_EQ(ui.done, 1);
    EXPECT_EQ(ui.mainInput, (std::vector<bool>{false, true}));

    // Created in `found` order, each on its scan's connection: one accepted
    // connection per device, still open in the handler after the clean-up.
    ASSERT_EQ(created.size(), 30u);
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(created[i], found[i].Con.GetText());
    EXPECT_EQ(engine->ScannedCount(), 0);
    EXPECT_TRUE(engine->Found().empty());
    for (dspemu::EmuDevice* d : devs) {
        EXPECT_EQ(d->AcceptedCount(), 1) << d->Address();
        EXPECT_EQ(d->ConnectionCount(), 1) << d->Address();
        EXPECT_EQ(handlers.at("ETHER:" + d->Address())->GetState(), ComClass::ST_CONNECTED);
    }
}

TEST_F(EngineTest, FailedIdentificationsAreCountedByKindAndTheirLinksClosedByTheCleanUp)
{
    dspemu::EmuDevice* good = Device("127.0.0.81");
    dspemu::EmuDevice* mute = Device("127.0.0.82");
    dspemu::EmuDevice* thin = Device("127.0.0.83");
    ASSERT_TRUE(good && mute && thin);
    mute->SetScenario({false, 0, {{9, 8}}});
    thin->SetScenario({false, 0, {{1, 23}, {1, 24}, {15, 1}, {15, 2}, {6, 6}}});
    ASSERT_TRUE(emu.Start());
    // The silent device's identification ends by its answer time-out; the
    // good one's answers must come well within it, also on a loaded machine
    // under the sanitizers.
    MakeEngine(Fast());
    invalidIps = 2;
    ui.answerOk = true;
    ASSERT_TRUE(engine->StartAutoscan({"127.0.0.81", "127.0.0.82", "127.0.0.83", "127.0.0.84", "not an address"}));
    ASSERT_TRUE(WaitUntil([&] { return engine->GetState() == ScanConnectEngine::WAITING; }));
    pump.RunPending();
    pump.AdvanceTime(2000);
    ASSERT_TRUE(WaitUntil([&] { return engine->GetState() == ScanConnectEngine::IDLE && ui.done == 1; }));
    pump.RunPending();

    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0].scanned, 5);
    EXPECT_EQ(ui.opened[0].found, 1);
    EXPECT_EQ(ui.opened[0].invalid, 2);     // -2 and -3
    EXPECT_EQ(ui.opened[0].unreachable, 2); // nothing listens, not an address
    const std::string invalidText = "2 UDP Devices with Invalid IP. Go to Network View to Change the IP.";
    EXPECT_EQ(ui.asked, std::vector<std::string>{invalidText});
    EXPECT_EQ(ui.networkViews, 1);
    EXPECT_NE(std::find(ui.logs.begin(), ui.logs.end(), invalidText), ui.logs.end());
    EXPECT_EQ(created, std::vector<std::string>{"ETHER:127.0.0.81"});
    // The scans that found nothing usable were closed, not leaked.
    EXPECT_TRUE(mute->WaitForConnections(0, TestWaitInt(5000)));
    EXPECT_TRUE(thin->WaitForConnections(0, TestWaitInt(5000)));
    EXPECT_EQ(good->ConnectionCount(), 1);
}

TEST_F(EngineTest, AStoppedScanTakesNoFurtherAddressAndEndsWithWhatItFound)
{
    // More devices than identifications run at once, each slow to answer:
    // the stop comes while the first ones are still under way.
    std::vector<std::string> ips;
    for (int i = 0; i < 24; ++i) {
        ips.push_back("127.0.0." + std::to_string(121 + i));
        ASSERT_NE(Device(ips.back()), nullptr);
    }
    ASSERT_TRUE(emu.Start());
    MakeEngine();
    EXPECT_FALSE(engine->StopScan()) << "no scan runs";

    ASSERT_TRUE(engine->StartAutoscan(ips));
    EXPECT_TRUE(engine->StopScan());
    ASSERT_TRUE(WaitUntil([&] { return engine->GetState() == ScanConnectEngine::WAITING; }));
    pump.RunPending();
    EXPECT_TRUE(engine->ScanStopped());
    const int scanned = engine->ScannedCount();
    EXPECT_LT(scanned, 24) << "the scan went on through every address";
    EXPECT_EQ(static_cast<int>(engine->Found().size()), scanned) << "each device taken was identified";
    ASSERT_FALSE(ui.progress.empty());
    EXPECT_EQ(ui.progress.back(), std::make_pair(scanned, 24)) << "the bar stays where the scan stopped";
    EXPECT_EQ(ui.scanInput.back(), true);

    // The next scan is a whole one again.
    ASSERT_TRUE(engine->StartAutoscan(ips));
    ASSERT_TRUE(WaitUntil([&] { return engine->GetState() == ScanConnectEngine::WAITING; }));
    pump.RunPending();
    EXPECT_FALSE(engine->ScanStopped());
    EXPECT_EQ(engine->Found().size(), 24u);
}

TEST_F(EngineTest, AnEmptyListEndsWithAllCountsZeroAndTheProgressDialogDone)
{
    MakeEngine();
    ASSERT_TRUE(engine->StartAutoscan({}));
    ASSERT_TRUE(WaitUntil([&] { return engine->GetState() == ScanConnectEngine::WAITING; }));
    pump.RunPending();
    EXPECT_EQ(ui.progress.front(), std::make_pair(0, 0));
    EXPECT_EQ(ui.logs.back(), "0 devices connected");
    pump.AdvanceTime(2000);
    ASSERT_TRUE(WaitUntil([&] { return ui.done == 1; }));
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0].scanned + ui.opened[0].found + ui.opened[0].invalid + ui.opened[0].unreachable, 0);
    EXPECT_EQ(ui.total, 0);
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(EngineTest, ClosingTheScansBetweenScanAndCreationClosesEveryLink)
{
    dspemu::EmuDevice* a = Device("127.0.0.91");
    dspemu::EmuDevice* b = Device("127.0.0.92");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(emu.Start());
    MakeEngine();
    ASSERT_TRUE(engine->StartAutoscan({"127.0.0.91", "127.0.0.92"}));
    ASSERT_TRUE(WaitUntil([&] { return engine->GetState() == ScanConnectEngine::WAITING; }));
    EXPECT_EQ(a->ConnectionCount(), 1);
    EXPECT_TRUE(engine->CloseScans());
    EXPECT_EQ(engine->ScannedCount(), 0);
    EXPECT_TRUE(a->WaitForConnections(0, TestWaitInt(5000)));
    EXPECT_TRUE(b->WaitForConnections(0, TestWaitInt(5000)));
    // A new scan of the same addresses identifies them again.
    ASSERT_TRUE(engine->StartAutoscan({"127.0.0.91"}));
    ASSERT_TRUE(WaitUntil([&] { return engine->GetState() == ScanConnectEngine::WAITING; }));
    EXPECT_EQ(engine->Found().size(), 1u);
    // Destroyed with its continuation armed and its scan open: nothing runs later.
    engine.reset();
    pump.AdvanceTime(5000);
    pump.RunPending();
    EXPECT_TRUE(a->WaitForConnections(0, TestWaitInt(5000)));
    EXPECT_TRUE(created.empty());
}

TEST_F(EngineTest, CreationsThatDoNotReportAreWaitedForOnlyUntilTheBudgetRunsOut)
{
    dspemu::EmuDevice* a = Device("127.0.0.101");
    dspemu::EmuDevice* b = Device("127.0.0.102");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(emu.Start());
    auto t = Fast();
    t.createWaitMs = 150;
    MakeEngine(t);
    invalidIps = 1;
    ui.answerOk = false;
    LogLines log;
    ASSERT_TRUE(engine->StartAutoscan({"127.0.0.101", "127.0.0.102"}));
    ASSERT_TRUE(WaitUntil([&] { return engine->GetState() == ScanConnectEngine::WAITING; }));
    pump.RunPending();
    // The continuation posts the start of the creations; run only up to that
    // start, so that the creations the worker posts stay queued.
    pump.AdvanceTime(2000, false);
    ASSERT_TRUE(pump.RunEachUntil([&] { return engine->GetState() == ScanConnectEngine::CREATING; }, kTestWait));
    EXPECT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.networkViews, 0) << "Cancel changes nothing";

    // The GUI thread is held up: nothing created reports, the worker gives up.
    WaitUntil([&] { return log.Count("Orvilla3::AddDeviceThreadCB: Timeout") != 0; }, kTestWait, WaitServing::Nothing);
    EXPECT_EQ(log.Count("Orvilla3::AddDeviceThreadCB: Timeout"), 1);
    EXPECT_TRUE(created.empty());
    // When the GUI thread runs again, the creations still come before the
    // clean-up and find their links.
    ASSERT_TRUE(WaitUntil([&] { return ui.done == 1; }));
    EXPECT_EQ(created.size(), 2u);
    EXPECT_EQ(handlers.size(), 2u);
    for (auto& [key, h] : handlers)
        EXPECT_EQ(h->GetState(), ComClass::ST_CONNECTED) << key;
    EXPECT_EQ(engine->ScannedCount(), 0);
}
