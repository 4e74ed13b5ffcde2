// A level changed from the Settings menu is in force at once: the menu bar,
// the title and the level's menus follow it without a restart.
#include "MenuDriving.h"
#include "ProgramFixture.h"

namespace program {
namespace {

using AccessLevelMenusTest = ProgramTest;

const std::vector<std::string> kUserBar = {"File", "System", "Tools", "Settings", "Windows", "Help"};
const std::vector<std::string> kManufacturerBar = {"File", "System", "Tools", "Settings", "Admin", "Windows", "Help"};

// Settings > User Mode, answered by the user's choice in the login's dialogs.
void ChangeUserMode(Orvilla3& w)
{
    QMenu* settings = BarMenu(*w.menuBar(), "Settings");
    ASSERT_NE(settings, nullptr);
    Open(*settings);
    QAction* mode = Entry(*settings, "User Mode");
    ASSERT_NE(mode, nullptr);
    RunAnswering([mode] { mode->trigger(); });
}

TEST_F(AccessLevelMenusTest, TheMenuBarAndTitleFollowAChangedLevelAtOnce)
{
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_EQ(BarTitles(*w.menuBar()), kUserBar);
        EXPECT_EQ(w.windowTitle().toStdString().find(" - MANUF"), std::string::npos);

        // The user takes the manufacturer level.
        login->mode = 1;
        login->password = "sample-7";
        ASSERT_NO_FATAL_FAILURE(ChangeUserMode(w));
        EXPECT_TRUE(Orvilla3::IsManufacturerMode());
        EXPECT_EQ(login->messages, std::vector<std::string>{"Please Restart Software"});
        ASSERT_EQ(BarTitles(*w.menuBar()), kManufacturerBar);
        EXPECT_NE(w.windowTitle().toStdString().find(" - MANUF"), std::string::npos);
        QMenu* admin = BarMenu(*w.menuBar(), "Admin");
        ASSERT_NE(admin, nullptr);
        Open(*admin);
        EXPECT_EQ(Describe(*admin),
                  (std::vector<std::string>{"Encrypt", "Settings", "Product Manager", "-", "ImportOldGui"}));
        // An entry of the new menu works at once.
        QAction* settings = Entry(*admin, "Settings");
        ASSERT_NE(settings, nullptr);
        EXPECT_TRUE(RunAnswering([settings] { settings->trigger(); }).Has("ManuSettingsC:Manufacturer Settings"));

        // And back to the user level: the administration menu is gone.
        login->mode = 0;
        ASSERT_NO_FATAL_FAILURE(ChangeUserMode(w));
        EXPECT_FALSE(Orvilla3::IsManufacturerMode());
        EXPECT_EQ(BarTitles(*w.menuBar()), kUserBar);
        EXPECT_EQ(w.windowTitle().toStdString().find(" - MANUF"), std::string::npos);
        QMenu* system = BarMenu(*w.menuBar(), "System");
        ASSERT_NE(system, nullptr);
        Open(*system);
        EXPECT_EQ(Entry(*system, "Edit System Shortcuts"), nullptr);
    });
    EXPECT_EQ(result, 0);
}

TEST_F(AccessLevelMenusTest, ACancelledModeDialogLeavesLevelAndMenusAsTheyWere)
{
    login->mode = 1;
    login->password = "sample-7";
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_EQ(BarTitles(*w.menuBar()), kManufacturerBar);
        login->mode = -1; // the user cancels the mode dialog
        ASSERT_NO_FATAL_FAILURE(ChangeUserMode(w));
        EXPECT_TRUE(Orvilla3::IsManufacturerMode());
        EXPECT_TRUE(login->messages.empty());
        EXPECT_EQ(BarTitles(*w.menuBar()), kManufacturerBar);
        // Confirming the level that is active asks for no password and keeps it.
        login->mode = 1;
        login->password = "wrong";
        ASSERT_NO_FATAL_FAILURE(ChangeUserMode(w));
        EXPECT_TRUE(Orvilla3::IsManufacturerMode());
        EXPECT_EQ(BarTitles(*w.menuBar()), kManufacturerBar);
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace program
