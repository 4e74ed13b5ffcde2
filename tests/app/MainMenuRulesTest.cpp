// Which entries the main window's menus hold for a state: level, layout,
// options, selection, devices and the library rights.

#include "app/core/MainMenuRules.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;
Texts T(const std::vector<MenuLine>& lines)
{
    return MainMenuRules::Texts(lines);
}

MenuState Levels(bool manufacturer, bool debug)
{
    MenuState s;
    s.manufacturer = manufacturer;
    s.debug = debug;
    return s;
}

const Texts kSlots = {"Load System 1", "Load System 2", "Load System 3", "Load System 4",
                      "Load System 5", "Load System 6", "Load System 7", "Load System 8"};

Texts Concat(Texts a, const Texts& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(MainMenuRulesTest, TheBarHoldsSystemOutsideTheLiteLayoutAndAdminAtTheManufacturerLevel)
{
    struct Case {
        bool manufacturer, debug, lite;
        Texts expected;
    } cases[] = {
        {false, false, false, {"File", "System", "Tools", "Settings", "Windows", "Help"}},
        {false, true, false, {"File", "System", "Tools", "Settings", "Windows", "Help"}},
        {true, false, false, {"File", "System", "Tools", "Settings", "Admin", "Windows", "Help"}},
        {true, true, true, {"File", "Tools", "Settings", "Admin", "Windows", "Help"}},
        {false, false, true, {"File", "Tools", "Settings", "Windows", "Help"}},
    };
    for (const Case& c : cases) {
        MenuState s = Levels(c.manufacturer, c.debug);
        s.lite = c.lite;
        EXPECT_EQ(MainMenuRules::BarMenus(s), c.expected) << c.manufacturer << c.debug << c.lite;
    }
}

TEST(MainMenuRulesTest, FileMenuShowsTheDeviceSubmenuOnlyForADeviceOfTheSystem)
{
    MenuState s;
    EXPECT_EQ(T(MainMenuRules::FileMenu(s)), (Texts{"Import System", "Export System", "-", "Exit"}));
    s.deviceSelected = true;
    EXPECT_EQ(T(MainMenuRules::FileMenu(s)), (Texts{"Import System", "Export System", "-", "Device>", "-", "Exit"}));
    const auto lines = MainMenuRules::FileMenu(s);
    EXPECT_EQ(lines[3].image, "StoreSys_S");
    EXPECT_EQ(lines.back().image, "exit_3_S");
}

TEST(MainMenuRulesTest, SystemShortcutsAreEditableAtTheManufacturerLevelOrWithTheOption)
{
    struct Case {
        bool manufacturer, editable, shown;
    } cases[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, true}};
    for (const Case& c : cases) {
        MenuState s = Levels(c.manufacturer, false);
        s.systemEditable = c.editable;
        Texts expected = {"Clear System"};
        if (c.shown)
            expected.push_back("Edit System Shortcuts");
        expected.push_back("-");
        EXPECT_EQ(T(MainMenuRules::SystemMenu(s)), Concat(expected, kSlots)) << c.manufacturer << c.editable;
    }
    const auto lines = MainMenuRules::SystemMenu(MenuState{});
    EXPECT_EQ(lines.back().image, "LoadSys8_24");
}

TEST(MainMenuRulesTest, FixedMenusAndTheAdminMenuOnlyAtTheManufacturerLevel)
{
    EXPECT_EQ(T(MainMenuRules::ToolsMenu()), (Texts{"Network View", "Updater", "Merger", "-", "Library Overview",
                                                    "Edit Library", "Library Mixer", "-", "Auto Renamer", "-"}));
    EXPECT_EQ(T(MainMenuRules::SettingsMenu()), (Texts{"User Settings", "User Mode", "-", "Language>"}));
    EXPECT_EQ(T(MainMenuRules::HelpMenu()), (Texts{"About"}));
    EXPECT_TRUE(MainMenuRules::AdminMenu(Levels(false, true)).empty());
    EXPECT_EQ(T(MainMenuRules::AdminMenu(Levels(true, false))),
              (Texts{"Encrypt", "Settings", "Product Manager", "-", "ImportOldGui"}));
}

TEST(MainMenuRulesTest, DeviceListPopUpFollowsRealDevicesAndTheDebugLevel)
{
    const Texts real = {"Scan Network", "Remove All", "-", "Disconnect All", "Reconnect All", "-", "Scan Hierarchy"};
    struct Case {
        bool realDevices, debug;
        Texts expected;
    } cases[] = {
        {false, false, {"Scan Network"}},
        {false, true, {"Scan Network", "-", "Add Device>"}},
        {true, false, real},
        {true, true, Concat(real, {"-", "Add Device>"})},
    };
    for (const Case& c : cases) {
        MenuState s = Levels(true, c.debug);
        s.realDevices = c.realDevices;
        EXPECT_EQ(T(MainMenuRules::DeviceListMenu(s)), c.expected) << c.realDevices << c.debug;
    }
}

TEST(MainMenuRulesTest, DeviceMenuLibraryEntriesNeedTheLevelNotOnlyTheProductFlag)
{
    const Texts head = {"Edit", "-", "Export Preset to File", "Import Preset from File"};
    const Texts tail = {"-", "Export Device Setting", "Import Device Setting"};
    const Texts full = {"Preset Library>", "-", "Export Speaker to File>", "Speaker Manager", "Speaker Library>"};
    struct Case {
        const char* name;
        bool manufacturer, superUserProduct, userPreset, userSpeaker;
        int speakers;
        Texts library;
    } cases[] = {
        {"manufacturer with speakers", true, false, false, false, 72, full},
        {"manufacturer without speakers", true, false, false, false, 0, {"Preset Library>"}},
        {"active SuperUser on a flagged product", false, true, false, false, 72, full},
        {"user with both rights", false, false, true, true, 72, {"Preset Library>", "Speaker Library>"}},
        {"user with the preset right only", false, false, true, false, 72, {"Preset Library>"}},
        {"user with the speaker right, no speakers", false, false, false, true, 0, {}},
        {"user without rights", false, false, false, false, 72, {}},
    };
    for (const Case& c : cases) {
        MenuState s = Levels(c.manufacturer, false);
        s.deviceExists = true;
        s.superUserProduct = c.superUserProduct;
        s.userCanEditPresetLibrary = c.userPreset;
        s.userCanEditSpeakerLibrary = c.userSpeaker;
        s.speakerCount = c.speakers;
        EXPECT_EQ(T(MainMenuRules::DeviceMenu(s)), Concat(Concat(head, c.library), tail)) << c.name;
        // What the menu offers is exactly what may run.
        for (const char* entry : {"Preset Library", "Export Speaker to File", "Speaker Manager", "Speaker Library"}) {
            const Texts shown = T(MainMenuRules::DeviceMenu(s));
            const bool inMenu = std::find(shown.begin(), shown.end(), entry) != shown.end() ||
                                std::find(shown.begin(), shown.end(), std::string(entry) + ">") != shown.end();
            EXPECT_EQ(MainMenuRules::MayUseLibraryEntry(s, entry), inMenu) << c.name << ": " << entry;
        }
    }
}

TEST(MainMenuRulesTest, DeviceMenuDebugEntriesAndAnAbsentDevice)
{
    MenuState s = Levels(false, true);
    EXPECT_TRUE(MainMenuRules::DeviceMenu(s).empty());
    EXPECT_FALSE(MainMenuRules::MayUseLibraryEntry(Levels(true, true), "Preset Library"));
    s.deviceExists = true;
    const Texts t = T(MainMenuRules::DeviceMenu(s));
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ((Texts{t[0], t[1], t[2]}), (Texts{"Edit", "Show Info", "Edit Objects"}));
    EXPECT_FALSE(MainMenuRules::MayUseLibraryEntry(s, "Edit"));
}

TEST(MainMenuRulesTest, DebugLevelsAreOnePerKeyAndSelectedByTheirKey)
{
    const Texts names = {"None", "EMERGE", "Alert", "Critical", "Warning", "Note", "Info", "Debug"};
    const auto& entries = DebugLevelEntries();
    ASSERT_EQ(entries.size(), names.size());
    for (int i = 0; i < int(entries.size()); ++i) {
        EXPECT_EQ(entries[i].first, i);
        EXPECT_EQ(entries[i].second, names[i]);
        // Round trip: the entry a level selects stores that level again.
        EXPECT_EQ(entries[DebugLevelIndex(i)].first, i);
    }
    EXPECT_EQ(DebugLevelIndex(-3), 0);
    EXPECT_EQ(DebugLevelIndex(99), 7);
}
