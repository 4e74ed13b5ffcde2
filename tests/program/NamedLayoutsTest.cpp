// Named window arrangements are the user's: saved from the Windows menu under
// a name typed into the program's own dialog, listed and restored after a
// restart, and removed from the same menu.

#include "MenuDriving.h"
#include "ProgramFixture.h"

#include <QDockWidget>
#include <QInputDialog>

namespace program {
namespace {

using NamedLayoutsTest = ProgramTest;

// The Windows menu, opened as a click opens it.
QMenu* WindowsMenu(Orvilla3& w)
{
    QMenu* windows = BarMenu(*w.menuBar(), "Windows");
    if (windows)
        Open(*windows);
    return windows;
}

std::vector<std::string> LayoutNames(Orvilla3& w)
{
    std::vector<std::string> names;
    QMenu* windows = WindowsMenu(w);
    QMenu* layouts = windows ? Sub(*windows, "Layouts") : nullptr;
    EXPECT_NE(layouts, nullptr);
    if (layouts)
        for (QAction* a : layouts->actions())
            names.push_back(MenuText(a));
    return names;
}

TEST_F(NamedLayoutsTest, AnArrangementSavedFromTheWindowsMenuIsRestoredAfterARestartAndRemoved)
{
    // First run: the group pane hidden, the arrangement saved as "stage",
    // the pane shown again before the end.
    int result = RunProgram([&](Orvilla3& w) {
        QDockWidget* groups = w.Dock().FindPane("GroupManager");
        ASSERT_NE(groups, nullptr);
        groups->hide();
        QMenu* windows = WindowsMenu(w);
        ASSERT_NE(windows, nullptr);
        QAction* save = Entry(*windows, "Save Layout...");
        ASSERT_NE(save, nullptr) << ::testing::PrintToString(Describe(*windows));
        std::string asked;
        const Shown shown = RunAnswering([save] { save->trigger(); },
                                         [&](QWidget& win) {
                                             auto* dialog = qobject_cast<QInputDialog*>(&win);
                                             if (!dialog)
                                                 return false;
                                             asked = dialog->labelText().toStdString();
                                             auto* edit = dialog->findChild<QLineEdit*>();
                                             if (!edit)
                                                 return false;
                                             QTest::keyClicks(edit, "stage");
                                             QTest::keyClick(edit, Qt::Key_Return);
                                             return true;
                                         });
        ASSERT_EQ(shown.modals.size(), 1u) << ::testing::PrintToString(shown.modals);
        EXPECT_EQ(asked, "Layout name:");
        const std::vector<std::string> names = LayoutNames(w);
        EXPECT_NE(std::find(names.begin(), names.end(), "stage"), names.end()) << ::testing::PrintToString(names);
        groups->show();
    });
    ASSERT_EQ(result, 0);

    // Second run: the pane is back, "stage" is listed and hides it again;
    // then "stage" is removed.
    result = RunProgram([&](Orvilla3& w) {
        QDockWidget* groups = w.Dock().FindPane("GroupManager");
        ASSERT_NE(groups, nullptr);
        EXPECT_TRUE(groups->isVisible());
        QMenu* windows = WindowsMenu(w);
        ASSERT_NE(windows, nullptr);
        QMenu* layouts = Sub(*windows, "Layouts");
        ASSERT_NE(layouts, nullptr);
        QAction* stage = Entry(*layouts, "stage");
        ASSERT_NE(stage, nullptr) << ::testing::PrintToString(Describe(*layouts));
        stage->trigger();
        EXPECT_TRUE(WaitUntil([&] { return !groups->isVisible(); })) << "\"stage\" restored no arrangement";

        windows = WindowsMenu(w);
        QMenu* remove = Sub(*windows, "Remove Layout");
        ASSERT_NE(remove, nullptr);
        ASSERT_TRUE(remove->isEnabled());
        Open(*remove);
        QAction* removeStage = Entry(*remove, "stage");
        ASSERT_NE(removeStage, nullptr) << ::testing::PrintToString(Describe(*remove));
        EXPECT_EQ(Entry(*remove, "default"), nullptr) << "the installed arrangement is offered for removal";
        removeStage->trigger();
        const std::vector<std::string> names = LayoutNames(w);
        EXPECT_EQ(std::find(names.begin(), names.end(), "stage"), names.end()) << ::testing::PrintToString(names);
    });
    ASSERT_EQ(result, 0);

    // Third run: "stage" stays gone.
    result = RunProgram([&](Orvilla3& w) {
        const std::vector<std::string> names = LayoutNames(w);
        EXPECT_EQ(std::find(names.begin(), names.end(), "stage"), names.end()) << ::testing::PrintToString(names);
        EXPECT_NE(std::find(names.begin(), names.end(), "default"), names.end()) << ::testing::PrintToString(names);
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace program
