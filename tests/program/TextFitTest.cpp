// Every window and dialog the menus reach, at every access level and in both
// layouts (the menu walk's table), looked at as it opens at its initial
// size: every text fits the room of its control, no two controls cover
// each other and every switch shows its choice. The failure lists window,
// widget and text. With VELTANO_SHOT_DIR set, each window is saved there as
// a picture.
#include "TextFit.h"
#include "MenuWalkTable.h"
#include "SheetDriving.h"

#include "library/ui/MergerC.h"

#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLayout>
#include <QPixmap>

#include <cctype>
#include <cstdlib>

namespace program {
namespace {

using namespace walk;

// The problems of one window, once per window and text, into found; with
// VELTANO_SHOT_DIR set the window is saved there as a picture named after
// prefix, its class and its title. False for a window left to Qt.
inline bool LookAtWindow(QWidget& window, const std::string& prefix, std::vector<std::string>& found)
{
    // Qt's own file chooser is laid out by Qt.
    if (qobject_cast<QFileDialog*>(&window))
        return false;
    if (window.layout())
        window.layout()->activate();
    QCoreApplication::processEvents();
    const std::string name = WindowName(window);
    // Each window as the user sees it, when asked for pictures.
    if (const char* dir = std::getenv("VELTANO_SHOT_DIR")) {
        std::string file =
            prefix + "_" + window.metaObject()->className() + "_" + window.windowTitle().toStdString() + ".png";
        for (char& ch : file)
            if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '.' && ch != '_')
                ch = '-';
        window.grab().save(QString::fromStdString((std::filesystem::path(dir) / file).string()));
    }
    // The pages built from the installation's screen descriptions (in the
    // main window and the meter bridge) are checked by the pages' suite.
    const auto page = [](const QWidget& w) { return w.objectName() == "ScreenPage"; };
    for (const std::string& p : textfit::Problems(window, page)) {
        const std::string line = name + ": " + p;
        if (std::find(found.begin(), found.end(), line) == found.end())
            found.push_back(line);
    }
    return true;
}

std::string Listed(const std::vector<std::string>& found)
{
    std::string all;
    for (const std::string& f : found)
        all += "  " + f + "\n";
    return all;
}

class TextFitTest : public WalkTest {
protected:
    TextFitTest() : WalkTest("127.0.73.") {}

    void LookAt(QWidget& window)
    {
        if (LookAtWindow(window, config.name, found))
            ++looked;
    }

    int looked = 0;
    std::vector<std::string> found;
};

TEST_P(TextFitTest, EveryWindowTheMenusReachShowsItsTextsWhole)
{
    const WalkConfig& c = config;
    ASSERT_NO_FATAL_FAILURE(PrepareLevel());
    const auto look = [this](QWidget& window) { LookAt(window); };
    // The login's own dialogs are the program's windows as well.
    login->look = look;
    bool walked = false;
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectAtLevel(w));
        // The main window itself, with its panes, as the user meets it.
        LookAt(w);
        prompts.look = look;
        LookAtShownWindows() = look;
        Walk k(w, c, prompts, *login, devices, home);
        ASSERT_NO_FATAL_FAILURE(k.SelectDevice(kSelected));
        int entries = 0;
        WalkRows(k, c, entries);
        LookAtShownWindows() = nullptr;
        prompts.look = nullptr;
        walked = true;
    });
    LookAtShownWindows() = nullptr;
    login->look = nullptr;
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(walked);
    EXPECT_GT(looked, 20) << "the walk opened too few windows to judge";
    EXPECT_TRUE(found.empty()) << found.size() << " texts do not fit at " << c.name << ":\n" << Listed(found);
}

INSTANTIATE_TEST_SUITE_P(Levels, TextFitTest, ::testing::ValuesIn(kConfigs),
                         [](const ::testing::TestParamInfo<WalkConfig>& info) { return std::string(info.param.name); });

// The windows the menus do not open themselves, filled as a user meets them:
// the scan dialog's results after Auto Scan, the device view editor's panes
// with planned devices on its sheet, and the Merger's two lists with those
// planned devices and the real ones.
class InnerWindowsTextFitTest : public sheet::DebugLevelTest {};

TEST_F(InnerWindowsTextFitTest, WindowsOpenedFromInsideOtherWindowsShowTheirTextsWhole)
{
    ASSERT_TRUE(StartDevices(OneOfEachFamily("127.0.74.1")));
    std::vector<std::string> found;
    std::vector<std::string> looked;
    const auto look = [&](const char* what, QWidget& window) {
        looked.push_back(what);
        LookAtWindow(window, what, found);
    };
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(WaitLoaded(w));
        // The scan dialog with the devices discovery heard listed.
        ASSERT_TRUE(AddAllByAutoScan(w, [&](QDialog& dialog) { look("ScanResults", dialog); }));

        // The editor's panes with planned devices on the sheet, one selected.
        QDockWidget* pane = w.FindPane("NewGroupManager");
        ASSERT_NE(pane, nullptr);
        pane->raise();
        Orvilla3Test1& editor = *w.GetViewEditor();
        const float s = editor.Canvas().scale;
        for (QPointF m : {QPointF(1.0, 1.0), QPointF(5.0, 3.0)})
            ASSERT_TRUE(sheet::ChooseFromAddMenu(editor,
                                                 QPoint(static_cast<int>(m.x() * s), static_cast<int>(m.y() * s)),
                                                 {"Add Controller/Amps", "Vorn24"}));
        DParentCtrl::Selection one{editor.objects.back()};
        editor.Canvas().SelectObjects(&one);
        QCoreApplication::processEvents();
        look("Editor", w);
        // Every column of the editor's Items pane lies within the pane.
        QHeaderView& heading = *editor.ItemsGrid().horizontalHeader();
        for (int c = 0; c < heading.count(); ++c)
            if (!heading.isSectionHidden(c))
                EXPECT_LE(heading.sectionViewportPosition(c) + heading.sectionSize(c), heading.viewport()->width())
                    << "the Items pane's column \"" << editor.ItemsGrid().horizontalHeaderItem(c)->text().toStdString()
                    << "\" lies beyond its view";
        w.FindPane("DevManager")->raise();

        // The Merger with the planned devices and the real ones.
        QMenu* tools = BarMenu(*w.menuBar(), "Tools");
        ASSERT_NE(tools, nullptr);
        Open(*tools);
        QAction* merger = Entry(*tools, "Merger");
        ASSERT_NE(merger, nullptr);
        merger->trigger();
        MergerC* window = nullptr;
        ASSERT_TRUE(RunEventsUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<MergerC*>(top); m && m->isVisible())
                    window = m;
            return window != nullptr;
        }));
        // A planned device chosen on the left lists the real ones of its type on the right.
        ASSERT_GT(window->virtualtab->rowCount(), 0);
        QTest::mouseClick(
            window->virtualtab->viewport(), Qt::LeftButton, {},
            window->virtualtab->visualRect(window->virtualtab->model()->index(0, MergerC::COL_NAME)).center());
        look("Merger", *window);
        window->CloseIfOpen();
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(looked, (std::vector<std::string>{"ScanResults", "Editor", "Merger"}));
    EXPECT_TRUE(found.empty()) << found.size() << " texts do not fit:\n" << Listed(found);
}

} // namespace
} // namespace program
