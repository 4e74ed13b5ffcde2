// The main window's Qt menus: the bar by level and layout, menus filled when
// they open with the entries of the rules, entries running their commands,
// and the device menus with their library rights checked where they run.

#include "MenusFixture.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

using Texts = std::vector<std::string>;

std::vector<std::string> BarTitles(const QMenuBar& bar)
{
    std::vector<std::string> t;
    for (QAction* a : bar.actions())
        t.push_back(MenuText(a));
    return t;
}

QMenu* BarMenu(const QMenuBar& bar, const std::string& title)
{
    for (QAction* a : bar.actions())
        if (MenuText(a) == title)
            return a->menu();
    return nullptr;
}

class MainMenusTest : public MenusFixture {};

} // namespace

TEST_F(MainMenusTest, TheBarFollowsLevelAndLayoutAndIsRebuiltWhole)
{
    struct Case {
        std::uint32_t flags;
        bool lite;
        Texts expected;
    } cases[] = {
        {0, false, {"File", "System", "Tools", "Settings", "Windows", "Help"}},
        {PasswordDlg2C::MANUFACTURER_ACTIVE,
         false,
         {"File", "System", "Tools", "Settings", "Admin", "Windows", "Help"}},
        {PasswordDlg2C::MANUFACTURER_ACTIVE | PasswordDlg2C::DEBUG_ACTIVE,
         true,
         {"File", "Tools", "Settings", "Admin", "Windows", "Help"}},
    };
    QMenuBar bar;
    for (const Case& c : cases) {
        SetLevel(c.flags);
        main.Settings().liteMode = c.lite;
        main.MainMenu(bar);
        EXPECT_EQ(BarTitles(bar), c.expected) << c.flags << c.lite;
    }
    // A change of level alone does not rebuild the bar.
    SetLevel(0);
    EXPECT_EQ(BarTitles(bar), cases[2].expected);
}

TEST_F(MainMenusTest, EachMenuFillsWithTheRulesWhenItOpensAndItsEntriesRunTheirCommands)
{
    SetLevel(PasswordDlg2C::MANUFACTURER_ACTIVE);
    QMenuBar bar;
    main.MainMenu(bar);
    const MenuState state = main.GetMenuState(-1);
    const std::pair<const char*, std::vector<MenuLine>> menus[] = {
        {"File", MainMenuRules::FileMenu(state)},   {"System", MainMenuRules::SystemMenu(state)},
        {"Tools", MainMenuRules::ToolsMenu()},      {"Settings", MainMenuRules::SettingsMenu()},
        {"Admin", MainMenuRules::AdminMenu(state)}, {"Help", MainMenuRules::HelpMenu()},
    };
    for (const auto& [title, lines] : menus) {
        QMenu* menu = BarMenu(bar, title);
        ASSERT_NE(menu, nullptr) << title;
        Open(*menu);
        Open(*menu); // opening again does not add entries twice
        EXPECT_EQ(Describe(*menu), MainMenuRules::Texts(lines)) << title;
        main.commands.clear();
        Texts expected;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && !a->menu()) {
                EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
                a->trigger();
                expected.push_back(MenuText(a) + "@-1");
            }
        EXPECT_EQ(main.commands, expected) << title;
    }
    // Windows: the panes' switches, then the named arrangements.
    QMenu* windows = BarMenu(bar, "Windows");
    ASSERT_NE(windows, nullptr);
    Open(*windows);
    QMenu* layouts = Sub(*windows, "Layouts");
    ASSERT_NE(layouts, nullptr);
    Texts names;
    for (QAction* a : layouts->actions())
        names.push_back(MenuText(a));
    EXPECT_EQ(names, main.Dock().NamedLayouts());

    // The language submenu: English, checked, the only one.
    QMenu* language = Sub(*BarMenu(bar, "Settings"), "Language");
    ASSERT_NE(language, nullptr);
    Open(*language);
    ASSERT_EQ(Describe(*language), (Texts{"English"}));
    EXPECT_TRUE(language->actions()[0]->isChecked());
}

TEST_F(MainMenusTest, UserModeRebuildsTheBarForTheLevelInForceAfterIt)
{
    main.MainMenu(*main.menuBar());
    ASSERT_EQ(BarTitles(*main.menuBar()), (Texts{"File", "System", "Tools", "Settings", "Windows", "Help"}));
    QPointer<QMenu> oldSettings = BarMenu(*main.menuBar(), "Settings");
    ASSERT_NE(oldSettings, nullptr);
    Open(*oldSettings);
    // The level the mode dialog leaves in force (this login shows no dialog).
    SetLevel(PasswordDlg2C::MANUFACTURER_ACTIVE);
    main.passOn = true;
    Entry(*oldSettings, "User Mode")->trigger();
    EXPECT_EQ(BarTitles(*main.menuBar()), (Texts{"File", "System", "Tools", "Settings", "Admin", "Windows", "Help"}));
    EXPECT_NE(main.windowTitle().toStdString().find(" - MANUF"), std::string::npos);
    // The menus replaced go once the entry that replaced them has returned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldSettings.isNull());
    EXPECT_EQ(main.menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).size(), 7);

    SetLevel(0);
    QMenu* settings = BarMenu(*main.menuBar(), "Settings");
    Open(*settings);
    Entry(*settings, "User Mode")->trigger();
    EXPECT_EQ(BarTitles(*main.menuBar()), (Texts{"File", "System", "Tools", "Settings", "Windows", "Help"}));
    EXPECT_EQ(main.windowTitle().toStdString().find(" - MANUF"), std::string::npos);
}

TEST_F(MainMenusTest, EntriesFollowTheStateAtOpeningNotAtBuilding)
{
    QMenuBar bar;
    main.MainMenu(bar);
    QMenu* system = BarMenu(bar, "System");
    QMenu* file = BarMenu(bar, "File");
    ASSERT_TRUE(system && file);
    Open(*system);
    EXPECT_EQ(Entry(*system, "Edit System Shortcuts"), nullptr);
    main.Settings().systemEditable = OptionValue::On;
    Open(*system);
    EXPECT_NE(Entry(*system, "Edit System Shortcuts"), nullptr);

    // The "Device" submenu only for a selected device that still exists.
    const int id = AddDevice("Front");
    ASSERT_GT(id, 0);
    main.System().GUI_SelectDevice(id, 1);
    Open(*file);
    EXPECT_EQ(Describe(*file), (Texts{"Import System", "Export System", "-", "Device>", "-", "Exit"}));
    main.System().GUI_RemoveDevice(id, true);
    ASSERT_EQ(main.System().FindDevice(id), nullptr);
    Open(*file);
    EXPECT_EQ(Describe(*file), (Texts{"Import System", "Export System", "-", "Exit"}));
}

TEST_F(MainMenusTest, DeviceListPopUpFollowsRealDevicesAndTheDebugLevel)
{
    const int id = AddDevice("Front");
    ASSERT_GT(id, 0);
    struct Case {
        bool real;
        std::uint32_t flags;
        Texts expected;
    } cases[] = {
        {false, 0, {"Scan Network"}},
        {false, PasswordDlg2C::DEBUG_ACTIVE, {"Scan Network", "-", "Add Device>"}},
        {true, 0, {"Scan Network", "Remove All", "-", "Disconnect All", "Reconnect All", "-", "Scan Hierarchy"}},
    };
    for (const Case& c : cases) {
        SetLevel(c.flags);
        main.System().FindDevice(id)->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, !c.real);
        QMenu popup;
        main.DeviceListMenu(popup);
        EXPECT_EQ(Describe(popup), c.expected) << c.real << " " << c.flags;
    }
    main.System().FindDevice(id)->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, true);
}

TEST_F(MainMenusTest, DeviceMenuLibraryEntriesNeedTheLevelNotOnlyTheProductFlag)
{
    const int id = AddDevice("Front");
    ASSERT_GT(id, 0);
    CDeviceHandler* h = main.System().FindDevice(id);
    ASSERT_GT(h->GetSpeakerCount(), 0) << "the installed type has speakers";
    // The product carries the SuperUser flag.
    main.superUserTypes = {h->GetInfo().TypeName};
    const Texts full = {"Edit",
                        "-",
                        "Export Preset to File",
                        "Import Preset from File",
                        "Preset Library>",
                        "-",
                        "Export Speaker to File>",
                        "Speaker Manager",
                        "Speaker Library>",
                        "-",
                        "Export Device Setting",
                        "Import Device Setting"};
    const Texts none = {"Edit",
                        "-",
                        "Export Preset to File",
                        "Import Preset from File",
                        "-",
                        "Export Device Setting",
                        "Import Device Setting"};
    struct Case {
        const char* name;
        std::uint32_t flags;
        Texts expected;
    } cases[] = {
        {"manufacturer", PasswordDlg2C::MANUFACTURER_ACTIVE, full},
        {"active SuperUser, flagged product", PasswordDlg2C::SUPERUSER_ACTIVE, full},
        {"user level, flagged product", 0, none},
        {"SuperUser only requested", PasswordDlg2C::SUPERUSER_REQUESTED, none},
    };
    main.Settings().userCanEditPresetLibrary = false;
    main.Settings().userCanEditSpeakerLibrary = false;
    for (const Case& c : cases) {
        SetLevel(c.flags);
        QMenu menu;
        main.DeviceMenu(id, menu);
        EXPECT_EQ(Describe(menu), c.expected) << c.name;
    }
    QMenu absent;
    main.DeviceMenu(id + 1000, absent);
    EXPECT_TRUE(absent.actions().isEmpty());
}

TEST_F(MainMenusTest, LibraryEntriesAreRefusedWhereTheyRunOnceTheLevelIsGone)
{
    const int id = AddDevice("Front");
    ASSERT_GT(id, 0);
    SetLevel(PasswordDlg2C::MANUFACTURER_ACTIVE);
    main.Settings().userCanEditPresetLibrary = false;
    main.passOn = true;
    QMenu menu;
    main.DeviceMenu(id, menu);
    QAction* manager = Entry(menu, "Speaker Manager");
    QMenu* presets = Sub(menu, "Preset Library");
    ASSERT_TRUE(manager && presets);

    // The level is dropped while the menu is open.
    SetLevel(0);
    CapturedLog log;
    const int oldLevel = LogLevel.load();
    LogLevel = LOG_DEBUG;
    manager->trigger();
    Open(*presets);
    LogLevel = oldLevel;
    EXPECT_GE(log.Find("library entry refused at this level: Speaker Manager"), 0);
    EXPECT_TRUE(presets->actions().isEmpty()) << "a submenu opened without the right stays empty";
}
