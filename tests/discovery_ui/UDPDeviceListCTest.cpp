// The "Network View" window, offscreen: the rows of emulated devices answering
// over loopback (a Leader, its Follower, two sharing one address, one outside
// the adapter network), what the cells show, the notify button, the options,
// the filter, the column layouts, the adapter table's editors and selection,
// the sweep's hosts, and the Auto button's look.

#include "discovery/ui/UDPDeviceListC.h"
#include "../discovery/DiscoveryTestKit.h"
#include "../discovery/NetworkViewTestKit.h"
#include "TestEvents.h"
#include "dspemu/DiscoveryResponder.h"
#include "dspemu/Emulator.h"

#include "HeadingChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Col = NetworkDeviceModel::Column;

QString Cell(const UDPDeviceListC& w, int row, int col, int role = Qt::DisplayRole)
{
    return w.DeviceTable()->model()->index(row, col).data(role).toString();
}

QColor TextColour(const UDPDeviceListC& w, int row, int col = Col::ColIp)
{
    return w.DeviceTable()->model()->index(row, col).data(Qt::ForegroundRole).value<QBrush>().color();
}

NetworkDeviceRow Row(const std::string& ip, const std::string& mac, const std::string& maker, int role = 0,
                     int port = 0)
{
    NetworkDeviceRow r;
    r.ip = ip;
    r.mac = mac;
    r.maker = maker;
    r.type = maker == "Corvanta" ? "EMU-DSP" : "host";
    r.role = role;
    r.port = port;
    return r;
}

SweepTiming FastSweep()
{
    SweepTiming t;
    t.passPauseMs = 5;
    t.prefixPauseMs = 1;
    t.pollMs = 1;
    // The budgets count polls of 50 ms each: at 1 ms a poll, generous ones
    // so that a pass still ending on a loaded machine is waited for.
    t.earlyCloseBudgetMs = 250000;
    t.destructorBudgetMs = 250000;
    return t;
}

} // namespace

class UDPDeviceListCTest : public ::testing::Test {
protected:
    NetworkViewSetup Setup(std::vector<std::string> lines = {"1,127.0.0.50,255.255.255.0,dynamic primary IP"})
    {
        NetworkViewSetup s;
        s.pingers = hosts.Factory();
        s.adapterLines = [lines] { return lines; };
        s.timing = FastSweep();
        s.parallelPings = 4;
        s.makerMacPrefix = "027F00";
        s.manufacturerId = 7;
        return s;
    }
    int RowOf(const UDPDeviceListC& w, const std::string& mac)
    {
        for (int i = 0; i < w.DeviceTable()->model()->rowCount(); ++i)
            if (Cell(w, i, Col::ColMac).toStdString() == mac)
                return i;
        return -1;
    }
    void ClickCell(UDPDeviceListC& w, int row, int col, bool dbl = false)
    {
        QTableView* v = w.DeviceTable();
        const QRect r = v->visualRect(v->model()->index(row, col));
        ASSERT_TRUE(r.isValid()) << "cell " << row << "," << col << " not visible";
        if (dbl)
            QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
        else
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    }

    InjectedAdapters adapters{{{Ip(127, 0, 0, 1), Ip(255, 0, 0, 0)}}};
    FakeHosts hosts;
    dspemu::Emulator emu;
    dspemu::DiscoveryResponder responder;
};

TEST_F(UDPDeviceListCTest, EmulatedDevicesShowTheirRolesColoursAndAddressMarks)
{
    const int port1 = FreeUdpPort();
    int port2 = FreeUdpPort();
    while (port2 == port1)
        port2 = FreeUdpPort();
    auto add = [&](const std::string& address, int dialect, const std::string& report, int state) {
        dspemu::EmuDevice* dev = emu.AddDevice(address, 0);
        EXPECT_NE(dev, nullptr) << emu.Error();
        dev->Objects().SetInts(1, 5, {7});
        dspemu::UdpDiscoveryConfig cfg;
        cfg.dialect = dialect;
        cfg.report = report;
        cfg.state = state;
        cfg.port = dialect == 1 ? port1 : port2;
        EXPECT_TRUE(responder.Add(*dev, cfg)) << responder.Error();
        return dev;
    };
    dspemu::EmuDevice* leader = add("127.0.0.2", 2, "*DEVINFO", 5);
    dspemu::EmuDevice* follower = add("127.0.0.3", 1, "#DEVINF2", 105);
    dspemu::EmuDevice* twinA = add("127.0.0.4", 1, "#DEVINFO", 0);
    dspemu::EmuDevice* twinB = add("127.0.0.4", 2, "*DEVINFO", 0);
    dspemu::EmuDevice* outside = add("127.0.1.5", 1, "#DEVINFO", 0);
    ASSERT_TRUE(responder.Start());

    Discovery disc;
    disc.SetManufacturerId(7);
    disc.SetPorts(port1, port2);
    disc.SetBroadcastTarget("127.255.255.255");
    disc.SetPeriods(40, 20);
    // Each sweep pass ages the rows; the real pauses make that tens of
    // seconds against a discovery period of one. Kept in that proportion here,
    // so that a loaded machine that delays the replies does not age the
    // devices out between two looks at the table.
    NetworkViewSetup setup = Setup();
    setup.timing.passPauseMs = 400;
    {
        UDPDeviceListC w(disc, setup);
        w.Start(port1, port2);
        disc.Start();
        ASSERT_TRUE(WaitUntil([&] { return w.Table().RowCount() == 5; })) << [&] {
            std::string shown;
            for (const DeviceListRow& r : w.Table().Rows())
                shown += r.ip + " " + r.mac + " " + r.module + "; ";
            return shown;
        }();
        w.ShowNetworkView();
        EXPECT_EQ(w.windowTitle(), "Network View");
        EXPECT_EQ(w.size(), QSize(UDPDeviceListC::WIDTH, UDPDeviceListC::HEIGHT));

        const int l = RowOf(w, responder.KeyOf(*leader));
        const int f = RowOf(w, responder.KeyOf(*follower));
        const int a = RowOf(w, responder.KeyOf(*twinA));
        const int b = RowOf(w, responder.KeyOf(*twinB));
        const int o = RowOf(w, responder.KeyOf(*outside));
        ASSERT_TRUE(l >= 0 && f >= 0 && a >= 0 && b >= 0 && o >= 0);
        EXPECT_EQ(Cell(w, l, Col::ColModule), "Leader");
        EXPECT_EQ(Cell(w, f, Col::ColModule), "Follower");
        EXPECT_EQ(Cell(w, a, Col::ColModule), "Single");
        EXPECT_EQ(Cell(w, l, Col::ColDevice), "Corvanta");
        EXPECT_EQ(Cell(w, l, Col::ColName), "EMU-DSP");
        EXPECT_EQ(Cell(w, l, Col::ColPort).toInt(), port2);
        EXPECT_EQ(Cell(w, f, Col::ColPort).toInt(), port1);
        EXPECT_EQ(Cell(w, l, Col::ColValidity), "Valid");
        EXPECT_EQ(Cell(w, f, Col::ColValidity), "Valid");
        EXPECT_EQ(Cell(w, a, Col::ColValidity), "Invalid");
        EXPECT_EQ(Cell(w, b, Col::ColValidity), "Invalid");
        EXPECT_EQ(Cell(w, o, Col::ColValidity), "Invalid");
        EXPECT_EQ(w.InvalidIpCount(), 3);
        EXPECT_EQ(TextColour(w, a), QColor(0, 128, 128));
        EXPECT_EQ(TextColour(w, b), QColor(0, 128, 128));
        EXPECT_EQ(TextColour(w, l), QColor(89, 89, 89));
        const QModelIndex validity = w.DeviceTable()->model()->index(a, Col::ColValidity);
        EXPECT_EQ(validity.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(128, 0, 0));
        EXPECT_EQ(w.DeviceTable()->model()->index(l, Col::ColValidity).data(Qt::BackgroundRole).value<QBrush>().color(),
                  QColor(0, 128, 0));
        // The Follower's Select option is disabled, the Leader's enabled.
        const QAbstractItemModel* m = w.DeviceTable()->model();
        EXPECT_FALSE(m->flags(m->index(f, Col::ColSelect)) & Qt::ItemIsEnabled);
        EXPECT_TRUE(m->flags(m->index(l, Col::ColSelect)) & Qt::ItemIsEnabled);
        EXPECT_TRUE(w.IsAutoHighlighted());
        EXPECT_EQ(w.IsIPListed("127.0.0.4"), std::min(a, b));
        EXPECT_EQ(w.GetIPMakerKind("127.0.0.4"), 0);
        EXPECT_EQ(w.GetIPMakerKind("127.0.0.99"), -1);

        // The Signal button sends "*NOTIFY=" with the row's MAC on the row's port.
        ClickCell(w, l, Col::ColSignal);
        ASSERT_TRUE(WaitUntil([&] { return !responder.Commands(*leader).empty(); }));
        EXPECT_EQ(responder.Commands(*leader).front(), "*NOTIFY=" + responder.KeyOf(*leader));
        ClickCell(w, f, Col::ColSignal);
        ASSERT_TRUE(WaitUntil([&] { return !responder.Commands(*follower).empty(); }));
        EXPECT_EQ(responder.Commands(*follower).front(), "#NOTIFY=" + responder.KeyOf(*follower));

        if (const QByteArray dir = qgetenv("NETWORK_VIEW_SHOTS"); !dir.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(dir));
            w.grab().save(QString::fromLocal8Bit(dir) + "/network-view.png");
        }
        disc.Stop();
        w.EarlyClose(false);
        EXPECT_TRUE(w.Sweep().ThreadDone.load());
    }
}

TEST_F(UDPDeviceListCTest, TheNotifyButtonOfARowWhoseAddressDoesNotParseSendsNothing)
{
    const int port1 = FreeUdpPort();
    dspemu::EmuDevice* dev = emu.AddDevice("127.0.0.2", 0);
    ASSERT_NE(dev, nullptr);
    dspemu::UdpDiscoveryConfig cfg;
    cfg.port = port1;
    ASSERT_TRUE(responder.Add(*dev, cfg));
    responder.SetSilent(*dev, true);
    ASSERT_TRUE(responder.Start());
    Discovery disc;
    int port2 = FreeUdpPort();
    while (port2 == port1)
        port2 = FreeUdpPort();
    disc.SetPorts(port1, port2);
    disc.SetBroadcastTarget("127.255.255.255");
    disc.SetPeriods(40, 20);
    disc.Start();
    ASSERT_TRUE(WaitUntil([&] { return disc.udpClient1.GetPort() == port1; }));
    UDPDeviceListC w(disc, Setup());
    w.Start(port1, port2);
    w.ShowNetworkView();
    const std::string key = responder.KeyOf(*dev);
    w.MT_WriteToTable(Row("127.0.0.256", key, "Corvanta", 0, port1));
    ClickCell(w, RowOf(w, key), Col::ColSignal);
    w.MT_WriteToTable(Row("127.0.0.2", key, "Corvanta", 0, port1));
    ClickCell(w, RowOf(w, key), Col::ColSignal);
    // The click at the invalid address sent nothing: the one command the
    // device hears is the second click's.
    ASSERT_TRUE(WaitUntil([&] { return !responder.Commands(*dev).empty(); }));
    EXPECT_EQ(responder.Commands(*dev), std::vector<std::string>{"#NOTIFY=" + key});
    disc.Stop();
    w.EarlyClose(false);
}

TEST_F(UDPDeviceListCTest, AllNoneAndTheOtherMakersFilterActOnTheShownRows)
{
    Discovery disc;
    UDPDeviceListC w(disc, Setup());
    w.Start(3007, 3000);
    w.ShowNetworkView();
    w.MT_WriteToTable(Row("127.0.0.2", "027F00000002", "Corvanta", 1));
    w.MT_WriteToTable(Row("127.0.0.3", "027F00000003", "Corvanta", 2));
    w.MT_WriteToTable(Row("127.0.0.9", "AABBCCDDEE09", "Non-Corvanta"));
    const QAbstractItemModel* m = w.DeviceTable()->model();
    auto checked = [&](int row) { return m->index(row, Col::ColSelect).data(Qt::CheckStateRole).toInt(); };

    QTest::mouseClick(w.findChild<QPushButton*>("all"), Qt::LeftButton);
    EXPECT_EQ(checked(0), Qt::Checked);
    EXPECT_EQ(checked(1), Qt::Checked); // Followers too, though their option stays disabled
    EXPECT_FALSE(m->index(2, Col::ColSelect).data(Qt::CheckStateRole).isValid());
    QTest::mouseClick(w.findChild<QPushButton*>("none"), Qt::LeftButton);
    EXPECT_EQ(checked(0), Qt::Unchecked);
    EXPECT_EQ(checked(1), Qt::Unchecked);
    // A click on a Leader's option sets it; on a Follower's nothing happens.
    ClickCell(w, 0, Col::ColSelect);
    ClickCell(w, 1, Col::ColSelect);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(checked(0), Qt::Checked) << "the click lands on the check box of a centred cell";
    EXPECT_EQ(checked(1), Qt::Unchecked);

    QCheckBox* other = w.findChild<QCheckBox*>("includeNonZyr");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->text(), "Non-Corvanta Devices");
    other->setChecked(false);
    EXPECT_TRUE(w.DeviceTable()->isRowHidden(2));
    EXPECT_FALSE(w.DeviceTable()->isRowHidden(0));
    w.MT_WriteToTable(Row("127.0.0.10", "AABBCCDDEE10", "Non-Corvanta"));
    EXPECT_TRUE(w.DeviceTable()->isRowHidden(3));
    other->setChecked(true);
    EXPECT_FALSE(w.DeviceTable()->isRowHidden(2));
    EXPECT_FALSE(w.DeviceTable()->isRowHidden(3));
    w.EarlyClose(false);
}

TEST_F(UDPDeviceListCTest, FullAndLiteLayoutsHideTheirColumns)
{
    Discovery disc;
    for (bool lite : {false, true}) {
        NetworkViewSetup s = Setup();
        s.lite = lite;
        UDPDeviceListC w(disc, s);
        w.Start(3007, 3000);
        w.ShowNetworkView();
        std::vector<int> hidden, adapterHidden;
        for (int c = 0; c < NetworkDeviceModel::ColumnCount; ++c)
            if (w.DeviceTable()->isColumnHidden(c))
                hidden.push_back(c);
        for (int c = 0; c < w.AdapterTable()->columnCount(); ++c)
            if (w.AdapterTable()->isColumnHidden(c))
                adapterHidden.push_back(c);
        if (lite) {
            EXPECT_EQ(hidden, (std::vector<int>{5, 6, 7, 8, 9, 10, 15, 16}));
            EXPECT_EQ(adapterHidden, (std::vector<int>{0, 1, 5, 6, 7, 8, 9}));
        } else {
            EXPECT_EQ(hidden, (std::vector<int>{6, 7, 8, 9, 16}));
            EXPECT_TRUE(adapterHidden.empty());
        }
        EXPECT_EQ(w.DeviceTable()->columnWidth(Col::ColStatus), 130);
        EXPECT_TRUE(HeadingsShowWhole(*w.DeviceTable()->horizontalHeader())) << "\"Timeout\" and the others uncut";
        EXPECT_TRUE(HeadingsShowWhole(*w.AdapterTable()->horizontalHeader()));
        EXPECT_EQ(w.DeviceTable()->model()->headerData(Col::ColStatus, Qt::Horizontal).toString(), "IP Change Status");
        w.EarlyClose(false);
    }
}

TEST_F(UDPDeviceListCTest, ManufacturerTwentyNineAtUserLevelHasNoIpChangesAtManufacturerLevelAll)
{
    Discovery disc;
    bool manufacturer = false;
    NetworkViewSetup s = Setup();
    s.manufacturerId = 29;
    s.isManufacturerMode = [&] { return manufacturer; };
    UDPDeviceListC w(disc, s);
    w.Start(3029, 3000);
    w.MT_WriteToTable(Row("127.0.0.2", "027F00000002", "Corvanta"));
    std::vector<int> asked;
    QObject::connect(&w, &UDPDeviceListC::ipChangeRequested, [&](int id) { asked.push_back(id); });
    w.ShowNetworkView();
    EXPECT_FALSE(w.findChild<QPushButton*>("autoIP")->isVisible());
    EXPECT_FALSE(w.findChild<QPushButton*>("expertIP")->isVisible());
    ClickCell(w, 0, Col::ColName, true);
    EXPECT_TRUE(asked.empty());

    manufacturer = true;
    w.ShowNetworkView();
    EXPECT_TRUE(w.findChild<QPushButton*>("autoIP")->isVisible());
    EXPECT_TRUE(w.findChild<QPushButton*>("expertIP")->isVisible());
    ClickCell(w, 0, Col::ColName, true);
    EXPECT_EQ(asked, (std::vector<int>{w.Model().RowIdAt(0)}));
    w.EarlyClose(false);
}

TEST_F(UDPDeviceListCTest, TheAdapterTableOffersOctetEditorsAndItsSelectionDropsRowsOutsideTheSweep)
{
    Discovery disc;
    UDPDeviceListC w(disc, Setup({"1,127.0.0.50,255.255.255.0,primary IP", "2,127.5.6.7,255.255.0.0,primary IP"}));
    w.Start(3007, 3000);
    w.ShowNetworkView();
    QTableWidget* t = w.AdapterTable();
    ASSERT_EQ(t->rowCount(), 2);
    EXPECT_EQ(t->item(1, 2)->text(), "127.5.6.7");
    EXPECT_EQ(t->item(1, 4)->text(), "primary IP");
    EXPECT_EQ(t->item(1, 6)->text(), "5.");
    EXPECT_EQ(t->item(1, 8)->text(), "1:255");
    EXPECT_EQ(t->item(1, 9)->text(), "127.5.6.1 : 255");
    auto* range = qobject_cast<QSpinBox*>(t->cellWidget(1, 7));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->value(), 0);
    EXPECT_EQ(range->maximum(), 255);
    range->setValue(7);
    EXPECT_EQ(t->item(1, 9)->text(), "127.5.7.1 : 255");
    EXPECT_EQ(t->item(0, 7)->text(), "0.");

    auto* first = qobject_cast<QCheckBox*>(t->cellWidget(0, 10));
    auto* second = qobject_cast<QCheckBox*>(t->cellWidget(1, 10));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isChecked()); // only static addresses: the first line
    EXPECT_FALSE(second->isChecked());
    second->setChecked(true);
    EXPECT_EQ(w.Table().GetSweepPrefixes(), (std::vector<std::string>{"127.0.0.", "127.5.7."}));
    w.MT_WriteToTable(Row("127.0.0.9", "AABBCCDDEE09", "Non-Corvanta"));
    w.MT_WriteToTable(Row("127.5.7.9", "AABBCCDDEE10", "Non-Corvanta"));
    w.MT_WriteToTable(Row("127.0.0.11", "AABBCCDDEE11", "Non-Zyr"));
    first->setChecked(false);
    EXPECT_EQ(w.Model().rowCount(), 2);
    EXPECT_EQ(RowOf(w, "AABBCCDDEE09"), -1);
    EXPECT_EQ(RowOf(w, "AABBCCDDEE11"), 1);
    w.EarlyClose(false);
}

TEST_F(UDPDeviceListCTest, TheSweepsHostsAppearAgeAndGoWhileTheModelKeepsTheirIds)
{
    hosts.hosts["127.0.0.7"] = {3, "AABBCCDDEE07", "printer.local"};
    hosts.hosts["127.0.0.8"] = {2, "027F00CCDDEE", "our-own"};
    Discovery disc;
    UDPDeviceListC w(disc, Setup());
    w.MT_WriteToTable(Row("127.0.0.2", "027F00000002", "Corvanta")); // cleared by Start
    w.Start(3007, 3000);
    EXPECT_EQ(w.Model().rowCount(), 0);
    ASSERT_TRUE(WaitUntil([&] { return RowOf(w, "AABBCCDDEE07") >= 0; }));
    const int r = RowOf(w, "AABBCCDDEE07");
    EXPECT_EQ(Cell(w, r, Col::ColName), "printer.local");
    EXPECT_EQ(Cell(w, r, Col::ColDevice), "Non-Corvanta");
    EXPECT_EQ(Cell(w, r, Col::ColTime), "3");
    EXPECT_EQ(Cell(w, r, Col::ColValidity), "");
    EXPECT_EQ(RowOf(w, "027F00CCDDEE"), -1);
    EXPECT_TRUE(w.Sweep().PingedAddresses().size() <= 254u);

    // A maker's row that is never sighted again ages out while the host stays.
    w.MT_WriteToTable(Row("127.0.0.2", "027F00000002", "Corvanta"));
    const int hostId = w.Model().RowIdAt(RowOf(w, "AABBCCDDEE07"));
    ASSERT_TRUE(WaitUntil([&] { return RowOf(w, "027F00000002") < 0; }));
    EXPECT_EQ(w.Model().RowIdAt(RowOf(w, "AABBCCDDEE07")), hostId);
    EXPECT_EQ(w.Model().rowCount(), static_cast<int>(w.Table().RowCount()));
    w.EarlyClose(false);
}

TEST_F(UDPDeviceListCTest, TheAutoButtonIsHighlightedOnlyWhileTheWindowIsShown)
{
    Discovery disc;
    UDPDeviceListC w(disc, Setup());
    w.Start(3007, 3000);
    w.MT_WriteToTable(Row("127.0.1.2", "027F00000002", "Corvanta"));
    EXPECT_EQ(w.InvalidIpCount(), 1);
    EXPECT_FALSE(w.IsAutoHighlighted());
    w.ShowNetworkView();
    EXPECT_TRUE(w.IsAutoHighlighted());
    EXPECT_TRUE(w.findChild<QPushButton*>("autoIP")->font().bold());
    w.MT_WriteToTable(Row("127.0.0.2", "027F00000002", "Corvanta"));
    EXPECT_EQ(w.InvalidIpCount(), 0);
    EXPECT_FALSE(w.IsAutoHighlighted());
    EXPECT_FALSE(w.findChild<QPushButton*>("autoIP")->font().bold());
    QTest::mouseClick(w.findChild<QPushButton*>("close"), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.Udp().notifyEnabled.load());
    w.MT_WriteToTable(Row("127.0.1.2", "027F00000002", "Corvanta"));
    EXPECT_FALSE(w.IsAutoHighlighted());
    w.EarlyClose(false);
}

TEST_F(UDPDeviceListCTest, RowsPostedAfterTheWindowHasGoneAreDropped)
{
    Discovery disc;
    PingListEntry e;
    e.ip = "127.0.0.2";
    e.key = "027F00000002";
    e.type = "EMU-DSP";
    e.port = 3007;
    e.role = 2;
    e.followerId = 104;
    {
        UDPDeviceListC live(disc, Setup());
        live.Start(3007, 3000);
        live.OnPing(e);
        EXPECT_EQ(live.Table().RowCount(), 0u); // posted, not run inside the caller
        ASSERT_TRUE(WaitUntil([&] { return live.Model().rowCount() == 1; }));
        EXPECT_EQ(Cell(live, 0, Col::ColModule), "Follower");
        EXPECT_EQ(Cell(live, 0, Col::ColSlaveId), "104");
        EXPECT_EQ(Cell(live, 0, Col::ColPort), "3007");
        EXPECT_EQ(Cell(live, 0, Col::ColTime), "0");
        live.EarlyClose(false);
    }
    std::size_t rowsOfGoneWindow = 0;
    {
        UDPDeviceListC w(disc, Setup());
        w.Start(3007, 3000);
        w.OnPing(e);
        rowsOfGoneWindow = w.Table().RowCount();
        w.EarlyClose(false);
    }
    // Runs the posted write of the window that has gone: it must touch nothing.
    QApplication::processEvents();
    EXPECT_EQ(rowsOfGoneWindow, 0u);
}

TEST_F(UDPDeviceListCTest, AFloodOfRepliesWaitsForTheGuiThreadAsOneRowPerDeviceAndOneStep)
{
    Discovery disc;
    NetworkViewSetup setup = Setup();
    // Passes far apart: no row ages out while the test looks at them.
    setup.timing.passPauseMs = 1000;
    UDPDeviceListC w(disc, setup);
    w.Start(3007, 3000);
    auto report = [&](int device, int round) {
        PingListEntry e;
        char key[16];
        std::snprintf(key, sizeof key, "027F%08X", device);
        e.key = key;
        // Inside the swept network, so the sweep's passes keep the rows.
        e.ip = "127.0.0." + std::to_string(1 + (device + round) % 250);
        e.type = "EMU-DSP";
        e.port = 3007;
        w.OnPing(e);
    };
    // Ten devices reporting a thousand times each before the GUI thread runs.
    for (int round = 0; round < 1000; ++round)
        for (int device = 0; device < 10; ++device)
            report(device, round);
    EXPECT_EQ(w.PendingReports(), 10u);
    ASSERT_TRUE(WaitUntil([&] { return w.PendingReports() == 0 && w.Model().rowCount() == 10; }));
    // The latest address of each device is the one shown.
    EXPECT_EQ(Cell(w, RowOf(w, "027F00000003"), Col::ColIp), "127.0.0.3");

    // More devices than the table holds: what waits stays within its size.
    for (int device = 0; device < static_cast<int>(NetworkDeviceTable::MAX_ROWS) + 500; ++device)
        report(device, 0);
    EXPECT_EQ(w.PendingReports(), NetworkDeviceTable::MAX_ROWS);
    ASSERT_TRUE(WaitUntil([&] { return w.PendingReports() == 0; }));
    EXPECT_EQ(w.Table().RowCount(), NetworkDeviceTable::MAX_ROWS);
    w.EarlyClose(false);
}
