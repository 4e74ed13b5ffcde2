// Windows the program opens appear over its main window, wherever the user
// has put it: not at the screen's corner or centre, where Qt or the window
// manager leaves a window of its own accord.
#include "ProgramFixture.h"
#include "ScreenHelpers.h"
#include "app/MainRenamer.h"

#include "devices/ui/DeviceCtrl.h"
#include "discovery/ui/UDPDeviceListC.h"
#include "library/ui/MergerC.h"
#include "system/ui/DevicePanesWidget.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstdlib>

namespace program {
namespace {

// Away from the screen's centre (the offscreen screen is 800 x 800), so a
// window centred on the screen is told apart from one centred on the main
// window; large enough that the windows opened over it fit inside it.
const QRect kMainAt(260, 140, 1300, 900);

void PlaceMainWindow(Orvilla3& w)
{
    w.showNormal();
    w.setGeometry(kMainAt);
    ASSERT_TRUE(WaitUntil([&] { return w.geometry() == kMainAt; }))
        << "the main window stays at " << w.geometry().x() << "," << w.geometry().y();
}

void ExpectCentredOn(const QRect& window, const QWidget& main, const char* what)
{
    const QPoint c = window.center(), m = main.frameGeometry().center();
    EXPECT_LE((c - m).manhattanLength(), 2)
        << what << " has its centre at " << c.x() << "," << c.y() << ", the main window at " << m.x() << "," << m.y();
    EXPECT_TRUE(main.frameGeometry().contains(window)) << what << " reaches beyond the main window";
}

class WindowPlacementTest : public ProgramTest {
protected:
    WindowPlacementTest() { prompts.answers[kStoreQuestion] = false; }
};

TEST_F(WindowPlacementTest, TheNetworkViewAndTheMergerOpenCentredOnTheMainWindow)
{
    RunProgram([&](Orvilla3& w) {
        PlaceMainWindow(w);
        ASSERT_TRUE(ChooseMenuEntry(w, "Tools", "Network View"));
        UDPDeviceListC* view = w.GetNetworkView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->isVisible());
        ExpectCentredOn(view->frameGeometry(), w, "the network view");

        ASSERT_TRUE(ChooseMenuEntry(w, "Tools", "Merger"));
        MergerC* merger = w.Renamer().GetMerger();
        ASSERT_NE(merger, nullptr);
        ASSERT_TRUE(merger->isVisible());
        ExpectCentredOn(merger->frameGeometry(), w, "the merger");
        if (const char* dir = std::getenv("VELTANO_SHOT_DIR"); dir && QGuiApplication::platformName() != "offscreen") {
            ReadyForShot(&w);
            w.screen()->grabWindow(0).save(QString::fromLocal8Bit(dir) + "/centred-windows.png");
        }

        // Shown again, a window the user has moved stays where they put it.
        view->close();
        view->move(kMainAt.topLeft() + QPoint(10, 20));
        ASSERT_TRUE(ChooseMenuEntry(w, "Tools", "Network View"));
        EXPECT_EQ(view->pos(), kMainAt.topLeft() + QPoint(10, 20));
    });
}

TEST_F(WindowPlacementTest, TheUpdateQuestionAfterTheScanOpensCentredOnTheMainWindow)
{
    ASSERT_TRUE(StartDevices({{"127.0.74.3", 120}}));
    // Another preset library than the installed one: the scan ends in the
    // update question.
    devices[0]->Objects().SetText(9, 9, "FACTORY02");
    prompts.programsChoices = true;
    RunProgram([&](Orvilla3& w) {
        PlaceMainWindow(w);
        BoxAnswer question(false);
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(WaitUntil([&] { return question.answered; })) << "no update question was asked";
        EXPECT_EQ(question.text, kUpdateQuestion);
        ExpectCentredOn(question.frame, w, "the update question");
    });
}

} // namespace
} // namespace program

namespace program {
namespace {

// The installed arrangement on a 1920 x 1080 window with one device of each
// family: the device list is no wider than its tiles need, and each page has
// the room for all it shows (no column cut, no horizontal scroll bar).
TEST_F(WindowPlacementTest, TheDefaultSplitGivesTheListItsTilesAndThePagesTheirRoom)
{
    ASSERT_TRUE(StartDevices(OneOfEachFamily("127.1.94.")));
    RunProgram([&](Orvilla3& w) {
        w.showNormal();
        w.setGeometry(QRect(0, 0, 1920, 1080));
        ASSERT_TRUE(WaitUntil([&] { return w.width() == 1920; }));
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(WaitUntil([&] { return PagesPopulated(w, addresses); }));
        QDockWidget* list = w.Dock().FindPane("DeviceList");
        ASSERT_NE(list, nullptr);
        QTreeWidget* tree = w.GetDevicePanes()->DeviceTree();
        // The right edge of the widest tile, in the pane.
        int tilesRight = 0;
        for (const std::string& a : addresses) {
            DeviceCtrl* tile = w.GetDevicePanes()->TileOf(DeviceIdAt(w, a));
            ASSERT_NE(tile, nullptr);
            tilesRight = std::max(tilesRight, tile->mapTo(list, QPoint(tile->width(), 0)).x());
        }
        // Room for the tiles, a scroll bar and the pane's frame (or the pane's
        // least size, 300 x 200); not half the window.
        const int room = std::max(tilesRight + tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 40,
                                  list->minimumSizeHint().width());
        EXPECT_TRUE(WaitUntil([&] { return list->width() <= room; }))
            << "the device list takes " << list->width() << " px for tiles ending at " << tilesRight;
        QTabWidget* tabs = w.GetDevicePanes()->DeviceTabs();
        for (const std::string& a : addresses) {
            const int i = w.GetDevicePanes()->TabIndex(DeviceIdAt(w, a));
            ASSERT_GE(i, 0) << a;
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            auto* area = qobject_cast<QScrollArea*>(tabs->widget(i));
            ASSERT_NE(area, nullptr) << a;
            ASSERT_NE(area->widget(), nullptr);
            EXPECT_LE(area->widget()->width(), area->viewport()->width())
                << tabs->tabText(i).toStdString() << ": the page is cut at the right";
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << tabs->tabText(i).toStdString();
        }
    });
}

} // namespace
} // namespace program
