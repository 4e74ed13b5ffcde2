// Every entry of the menu bar, of the device list's pop-up, of the selected
// device's menu and of the toolbar, at every access level and in both
// layouts, walked on the program as main composes it with one emulated
// device of each family connected. The table says for each entry where it is
// shown and what it does; the walk checks that each menu holds exactly the
// entries the table gives for the level, and that each entry does what the
// table says. An entry may instead belong to work still to be built (it is
// then listed with that work); an entry that does nothing without being
// listed so fails the walk.
#include "MenuWalkTable.h"

namespace program {
namespace {

using namespace walk;

class MenuWalkTest : public WalkTest {};

TEST_P(MenuWalkTest, EveryEntryDoesWhatTheTableSays)
{
    const WalkConfig& c = config;
    ASSERT_NO_FATAL_FAILURE(PrepareLevel());

    bool walkedToTheEnd = false;
    const int result = RunProgram([&](Orvilla3& w) {
        // The level and layout the configuration names are the program's.
        ASSERT_TRUE(ConnectAtLevel(w));
        Walk k(w, c, prompts, *login, devices, home);
        ASSERT_NO_FATAL_FAILURE(k.SelectDevice(kSelected));

        // Each menu holds exactly the table's entries for this configuration.
        std::vector<std::string> bar;
        for (const char* m : {"File", "System", "Tools", "Settings", "Admin", "Windows", "Help"})
            if (!Expected(m, c.bit).empty())
                bar.push_back(m);
        EXPECT_EQ(BarTitles(*w.menuBar()), bar);
        for (const char* m : {"File", "System", "Tools", "Settings", "Admin", "Windows", "Help", "Language",
                              "Layouts", "Device"}) {
            const std::vector<std::string> expected = Expected(m, c.bit);
            QMenu* menu = k.MenuOf(m);
            if (expected.empty()) {
                EXPECT_EQ(menu, nullptr) << m << " is shown at " << c.name;
                continue;
            }
            ASSERT_NE(menu, nullptr) << m;
            EXPECT_EQ(Actual(*menu), expected) << m << " at " << c.name;
        }
        EXPECT_EQ(k.DescribePopup(), Expected("DeviceList", c.bit)) << "device list at " << c.name;
        EXPECT_EQ(Describe(*w.Toolbar().GetToolBar()), Expected("Toolbar", c.bit)) << "toolbar at " << c.name;

        // Each entry does what the table says; those that change the system
        // for the others come last, and one of the exits ends the walk.
        int walked = 0;
        ASSERT_NO_FATAL_FAILURE(WalkRows(k, c, walked));
        std::vector<const Row*> exits;
        for (const Row& r : Table())
            if ((r.shown & c.bit) && r.kind == EXIT)
                exits.push_back(&r);
        ASSERT_FALSE(exits.empty());
        // Every entry of the table shown here was walked, none skipped.
        int shown = 0;
        for (const Row& r : Table())
            shown += (r.shown & c.bit) && (r.kind == EFFECT || r.kind == LAST);
        EXPECT_EQ(walked, shown);
        EXPECT_GT(walked, 30);
        const Row* exit = exits[static_cast<size_t>(c.bit & (USER | SUPERUSER | USER_LITE) ? 0 : exits.size() - 1)];
        SCOPED_TRACE(std::string(exit->where) + " > " + exit->entry);
        exit->check(k, *exit);
        walkedToTheEnd = true;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(walkedToTheEnd);
}

INSTANTIATE_TEST_SUITE_P(Levels, MenuWalkTest, ::testing::ValuesIn(kConfigs),
                         [](const ::testing::TestParamInfo<WalkConfig>& info) { return std::string(info.param.name); });

} // namespace
} // namespace program
