// The "Scan Network" progress window offscreen, alone and driven by the
// scan-and-connect engine against emulated devices: its counts, progress,
// "done" and closing itself, the disabled main window while devices are
// created, and the "Invalid IP" question that opens the network view.

#include "discovery/ui/CreateRealDevicesDialogC.h"
#include "../discovery/ScanCTestKit.h"
#include "TestEvents.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString Text(QWidget& w, const char* name)
{
    auto* l = w.findChild<QLabel*>(name);
    return l ? l->text() : QString("<missing %1>").arg(name);
}

} // namespace

TEST(CreateRealDevicesDialogCTest, ShowsTheCountsAdvancesAndClosesItselfAfterDone)
{
    CreateRealDevicesDialogC d;
    EXPECT_EQ(d.windowTitle(), "Scan Network");
    EXPECT_EQ(d.size(), QSize(328, 280));
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    for (const char* n : {"scanned", "found", "invalid", "nodevices"})
        EXPECT_EQ(Text(d, n), "0") << n;
    d.SetCounts({12, 9, 2, 1});
    EXPECT_EQ(Text(d, "scanned"), "12");
    EXPECT_EQ(Text(d, "found"), "9");
    EXPECT_EQ(Text(d, "invalid"), "2");
    EXPECT_EQ(Text(d, "nodevices"), "1");
    d.show();
    auto* bar = d.findChild<QProgressBar*>("progress");
    ASSERT_NE(bar, nullptr);
    d.SetTotal(3);
    d.Step("connecting...");
    d.Step("connecting...");
    EXPECT_EQ(bar->value(), 2);
    EXPECT_EQ(bar->maximum(), 3);
    EXPECT_EQ(Text(d, "info"), "connecting...");
    d.Done(true);
    EXPECT_EQ(Text(d, "info"), "done");
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(d.isVisible()) << "stays readable a moment";
    EXPECT_TRUE(WaitUntil([&] { return !d.isVisible(); }));
}

TEST(CreateRealDevicesDialogCTest, TheEngineFillsItDisablesTheMainWindowAndAsksAboutInvalidAddresses)
{
    const int port = FreeTcpPort();
    dspemu::Emulator emu;
    dspemu::EmuDevice* a = emu.AddDevice("127.0.0.111", port);
    dspemu::EmuDevice* b = emu.AddDevice("127.0.0.112", port);
    ASSERT_TRUE(a && b) << emu.Error();
    MakeIdentifiable(*a);
    MakeIdentifiable(*b);
    b->SetScenario({false, 0, {{9, 8}}});
    ASSERT_TRUE(emu.Start());

    QWidget main;
    main.show();
    QWidget scanDialog;
    scanDialog.show();
    ScanEngineWindows windows(&main);
    windows.SetScanDialog(&scanDialog);
    std::vector<std::string> log;
    windows.SetLogSink([&](const std::string& t) { log.push_back(t); });
    int networkViews = 0;
    windows.SetNetworkView([&] { ++networkViews; });

    IOCPPool pool(2);
    std::map<std::string, std::unique_ptr<ComClass>> handlers;
    // The program's step after the creations: once, when every device exists
    // and the main window takes input again.
    std::vector<std::pair<size_t, bool>> creationEnded;
    windows.SetCreationEnded([&] { creationEnded.emplace_back(handlers.size(), main.isEnabled()); });
    bool mainEnabledWhileCreating = true;
    ScanEngineConfig c;
    c.manufacturerId = 7;
    c.port = port;
    c.invalidIpCount = [] { return 3; };
    c.addDevice = [&](const DeviceInfo& info, ScanLinkProvider* scans) {
        mainEnabledWhileCreating = main.isEnabled();
        auto h = std::make_unique<ComClass>(pool);
        if (ComClass* link = scans->FindScanLink(info.Con.GetText()))
            h->PickConnection(*link);
        handlers[info.Con.GetText()] = std::move(h);
    };
    ScanEngineTiming t;
    // The answer wait only bounds a device that never answers; every device here
    // answers or refuses at once, so a loaded machine must not turn a slow
    // answer into a device that was not found.
    t.scan = {10, 5000};
    t.endPauseMs = 10;
    t.continuationMs = 50;
    t.createGapMs = 5;
    ScanConnectEngine engine(pool, windows, c, t);

    // Answer the question with "Ok" once it is up.
    bool asked = false;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = box->windowTitle() == "Invalid IP" &&
                    box->text() == "3 UDP Devices with Invalid IP. Go to Network View to Change the IP.";
            box->button(QMessageBox::Ok)->click();
        }
    });
    clicker.start(20);

    ASSERT_TRUE(engine.StartAutoscan({"127.0.0.111", "127.0.0.112", "127.0.0.113"}));
    ASSERT_TRUE(WaitUntil([&] { return !scanDialog.isEnabled(); }));
    ASSERT_TRUE(WaitUntil([&] { return windows.Dialog() != nullptr; }));
    CreateRealDevicesDialogC& d = *windows.Dialog();
    EXPECT_EQ(Text(d, "scanned"), "3");
    EXPECT_EQ(Text(d, "found"), "1");
    EXPECT_EQ(Text(d, "invalid"), "1");
    EXPECT_EQ(Text(d, "nodevices"), "1");
    EXPECT_FALSE(scanDialog.isVisible()) << "the scan dialog closed before the creations";
    EXPECT_TRUE(asked);
    ASSERT_TRUE(WaitUntil([&] { return Text(d, "info") == "done"; }));
    EXPECT_FALSE(mainEnabledWhileCreating);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(networkViews, 1);
    EXPECT_EQ(creationEnded, (std::vector<std::pair<size_t, bool>>{{1u, true}}));
    ASSERT_TRUE(WaitUntil([&] { return !d.isVisible(); }));
    ASSERT_EQ(handlers.size(), 1u);
    EXPECT_EQ(handlers.begin()->second->GetState(), ComClass::ST_CONNECTED);
    EXPECT_EQ(a->AcceptedCount(), 1);
    EXPECT_TRUE(b->WaitForConnections(0, TestWaitInt(5000))) << "the failed scan's link was closed";
    EXPECT_NE(std::find(log.begin(), log.end(), "1 devices connected"), log.end());
    clicker.stop();
    handlers.clear();
    emu.Stop();
}
