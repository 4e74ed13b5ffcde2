// The menus for an emulated device on loopback: the device list pop-up sees
// a real device, the device menu runs the handler's own entries, and (with
// VELTANO_SHOT_DIR set, under a display) the menu bar at the manufacturer
// level with the device menu open is saved as a picture.

#include "EmuModulesFixture.h"
#include "MenuText.h"
#include "TestEvents.h"

#include "app/MainSettingsWindows.h"
#include "app/SettingsDialogs.h"
#include "app/core/MainMenuRules.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <cstdlib>

namespace {

std::vector<std::string> Describe(const QMenu& menu)
{
    std::vector<std::string> t;
    for (QAction* a : menu.actions())
        t.push_back(a->isSeparator() ? "-" : a->menu() ? MenuText(a) + ">" : MenuText(a));
    return t;
}

class MainMenusEmuTest : public EmuLinksTest {
protected:
    // An emulated device found, added and online; its id, or -1.
    int Connect() { return ConnectOne(); }
};

} // namespace

TEST_F(MainMenusEmuTest, AnEmulatedDeviceOpensTheRealDeviceEntriesAndItsFullMenuAtTheManufacturerLevel)
{
    login.flags = PasswordDlg2C::MANUFACTURER_ACTIVE;
    const int id = Connect();
    ASSERT_GT(id, 0);
    CDeviceHandler* h = main.System().FindDevice(id);
    ASSERT_TRUE(h->IsRealDevice());

    QMenu popup;
    main.DeviceListMenu(popup);
    EXPECT_EQ(Describe(popup), (std::vector<std::string>{"Scan Network", "Remove All", "-", "Disconnect All",
                                                         "Reconnect All", "-", "Scan Hierarchy"}));

    QMenu menu;
    main.DeviceMenu(id, menu);
    const MenuState state = main.GetMenuState(id);
    EXPECT_TRUE(state.realDevices);
    EXPECT_EQ(state.speakerCount, h->GetSpeakerCount());
    std::vector<std::string> expected = MainMenuRules::Texts(MainMenuRules::DeviceMenu(state));
    // The family's own export entries follow the table's.
    for (const HandlerMenuEntry& e : h->ExportGlcSetting())
        expected.push_back(e.separator ? "-" : e.submenu.empty() ? e.text : e.text + ">");
    EXPECT_EQ(Describe(menu), expected);
    EXPECT_EQ(expected[4], "Preset Library>");

    // The preset library submenu holds the handler's entries once opened.
    QMenu* presets = nullptr;
    for (QAction* a : menu.actions())
        if (a->menu() && MenuText(a) == "Preset Library")
            presets = a->menu();
    ASSERT_NE(presets, nullptr);
    Q_EMIT presets->aboutToShow();
    EXPECT_EQ(presets->actions().size(), static_cast<int>(h->ShowPresetMenu().size()));

    const char* shots = std::getenv("VELTANO_SHOT_DIR");
    if (!shots || QGuiApplication::platformName() == "offscreen")
        return;
    main.MainMenu(*main.menuBar());
    main.resize(1000, 640);
    main.show();
    ReadyForShot(&main);
    menu.popup(main.mapToGlobal(QPoint(160, main.menuBar()->height() + 4)));
    ReadyForShot(&menu);
    const QString dir = QString::fromLocal8Bit(shots);
    QGuiApplication::primaryScreen()->grabWindow(0).save(dir + "/menubar_device_menu.png");
    menu.hide();
    main.InitWindows();
    main.onDialog = [&](QDialog& d) {
        d.show();
        ReadyForShot(&d);
        d.grab().save(dir + "/manufacturer_settings.png");
        return QDialog::Rejected;
    };
    main.SettingsWindows().ManuSettingsDlg();
}
