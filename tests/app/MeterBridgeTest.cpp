// The meter bridge window: the monitor list in a window of its own, the main
// window stepping aside, and the end by a device selection.

#include "app/MeterBridge.h"
#include "controls/ColumnList.h"

#include "MainCommandsFixture.h"

#include <QApplication>
#include <QDir>

namespace {

using MeterBridgeTest = MainCommandsTest;

// What the window looked like while it ran.
struct Seen {
    bool ran = false;
    QString title;
    QSize laidOut;
    bool listInside = false;
    bool mainMinimised = false;
    bool maximised = false;
    bool cellsWhole = false;
    bool sizeable = true;
    int columns = -1;
};

// Looks at the running window, saves a picture of it when VELTANO_SHOTS
// names a folder, then runs end.
void WhileRunning(CommandsMain& main, Seen& seen, const QString& shot, std::function<void()> end)
{
    QTimer::singleShot(0, [&main, &seen, shot, end] {
        MeterBridgeWindow* w = main.GetMeterBridgeWindow();
        if (!w || !main.IsMeterBridgeOpen()) {
            end();
            return;
        }
        seen.ran = true;
        seen.title = w->windowTitle();
        seen.laidOut = w->LaidOutSize();
        seen.listInside = main.GetMonitorList()->parentWidget() == w;
        seen.mainMinimised = main.windowState() & Qt::WindowMinimized;
        seen.maximised = w->windowState() & Qt::WindowMaximized;
        {
            // Laid out first; every cell whole inside the window's list.
            QApplication::sendPostedEvents();
            QApplication::processEvents();
            QWidget* view = main.GetMonitorList()->viewport();
            seen.cellsWhole = view->rect().contains(view->childrenRect());
        }
        seen.sizeable = w->IsSizeable();
        seen.columns = main.GetMonitorList()->GetCount();
        if (const QByteArray dir = qgetenv("VELTANO_SHOTS"); !dir.isEmpty() && !shot.isEmpty()) {
            // Laid out and painted first.
            QApplication::sendPostedEvents();
            QApplication::processEvents();
            QDir().mkpath(QString::fromUtf8(dir));
            w->grab().save(QString::fromUtf8(dir) + "/" + shot);
        }
        end();
    });
}

ObjectT<int> SelectSignal(int devId)
{
    ObjectT<int> o(60000, 0);
    o.data = {devId};
    return o;
}

} // namespace

TEST_F(MeterBridgeTest, WithoutTheMonitorListNothingOpens)
{
    main.MeterBridge();
    EXPECT_EQ(main.GetMeterBridgeWindow(), nullptr);
}

TEST_F(MeterBridgeTest, ShowsEveryMonitorScreenAndASelectionClosesIt)
{
    OpenWindow();
    main.show();
    // With no device the list is empty; closing gives a maximised main window.
    Seen empty;
    WhileRunning(main, empty, "", [&] { main.GetMeterBridgeWindow()->reject(); });
    main.MeterBridge();
    ASSERT_TRUE(empty.ran);
    EXPECT_EQ(empty.columns, 0);
    EXPECT_TRUE(main.windowState() & Qt::WindowMaximized);

    std::vector<int> ids;
    for (const char* name : {"Left", "Centre", "Right"})
        ids.push_back(AddShown(name));
    main.setWindowState(Qt::WindowNoState);
    Seen seen;
    WhileRunning(main, seen, "", [&] {
        auto o = SelectSignal(ids[1]);
        main.Signals().OnDispatch(0, o, 0);
    });
    main.MeterBridge();
    ASSERT_TRUE(seen.ran);
    EXPECT_EQ(seen.title, "Monitoring...");
    EXPECT_EQ(seen.laidOut, QSize(772, 456));
    EXPECT_FALSE(seen.sizeable);
    EXPECT_TRUE(seen.listInside);
    EXPECT_TRUE(seen.mainMinimised);
    // Opened at its cells' size, not maximised with the cells in a corner.
    EXPECT_FALSE(seen.maximised);
    EXPECT_TRUE(seen.cellsWhole);
    EXPECT_EQ(seen.columns, 3);
    EXPECT_EQ(main.GetMeterBridgeWindow()->result(), MeterBridgeSelectedCode);
    EXPECT_EQ(main.System().GetSelectedDevice(), ids[1]);
    EXPECT_FALSE(main.IsMeterBridgeOpen());
    EXPECT_TRUE(main.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(main.windowState() & Qt::WindowMinimized);
    EXPECT_EQ(main.GetMonitorList()->parentWidget(), main.GetMeterBridgeWindow()) << "the list stays its child";

    // The next call takes the list again, wherever it went meanwhile.
    main.GetMonitorList()->setParent(&main);
    Seen again;
    WhileRunning(main, again, "", [&] { main.GetMeterBridgeWindow()->reject(); });
    main.MeterBridge();
    EXPECT_TRUE(again.listInside);
    EXPECT_EQ(again.columns, 3);
    EXPECT_EQ(main.GetMeterBridgeWindow()->result(), QDialog::Rejected);
}

TEST_F(MeterBridgeTest, ThreeEmulatedDevicesEachHaveAColumn)
{
    OpenWindow();
    std::vector<dspemu::EmuDevice*> devices;
    for (const char* address : {"127.0.0.1", "127.0.0.2", "127.0.0.3"})
        devices.push_back(Emulate(address));
    ASSERT_TRUE(emu.Start());
    std::vector<int> ids;
    for (dspemu::EmuDevice* d : devices) {
        ids.push_back(Connect(*d));
        ASSERT_GT(ids.back(), 0);
    }
    main.show();
    Seen seen;
    WhileRunning(main, seen, "meterbridge_three_devices.png", [&] {
        auto o = SelectSignal(ids[2]);
        main.Signals().OnDispatch(0, o, 0);
    });
    main.MeterBridge();
    ASSERT_TRUE(seen.ran);
    EXPECT_EQ(seen.columns, 3);
    EXPECT_EQ(main.System().GetSelectedDevice(), ids[2]);
}
