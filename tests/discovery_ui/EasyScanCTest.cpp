// The fast "Scan Network" dialog offscreen: its adapter rows and log lines,
// the disabled "Autoscan" without adapters, the choice between the fast scan
// of UDP-found devices and the scan of the adapters' networks, and full runs
// against emulated devices on 127.0.0.x ending with one connected handler
// per device.

#include "discovery/ui/EasyScanC.h"
#include "../discovery/ScanCTestKit.h"
#include "ShotKit.h"
#include "TestEvents.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"

#include "HeadingChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class EasyScanCTest : public ::testing::Test {
protected:
    void SetUp() override { port = FreeTcpPort(); }
    void TearDown() override
    {
        dialog.reset();
        handlers.clear();
        emu.Stop();
    }
    dspemu::EmuDevice* Device(const std::string& ip, int serial)
    {
        dspemu::EmuDevice* d = emu.AddDevice(ip, port);
        EXPECT_NE(d, nullptr) << emu.Error();
        if (d) {
            MakeIdentifiable(*d, serial);
            d->Objects().SetInts(1, 5, {7});
        }
        return d;
    }
    void Make()
    {
        ScanDialogServices s;
        s.pool = &pool;
        s.mainWindow = &main;
        s.engine.manufacturerId = 7;
        s.engine.port = port;
        s.engine.addDevice = [this](const DeviceInfo& info, ScanLinkProvider* scans) {
            auto h = std::make_unique<ComClass>(pool);
            if (ComClass* link = scans->FindScanLink(info.Con.GetText())) {
                EXPECT_EQ(h->PickConnection(*link), 0);
            }
            handlers[info.Con.GetText()] = std::move(h);
        };
        s.timing.scan = {10, 1500};
        s.timing.endPauseMs = 10;
        s.timing.continuationMs = continuationMs;
        s.timing.createGapMs = 5;
        s.pingList = [this] { return udpFound; };
        s.adapters = [this] { return adapters; };
        s.makerKind = [this](const std::string& ip) { return ip == otherMaker ? 1 : -1; };
        dialog = std::make_unique<EasyScanC>(s);
    }
    template <class T> T* Child(const char* name)
    {
        T* w = dialog->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QStringList LogLines() { return Child<QPlainTextEdit>("log")->toPlainText().split('\n'); }
    int Run(const std::function<void()>& drive)
    {
        QTimer::singleShot(0, dialog.get(), [this, drive] {
            drive();
            if (dialog->isVisible() && dialog->isEnabled())
                dialog->CloseDialog();
        });
        return dialog->Execute();
    }
    bool Created(std::size_t n)
    {
        return WaitUntil(
            [&] { return handlers.size() == n && dialog->Engine().GetState() == ScanConnectEngine::IDLE; });
    }

    int port = 0;
    dspemu::Emulator emu;
    IOCPPool pool{2};
    QWidget main;
    std::unique_ptr<EasyScanC> dialog;
    std::map<std::string, std::unique_ptr<ComClass>> handlers;
    std::vector<std::string> udpFound;
    std::vector<std::string> adapters{"2,127.0.0.1,255.255.255.0,primary IP"};
    std::string otherMaker;
    int continuationMs = 50;
};

} // namespace

TEST_F(EasyScanCTest, ShowsTheAdaptersAndOnlyTheLinesOfTheCurrentOpening)
{
    Make();
    EXPECT_EQ(dialog->windowTitle(), "Scan Network");
    EXPECT_EQ(dialog->size(), QSize(556, 484));
    EXPECT_EQ(Child<QPushButton>("AUTOSCAN")->text(), "Autoscan");
    EXPECT_EQ(Child<QPushButton>("close")->text(), "Close");
    EXPECT_EQ(Child<QCheckBox>("Fastscan")->text(), "use only fastscan when possible");
    EXPECT_TRUE(Child<QCheckBox>("Fastscan")->isChecked());
    EXPECT_EQ(Child<QLabel>("dv___6")->text(), "Devices");
    EXPECT_EQ(Child<QLabel>("dv___7")->text(), "Connectors");
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);

    adapters = {"2,127.0.0.1,255.255.255.0,primary IP", "5,127.0.1.1,255.255.255.0,disconnected IF"};
    Run([&] {
        auto* grid = Child<QTableWidget>("connectors");
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(grid->item(1, 0)->text(), "1");
        EXPECT_EQ(grid->item(1, 1)->text(), "5");
        EXPECT_EQ(grid->item(1, 2)->text(), "127.0.1.1");
        EXPECT_EQ(grid->item(1, 4)->text(), "disconnected IF");
        EXPECT_EQ(grid->item(1, EasyScanC::SELECT_COLUMN)->checkState(), Qt::Checked);
        EXPECT_TRUE(HeadingsShowWhole(*grid->horizontalHeader()));
        EXPECT_EQ(LogLines(), (QStringList{"Detecting 2 ethernet connectors", "Fastscan detects 0 devices",
                                           "=> please check firewall settings"}));
        EXPECT_TRUE(Child<QPushButton>("AUTOSCAN")->isEnabled());
        // No adapter selected: nothing is scanned.
        grid->item(0, EasyScanC::SELECT_COLUMN)->setCheckState(Qt::Unchecked);
        grid->item(1, EasyScanC::SELECT_COLUMN)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(Child<QPushButton>("AUTOSCAN"), Qt::LeftButton);
        EXPECT_EQ(LogLines().back(), "please select a connector");
        EXPECT_EQ(dialog->Engine().GetState(), ScanConnectEngine::IDLE);
    });

    // The second opening: no adapter any more, fresh log, no rows left over.
    adapters.clear();
    Run([&] {
        EXPECT_EQ(Child<QTableWidget>("connectors")->rowCount(), 0);
        EXPECT_EQ(LogLines(), (QStringList{"ERROR no ethernet connectors found, can't connect to devices",
                                           "=> Please check cables and network settings"}));
        EXPECT_FALSE(Child<QPushButton>("AUTOSCAN")->isEnabled());
    });
}

TEST_F(EasyScanCTest, AdapterScanFindsTheLoopbackDevicesAndCreatesEachOnce)
{
    dspemu::EmuDevice* a = Device("127.0.0.20", 1);
    dspemu::EmuDevice* b = Device("127.0.0.21", 2);
    dspemu::EmuDevice* c = Device("127.0.0.22", 3);
    ASSERT_TRUE(a && b && c);
    ASSERT_TRUE(emu.Start());
    otherMaker = "127.0.0.21"; // listed as another maker's: not scanned
    Make();
    const int result = Run([&] {
        QTest::mouseClick(Child<QPushButton>("AUTOSCAN"), Qt::LeftButton);
        EXPECT_FALSE(dialog->isEnabled());
        const std::vector<std::string>& ips = dialog->Addresses();
        EXPECT_EQ(ips.size(), 253u);
        EXPECT_EQ(std::count(ips.begin(), ips.end(), "127.0.0.1"), 0);
        EXPECT_EQ(std::count(ips.begin(), ips.end(), "127.0.0.21"), 0);
        EXPECT_EQ(ips.front(), "127.0.0.0");
        // The engine closes the dialog after the scan.
    });
    EXPECT_NE(result, 1);
    ASSERT_TRUE(Created(2));
    EXPECT_EQ(handlers.count("ETHER:127.0.0.20"), 1u);
    EXPECT_EQ(handlers.count("ETHER:127.0.0.22"), 1u);
    for (auto& [conn, h] : handlers)
        EXPECT_EQ(h->GetState(), ComClass::ST_CONNECTED) << conn;
    EXPECT_EQ(a->AcceptedCount(), 1);
    EXPECT_EQ(b->AcceptedCount(), 0);
    EXPECT_EQ(c->AcceptedCount(), 1);
    EXPECT_TRUE(LogLines().contains("2 devices connected"));
}

TEST_F(EasyScanCTest, TheCheckBoxChoosesTheFastScanOfUdpFoundDevices)
{
    dspemu::EmuDevice* a = Device("127.0.0.30", 1);
    dspemu::EmuDevice* b = Device("127.0.0.31", 2);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(emu.Start());
    udpFound = {"127.0.0.30"};
    Make();
    Run([&] {
        EXPECT_TRUE(LogLines().contains("Fastscan detects 1 devices"));
        QTest::mouseClick(Child<QPushButton>("AUTOSCAN"), Qt::LeftButton);
        EXPECT_EQ(dialog->Addresses(), std::vector<std::string>{"127.0.0.30"});
    });
    ASSERT_TRUE(Created(1));
    EXPECT_EQ(handlers.begin()->first, "ETHER:127.0.0.30");
    EXPECT_EQ(b->AcceptedCount(), 0);

    // Check box off: the adapter's network is scanned although UDP found one.
    handlers.clear();
    Run([&] {
        Child<QCheckBox>("Fastscan")->setChecked(false);
        QTest::mouseClick(Child<QPushButton>("AUTOSCAN"), Qt::LeftButton);
        EXPECT_EQ(dialog->Addresses().size(), 254u);
    });
    ASSERT_TRUE(Created(2));
    EXPECT_EQ(b->AcceptedCount(), 1);
}

TEST_F(EasyScanCTest, CloseClosesTheScansOfAnEarlierScan)
{
    dspemu::EmuDevice* a = Device("127.0.0.40", 1);
    ASSERT_TRUE(a);
    ASSERT_TRUE(emu.Start());
    continuationMs = 600000; // the engine never closes the dialog itself here
    udpFound = {"127.0.0.40"};
    Make();
    Run([&] {
        QTest::mouseClick(Child<QPushButton>("AUTOSCAN"), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return LogLines().contains("1 devices connected") && dialog->isEnabled(); }));
        EXPECT_TRUE(a->WaitForConnections(1, TestWaitInt(5000)));
        SaveShot(*dialog, "easyscan.png");
        QTest::mouseClick(Child<QPushButton>("close"), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_TRUE(a->WaitForConnections(0, TestWaitInt(5000)));
    EXPECT_EQ(dialog->Engine().ScannedCount(), 0);
    EXPECT_TRUE(handlers.empty());
}
