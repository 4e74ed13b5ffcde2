// The device view editor in the running program: docked in the main window's
// pane "NewGroupManager", its zoom keys from another window of the program,
// its arrangement kept beside the program and put back by "default".
#include "ProgramFixture.h"

#include "app/DockLayoutFile.h"
#include "deviceview/ViewScale.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "foundation/Log.h"

#include <QDockWidget>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include <fstream>
#include <mutex>

namespace program {
namespace devicevieweditor {

using DeviceViewEditorTest = ProgramTest;

// The editor's pane and the editor in it, as the user finds them.
Orvilla3Test1* DockedEditor(Orvilla3& w)
{
    QDockWidget* pane = w.Dock().FindPane("NewGroupManager");
    if (!pane)
        return nullptr;
    return qobject_cast<Orvilla3Test1*>(pane->widget());
}

TEST_F(DeviceViewEditorTest, TheEditorIsDockedInTheMainWindowAndZoomsFromItsOtherWindows)
{
    const int result = RunProgram([&](Orvilla3& w) {
        Orvilla3Test1* editor = DockedEditor(w);
        ASSERT_NE(editor, nullptr) << "the pane holds no device view editor";
        EXPECT_EQ(editor, w.GetViewEditor());
        EXPECT_EQ(editor->minimumSize(), QSize(800, 500));
        EXPECT_TRUE(editor->isAncestorOf(&editor->Canvas()));
        EXPECT_EQ(editor->Scroller().GetPane(), &editor->Canvas());
        EXPECT_EQ(editor->ItemsPane()->windowTitle(), "Items");
        EXPECT_EQ(editor->PropertiesPane()->windowTitle(), "Properties");
        EXPECT_EQ(editor->View3DPane()->windowTitle(), "3D View");
        EXPECT_EQ(editor->InfoField().text(), "normal");
        // The main window's callbacks reach the editor's record.
        EXPECT_EQ(editor->callbacks.BoundCount(), 14);
        EXPECT_EQ(w.GetViewEditorCallbacks(), &editor->callbacks);
        // A command for a device the system does not know.
        int state = 0;
        EXPECT_EQ(editor->SendCommand(4, 987654, &state), -1);
        EXPECT_EQ(state, 12);

        // The user shows the editor's pane.
        QDockWidget* pane = w.Dock().FindPane("NewGroupManager");
        pane->show();
        pane->raise();
        EXPECT_EQ(editor->GetZoom(), 1.0);

        // Another window of the program: the device list torn off the main window.
        QDockWidget* list = w.Dock().FindPane("DeviceList");
        ASSERT_NE(list, nullptr);
        list->setFloating(true);
        list->show();
        list->activateWindow();
        ASSERT_TRUE(WaitActive(list));
        editor->UpdateZoomFloor(300, 300);
        QTest::keyClick(list, Qt::Key_F4, Qt::ControlModifier);
        EXPECT_EQ(editor->GetZoom(), 2.0);
        EXPECT_EQ(GetViewScale(), 200.0f);
        EXPECT_EQ(editor->Canvas().size(), QSize(2000, 2000));
        QTest::keyClick(list, Qt::Key_F1, Qt::ControlModifier);
        EXPECT_EQ(editor->GetZoom(), 0.5);

        // The editor's pane tabbed behind another: the keys still act.
        w.tabifyDockWidget(w.Dock().FindPane("DevManager"), pane);
        w.Dock().FindPane("DevManager")->raise();
        QTest::keyClick(list, Qt::Key_F6, Qt::ControlModifier);
        EXPECT_EQ(editor->GetZoom(), 8.0);
        list->setFloating(false);
        editor->SetZoom(1.0);
    });
    EXPECT_EQ(result, 0);
    SetViewScale(100.0f);
}

TEST_F(DeviceViewEditorTest, TheEditorsArrangementIsKeptAndDefaultPutsItBack)
{
    const std::filesystem::path file = home / "docklayout2.dat";
    std::filesystem::remove(file);
    // First run: the user moves "Properties" to the right, beside "Items".
    RunProgram([&](Orvilla3& w) {
        Orvilla3Test1* editor = DockedEditor(w);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->dockWidgetArea(editor->PropertiesPane()), Qt::LeftDockWidgetArea);
        editor->removeDockWidget(editor->PropertiesPane());
        editor->addDockWidget(Qt::RightDockWidgetArea, editor->PropertiesPane());
        editor->PropertiesPane()->show();
    });
    DockLayoutFile stored;
    ASSERT_TRUE(stored.Load(file)) << "the editor's arrangement was not stored";
    EXPECT_FALSE(stored.current.isEmpty());
    EXPECT_FALSE(stored.Find("default").isNull());

    // Second run: it comes back; Windows > "default" puts the panes where the editor first docked them.
    RunProgram([&](Orvilla3& w) {
        Orvilla3Test1* editor = DockedEditor(w);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->dockWidgetArea(editor->PropertiesPane()), Qt::RightDockWidgetArea);
        w.DefaultLayout();
        EXPECT_EQ(editor->dockWidgetArea(editor->PropertiesPane()), Qt::LeftDockWidgetArea);
        EXPECT_EQ(editor->dockWidgetArea(editor->ItemsPane()), Qt::RightDockWidgetArea);
    });

    // A damaged file: the editor opens as it docks itself, with a log line.
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "not a dock layout";
    }
    std::mutex lock;
    std::vector<std::string> lines;
    SetLogSink([&](std::string_view line) {
        std::lock_guard<std::mutex> g(lock);
        lines.emplace_back(line);
    });
    RunProgram([&](Orvilla3& w) {
        Orvilla3Test1* editor = DockedEditor(w);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->dockWidgetArea(editor->PropertiesPane()), Qt::LeftDockWidgetArea);
        EXPECT_EQ(editor->dockWidgetArea(editor->ItemsPane()), Qt::RightDockWidgetArea);
    });
    SetLogSink(nullptr);
    bool logged = false;
    for (const std::string& l : lines)
        logged = logged || l.find("damaged dock layout docklayout2.dat") != std::string::npos;
    EXPECT_TRUE(logged);
    // Stored whole again at the end of that run.
    EXPECT_TRUE(DockLayoutFile().Load(file));
}

TEST_F(DeviceViewEditorTest, TheLiteLayoutHasNoEditorPaneAndLeavesItsFileAlone)
{
    const std::filesystem::path file = home / "docklayout2.dat";
    std::filesystem::remove(file);
    // The user's setting of an earlier run: the lite layout.
    UserSettings settings;
    settings.liteMode = true;
    std::string error;
    ASSERT_TRUE(settings.StoreSettings(home / "config.bin", &error)) << error;
    RunProgram([&](Orvilla3& w) {
        EXPECT_EQ(w.Dock().FindPane("NewGroupManager"), nullptr);
        EXPECT_EQ(DockedEditor(w), nullptr);
    });
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace devicevieweditor
} // namespace program
