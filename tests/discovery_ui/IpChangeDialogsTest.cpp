// The network view's address changes, offscreen: the three dialogs' contents,
// the single change's questions and refusals, and the automatic and expert
// changes of emulated devices over loopback, confirmed only by their discovery
// answers from the new addresses.

#include "discovery/ui/IpChangeDialogs.h"
#include "../discovery/DiscoveryTestKit.h"
#include "../discovery/NetworkViewTestKit.h"
#include "TestEvents.h"
#include "dspemu/DiscoveryResponder.h"
#include "dspemu/Emulator.h"

#include "HeadingChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace ipchange;

namespace {

NetworkDeviceRow Row(const std::string& ip, const std::string& mac, int role = 0, int port = 3001)
{
    NetworkDeviceRow r;
    r.ip = ip;
    r.mac = mac;
    r.maker = "Corvanta";
    r.type = "EMU-DSP";
    r.role = role;
    r.port = port;
    return r;
}

struct Message {
    std::string title, text;
    bool information;
};

} // namespace

class IpChangeDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port1 = FreeUdpPort();
        do
            port2 = FreeUdpPort();
        while (port2 == port1);
        disc.SetManufacturerId(7);
        disc.SetPorts(port1, port2);
        disc.SetBroadcastTarget("127.255.255.255");
        disc.SetPeriods(40, 20);
        responder.WhenAddressChanged = [this](dspemu::EmuDevice& d, const std::string& to) { emu.MoveListener(d, to); };
    }
    void TearDown() override
    {
        disc.Stop();
        responder.Stop();
        emu.Stop();
    }
    NetworkViewSetup Setup(std::vector<std::string> lines = {"1,127.0.0.50,255.255.255.0,dynamic primary IP"})
    {
        NetworkViewSetup s;
        s.pingers = hosts.Factory();
        s.adapterLines = [lines] { return lines; };
        // Every sweep pass ages the rows: slow enough that a row answering
        // discovery every 40 ms never ages out under load.
        s.timing.passPauseMs = 300;
        s.timing.prefixPauseMs = 1;
        s.timing.pollMs = 1;
        s.parallelPings = 2;
        s.makerMacPrefix = "027F00";
        s.manufacturerId = 7;
        return s;
    }
    IpChangePrompts Prompts()
    {
        IpChangePrompts p;
        p.message = [this](const std::string& title, const std::string& text, bool info) {
            messages.push_back({title, text, info});
        };
        p.okCancel = [this](const std::string& title, const std::string& text) {
            questions.push_back(title + ": " + text);
            return okCancelAnswer;
        };
        p.yesNo = [this](const std::string& text) {
            questions.push_back(text);
            return yesNoAnswer;
        };
        p.run = [this](QDialog& d) {
            ++runs;
            return onRun ? onRun(d) : 2;
        };
        return p;
    }
    Timing Fast() const
    {
        Timing t;
        t.pauseMs = 150;
        t.confirmMs = 4000;
        t.requestMs = 100;
        return t;
    }
    dspemu::EmuDevice* Add(const std::string& address, int dialect)
    {
        dspemu::EmuDevice* dev = emu.AddDevice(address, 0);
        EXPECT_NE(dev, nullptr) << emu.Error();
        dev->Objects().SetInts(1, 5, {7});
        dspemu::UdpDiscoveryConfig cfg;
        cfg.dialect = dialect;
        cfg.report = dialect == 1 ? "#DEVINFO" : "*DEVINFO";
        cfg.port = dialect == 1 ? port1 : port2;
        EXPECT_TRUE(responder.Add(*dev, cfg)) << responder.Error();
        return dev;
    }
    int IdOf(UDPDeviceListC& w, const std::string& key)
    {
        return w.Table().Rows()[std::size_t(w.Table().FindRowByMac(key))].id;
    }
    std::string StatusOf(UDPDeviceListC& w, const std::string& key)
    {
        DeviceListRow r;
        w.Table().GetRow(IdOf(w, key), r);
        return r.status;
    }

    InjectedAdapters adapters{{{Ip(127, 0, 0, 1), Ip(255, 0, 0, 0)}}};
    FakeHosts hosts;
    int port1 = 0, port2 = 0;
    dspemu::Emulator emu;
    dspemu::DiscoveryResponder responder;
    Discovery disc;
    std::vector<Message> messages;
    std::vector<std::string> questions;
    bool okCancelAnswer = true;
    bool yesNoAnswer = false;
    int runs = 0;
    std::function<int(QDialog&)> onRun;
};

TEST_F(IpChangeDialogsTest, TheSingleChangeAsksRefusesAndChecksTheAddressStrictly)
{
    UDPDeviceListC w(disc, Setup());
    w.Start(port1, port2);
    w.MT_WriteToTable(Row("127.0.0.2", "027F00000002"));
    w.MT_WriteToTable(Row("127.0.0.3", "027F00000003", 1)); // Leader
    w.MT_WriteToTable(Row("127.0.0.4", "027F00000004", 2)); // Follower
    w.MT_WriteToTable(Row("127.0.0.5", "027F00000005"));
    NetworkIpChanger c(w, Prompts());
    c.timing = Fast();

    // The dialog opens with the row's address; rowIndex is hidden.
    onRun = [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Change IP");
        EXPECT_EQ(c.IpChangeDlg().currentIP->text(), "127.0.0.2");
        EXPECT_EQ(c.IpChangeDlg().newIP->text(), "127.0.0.2");
        EXPECT_TRUE(c.IpChangeDlg().rowIndex->isHidden());
        EXPECT_EQ(c.IpChangeDlg().rowIndex->text(), "0");
        EXPECT_EQ(d.findChild<QPushButton*>("ok")->text(), "OK");
        EXPECT_EQ(d.findChild<QPushButton*>("cancel")->text(), "CANCEL");
        return 2;
    };
    emit w.ipChangeRequested(IdOf(w, "027F00000002"));
    EXPECT_EQ(runs, 1);

    // Loose and reserved texts give "Wrong IP Format" and send nothing.
    for (const char* text :
         {"1..2.3.4", "192.168.1.7a", "256.1.1.1", "1.2.3", "127.0.0.0", "127.0.0.255", "224.0.0.1", "0.0.0.0"}) {
        messages.clear();
        onRun = [&](QDialog&) {
            c.IpChangeDlg().newIP->setText(text);
            return 1;
        };
        emit w.ipChangeRequested(IdOf(w, "027F00000002"));
        ASSERT_EQ(messages.size(), 1u) << text;
        EXPECT_EQ(messages[0].title, "Wrong IP Format");
        EXPECT_EQ(messages[0].text, "Enter an IP Address in   X.X.X.X  Format (0<X<256).");
        EXPECT_FALSE(c.IsBusy());
    }

    // An address another row holds: asked after the handler returned; No changes nothing.
    onRun = [&](QDialog&) {
        c.IpChangeDlg().newIP->setText("127.0.0.5");
        return 1;
    };
    emit w.ipChangeRequested(IdOf(w, "027F00000002"));
    EXPECT_TRUE(questions.empty());
    ASSERT_TRUE(WaitUntil([&] { return !questions.empty(); }));
    EXPECT_EQ(questions.back(), "IP 127.0.0.5 exists. Do you want to change IP nevertheless?");
    EXPECT_FALSE(c.IsBusy());

    // A Follower is refused; a Leader asks first and Cancel opens no dialog.
    runs = 0;
    messages.clear();
    emit w.ipChangeRequested(IdOf(w, "027F00000004"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "IP change not possible for Follower module type. Try changing IP for Leader Device!");
    questions.clear();
    okCancelAnswer = false;
    emit w.ipChangeRequested(IdOf(w, "027F00000003"));
    EXPECT_EQ(questions,
              std::vector<std::string>{
                  "IP Change: IP change on leader module will change IP for all follower devices of this module"});
    EXPECT_EQ(runs, 0);
    // At debug and manufacturer level the Follower's dialog opens without a question.
    c.isDebugAndManufacturer = [] { return true; };
    onRun = [](QDialog&) { return 2; };
    emit w.ipChangeRequested(IdOf(w, "027F00000004"));
    EXPECT_EQ(runs, 1);
}

TEST_F(IpChangeDialogsTest, ManufacturerTwentyNineAtUserLevelCannotChangeEvenWhenAsked)
{
    UDPDeviceListC w(disc, Setup());
    w.Start(port1, port2);
    w.MT_WriteToTable(Row("127.0.0.2", "027F00000002"));
    NetworkIpChanger c(w, Prompts());
    c.manufacturerId = 29;
    c.isManufacturerLevel = [] { return false; };
    onRun = [](QDialog&) { return 1; };
    emit w.ipChangeRequested(IdOf(w, "027F00000002"));
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "IP Change");
    EXPECT_FALSE(c.IsBusy());
}

TEST_F(IpChangeDialogsTest, ASingleChangeRunsAsAJobAndIsConfirmedByTheDevicesAnswer)
{
    dspemu::EmuDevice* dev = Add("127.0.0.2", 1);
    ASSERT_TRUE(emu.Start());
    ASSERT_TRUE(responder.Start());
    UDPDeviceListC w(disc, Setup());
    w.Start(port1, port2);
    disc.Start();
    const std::string key = responder.KeyOf(*dev);
    ASSERT_TRUE(WaitUntil([&] { return w.Table().FindRowByMac(key) >= 0; }));
    NetworkIpChanger c(w, Prompts());
    c.timing = Fast();
    onRun = [&](QDialog&) {
        c.IpChangeDlg().newIP->setText("127.0.0.20");
        return 1;
    };
    emit w.ipChangeRequested(IdOf(w, key));
    // The handler has returned while the pause runs: the window is not frozen,
    // and the view takes no input meanwhile.
    EXPECT_TRUE(c.IsBusy());
    EXPECT_FALSE(w.isEnabled());
    ASSERT_TRUE(c.WaitIdle(10000));
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(responder.Commands(*dev), std::vector<std::string>{"#CHANGEIP=127.000.000.020:" + key});
    EXPECT_EQ(responder.AddressOf(*dev), "127.0.0.20");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().title, "IP Changed");
    EXPECT_EQ(messages.back().text, "IP is changed to 127.0.0.20 ");
    EXPECT_EQ(StatusOf(w, key), IP_CHANGED);
    ASSERT_TRUE(WaitUntil([&] {
        DeviceListRow r;
        return w.Table().GetRow(IdOf(w, key), r) && r.ip == "127.0.0.20";
    }));

    // Confirming the unchanged address asks first (the device's own row holds
    // it); Yes sends it again, and the device's answer from there confirms it.
    yesNoAnswer = true;
    questions.clear();
    onRun = [&](QDialog&) { return 1; };
    emit w.ipChangeRequested(IdOf(w, key));
    ASSERT_TRUE(WaitUntil([&] { return !questions.empty(); }));
    EXPECT_EQ(questions[0], "IP 127.0.0.20 exists. Do you want to change IP nevertheless?");
    ASSERT_TRUE(c.WaitIdle(10000));
    EXPECT_EQ(responder.Commands(*dev).size(), 2u);
    EXPECT_EQ(messages.back().text, "IP is changed to 127.0.0.20 ");

    // A device that ignores the command is not reported as moved.
    responder.SetIgnoreChangeIp(*dev, true);
    onRun = [&](QDialog&) {
        c.IpChangeDlg().newIP->setText("127.0.0.21");
        return 1;
    };
    c.timing.confirmMs = 500;
    emit w.ipChangeRequested(IdOf(w, key));
    ASSERT_TRUE(c.WaitIdle(10000));
    EXPECT_EQ(responder.AddressOf(*dev), "127.0.0.20");
    EXPECT_EQ(StatusOf(w, key), IP_NOT_CHANGED);
    EXPECT_EQ(messages.back().text, "IP Not Changed: the device did not answer from 127.0.0.21 in time.");
    disc.Stop();
    w.EarlyClose(false);
}

TEST_F(IpChangeDialogsTest, TheAutomaticChangeMovesTheInvalidDevicesAndCountsOnlyConfirmedOnes)
{
    dspemu::EmuDevice* valid = Add("127.0.0.2", 1);
    dspemu::EmuDevice* twinA = Add("127.0.0.4", 1);
    dspemu::EmuDevice* twinB = Add("127.0.0.4", 2);
    dspemu::EmuDevice* outside = Add("127.0.1.5", 1);
    responder.SetIgnoreChangeIp(*outside, true);
    ASSERT_TRUE(emu.Start());
    ASSERT_TRUE(responder.Start());
    UDPDeviceListC w(disc, Setup());
    w.Start(port1, port2);
    disc.Start();
    ASSERT_TRUE(WaitUntil([&] { return w.Table().RowCount() == 4 && w.InvalidIpCount() == 3; }))
        << w.Table().RowCount() << " rows, " << w.InvalidIpCount() << " invalid; " << [&] {
               std::string t;
               for (const DeviceListRow& r : w.Table().Rows())
                   t += r.ip + "/" + r.mac + "/" + std::to_string(r.port) + " ";
               return t + " twinB " + responder.KeyOf(*twinB) + " requests " +
                      std::to_string(responder.RequestCount(*twinB)) + " port2 " + std::to_string(port2);
           }();
    NetworkIpChanger c(w, Prompts());
    c.timing = Fast();
    // A host without a row answers pings at .1: it is not handed out.
    hosts.hosts["127.0.0.1"] = {};
    c.pingers = hosts.Factory();
    onRun = [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Change Auto-IP");
        EXPECT_EQ(c.AutoIpChangeDlg().ipRange->text(), "127.0.0.1 : 255");
        return 1;
    };
    emit w.autoIpRequested();
    ASSERT_TRUE(c.WaitIdle(15000));
    // The free addresses go out in table order (the order the replies first
    // came, which the two ports' arrival decides): .3, .5, then .6 (.1 answers
    // pings, .2 is held, the twins' own .4 is held twice). The device outside
    // ignores the change but still takes its address from the list.
    std::vector<dspemu::EmuDevice*> moved = {twinA, twinB, outside};
    std::sort(moved.begin(), moved.end(), [&](dspemu::EmuDevice* x, dspemu::EmuDevice* y) {
        return w.Table().FindRowByMac(responder.KeyOf(*x)) < w.Table().FindRowByMac(responder.KeyOf(*y));
    });
    const char* const handedOut[] = {"127.0.0.3", "127.0.0.5", "127.0.0.6"};
    auto given = [&](dspemu::EmuDevice* d) {
        return std::string(handedOut[std::find(moved.begin(), moved.end(), d) - moved.begin()]);
    };
    EXPECT_EQ(responder.AddressOf(*twinA), given(twinA));
    EXPECT_EQ(responder.AddressOf(*twinB), given(twinB));
    EXPECT_EQ(responder.AddressOf(*outside), "127.0.1.5");
    EXPECT_EQ(responder.AddressOf(*valid), "127.0.0.2");
    EXPECT_TRUE(responder.Commands(*valid).empty());
    const std::string octets = "127.000.000.00" + given(twinB).substr(given(twinB).size() - 1);
    EXPECT_EQ(responder.Commands(*twinB),
              std::vector<std::string>{"*CHANGEIP=" + octets + ":" + responder.KeyOf(*twinB)});
    EXPECT_EQ(StatusOf(w, responder.KeyOf(*twinA)), IP_CHANGED);
    EXPECT_EQ(StatusOf(w, responder.KeyOf(*twinB)), IP_CHANGED);
    EXPECT_EQ(StatusOf(w, responder.KeyOf(*outside)), IP_NOT_CHANGED);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().title, "Group IP Change");
    EXPECT_EQ(messages.back().text, "IP is changed on 2 devices successfuly. \nIP change was unsuccessful on 1 devices "
                                    "due to limited available valid IP.");
    disc.Stop();
    w.EarlyClose(false);
}

TEST_F(IpChangeDialogsTest, WithoutASelectedAdapterTheAutomaticChangeOpensNoDialog)
{
    UDPDeviceListC w(disc, Setup({}));
    w.Start(port1, port2);
    NetworkIpChanger c(w, Prompts());
    emit w.autoIpRequested();
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Auto IP");
    EXPECT_EQ(messages[0].text, "No IP Range is selected or available");
}

TEST_F(IpChangeDialogsTest, TheExpertDialogShowsItsAdaptersAndEditorsAndCancelClearsTheTicks)
{
    UDPDeviceListC w(disc, Setup());
    w.Start(port1, port2);
    w.MT_WriteToTable(Row("127.0.0.2", "027F00000002"));
    w.SelectAll(true);
    NetworkIpChanger c(w, Prompts());
    c.adapterLines = [] {
        return std::vector<std::string>{"1,172.16.5.10,255.255.0.0,static", "2,10.1.2.3,255.0.0.0,dynamic primary IP"};
    };
    onRun = [&](QDialog& d) {
        ExpertIPChangeDlgC& e = c.ExpertIpChangeDlg();
        EXPECT_EQ(d.windowTitle(), "Expert Change Auto-IP");
        EXPECT_EQ(e.autoConnectors->rowCount(), 2);
        EXPECT_EQ(e.autoConnectors->horizontalHeaderItem(9)->text(), "IP Range");
        EXPECT_TRUE(HeadingsShowWhole(*e.autoConnectors->horizontalHeader()));
        EXPECT_TRUE(e.autoConnectors->isColumnHidden(3));
        EXPECT_EQ(e.autoConnectors->item(0, 6)->text(), "16.");
        EXPECT_EQ(e.startIP->text(), "172.16.5.");
        EXPECT_EQ(e.startIPFirst->value(), 1);
        auto* editor = qobject_cast<QSpinBox*>(e.autoConnectors->cellWidget(0, 7));
        EXPECT_NE(editor, nullptr);
        if (editor)
            editor->setValue(9);
        EXPECT_EQ(e.autoConnectors->item(0, 9)->text(), "172.16.9.1 : 255");
        EXPECT_EQ(e.startIP->text(), "172.16.9.");
        // Unticking the selected adapter falls back to the dynamic primary one.
        auto* first = qobject_cast<QCheckBox*>(e.autoConnectors->cellWidget(0, 10));
        auto* second = qobject_cast<QCheckBox*>(e.autoConnectors->cellWidget(1, 10));
        EXPECT_TRUE(first && second);
        if (first && second) {
            QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(4, first->height() / 2));
            EXPECT_FALSE(first->isChecked());
            EXPECT_TRUE(second->isChecked());
            EXPECT_EQ(e.startIP->text(), "10.1.2.");
        }
        return 2;
    };
    emit w.expertIpRequested();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(c.ExpertIpChangeDlg().autoConnectors->rowCount(), 0);
    EXPECT_TRUE(CollectSelectedRows(w.Table()).ids.empty());
    EXPECT_FALSE(c.IsBusy());
}

TEST_F(IpChangeDialogsTest, TheExpertChangeNumbersTheTickedDevicesFromTheFirstNumber)
{
    Add("127.0.0.200", 1);
    Add("127.0.0.201", 1);
    dspemu::EmuDevice* a = Add("127.0.0.7", 1);
    dspemu::EmuDevice* b = Add("127.0.0.8", 2);
    ASSERT_TRUE(emu.Start());
    ASSERT_TRUE(responder.Start());
    UDPDeviceListC w(disc, Setup());
    w.Start(port1, port2);
    disc.Start();
    ASSERT_TRUE(WaitUntil([&] { return w.Table().RowCount() == 4; }));
    w.Table().SetSelected(IdOf(w, responder.KeyOf(*a)), true);
    w.Table().SetSelected(IdOf(w, responder.KeyOf(*b)), true);
    NetworkIpChanger c(w, Prompts());
    c.timing = Fast();
    c.adapterLines = [] { return std::vector<std::string>{"1,127.0.0.50,255.255.255.0,dynamic primary IP"}; };
    onRun = [&](QDialog&) {
        c.ExpertIpChangeDlg().startIPFirst->setValue(200);
        return 1;
    };
    emit w.expertIpRequested();
    ASSERT_TRUE(c.WaitIdle(15000));
    const bool aFirst = w.Table().FindRowByMac(responder.KeyOf(*a)) < w.Table().FindRowByMac(responder.KeyOf(*b));
    EXPECT_EQ(responder.AddressOf(*a), aFirst ? "127.0.0.202" : "127.0.0.203");
    EXPECT_EQ(responder.AddressOf(*b), aFirst ? "127.0.0.203" : "127.0.0.202");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().text, "IP is changed on 2 devices successfuly. \n");
    EXPECT_TRUE(CollectSelectedRows(w.Table()).ids.empty());

    // Confirming while no adaptor is offered is refused.
    messages.clear();
    c.adapterLines = [] { return std::vector<std::string>{}; };
    onRun = [&](QDialog&) {
        EXPECT_EQ(c.ExpertIpChangeDlg().startIP->text(), "No Adaptor");
        EXPECT_FALSE(c.ExpertIpChangeDlg().startIPFirst->isEnabled());
        return 1;
    };
    emit w.expertIpRequested();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Expert IP");
    EXPECT_FALSE(c.IsBusy());
    disc.Stop();
    w.EarlyClose(false);
}
