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
#include <QStyle>
#include <QTableWidget>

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
        QDockWidget* pane = w.Dock().FindPane("NewGroupManager");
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
        // A group selected: the property pane lists the group's own rows,
        // each label whole.
        const auto at = [s](double x, double y) { return QPoint(static_cast<int>(x * s), static_cast<int>(y * s)); };
        ASSERT_TRUE(sheet::ChooseFromAddMenu(editor, at(1.0, 6.0), {"Add Group", "Add DefaultGroup"}));
        DParentCtrl::Selection group{editor.objects.back()};
        editor.Canvas().SelectObjects(&group);
        QCoreApplication::processEvents();
        auto* properties = editor.findChild<QDockWidget*>("Properties");
        ASSERT_NE(properties, nullptr);
        auto* rows = properties->findChild<QTableWidget*>("PropertiesGrid");
        ASSERT_NE(rows, nullptr);
        const QList<QTableWidgetItem*> biquads = rows->findItems("Number of biquads", Qt::MatchExactly);
        ASSERT_FALSE(biquads.isEmpty()) << "the group's pane shows no biquad count";
        // A label as long as half the pane is measured here, not by the rule for long values.
        const int need = QFontMetrics(rows->font()).horizontalAdvance(biquads.front()->text()) + 2;
        EXPECT_LE(need, rows->visualItemRect(biquads.front()).width()) << "the label \"Number of biquads\" is cut";
        look("EditorGroup", *properties);
        // A picture object without its picture says so within its frame.
        ASSERT_TRUE(sheet::ChooseFromAddMenu(editor, at(8.0, 1.0), {"Add Primitives", "Add Bitmap"}));
        QWidget* picture = editor.objects.back();
        ASSERT_NE(picture, nullptr);
        const QImage shown = picture->grab().toImage();
        int over = 0;
        const auto bright = [&](int x, int y) {
            const QRgb c = shown.pixel(x, y);
            return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
        };
        for (int y = 0; y < shown.height(); ++y)
            over += bright(shown.width() - 1, y);
        for (int x = 0; x < shown.width(); ++x)
            over += bright(x, shown.height() - 1);
        EXPECT_EQ(over, 0) << "the picture object's words run over its " << shown.width() << " x " << shown.height()
                           << " px frame";
        // Every column of the editor's Items pane lies within the pane.
        QHeaderView& heading = *editor.ItemsGrid().horizontalHeader();
        for (int c = 0; c < heading.count(); ++c)
            if (!heading.isSectionHidden(c))
                EXPECT_LE(heading.sectionViewportPosition(c) + heading.sectionSize(c), heading.viewport()->width())
                    << "the Items pane's column \"" << editor.ItemsGrid().horizontalHeaderItem(c)->text().toStdString()
                    << "\" lies beyond its view";
        // ... and every row shows its texts whole in it (type and name).
        QTableWidget& items = editor.ItemsGrid();
        const int margin = 2 * (items.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &items) + 1);
        for (int r = 0; r < items.rowCount(); ++r)
            for (int c = 0; c < items.columnCount(); ++c)
                if (const QTableWidgetItem* cell = items.item(r, c); cell && !heading.isSectionHidden(c))
                    EXPECT_LE(QFontMetrics(items.font()).horizontalAdvance(cell->text()) + margin,
                              items.visualItemRect(cell).width())
                        << "the Items pane cuts \"" << cell->text().toStdString() << "\" in row " << r + 1;
        w.Dock().FindPane("DevManager")->raise();

        // The Merger with the planned devices and the real ones.
        QMenu* tools = BarMenu(*w.menuBar(), "Tools");
        ASSERT_NE(tools, nullptr);
        Open(*tools);
        QAction* merger = Entry(*tools, "Merger");
        ASSERT_NE(merger, nullptr);
        merger->trigger();
        MergerC* window = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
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
    EXPECT_EQ(looked, (std::vector<std::string>{"ScanResults", "Editor", "EditorGroup", "Merger"}));
    EXPECT_TRUE(found.empty()) << found.size() << " texts do not fit:\n" << Listed(found);
}

} // namespace
} // namespace program
