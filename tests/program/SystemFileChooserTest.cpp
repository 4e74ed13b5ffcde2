// The system file chooser of the running program, on the real dialog: a bare
// name typed into "Export System" is stored as a system file in the program
// folder, and after a restart "Import System" opens there and lists it.
#include "MenuDriving.h"
#include "ProgramFixture.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QPointer>
#include <QTimer>

#include <fstream>

namespace program {
namespace {

using SystemFileChooserTest = ProgramTest;

// What the user sees of the chooser when it opens.
struct ChooserSeen {
    bool opened = false;
    std::vector<std::string> filters;
    std::string selectedFilter;
    std::string suffix;
    std::string folder;
    std::vector<std::string> listed; // enabled entries of its file list
};

// The entries the chooser's list offers (a filtered-out file is hidden or greyed).
std::vector<std::string> ListedFiles(QFileDialog& d)
{
    std::vector<std::string> out;
    auto* view = d.findChild<QListView*>("listView");
    if (!view || !view->model())
        return out;
    QAbstractItemModel* m = view->model();
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < m->rowCount(root); ++r) {
        const QModelIndex i = m->index(r, 0, root);
        if (m->flags(i) & Qt::ItemIsEnabled)
            out.push_back(i.data().toString().toStdString());
    }
    return out;
}

bool Has(const std::vector<std::string>& list, const std::string& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Runs act; the chooser it opens is looked at (once `listedName` is listed,
// when given) and answered with `typed` in its name field, as the user types
// and confirms. Other boxes (the clear question of an import) are answered Yes.
ChooserSeen Choosing(const QString& typed, const std::string& listedName, const std::function<void()>& act)
{
    ChooserSeen seen;
    BoxAnswer yes;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d || seen.opened)
            return;
        seen.opened = true;
        poll.stop();
        for (const QString& f : d->nameFilters())
            seen.filters.push_back(f.toStdString());
        seen.selectedFilter = d->selectedNameFilter().toStdString();
        seen.suffix = d->defaultSuffix().toStdString();
        seen.folder = QDir(d->directory()).canonicalPath().toStdString();
        if (!listedName.empty())
            WaitUntil([&] { return Has(ListedFiles(*d), listedName); });
        seen.listed = ListedFiles(*d);
        EXPECT_NE(d->findChild<QLineEdit*>("fileNameEdit"), nullptr) << "the chooser has no name field";
        QPointer<QFileDialog> chooser(d);
        TypeIntoFileChooser(*d, typed);
        // A chooser that refuses the name (no such file to open) is left as
        // the user would leave it, so the run goes on to its checks.
        if (chooser && chooser->isVisible()) {
            ADD_FAILURE() << "the chooser refused " << typed.toStdString();
            chooser->reject();
        }
    });
    poll.start();
    act();
    poll.stop();
    return seen;
}

TEST_F(SystemFileChooserTest, ABareNameIsStoredAsASystemFileInTheProgramFolderWhichImportListsAfterARestart)
{
    programsSystemPrompts = true;
    // A file of another kind beside it, which the system files' type leaves out.
    std::ofstream(home / "notes.txt") << "not a system";
    const std::string folder = QDir(QString::fromStdString(home.string())).canonicalPath().toStdString();
    const std::vector<std::string> types = {"Vorn System files (*.dsy)", "All files (*.*)"};

    ChooserSeen exported;
    EXPECT_EQ(RunProgram([&](Orvilla3& w) {
                  exported = Choosing("show1", {}, [&] { ASSERT_TRUE(ChooseMenuEntry(w, "File", "Export System")); });
              }),
              0);
    ASSERT_TRUE(exported.opened) << "Export System opened no chooser";
    EXPECT_EQ(exported.filters, types);
    EXPECT_EQ(exported.selectedFilter, types.front());
    EXPECT_EQ(exported.suffix, "dsy");
    EXPECT_EQ(exported.folder, folder);
    EXPECT_TRUE(std::filesystem::exists(home / "show1.dsy"));
    EXPECT_FALSE(std::filesystem::exists(home / "show1"));

    // A new start: the chooser opens in the program folder again and lists the file.
    ChooserSeen imported;
    EXPECT_EQ(RunProgram([&](Orvilla3& w) {
                  imported = Choosing("show1.dsy", "show1.dsy",
                                      [&] { ASSERT_TRUE(ChooseMenuEntry(w, "File", "Import System")); });
              }),
              0);
    ASSERT_TRUE(imported.opened) << "Import System opened no chooser";
    EXPECT_EQ(imported.filters, types);
    EXPECT_EQ(imported.suffix, "dsy");
    EXPECT_EQ(imported.folder, folder);
    EXPECT_TRUE(Has(imported.listed, "show1.dsy")) << ::testing::PrintToString(imported.listed);
    EXPECT_FALSE(Has(imported.listed, "notes.txt")) << ::testing::PrintToString(imported.listed);
    EXPECT_FALSE(Has(prompts.shown, "Error on loading system file"));
}

} // namespace
} // namespace program
