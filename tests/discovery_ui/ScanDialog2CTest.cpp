// The range "Scan Network" dialog offscreen: its controls and texts, the
// range check and "Copy", the adapter grid, the invalid-address question with
// the highlighted "Network View" button, and full runs against emulated
// devices on 127.0.0.x: a range scan listing the devices (follower units
// hidden), "Add All" and "Add Selected" creating one connected handler per
// handed-over device, and runs ending otherwise closing every scan link.

#include "discovery/ui/ScanDialog2C.h"
#include "../discovery/ScanCTestKit.h"
#include "ShotKit.h"
#include "TestEvents.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"

#include "HeadingChecks.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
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

struct MemorySettings : scandialog::ScanRangeSettings {
    std::string from = "127.0.0.1", to = "127.0.0.9";
    int stored = 0;
    std::string FromText() const override { return from; }
    std::string ToText() const override { return to; }
    void SetRange(const std::string& f, const std::string& t) override
    {
        from = f;
        to = t;
        ++stored;
    }
};

class ScanDialog2CTest : public ::testing::Test {
protected:
    void SetUp() override { port = FreeTcpPort(); }
    void TearDown() override
    {
        dialog.reset();
        handlers.clear();
        emu.Stop();
    }

    dspemu::EmuDevice* Device(const std::string& ip, int serial, int maker = 7, int chainPos = 1)
    {
        dspemu::EmuDevice* d = emu.AddDevice(ip, port);
        EXPECT_NE(d, nullptr) << emu.Error();
        if (d) {
            MakeIdentifiable(*d, serial);
            d->Objects().SetInts(1, 5, {maker});
            d->Objects().SetInts(15, 1, {chainPos});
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
        s.engine.invalidIpCount = [this] { return invalidIps; };
        s.engine.addDevice = [this](const DeviceInfo& info, ScanLinkProvider* scans) {
            auto h = std::make_unique<ComClass>(pool);
            ComClass* link = scans->FindScanLink(info.Con.GetText());
            EXPECT_NE(link, nullptr) << info.Con.GetText();
            if (link) {
                EXPECT_EQ(h->PickConnection(*link), 0);
            }
            handlers[info.Con.GetText()] = std::move(h);
        };
        s.timing.scan = {10, 1500};
        s.timing.endPauseMs = 10;
        s.timing.createGapMs = 5;
        s.pingList = [this] { return udpFound; };
        s.adapters = [this] { return adapters; };
        s.showNetworkView = [this] { ++networkViews; };
        s.manufacturerLevel = [this] { return manufacturer; };
        s.message = [this](const QString& title, const QString& text, bool) {
            messages.push_back((title + "|" + text).toStdString());
            return answer;
        };
        dialog = std::make_unique<ScanDialog2C>(s);
    }

    template <class T> T* Child(const char* name)
    {
        T* w = dialog->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QTableWidget* List() { return Child<QTableWidget>("scanlist"); }
    bool Shown(const char* name) { return !Child<QWidget>(name)->isHidden(); }

    // Runs a modal run with drive called inside it; the run is ended if
    // drive left it open.
    int Run(const std::function<int()>& run, const std::function<void()>& drive)
    {
        QTimer::singleShot(0, dialog.get(), [this, drive] {
            drive();
            if (dialog->isVisible())
                dialog->reject();
        });
        return run();
    }
    void StartRange(const char* from, const char* to)
    {
        Child<QLineEdit>("IP")->setText(from);
        Child<QLineEdit>("IPTO")->setText(to);
        QTest::mouseClick(Child<QPushButton>("scan"), Qt::LeftButton);
    }
    bool WaitScanned()
    {
        return WaitUntil([this] { return Shown("addAllBt") && dialog->isEnabled(); });
    }
    std::vector<std::string> Column(int c)
    {
        std::vector<std::string> out;
        for (int r = 0; r < List()->rowCount(); ++r)
            out.push_back(List()->item(r, c) ? List()->item(r, c)->text().toStdString() : "");
        return out;
    }
    int RowOf(const std::string& connection)
    {
        for (int r = 0; r < List()->rowCount(); ++r)
            if (List()->item(r, 1)->text().toStdString() == connection)
                return r;
        return -1;
    }

    int port = 0;
    dspemu::Emulator emu;
    IOCPPool pool{2};
    QWidget main;
    std::unique_ptr<ScanDialog2C> dialog;
    std::map<std::string, std::unique_ptr<ComClass>> handlers;
    std::vector<std::string> udpFound;
    std::vector<std::string> adapters{"2,127.0.0.1,255.255.255.0,primary IP"};
    std::vector<std::string> messages;
    int invalidIps = 0;
    int networkViews = 0;
    bool manufacturer = false;
    bool answer = true;
};

} // namespace

TEST_F(ScanDialog2CTest, ShowsItsControlsAndChecksTheRange)
{
    Make();
    EXPECT_EQ(dialog->windowTitle(), "Scan Network");
    EXPECT_EQ(dialog->size(), QSize(724, 600));
    const std::pair<const char*, const char*> buttons[] = {
        {"copy", "Copy"},        {"scan", "Start Scanning"},        {"udpscan", "Auto Scan"}, {"udp", "Network View"},
        {"addAllBt", "Add All"}, {"addSelectedBt", "Add Selected"}, {"close", "Close"}};
    for (auto [name, text] : buttons)
        EXPECT_EQ(Child<QPushButton>(name)->text(), text) << name;
    EXPECT_FALSE(Shown("addAllBt"));
    EXPECT_FALSE(Shown("addSelectedBt"));
    EXPECT_EQ(Child<QLineEdit>("IP")->text(), "192.168.1.0");
    EXPECT_EQ(Child<QLineEdit>("IPTO")->text(), "192.168.1.50");
    EXPECT_EQ(Child<QLineEdit>("IP")->maxLength(), 15);
    EXPECT_EQ(Child<QLabel>("newupdevice")->text(), "0");
    EXPECT_EQ(Child<QLabel>("scanneddev")->text(), "0");
    EXPECT_EQ(List()->columnCount(), 6);
    EXPECT_EQ(List()->horizontalHeaderItem(4)->text(), "Serial");
    EXPECT_TRUE(HeadingsShowWhole(*List()->horizontalHeader()));

    struct Case {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"300.1.1.1", "127.0.0.1", "Scan Network|Please correct 'IpFrom'"},
        {"127.0.0.1", "192.168.1.x", "Scan Network|Please correct 'IpTo'"},
        {"127.0.0.1", "127.0.0", "Scan Network|Please correct 'IpTo'"},
        {"127.0.0.5a", "127.0.0.9", "Scan Network|Please correct 'IpFrom'"},
        {"127.0.0.5", " 127.0.0.9", ""},
    };
    for (const Case& c : cases) {
        messages.clear();
        Child<QLineEdit>("IP")->setText(c.from);
        Child<QLineEdit>("IPTO")->setText(c.to);
        EXPECT_EQ(dialog->CheckRange(), *c.message == 0) << c.from << " " << c.to;
        EXPECT_EQ(messages, *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
    // A failed check starts no scan.
    Child<QLineEdit>("IP")->setText("1.2.3");
    QTest::mouseClick(Child<QPushButton>("scan"), Qt::LeftButton);
    EXPECT_EQ(dialog->Engine().GetState(), ScanConnectEngine::IDLE);
    EXPECT_TRUE(dialog->Addresses().empty());

    Child<QLineEdit>("IP")->setText("127.0.0.3");
    QTest::mouseClick(Child<QPushButton>("copy"), Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>("IPTO")->text(), "127.0.0.3");
}

TEST_F(ScanDialog2CTest, AdapterGridIsRefilledAndRangeTextsAreKept)
{
    Make();
    MemorySettings settings;
    dialog->SetSettings(&settings);
    EXPECT_EQ(Child<QLineEdit>("IP")->text(), "127.0.0.1");
    adapters = {"2,127.0.0.1,255.255.255.0,primary IP", "3,127.0.0.2,255.0.0.0,disconnected IF", "4,,"};
    udpFound = {"127.0.0.50", "127.0.0.51"};
    Run([&] { return dialog->Execute(); },
        [&] {
            auto* grid = Child<QTableWidget>("connectors");
            ASSERT_EQ(grid->rowCount(), 3);
            EXPECT_EQ(grid->item(1, 0)->text(), "1");
            EXPECT_EQ(grid->item(1, 2)->text(), "127.0.0.2");
            EXPECT_EQ(grid->item(1, 3)->text(), "255.0.0.0");
            EXPECT_EQ(grid->item(1, 4)->text(), "disconnected IF");
            EXPECT_EQ(grid->item(2, 2)->text(), "");
            EXPECT_EQ(Child<QLabel>("newupdevice")->text(), "2");
            Child<QLineEdit>("IPTO")->setText("127.0.0.20");
        });
    EXPECT_EQ(settings.stored, 1);
    EXPECT_EQ(settings.to, "127.0.0.20");
    EXPECT_EQ(dialog->ToText(), "127.0.0.20");
    // A vanished adapter leaves no row behind.
    adapters = {"9,127.0.0.9,255.255.255.0,primary IP"};
    Run([&] { return dialog->Execute(); }, [&] { EXPECT_EQ(Child<QTableWidget>("connectors")->rowCount(), 1); });
}

TEST_F(ScanDialog2CTest, RangeScanListsTheDevicesAndAddAllCreatesEveryOne)
{
    dspemu::EmuDevice* a = Device("127.0.0.3", 501);
    dspemu::EmuDevice* b = Device("127.0.0.5", 501); // the same serial
    dspemu::EmuDevice* follower = Device("127.0.0.6", 502, 22, 2);
    ASSERT_TRUE(a && b && follower);
    ASSERT_TRUE(emu.Start());
    manufacturer = true;
    Make();
    int result = Run([&] { return dialog->Execute(); },
                     [&] {
                         EXPECT_EQ(List()->columnCount(), 7);
                         StartRange("127.0.0.8", "127.0.0.2");
                         ASSERT_TRUE(WaitScanned());
                         EXPECT_EQ(dialog->Addresses().size(), 7u);
                         EXPECT_EQ(List()->rowCount(), 3);
                         EXPECT_EQ(Child<QLabel>("scanneddev")->text(), "3");
                         EXPECT_EQ(Child<QProgressBar>("progress")->value(), 7);
                         std::vector<std::string> numbers = Column(0);
                         EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3"}));
                         const int f = RowOf("ETHER:127.0.0.6");
                         ASSERT_GE(f, 0);
                         EXPECT_TRUE(List()->isRowHidden(f));
                         EXPECT_EQ(List()->item(f, 6)->text(), "22");
                         EXPECT_FALSE(List()->isRowHidden(RowOf("ETHER:127.0.0.3")));
                         EXPECT_EQ(List()->item(RowOf("ETHER:127.0.0.5"), 4)->text(), "501");
                         SaveShot(*dialog, "rangescan.png");
                         QTest::mouseClick(Child<QPushButton>("addAllBt"), Qt::LeftButton);
                     });
    EXPECT_EQ(result, 1);
    ASSERT_TRUE(
        WaitUntil([&] { return handlers.size() == 3 && dialog->Engine().GetState() == ScanConnectEngine::IDLE; }));
    for (auto& [conn, h] : handlers)
        EXPECT_EQ(h->GetState(), ComClass::ST_CONNECTED) << conn;
    for (dspemu::EmuDevice* d : {a, b, follower})
        EXPECT_EQ(d->AcceptedCount(), 1);
    // A second run finds the ID column there and adds none.
    Run([&] { return dialog->Execute(); }, [&] { EXPECT_EQ(List()->columnCount(), 7); });
}

TEST_F(ScanDialog2CTest, AddSelectedHandsOverTheChosenRowEvenWithEqualSerials)
{
    dspemu::EmuDevice* a = Device("127.0.0.3", -1);
    dspemu::EmuDevice* b = Device("127.0.0.4", -1);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(emu.Start());
    Make();
    Run([&] { return dialog->Execute(); },
        [&] {
            StartRange("127.0.0.3", "127.0.0.4");
            ASSERT_TRUE(WaitScanned());
            QTest::mouseClick(Child<QPushButton>("addSelectedBt"), Qt::LeftButton);
            EXPECT_EQ(messages, std::vector<std::string>{"Scan Network|No device was selected."});
            EXPECT_TRUE(dialog->isVisible());
            List()->selectRow(RowOf("ETHER:127.0.0.4"));
            QTest::mouseClick(Child<QPushButton>("addSelectedBt"), Qt::LeftButton);
        });
    ASSERT_TRUE(WaitUntil([&] { return dialog->Engine().GetState() == ScanConnectEngine::IDLE && !handlers.empty(); }));
    ASSERT_EQ(handlers.size(), 1u);
    EXPECT_EQ(handlers.begin()->first, "ETHER:127.0.0.4");
    EXPECT_EQ(handlers.begin()->second->GetState(), ComClass::ST_CONNECTED);
    EXPECT_EQ(b->AcceptedCount(), 1);
    EXPECT_TRUE(a->WaitForConnections(0, TestWaitInt(5000))) << "the scan not handed over was closed";
}

TEST_F(ScanDialog2CTest, DoClosesItsScansWhenTheRunEndsWithoutAnAdd)
{
    dspemu::EmuDevice* a = Device("127.0.0.7", 11);
    dspemu::EmuDevice* b = Device("127.0.0.8", 12);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(emu.Start());
    Make();
    const int result = Run(
        [&] {
            return dialog->Do({"127.0.0.7", "127.0.0.8", "127.0.0.9"});
        },
        [&] {
            ASSERT_TRUE(WaitScanned());
            EXPECT_EQ(List()->rowCount(), 2);
            EXPECT_TRUE(a->WaitForConnections(1, TestWaitInt(5000)));
            QTest::mouseClick(Child<QPushButton>("close"), Qt::LeftButton);
        });
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(a->WaitForConnections(0, TestWaitInt(5000)));
    EXPECT_TRUE(b->WaitForConnections(0, TestWaitInt(5000)));
    EXPECT_EQ(dialog->Engine().ScannedCount(), 0);
    EXPECT_TRUE(dialog->Engine().Found().empty());
    EXPECT_TRUE(handlers.empty());

    // The close box ends a run the same way; destroying the dialog closes
    // whatever a scan left open.
    Run([&] { return dialog->Do({"127.0.0.7"}); }, [&] { ASSERT_TRUE(WaitScanned()); });
    EXPECT_TRUE(a->WaitForConnections(0, TestWaitInt(5000)));
    ASSERT_TRUE(dialog->StartAutoscan({"127.0.0.8"}));
    EXPECT_FALSE(dialog->StartAutoscan({"127.0.0.7"})) << "one scan at a time";
    ASSERT_TRUE(WaitUntil([&] { return dialog->Engine().GetState() == ScanConnectEngine::WAITING; }));
    EXPECT_TRUE(b->WaitForConnections(1, TestWaitInt(5000)));
    dialog.reset();
    EXPECT_TRUE(b->WaitForConnections(0, TestWaitInt(5000)));
}

TEST_F(ScanDialog2CTest, AutoScanIdentifiesTheNewUdpFoundDevicesAndAsksAboutInvalidOnes)
{
    dspemu::EmuDevice* a = Device("127.0.0.12", 21);
    dspemu::EmuDevice* b = Device("127.0.0.13", 22);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(emu.Start());
    Make();
    invalidIps = 1;
    answer = false;
    Run([&] { return dialog->Execute(); },
        [&] {
            udpFound = {"127.0.0.13", "127.0.0.12"};
            QTest::mouseClick(Child<QPushButton>("udpscan"), Qt::LeftButton);
            EXPECT_EQ(Child<QLabel>("newupdevice")->text(), "2");
            EXPECT_EQ(dialog->Addresses(), udpFound);
            EXPECT_EQ(messages, std::vector<std::string>{
                                    "Invalid IP|1 UDP Devices with Invalid IP. Go to Network View to Change the IP."});
            ASSERT_TRUE(WaitScanned());
            EXPECT_EQ(List()->rowCount(), 2);
            EXPECT_GE(RowOf("ETHER:127.0.0.12"), 0);
            EXPECT_GE(RowOf("ETHER:127.0.0.13"), 0);
            EXPECT_TRUE(dialog->NetworkViewHighlighted());
        });
    // Ended without an add: nothing created, both links closed.
    EXPECT_TRUE(handlers.empty());
    EXPECT_TRUE(a->WaitForConnections(0, TestWaitInt(5000)));
    EXPECT_TRUE(b->WaitForConnections(0, TestWaitInt(5000)));
}

TEST_F(ScanDialog2CTest, InvalidAddressesHighlightNetworkViewUntilTheUserGoesThere)
{
    Make();
    invalidIps = 2;
    answer = false;
    dialog->ReportInvalidIP();
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Invalid IP|2 UDP Devices with Invalid IP. Go to Network View to Change the IP."});
    EXPECT_TRUE(dialog->NetworkViewHighlighted());
    EXPECT_EQ(networkViews, 0);
    answer = true;
    dialog->ReportInvalidIP();
    EXPECT_FALSE(dialog->NetworkViewHighlighted());
    ASSERT_TRUE(WaitUntil([&] { return networkViews == 1; }));
    invalidIps = 0;
    messages.clear();
    dialog->ReportInvalidIP();
    EXPECT_TRUE(messages.empty());

    // "Auto Scan" without UDP-found devices starts nothing.
    QTest::mouseClick(Child<QPushButton>("udpscan"), Qt::LeftButton);
    EXPECT_EQ(dialog->Engine().GetState(), ScanConnectEngine::IDLE);
}

namespace {
struct Versions : scandialog::VersionCheck {
    int needing = -1; // serial of the device that needs a firmware update
    void CheckVersion(const DeviceInfo& info, int s[3]) override
    {
        s[0] = s[1] = 0;
        s[2] = info.Serial == needing ? 2 : 1;
    }
};
struct Updater : DeviceUpdater {
    int opened = 0;
    int Execute() override
    {
        ++opened;
        return 1;
    }
};
} // namespace

TEST(ScanDialog2CAskUpdateTest, AsksOnlyWhenInformedAndNeededAndOpensTheUpdaterOnUpdate)
{
    std::vector<std::string> asked;
    bool answer = true;
    ScanDialogServices s;
    s.message = [&](const QString& title, const QString& text, bool question) {
        EXPECT_TRUE(question);
        asked.push_back((title + "|" + text).toStdString());
        return answer;
    };
    DeviceInfo a, b;
    a.Serial = 1;
    b.Serial = 2;
    Versions v;
    Updater u;
    struct Case {
        bool inform;
        int needing;
        bool answer;
        bool asks, opens;
    } cases[] = {
        {true, 2, true, true, true},
        {true, 2, false, true, false},
        {false, 2, true, false, false},
        {true, -1, true, false, false},
    };
    for (const Case& c : cases) {
        asked.clear();
        u.opened = 0;
        v.needing = c.needing;
        answer = c.answer;
        EXPECT_EQ(AskUpdate(s, nullptr, c.inform, {a, b}, v, u), c.opens);
        EXPECT_EQ(asked.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(asked[0], "Update|One or more devices need Preset, Speaker or Firmware Update.");
        }
        EXPECT_EQ(u.opened, c.opens ? 1 : 0);
    }
    EXPECT_FALSE(AskUpdate(s, nullptr, true, {}, v, u)) << "no devices, no question";
}
