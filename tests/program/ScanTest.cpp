// Every way the program offers to find devices on the network, as a user
// takes it, against one emulated device of each family: the range scan, its
// "Auto Scan" of the devices discovery found, the fast scan of the Lite
// layout, and the network view, which lists every answering device with its
// address validity and moves a device whose address lies outside the
// computer's networks into one of them.
#include "MenuDriving.h"
#include "ProgramFixture.h"

#include "app/core/IdentityFiles.h"
#include "foundation/SecretSettings.h"

#include "devices/ui/DeviceCtrl.h"
#include "devices/ui/VirtualDeviceC.h"
#include "discovery/ui/IpChangeDialogs.h"
#include "discovery/ui/UDPDeviceListC.h"
#include "system/ui/DevicePanesWidget.h"
#include "foundation/ASPPacket.h"
#include "foundation/LocalAdapters.h"

#include <QLabel>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTableWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace program {
namespace {

namespace fs = std::filesystem;

// These tests run an installation of a manufacturer id of their own, with
// devices of their own addresses: their discovery (on the ports 3000 + id)
// hears no program test that runs beside them on this machine, and their
// address changes reach none of its devices. Devices that answer on the
// common port 3000 are heard all the same (as on a real network): the tests
// judge their own devices and tolerate others.
class ScanTest : public ProgramTest {
protected:
    static constexpr int kMaker = 47;
    static constexpr const char* kNet = "127.1.77.";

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

// The addresses in discovery's found-device table; with onlyNew those of no device in the system.
std::vector<std::string> FoundAddresses(Orvilla3& w, bool onlyNew)
{
    std::vector<PingListEntry> found;
    w.GetDiscovery().GetPingList(found, onlyNew);
    std::vector<std::string> out;
    for (const PingListEntry& e : found)
        out.push_back(e.ip);
    return out;
}

bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Discovery has heard every device at these addresses.
bool WaitDiscovered(Orvilla3& w, const std::vector<std::string>& at)
{
    const bool heard = WaitUntil([&] {
        const std::vector<std::string> found = FoundAddresses(w, false);
        return std::all_of(at.begin(), at.end(), [&](const std::string& a) { return Contains(found, a); });
    });
    EXPECT_TRUE(heard) << "discovery did not hear every device";
    return heard;
}

int Number(QLabel* label)
{
    return label ? label->text().toInt() : -1;
}

// The number that the group of pattern matches first in text, or -1.
int NumberIn(const QString& text, const QString& pattern)
{
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The connection texts of the scan dialog's result list.
std::vector<std::string> Listed(QTableWidget* list)
{
    std::vector<std::string> out;
    for (int r = 0; list && r < list->rowCount(); ++r)
        out.push_back(list->item(r, 1)->text().toStdString().substr(6));
    return out;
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

// The addresses of the network view's "Invalid" rows that are not among mine.
std::vector<std::string> InvalidOthers(Orvilla3& w, const std::vector<std::string>& mine)
{
    QAbstractItemModel* m = w.GetNetworkView()->DeviceTable()->model();
    std::vector<std::string> out;
    for (int r = 0; r < m->rowCount(); ++r) {
        const std::string ip = m->index(r, NetworkDeviceModel::ColIp).data().toString().toStdString();
        if (m->index(r, NetworkDeviceModel::ColValidity).data().toString() == "Invalid" && !Contains(mine, ip))
            out.push_back(ip);
    }
    return out;
}

TEST_F(ScanTest, TheRangeScanAddsEveryDeviceItIdentifiesOverTheLinkItOpened)
{
    const std::vector<EmuSpec> specs = Family();
    ASSERT_TRUE(StartDevices(specs));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        int real = 0;
        for (int id : w.System().GetDeviceIds())
            real += w.System().FindDevice(id)->IsRealDevice();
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
            ASSERT_TRUE(WaitUntil([&] { return addSelected->isVisible() && d.isEnabled(); }));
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
        EXPECT_EQ(w.System().GetDeviceIds().size(), chosen.size());
        // The scans of the devices left out are closed.
        for (std::size_t i : {0u, 2u})
            EXPECT_TRUE(WaitUntil([&] { return devices[i]->ConnectionCount() == 0; })) << addresses[i];
    });
}

// A host on the device port that takes one connection and floods it with
// well-formed frames of values nobody asked for (about half a kilobyte a
// millisecond), so the link never falls silent, but never answers an
// identity read; what it reads is dropped.
class FloodingPeer {
public:
    FloodingPeer(const std::string& address, int port)
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
            listen(listener_, 4) != 0) {
            ADD_FAILURE() << "cannot listen on " << address;
            return;
        }
        thread_ = std::thread([this] { Run(); });
    }
    ~FloodingPeer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            close(listener_);
    }
    FloodingPeer(const FloodingPeer&) = delete;
    FloodingPeer& operator=(const FloodingPeer&) = delete;

    bool Connected() const { return connected_; }
    // The program ended the connection it had.
    bool Dropped() const { return dropped_; }

private:
    void Run()
    {
        int c = -1;
        while (!stop_ && c < 0) {
            pollfd p{listener_, POLLIN, 0};
            if (poll(&p, 1, 20) > 0)
                c = accept(listener_, nullptr, nullptr);
        }
        if (c < 0)
            return;
        connected_ = true;
        timeval tv{0, 100000};
        setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        ASPFrameWriter w;
        const std::uint8_t value[4] = {1, 2, 3, 4};
        for (int i = 0; i < 40; ++i)
            w.Add(ASP_CMD_VALUE | ASP_TYPE_INT, 77, i, value, 4);
        const std::vector<std::uint8_t> frame = w.Finish();
        std::uint8_t buf[4096];
        bool open = true;
        while (!stop_ && open) {
            pollfd p{c, POLLIN, 0};
            if (poll(&p, 1, 1) > 0) {
                const ssize_t n = recv(c, buf, sizeof buf, 0);
                open = n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN));
            }
            // Whole frames only: a frame cut short would make the rest noise.
            for (std::size_t at = 0; open && !stop_ && at < frame.size();) {
                const ssize_t n = send(c, frame.data() + at, frame.size() - at, MSG_NOSIGNAL);
                if (n > 0)
                    at += static_cast<std::size_t>(n);
                else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    open = false;
            }
        }
        dropped_ = !open;
        close(c);
    }

    int listener_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> connected_{false};
    std::atomic<bool> dropped_{false};
};

// A range scan that meets a peer it cannot identify lets it go when the
// scan ends, however much the peer sends, while the dialog still offers the
// devices found; the found device keeps the link the scan opened.
TEST_F(ScanTest, ARangeScanDropsThePeersItDidNotIdentifyWhenItEnds)
{
    const EmuSpec device = Family().front();
    ASSERT_TRUE(StartDevices({device}));
    const std::string floodAt = kNet + std::string("9");
    FloodingPeer flood(floodAt, kDevicePort);
    RunProgram([&](Orvilla3& w) {
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
            Child<QLineEdit>(d, "IP")->setText(QString::fromStdString(device.address));
            Child<QLineEdit>(d, "IPTO")->setText(QString::fromStdString(floodAt));
            QTest::mouseClick(Child<QPushButton>(d, "scan"), Qt::LeftButton);
            auto* addSelected = Child<QPushButton>(d, "addSelectedBt");
            ASSERT_TRUE(WaitUntil([&] { return addSelected->isVisible() && d.isEnabled(); }));
            EXPECT_TRUE(flood.Connected()) << "the scan never reached the flooding peer";
            EXPECT_EQ(Listed(Child<QTableWidget>(d, "scanlist")), std::vector<std::string>{device.address});
            EXPECT_TRUE(WaitUntil([&] { return flood.Dropped(); }))
                << "the scan ended and still holds the peer it did not identify";
            EXPECT_EQ(devices[0]->ConnectionCount(), 1) << "the found device lost the scan's link";
            QTest::mouseClick(Child<QPushButton>(d, "close"), Qt::LeftButton);
        });
    });
}

TEST_F(ScanTest, TheRangeScanOffersTheRangeOfTheLastRunAndKeepsTheOneTypedForTheNext)
{
    ASSERT_TRUE(StartDevices(Family()));
    EditStoredSettings(home, [](UserSettings& s) {
        s.scanFirstAddress = "127.1.77.2";
        s.scanLastAddress = "127.1.77.5";
    });
    RunProgram([&](Orvilla3& w) {
        // The stored range, scanned as it stands.
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
            EXPECT_EQ(Child<QLineEdit>(d, "IP")->text(), "127.1.77.2");
            EXPECT_EQ(Child<QLineEdit>(d, "IPTO")->text(), "127.1.77.5");
            QTest::mouseClick(Child<QPushButton>(d, "scan"), Qt::LeftButton);
            auto* addAll = Child<QPushButton>(d, "addAllBt");
            ASSERT_TRUE(WaitUntil([&] { return addAll->isVisible() && d.isEnabled(); }));
            EXPECT_EQ(Child<QLabel>(d, "scanneddev")->text(), "4");
            QTest::mouseClick(addAll, Qt::LeftButton);
        });
        EXPECT_TRUE(WaitOnline(w, addresses));
        // Another range typed and the dialog closed: that one is offered next.
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
            EXPECT_EQ(Child<QLineEdit>(d, "IP")->text(), "127.1.77.2");
            Child<QLineEdit>(d, "IP")->setText("127.1.77.3");
            Child<QLineEdit>(d, "IPTO")->setText("127.1.77.4");
            QTest::mouseClick(Child<QPushButton>(d, "close"), Qt::LeftButton);
        });
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
            EXPECT_EQ(Child<QLineEdit>(d, "IP")->text(), "127.1.77.3");
            EXPECT_EQ(Child<QLineEdit>(d, "IPTO")->text(), "127.1.77.4");
        });
    });
    const UserSettings stored = StoredSettings(home);
    EXPECT_EQ(stored.scanFirstAddress, "127.1.77.3");
    EXPECT_EQ(stored.scanLastAddress, "127.1.77.4");
}

TEST_F(ScanTest, AutoScanAddsTheDevicesDiscoveryFoundAndThenOffersNoneOfThemAgain)
{
    ASSERT_TRUE(StartDevices(Family()));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(WaitDiscovered(w, addresses));
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
            EXPECT_GE(Number(Child<QLabel>(d, "newupdevice")), 4);
            // No range is typed: the devices discovery heard are scanned.
            QTest::mouseClick(Child<QPushButton>(d, "udpscan"), Qt::LeftButton);
            auto* addAll = Child<QPushButton>(d, "addAllBt");
            ASSERT_TRUE(WaitUntil([&] { return addAll->isVisible() && d.isEnabled(); }));
            const std::vector<std::string> listed = Listed(Child<QTableWidget>(d, "scanlist"));
            for (const std::string& a : addresses)
                EXPECT_TRUE(Contains(listed, a)) << a;
            QTest::mouseClick(addAll, Qt::LeftButton);
        });
        EXPECT_TRUE(WaitOnline(w, addresses));
        // Devices in the system are no new devices: the dialog counts and scans
        // only those that are not (none, unless others answer on this machine).
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
            const std::vector<std::string> fresh = FoundAddresses(w, true);
            for (const std::string& a : addresses)
                EXPECT_FALSE(Contains(fresh, a)) << a;
            if (!fresh.empty())
                return;
            EXPECT_EQ(Number(Child<QLabel>(d, "newupdevice")), 0);
            QTest::mouseClick(Child<QPushButton>(d, "udpscan"), Qt::LeftButton);
            EXPECT_TRUE(d.isEnabled()) << "a scan started without a device to scan";
            EXPECT_EQ(Child<QTableWidget>(d, "scanlist")->rowCount(), 0);
        });
    });
    for (dspemu::EmuDevice* d : devices)
        EXPECT_EQ(d->AcceptedCount(), 1) << d->Address();
}

// Add All creates one device every few tens of milliseconds; the device
// panes catch up in batches instead of bringing each new page forward in
// turn, and in the end show every device as one by one would have.
TEST_F(ScanTest, AddAllShowsTheDevicesInBatchesAndEndsWithEveryPageTitledAndTheLastInFront)
{
    std::vector<EmuSpec> many;
    for (int i = 0; i < 12; ++i)
        many.push_back({kNet + std::to_string(2 + i), Family()[i % 4].type});
    ASSERT_TRUE(StartDevices(many));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(WaitDiscovered(w, addresses));
        DevicePanesWidget* panes = w.GetDevicePanes();
        ASSERT_NE(panes, nullptr);
        int frontChanges = 0;
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
            QTest::mouseClick(Child<QPushButton>(d, "udpscan"), Qt::LeftButton);
            auto* addAll = Child<QPushButton>(d, "addAllBt");
            ASSERT_TRUE(WaitUntil([&] { return addAll->isVisible() && d.isEnabled(); }));
            QObject::connect(panes->DeviceTabs(), &QTabWidget::currentChanged, &d, [&] { ++frontChanges; });
            QTest::mouseClick(addAll, Qt::LeftButton);
        });
        ASSERT_TRUE(WaitOnline(w, addresses));
        EXPECT_LT(frontChanges, static_cast<int>(addresses.size()) / 2)
            << "the page in front changed with every device added";
        QTabWidget* tabs = panes->DeviceTabs();
        // The pages say "(offline)" until the watch of their state has seen
        // the device online.
        WaitUntil([&] {
            return std::all_of(addresses.begin(), addresses.end(), [&](const std::string& a) {
                const CDeviceHandler* h = DeviceAt(w, a);
                const int tab = h ? panes->TabIndex(h->GetDevId()) : -1;
                return tab >= 0 && tabs->tabText(tab).toStdString() == h->GetInfo().UserName;
            });
        });
        for (const std::string& a : addresses) {
            const CDeviceHandler* h = DeviceAt(w, a);
            ASSERT_NE(h, nullptr) << a;
            const int tab = panes->TabIndex(h->GetDevId());
            ASSERT_GE(tab, 0) << a << " has no page";
            EXPECT_EQ(tabs->tabText(tab).toStdString(), h->GetInfo().UserName) << a;
            EXPECT_TRUE(tabs->isTabVisible(tab)) << a;
            EXPECT_GE(panes->FindTreeRow(h->GetDevId()), 0) << a << " has no node in the device list";
            const DeviceCtrl* tile = panes->TileOf(h->GetDevId());
            EXPECT_TRUE(tile && tile->isVisible()) << a << " shows no tile";
        }
        EXPECT_TRUE(tabs->tabBar()->isVisible());
        EXPECT_EQ(panes->GetCurrentPage(), w.System().GetDeviceIds().back()) << "the last device added is not in front";
        EXPECT_EQ(panes->TabKey(tabs->currentIndex()), w.System().GetDeviceIds().back());
    });
}

TEST_F(ScanTest, TheLiteLayoutsFastScanAddsTheDevicesDiscoveryFound)
{
    ASSERT_TRUE(StartDevices(Family()));
    EditStoredSettings(home, [](UserSettings& s) { s.liteMode = true; });
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(WaitDiscovered(w, addresses));
        bool closedItself = false;
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
            EXPECT_EQ(d.objectName(), "EasyScanC");
            const QString log = Child<QPlainTextEdit>(d, "log")->toPlainText();
            EXPECT_GE(NumberIn(log, "Fastscan detects (\\d+) devices"), 4) << log.toStdString();
            QTest::mouseClick(Child<QPushButton>(d, "AUTOSCAN"), Qt::LeftButton);
            // The dialog closes by itself once the scan has ended.
            closedItself = WaitUntil([&] { return !d.isVisible(); });
            const QString after = Child<QPlainTextEdit>(d, "log")->toPlainText();
            EXPECT_GE(NumberIn(after, "(\\d+) devices connected"), 4) << after.toStdString();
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
        const bool listed = WaitUntil([&] {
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
        // With every listed device valid, "Auto Scan" asks nothing about invalid addresses.
        const bool othersInvalid = !InvalidOthers(w, addresses).empty();
        BoxAnswer asked(false);
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
            QTest::mouseClick(Child<QPushButton>(d, "udpscan"), Qt::LeftButton);
            auto* addAll = Child<QPushButton>(d, "addAllBt");
            ASSERT_TRUE(WaitUntil([&] { return addAll->isVisible() && d.isEnabled(); }));
            QTest::mouseClick(addAll, Qt::LeftButton);
        });
        if (!othersInvalid) {
            EXPECT_FALSE(asked.answered) << asked.title << ": " << asked.text;
        }
        EXPECT_TRUE(WaitOnline(w, addresses));
    });
}

TEST_F(ScanTest, ADeviceOutsideTheComputersNetworksIsListedInvalidMovedInByAutoAndThenConnected)
{
    // The computer's network of devices is 127.1.78.0/24; one device answers
    // from 127.1.77.5, outside it, one from inside. (Its second network,
    // 127.0.0.0/16, keeps devices that other tests on this machine serve valid,
    // so that nothing here moves them.)
    MachineAdapters machine(
        {{1, Ip(127, 1, 78, 1), Ip(255, 255, 255, 0), 1}, {2, Ip(127, 0, 0, 2), Ip(255, 255, 0, 0), 5}});
    const std::string outside = "127.1.77.5", inside = "127.1.78.9";
    ASSERT_TRUE(StartDevices({{outside, 112}, {inside, 120}}));
    dspemu::EmuDevice* moved = devices[0];
    RunProgram([&](Orvilla3& w) {
        UDPDeviceListC* view = w.GetNetworkView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return Validity(w, outside) == "Invalid" && Validity(w, inside) == "Valid"; }))
            << outside << " " << Validity(w, outside) << ", " << inside << " " << Validity(w, inside);
        // Discovery keeps the device outside out of its table of found devices.
        ASSERT_TRUE(WaitDiscovered(w, {inside}));
        EXPECT_FALSE(Contains(FoundAddresses(w, false), outside));

        // "Auto Scan" sees the device inside only, and tells about the other.
        {
            BoxAnswer invalid;
            WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
                EXPECT_GE(Number(Child<QLabel>(d, "newupdevice")), 1);
                QTest::mouseClick(Child<QPushButton>(d, "udpscan"), Qt::LeftButton);
                // "Ok" ends the dialog and opens the network view.
                WaitUntil([&] { return invalid.answered && !d.isVisible(); });
            });
            EXPECT_TRUE(invalid.answered);
            EXPECT_TRUE(invalid.enabled) << "the question could not be answered";
            EXPECT_EQ(invalid.title, "Invalid IP");
            EXPECT_GE(NumberIn(QString::fromStdString(invalid.text),
                               "^(\\d+) UDP Devices with Invalid IP. Go to Network View to Change the IP.$"),
                      1)
                << invalid.text;
        }
        ASSERT_TRUE(WaitUntil([&] { return view->isVisible(); })) << "the network view did not open";

        // "Auto " moves every invalid device: never one that is not this test's.
        if (!InvalidOthers(w, {outside}).empty())
            GTEST_SKIP() << "devices of other tests answer from outside this test's networks";
        // It moves the device to the lowest free address of the computer's network.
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
            EXPECT_EQ(Child<QLabel>(*d, "ipRange")->text(), "127.1.78.1 : 255");
            QTest::mouseClick(Child<QPushButton>(*d, "ok"), Qt::LeftButton);
            confirmed = true;
        });
        poll.start();
        QTest::mouseClick(autoIp, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return report.answered; }));
        EXPECT_TRUE(confirmed);
        EXPECT_EQ(report.title, "Group IP Change");
        EXPECT_EQ(report.text, "IP is changed on 1 devices successfuly. \n");
        // The computer's own address is never given out.
        EXPECT_EQ(responder.AddressOf(*moved), "127.1.78.2");
        EXPECT_TRUE(WaitUntil([&] { return Validity(w, "127.1.78.2") == "Valid"; }));
        view->close();

        // Discovery hears it at its new address: "Auto Scan" connects both.
        ASSERT_TRUE(WaitDiscovered(w, {"127.1.78.2", inside}));
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
            EXPECT_GE(Number(Child<QLabel>(d, "newupdevice")), 2);
            QTest::mouseClick(Child<QPushButton>(d, "udpscan"), Qt::LeftButton);
            auto* addAll = Child<QPushButton>(d, "addAllBt");
            ASSERT_TRUE(WaitUntil([&] { return addAll->isVisible() && d.isEnabled(); }));
            const std::vector<std::string> listed = Listed(Child<QTableWidget>(d, "scanlist"));
            EXPECT_TRUE(Contains(listed, "127.1.78.2"));
            EXPECT_TRUE(Contains(listed, inside));
            QTest::mouseClick(addAll, Qt::LeftButton);
        });
        EXPECT_TRUE(WaitOnline(w, {"127.1.78.2", inside}));
    });
}

TEST_F(ScanTest, ADeviceWhoseAddressChangedIsReachedAtItsNewAddressAfterDisconnectAndReconnect)
{
    MachineAdapters machine({{1, Ip(127, 1, 79, 1), Ip(255, 255, 255, 0), 1}});
    const std::string from = "127.1.79.3", to = "127.1.79.13";
    ASSERT_TRUE(StartDevices({{from, 112}}));
    dspemu::EmuDevice* dev = devices[0];
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        const int id = DeviceAt(w, from)->GetDevId();

        // The network view: the device's row double-clicked, the new address
        // typed, OK; the report confirms it.
        ASSERT_TRUE(ChooseMenuEntry(w, "Tools", "Network View"));
        UDPDeviceListC* view = w.GetNetworkView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return !NetworkViewRow(w, from).empty(); })) << from << " is not listed";
        QTableView* table = view->DeviceTable();
        int row = -1;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            if (table->model()->index(r, NetworkDeviceModel::ColIp).data().toString().toStdString() == from)
                row = r;
        ASSERT_GE(row, 0);
        BoxAnswer report;
        bool typed = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<IpChangeDlgC*>(QApplication::activeModalWidget());
            if (!d)
                return;
            poll.stop();
            EXPECT_EQ(d->currentIP->text().toStdString(), from);
            d->newIP->setText(QString::fromStdString(to));
            QTest::mouseClick(d->ok, Qt::LeftButton);
            typed = true;
        });
        poll.start();
        auto cell = [&] { return table->visualRect(table->model()->index(row, NetworkDeviceModel::ColIp)); };
        ASSERT_TRUE(WaitUntil([&] { return !cell().isEmpty() && table->viewport()->rect().contains(cell()); }))
            << "the row is not shown";
        // A double click as the window system delivers it: a click, then the second press as a double click.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell().center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell().center());
        ASSERT_TRUE(WaitUntil([&] { return report.answered; }, kTestWaitLong))
            << "no report of the change" << (typed ? "" : ": the change dialog did not open");
        EXPECT_TRUE(typed);
        EXPECT_EQ(report.text, "IP is changed to " + to + " ");
        EXPECT_EQ(responder.AddressOf(*dev), to);
        view->close();

        // The device of the system follows it: its record and its Edit window.
        const CDeviceHandler* h = w.System().FindDevice(id);
        ASSERT_NE(h, nullptr) << "the device left the system";
        EXPECT_EQ(h->GetInfo().Con.GetText(), "ETHER:" + to);
        DeviceCtrl* tile = w.GetDevicePanes()->TileOf(id);
        ASSERT_NE(tile, nullptr);
        std::string shownAddress;
        ChooseFromPopup([tile] { RightClick(*tile); }, EntryNamed("Edit"), [&](QWidget& win) {
            if (auto* edit = qobject_cast<VirtualDeviceC*>(&win))
                shownAddress = edit->address->text().toStdString();
            return false;
        });
        EXPECT_EQ(shownAddress, to);

        // Disconnect and Reconnect from the tile's menu: online again, at the new address.
        ChooseFromPopup([tile] { RightClick(*tile); }, EntryNamed("Disconnect"));
        // Offline shows at once; the link closes on its transport thread
        // after it, and a Reconnect is taken only once it has.
        ASSERT_TRUE(WaitUntil([&] {
            const int s = h->GetConState();
            return !IsOnlineAt(w, to) && (s == DeviceLink::IDLE || s == DeviceLink::LOST);
        })) << "still online after Disconnect";
        const int accepted = dev->AcceptedCount();
        ChooseFromPopup([tile] { RightClick(*tile); }, EntryNamed("Reconnect"));
        EXPECT_TRUE(WaitUntil([&] { return IsOnlineAt(w, to); })) << "not online at " << to;
        // The program is online once its connect completes, which can be
        // before the emulator's thread has taken the connection from its queue.
        EXPECT_TRUE(WaitUntil([&] { return dev->AcceptedCount() > accepted; })) << "the device took no new connection";
        EXPECT_EQ(dev->AcceptedCount(), accepted + 1);
    });
}

} // namespace
} // namespace program
