// What an offline device's page looks like: its tab and the page itself say
// it is offline and the page shows none of the values the device measures,
// which would be frozen at the moment the link went; online again, all comes
// back. The panes hold no blank tab of their own. A Lite layout chosen while
// the program runs is said to apply at the next start.

#include "MenuDriving.h"
#include "ProgramFixture.h"
#include "ScreenHelpers.h"

#include "app/MainSettingsWindows.h"
#include "system/ui/DevicePanesWidget.h"
#include "system/ui/GroupTabBar.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>

namespace program {
namespace {

using OfflinePagesTest = ProgramTest;

constexpr const char* kAddress = "127.0.81.2";

// The notice the device's page shows while it is offline, or null.
QLabel* Notice(QWidget* page)
{
    return page ? page->findChild<QLabel*>("OfflineNotice", Qt::FindDirectChildrenOnly) : nullptr;
}

TEST_F(OfflinePagesTest, AnOfflineDevicesTabAndPageSayItIsOfflineAndShowNoMeasuredValues)
{
    // The column line array: its page shows the mains meter and the heatsink
    // temperature beside the device's name.
    ASSERT_TRUE(StartDevices({{kAddress, 125}}));
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        const CDeviceHandler* h = DeviceAt(w, kAddress);
        ASSERT_NE(h, nullptr);
        const int id = h->GetDevId();
        DevicePanesWidget* panes = w.GetDevicePanes();
        QTabWidget* tabs = panes->DeviceTabs();
        const int tab = panes->TabIndex(id);
        ASSERT_GE(tab, 0);
        QWidget* page = tabs->widget(tab);
        CFactory* screen = PageScreen(w, id);
        ASSERT_NE(screen, nullptr);
        CBase* mains = Control(screen, "Mains V");
        CBase* heatsink = Control(screen, "heatsink");
        CBase* name = Control(screen, "device name");
        ASSERT_TRUE(mains && heatsink && name);
        const QString title = QString::fromStdString(h->GetInfo().UserName);

        // No tab of the panes is blank: the first one the user sees is the device's.
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                EXPECT_FALSE(tabs->tabText(i).trimmed().isEmpty()) << "tab " << i << " is blank";
        if (auto* groups = w.findChild<GroupTabBar*>()) {
            for (int i = 0; i < groups->count(); ++i)
                if (groups->isTabVisible(i))
                    EXPECT_FALSE(groups->tabText(i).trimmed().isEmpty()) << "group tab " << i << " is blank";
        }

        // Online: the plain name, no notice, the measured values shown.
        EXPECT_TRUE(WaitUntil([&] { return tabs->tabText(tab) == title; })) << tabs->tabText(tab).toStdString();
        EXPECT_TRUE(!Notice(page) || Notice(page)->isHidden());
        EXPECT_FALSE(mains->GetCtrl()->isHidden());
        EXPECT_FALSE(heatsink->GetCtrl()->isHidden());

        // The device vanishes from the network.
        dspemu::ConnectionScenario gone;
        gone.refuse = true;
        devices[0]->SetScenario(gone);
        devices[0]->ResetConnections();
        ASSERT_TRUE(WaitUntil([&] { return !IsOnlineAt(w, kAddress); })) << "the device stayed online";
        ASSERT_TRUE(WaitUntil([&] { return tabs->tabText(tab) == title + " (offline)"; }))
            << tabs->tabText(tab).toStdString();
        QLabel* notice = Notice(page);
        ASSERT_NE(notice, nullptr) << "the page does not say the device is offline";
        EXPECT_TRUE(notice->isVisibleTo(page));
        EXPECT_TRUE(notice->text().startsWith("Offline")) << notice->text().toStdString();
        EXPECT_TRUE(mains->GetCtrl()->isHidden()) << "the page shows the mains voltage of a device it cannot hear";
        EXPECT_TRUE(heatsink->GetCtrl()->isHidden()) << "the page shows a stale heatsink temperature";
        EXPECT_FALSE(name->GetCtrl()->isHidden()) << "the device's settings went with its measurements";
        // The notice covers none of the page's contents.
        if (auto* area = qobject_cast<QScrollArea*>(page))
            EXPECT_GE(area->viewport()->geometry().top(), notice->geometry().bottom());
        // A picture of the offline page when VELTANO_SHOT names the PNG to write.
        if (const char* shot = std::getenv("VELTANO_SHOT"); shot && *shot) {
            tabs->setCurrentIndex(tab);
            EXPECT_TRUE(w.grab().save(QString::fromLocal8Bit(shot), "PNG")) << shot;
        }

        // Back on the network and reconnected from the device's menu: all returns.
        devices[0]->SetScenario({});
        // The only device is the selected one: the File menu's "Device" is its menu.
        ASSERT_EQ(w.System().GetSelectedDevice(), id);
        QAction* reconnect = MenuPath(*w.menuBar(), {"File", "Device", "Reconnect"});
        ASSERT_NE(reconnect, nullptr);
        RunAnswering([reconnect] { reconnect->trigger(); });
        ASSERT_TRUE(WaitUntil([&] { return IsOnlineAt(w, kAddress); })) << "Reconnect left the device offline";
        EXPECT_TRUE(WaitUntil([&] { return tabs->tabText(tab) == title && notice->isHidden(); }))
            << tabs->tabText(tab).toStdString();
        EXPECT_FALSE(mains->GetCtrl()->isHidden());
        EXPECT_FALSE(heatsink->GetCtrl()->isHidden());
    });
    EXPECT_EQ(result, 0);
}

TEST_F(OfflinePagesTest, TheLiteLayoutChosenWhileRunningIsSaidToApplyAtTheNextStart)
{
    const int result = RunProgram([&](Orvilla3& w) {
        bool toggled = false;
        WithModal(
            w, [&] { ChooseMenuEntry(w, "Settings", "User Settings"); },
            [&](QDialog& d) {
                auto* lite = d.findChild<QCheckBox*>("OrvillaLite");
                ASSERT_NE(lite, nullptr);
                ASSERT_FALSE(lite->isChecked());
                lite->click();
                toggled = lite->isChecked();
                d.accept();
            });
        ASSERT_TRUE(toggled);
        EXPECT_NE(std::find(prompts.shown.begin(), prompts.shown.end(), MainSettingsWindows::kLiteAfterRestart),
                  prompts.shown.end())
            << ::testing::PrintToString(prompts.shown);
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace program
