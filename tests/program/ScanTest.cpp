// Every way the program offers to find devices on the network, as a user
// takes it, against one emulated device of each family: the range scan, its
// "Auto Scan" of the devices discovery found, the fast scan of the Lite
// layout, and the network view, which lists every answering device with its
// address validity and moves a device whose address lies outside the
// computer's networks into one of them.
#include "ProgramFixture.h"

#include "app/core/IdentityFiles.h"
#include "foundation/SecretSettings.h"

#include "discovery/ui/UDPDeviceListC.h"
#include "foundation/LocalAdapters.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTableWidget>

namespace program {
namespace {

namespace fs = std::filesystem;

// These tests run an installation of a manufacturer id of their own, with
// devices of their own addresses: their discovery (on the ports 3000 + id)
// hears no program test that runs beside them on this machine, and their
// address changes reach none of its devices.
class ScanTest : public ProgramTest {
protected:
    static constexpr int kMaker = 47;
    static constexpr const char* kNet = "127.0.77.";

    ScanTest()
    {
        IdentityDescription own;
        own.installationKey = "VLT-SCANS-0047";
        // The sample maker's name and password under another id: the installed
        // files decipher as they do for the sample.
        own.table.Add(own.installationKey, {kMaker, "Veltano Sample", "sample-7"});
        std::string error;
        EXPECT_TRUE(WriteIdentityFiles(home, own, SecretSettings::Current()->FileKey(), &error)) << error;
        deviceMaker = kMaker;
    }
    std::vector<EmuSpec> Family() const { return OneOfEachFamily(kNet); }
};

// The user's settings as an earlier run of the program left them.
void EditStoredSettings(const fs::path& home, const std::function<void(UserSettings&)>& edit)
{
    UserSettings s;
    s.LoadSettings(home / "config.bin");
    edit(s);
    std::string error;
    ASSERT_TRUE(s.StoreSettings(home / "config.bin", &error)) << error;
}

UserSettings StoredSettings(const fs::path& home)
{
    UserSettings s;
    EXPECT_TRUE(s.LoadSettings(home / "config.bin"));
    return s;
}

// The computer's network adapters while it lives (the machine's own are
// whatever the test host has).
class MachineAdapters {
public:
    explicit MachineAdapters(std::vector<AdapterRow> rows)
    {
        SetAdapterTableSource([rows](std::vector<AdapterRow>& out) {
            out = rows;
            return true;
        });
    }
    ~MachineAdapters() { SetAdapterTableSource(nullptr); }
};

constexpr std::uint32_t Ip(int a, int b, int c, int d)
{
    return (std::uint32_t(a) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) | std::uint32_t(d);
}

// Discovery has heard every started device.
bool WaitDiscovered(Orvilla3& w, std::size_t n)
{
    const bool heard = RunEventsUntil([&] { return w.GetDiscovery().GetPingCount() >= n; });
    EXPECT_TRUE(heard) << "discovery found " << w.GetDiscovery().GetPingCount() << " of " << n << " devices";
    return heard;
}

template <class T> T* Child(QWidget& parent, const char* name)
{
    T* c = parent.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// The network view's cells of the device row whose "IP" is ip, by column; empty when there is none.
std::map<int, std::string> NetworkViewRow(Orvilla3& w, const std::string& ip)
{
    QAbstractItemModel* m = w.GetNetworkView()->DeviceTable()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->index(r, NetworkDeviceModel::ColIp).data().toString().toStdString() != ip)
            continue;
        std::map<int, std::string> cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells[c] = m->index(r, c).data().toString().toStdString();
        return cells;
    }
    return {};
}

std::string Validity(Orvilla3& w, const std::string& ip)
{
    const auto row = NetworkViewRow(w, ip);
    return row.empty() ? "(not listed)" : row.at(NetworkDeviceModel::ColValidity);
}

TEST_F(ScanTest, TheRangeScanAddsEveryDeviceItIdentifiesOverTheLinkItOpened)
{
    const std::vector<EmuSpec> specs = Family();
    ASSERT_TRUE(StartDevices(specs));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        int real = 0;
        for (int id : w.GetDeviceIds())
            real += w.FindDevice(id)->IsRealDevice();
        EXPECT_EQ(real, int(specs.size()));
        for (std::size_t i = 0; i < specs.size(); ++i) {
            const CDeviceHandler* h = DeviceAt(w, specs[i].address);
            ASSERT_NE(h, nullptr) << specs[i].address;
            EXPECT_EQ(h->GetInfo().Type, specs[i].type) << specs[i].address;
            // The handler took the scan's open link over: the device saw one
            // connection, and it is still the one in use.
            EXPECT_EQ(devices[i]->AcceptedCount(), 1) << specs[i].address;
            EXPECT_EQ(devices[i]->ConnectionCount(), 1) << specs[i].address;
        }
    });
}

TEST_F(ScanTest, AddSelectedAddsTheChosenDevicesAndLetsTheOthersGo)
{
    ASSERT_TRUE(StartDevices(Family()));
    const std::vector<std::string> chosen = {addresses[1], addresses[3]};
    RunProgram([&](Orvilla3& w) {
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
            Child<QLineEdit>(d, "IP")->setText(QString::fromStdString(addresses.front()));
            Child<QLineEdit>(d, "IPTO")->setText(QString::fromStdString(addresses.back()));
            QTest::mouseClick(Child<QPushButton>(d, "scan"), Qt::LeftButton);
            auto* addSelected = Child<QPushButton>(d, "addSelectedBt");
            ASSERT_TRUE(RunEventsUntil([&] { return addSelected->isVisible() && d.isEnabled(); }));
            QTableWidget* list = Child<QTableWidget>(d, "scanlist");
            ASSERT_EQ(list->rowCount(), 4);
            // The user picks the rows of the chosen devices, the second with Ctrl held.
            Qt::KeyboardModifiers held = Qt::NoModifier;
            for (int r = 0; r < list->rowCount(); ++r) {
                const std::string connection = list->item(r, 1)->text().toStdString();
                if (std::find(chosen.begin(), chosen.end(), connection.substr(6)) == chosen.end())
                    continue;
                const QRect cell = list->visualItemRect(list->item(r, 1));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, held, cell.center());
                held = Qt::ControlModifier;
            }
            EXPECT_EQ(list->selectionModel()->selectedRows().size(), 2);
            QTest::mouseClick(addSelected, Qt::LeftButton);
        });
        EXPECT_TRUE(WaitOnline(w, chosen));
        EXPECT_EQ(w.GetDeviceIds().size(), chosen.size());
        // The scans of the devices left out are closed.
        for (std::size_t i : {0u, 2u})
            EXPECT_TRUE(RunEventsUntil([&] { return devices[i]->ConnectionCount() == 0; })) << addresses[i];
    });
}

TEST_F(ScanTest, TheRangeScanOffersTheRangeOfTheLastRunAndKeepsTheOneTypedForTheNext)
{
    ASSERT_TRUE(StartDevices(Family()));
    EditStoredSettings(home, [](UserSettings& s) {
        s.scanFirstAddress = "127.0.77.2";
        s.scanLastAddress = "127.0.77.5";
    });
    RunProgram([&](Orvilla3& w) {
        // The stored range, scanned as it stands.
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
            EXPECT_EQ(Child<QLineEdit>(d, "IP")->text(), "127.0.77.2");
            EXPECT_EQ(Child<QLineEdit>(d, "IPTO")->text(), "127.0.77.5");
            QTest::mouseClick(Child<QPushButton>(d, "scan"), Qt::LeftButton);
            auto* addAll = Child<QPushButton>(d, "addAllBt");
            ASSERT_TRUE(RunEventsUntil([&] { return addAll->isVisible() && d.isEnabled(); }));
            EXPECT_EQ(Child<QLabel>(d, "scanneddev")->text(), "4");
            QTest::mouseClick(addAll, Qt::LeftButton);
        });
        EXPECT_TRUE(WaitOnline(w, addresses));
        // Another range typed and the dialog closed: that one is offered next.
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
            EXPECT_EQ(Child<QLineEdit>(d, "IP")->text(), "127.0.77.2");
            Child<QLineEdit>(d, "IP")->setText("127.0.77.3");
            Child<QLineEdit>(d, "IPTO")->setText("127.0.77.4");
            QTest::mouseClick(Child<QPushButton>(d, "close"), Qt::LeftButton);
        });
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
            EXPECT_EQ(Child<QLineEdit>(d, "IP")->text(), "127.0.77.3");
            EXPECT_EQ(Child<QLineEdit>(d, "IPTO")->text(), "127.0.77.4");
        });
    });
    const UserSettings stored = StoredSettings(home);
    EXPECT_EQ(stored.scanFirstAddress, "127.0.77.3");
    EXPECT_EQ(stored.scanLastAddress, "127.0.77.4");
}

TEST_F(ScanTest, AutoScanAddsTheDevicesDiscoveryFoundAndThenOffersNoneOfThemAgain)
{
    ASSERT_TRUE(StartDevices(Family()));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(WaitDiscovered(w, addresses.size()));
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
            EXPECT_EQ(Child<QLabel>(d, "newupdevice")->text(), "4");
            // No range is typed: the devices discovery heard are scanned.
            QTest::mouseClick(Child<QPushButton>(d, "udpscan"), Qt::LeftButton);
            auto* addAll = Child<QPushButton>(d, "addAllBt");
            ASSERT_TRUE(RunEventsUntil([&] { return addAll->isVisible() && d.isEnabled(); }));
            EXPECT_EQ(Child<QTableWidget>(d, "scanlist")->rowCount(), 4);
            QTest::mouseClick(addAll, Qt::LeftButton);
        });
        EXPECT_TRUE(WaitOnline(w, addresses));
        // Devices in the system are no new devices.
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
            EXPECT_EQ(Child<QLabel>(d, "newupdevice")->text(), "0");
            QTest::mouseClick(Child<QPushButton>(d, "udpscan"), Qt::LeftButton);
            EXPECT_TRUE(d.isEnabled()) << "a scan started without a device to scan";
            EXPECT_EQ(Child<QTableWidget>(d, "scanlist")->rowCount(), 0);
        });
    });
    for (dspemu::EmuDevice* d : devices)
        EXPECT_EQ(d->AcceptedCount(), 1) << d->Address();
}

TEST_F(ScanTest, TheLiteLayoutsFastScanAddsTheDevicesDiscoveryFound)
{
    ASSERT_TRUE(StartDevices(Family()));
    EditStoredSettings(home, [](UserSettings& s) { s.liteMode = true; });
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(WaitDiscovered(w, addresses.size()));
        bool closedItself = false;
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
            EXPECT_EQ(d.objectName(), "EasyScanC");
            const QString log = Child<QPlainTextEdit>(d, "log")->toPlainText();
            EXPECT_TRUE(log.contains("Fastscan detects 4 devices")) << log.toStdString();
            QTest::mouseClick(Child<QPushButton>(d, "AUTOSCAN"), Qt::LeftButton);
            // The dialog closes by itself once the scan has ended.
            closedItself = RunEventsUntil([&] { return !d.isVisible(); });
            EXPECT_TRUE(Child<QPlainTextEdit>(d, "log")->toPlainText().contains("4 devices connected"));
        });
        EXPECT_TRUE(closedItself);
        EXPECT_TRUE(WaitOnline(w, addresses));
    });
}

TEST_F(ScanTest, TheNetworkViewListsTheDevicesOnTheLoopbackNetworkAsValid)
{
    ASSERT_TRUE(StartDevices(Family()));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ChooseMenuEntry(w, "Tools", "Network View"));
        UDPDeviceListC* view = w.GetNetworkView();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isVisible());
        const bool listed = RunEventsUntil([&] {
            return std::all_of(addresses.begin(), addresses.end(),
                               [&](const std::string& a) { return Validity(w, a) == "Valid"; });
        });
        for (const std::string& a : addresses)
            EXPECT_EQ(Validity(w, a), "Valid") << a;
        EXPECT_TRUE(listed);
        // Under the network guard the loopback network is the computer's one network.
        QTableWidget* adapters = view->AdapterTable();
        ASSERT_GE(adapters->rowCount(), 1);
        for (int r = 0; r < adapters->rowCount(); ++r)
            EXPECT_TRUE(adapters->item(r, 2)->text().startsWith("127.")) << adapters->item(r, 2)->text().toStdString();
        // Nothing is invalid, so "Auto Scan" asks nothing about invalid addresses.
        BoxAnswer none;
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
            QTest::mouseClick(Child<QPushButton>(d, "udpscan"), Qt::LeftButton);
            auto* addAll = Child<QPushButton>(d, "addAllBt");
            ASSERT_TRUE(RunEventsUntil([&] { return addAll->isVisible() && d.isEnabled(); }));
            QTest::mouseClick(addAll, Qt::LeftButton);
        });
        EXPECT_FALSE(none.answered) << none.title << ": " << none.text;
        EXPECT_TRUE(WaitOnline(w, addresses));
    });
}

TEST_F(ScanTest, ADeviceOutsideTheComputersNetworksIsListedInvalidMovedInByAutoAndThenConnected)
{
    // The computer's one network is 127.0.78.0/24; one device answers from
    // 127.0.77.5, outside it, one from inside.
    MachineAdapters machine({{1, Ip(127, 0, 78, 1), Ip(255, 255, 255, 0), 1}});
    const std::string outside = "127.0.77.5", inside = "127.0.78.9";
    ASSERT_TRUE(StartDevices({{outside, 112}, {inside, 120}}));
    dspemu::EmuDevice* moved = devices[0];
    RunProgram([&](Orvilla3& w) {
        UDPDeviceListC* view = w.GetNetworkView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(RunEventsUntil([&] { return Validity(w, outside) == "Invalid" && Validity(w, inside) == "Valid"; }))
            << outside << " " << Validity(w, outside) << ", " << inside << " " << Validity(w, inside);

        // "Auto Scan" sees the device inside only, and tells about the other.
        {
            BoxAnswer invalid;
            WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
                EXPECT_EQ(Child<QLabel>(d, "newupdevice")->text(), "1");
                QTest::mouseClick(Child<QPushButton>(d, "udpscan"), Qt::LeftButton);
                // "Ok" ends the dialog and opens the network view.
                RunEventsUntil([&] { return invalid.answered && !d.isVisible(); });
            });
            EXPECT_TRUE(invalid.answered);
            EXPECT_TRUE(invalid.enabled) << "the question could not be answered";
            EXPECT_EQ(invalid.title, "Invalid IP");
            EXPECT_EQ(invalid.text, "1 UDP Devices with Invalid IP. Go to Network View to Change the IP.");
        }
        ASSERT_TRUE(RunEventsUntil([&] { return view->isVisible(); })) << "the network view did not open";

        // "Auto " moves it to the lowest free address of the computer's network.
        BoxAnswer report;
        QPushButton* autoIp = Child<QPushButton>(*view, "autoIP");
        ASSERT_NE(autoIp, nullptr);
        bool confirmed = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || d->objectName() != "NewDeviceListAutoIPChange")
                return;
            poll.stop();
            EXPECT_EQ(Child<QLabel>(*d, "ipRange")->text(), "127.0.78.1 : 255");
            QTest::mouseClick(Child<QPushButton>(*d, "ok"), Qt::LeftButton);
            confirmed = true;
        });
        poll.start();
        QTest::mouseClick(autoIp, Qt::LeftButton);
        ASSERT_TRUE(RunEventsUntil([&] { return report.answered; }));
        EXPECT_TRUE(confirmed);
        EXPECT_EQ(report.title, "Group IP Change");
        EXPECT_EQ(report.text, "IP is changed on 1 devices successfuly. \n");
        // The computer's own address is never given out.
        EXPECT_EQ(responder.AddressOf(*moved), "127.0.78.2");
        EXPECT_TRUE(RunEventsUntil([&] { return Validity(w, "127.0.78.2") == "Valid"; }));
        view->close();

        // Discovery hears it at its new address: "Auto Scan" connects both.
        ASSERT_TRUE(RunEventsUntil([&] {
            std::vector<PingListEntry> found;
            w.GetDiscovery().GetPingList(found, true);
            return std::any_of(found.begin(), found.end(), [](const PingListEntry& e) { return e.ip == "127.0.78.2"; });
        }));
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
            EXPECT_EQ(Child<QLabel>(d, "newupdevice")->text(), "2");
            QTest::mouseClick(Child<QPushButton>(d, "udpscan"), Qt::LeftButton);
            auto* addAll = Child<QPushButton>(d, "addAllBt");
            ASSERT_TRUE(RunEventsUntil([&] { return addAll->isVisible() && d.isEnabled(); }));
            EXPECT_EQ(Child<QTableWidget>(d, "scanlist")->rowCount(), 2);
            QTest::mouseClick(addAll, Qt::LeftButton);
        });
        EXPECT_TRUE(WaitOnline(w, {"127.0.78.2", inside}));
    });
}

} // namespace
} // namespace program
