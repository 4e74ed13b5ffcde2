// The device view editor as the program's view of the system: devices dragged
// from the main window's tree onto the sheet, selected from the tree, opened
// for editing and removed from the system from the sheet, and placed again
// when a stored system is loaded.
#include "ProgramFixture.h"

#include "devices/CDeviceHandler.h"
#include "devices/ui/DeviceCtrl.h"
#include "system/ui/DevicePanesWidget.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "foundation/ui/DragOrigin.h"

#include <QDockWidget>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace program {
namespace deviceviewediting {

class DeviceViewEditingTest : public ProgramTest {
protected:
    DeviceViewEditingTest()
    {
        AnswerSystemFileQuestions("stage.dsy");
    }
};

Orvilla3Test1* DockedEditor(Orvilla3& w)
{
    QDockWidget* pane = w.Dock().FindPane("NewGroupManager");
    return pane ? qobject_cast<Orvilla3Test1*>(pane->widget()) : nullptr;
}

// A synthetic drop onto the sheet, as the user's drag ends there.
bool Drop(Orvilla3Test1& editor, const QMimeData& clip, QPoint at)
{
    QDragEnterEvent enter(at, Qt::CopyAction, &clip, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&editor.Canvas(), &enter);
    QDropEvent e(QPointF(at), Qt::CopyAction, &clip, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&editor.Canvas(), &e);
    return e.isAccepted();
}

DCtrl* ObjectOf(Orvilla3Test1& editor, int devId)
{
    const int i = editor.FindByDevId(devId);
    return i >= 0 && i < static_cast<int>(editor.objects.size()) ? editor.objects[static_cast<std::size_t>(i)].data()
                                                                   : nullptr;
}

// The tile of the device in the main window's tree.
DeviceCtrl* TileOf(Orvilla3& w, int devId)
{
    for (DeviceCtrl* t : w.GetDevicePanes()->DeviceTree()->findChildren<DeviceCtrl*>())
        if (t->GetDevId() == devId)
            return t;
    return nullptr;
}

bool ClickMenuEntry(Orvilla3& w, const std::string& menuName, const std::string& entry)
{
    QMenu* menu = w.menuBar()->findChild<QMenu*>(QString::fromStdString(menuName + "Menu"));
    if (!menu)
        return false;
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
        if (MenuText(a) == entry && !a->menu()) {
            a->trigger();
            return true;
        }
    return false;
}

TEST_F(DeviceViewEditingTest, DevicesDroppedOnTheSheetAreSelectedEditedAndRemovedFromIt)
{
    ASSERT_TRUE(StartDevices({{"127.1.86.2", 99}, {"127.1.86.3", 112}}));
    bool ran = false;
    RunProgram([&](Orvilla3& w) {
        ran = true;
        ASSERT_TRUE(ConnectDevices(w));
        Orvilla3Test1* editor = DockedEditor(w);
        ASSERT_NE(editor, nullptr);
        const int a = DeviceAt(w, "127.1.86.2")->GetDevId();
        const int b = DeviceAt(w, "127.1.86.3")->GetDevId();
        EXPECT_EQ(w.System().GetViewItems(), static_cast<DeviceViewItems*>(editor))
            << "the editor is the system's view";
        EXPECT_TRUE(editor->objects.empty()) << "found devices are not placed by themselves";

        // The tiles dragged from the tree: each device's object at its drop point.
        for (auto [id, at] : {std::pair{a, QPoint(150, 220)}, std::pair{b, QPoint(400, 100)}}) {
            std::unique_ptr<QMimeData> clip = w.DeviceDragData(id);
            ASSERT_NE(clip, nullptr);
            EXPECT_TRUE(Drop(*editor, *clip, at));
        }
        DCtrl* objA = ObjectOf(*editor, a);
        ASSERT_NE(objA, nullptr);
        EXPECT_FLOAT_EQ(objA->logicalRect.left, 1.5f);
        EXPECT_FLOAT_EQ(objA->logicalRect.top, 2.2f);
        EXPECT_EQ(objA->GetCtrlName().toStdString(), w.System().FindDevice(a)->GetInfo().UserName);
        EXPECT_TRUE(w.System().FindDevice(a)->HasViewControl());
        EXPECT_EQ(editor->ItemsGrid().rowCount(), 2);
        // A device already on the sheet, or data from another program, is refused.
        QMimeData again;
        again.setData("dragphysdevice", QByteArray::number(a));
        DragOrigin::Mark(again);
        EXPECT_FALSE(Drop(*editor, again, QPoint(600, 600)));
        QMimeData foreign;
        foreign.setData("dragphysdevice", QByteArray::number(b));
        EXPECT_FALSE(Drop(*editor, foreign, QPoint(600, 600)));
        EXPECT_EQ(editor->objects.size(), 2u);

        // Selecting a device in the tree selects its object on the sheet.
        DeviceCtrl* tile = TileOf(w, b);
        ASSERT_NE(tile, nullptr);
        QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(30, 8));
        ASSERT_EQ(editor->Canvas().selection.size(), 1u);
        EXPECT_EQ(editor->Canvas().selection[0].data(), ObjectOf(*editor, b));
        EXPECT_TRUE(editor->ItemsGrid().selectionModel()->isRowSelected(1));

        // The sheet's operation 18 opens the device's edit dialog.
        std::string opened;
        EXPECT_TRUE(WithModal(
            w, [&] { editor->OnSheetCommand(18, a, 0, nullptr); },
            [&](QDialog& d) { opened = d.metaObject()->className(); }));
        EXPECT_EQ(opened, "VirtualDeviceC");

        // Removing A's object from the sheet takes A out of the system.
        editor->SelectByDevIds({a});
        QMenu menu;
        editor->ContextMenu(&menu, objA);
        QAction* remove = nullptr;
        for (QAction* act : menu.actions())
            if (act->text() == "remove")
                remove = act;
        ASSERT_NE(remove, nullptr);
        remove->trigger();
        EXPECT_EQ(ObjectOf(*editor, a), nullptr);
        ASSERT_NE(w.System().FindDevice(a), nullptr) << "a real device stays found";
        EXPECT_FALSE(w.System().FindDevice(a)->HasViewControl());
        EXPECT_FALSE(w.System().IsStoredWithSystem(*w.System().FindDevice(a))) << "but is no longer part of the system";
        EXPECT_NE(ObjectOf(*editor, b), nullptr);
        EXPECT_EQ(editor->ItemsGrid().rowCount(), 1);
    });
    EXPECT_TRUE(ran);
}

TEST_F(DeviceViewEditingTest, AStoredSystemPlacesItsDevicesOnTheSheetAgain)
{
    login->mode = 0;
    login->debug = true; // plain system files
    login->password = kDebugPassword;
    ASSERT_TRUE(StartDevices({{"127.1.86.4", 120}}));
    bool ran = false;
    RunProgram([&](Orvilla3& w) {
        ran = true;
        ASSERT_TRUE(ConnectDevices(w));
        Orvilla3Test1* editor = DockedEditor(w);
        ASSERT_NE(editor, nullptr);
        const int id = DeviceAt(w, "127.1.86.4")->GetDevId();
        std::unique_ptr<QMimeData> clip = w.DeviceDragData(id);
        ASSERT_NE(clip, nullptr);
        ASSERT_TRUE(Drop(*editor, *clip, QPoint(250, 350)));
        editor->AddTextCtrl(QPointF(4, 4));

        ASSERT_TRUE(ClickMenuEntry(w, "File", "Export System"));
        ASSERT_TRUE(std::filesystem::exists(home / "stage.dsy"));
        ASSERT_TRUE(ClickMenuEntry(w, "System", "Clear System"));
        EXPECT_TRUE(editor->objects.empty() ||
                    std::none_of(editor->objects.begin(), editor->objects.end(),
                                 [](const QPointer<DCtrl>& p) { return p; }))
            << "the clearing empties the sheet";

        QWidget* import = ToolbarButton(w, "Import System");
        ASSERT_NE(import, nullptr);
        QTest::mouseClick(import, Qt::LeftButton);
        // The system's device comes back (as the file's device, to be merged
        // onto the found one) with its object. (Its place travels in the
        // device's view object, which this device type's object list lacks.)
        DCtrl* obj = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            for (const QPointer<DCtrl>& p : editor->objects)
                if (p && p->GetDevId() != -1)
                    obj = p;
            return obj != nullptr;
        })) << "the device is placed again";
        const CDeviceHandler* h = w.System().FindDevice(obj->GetDevId());
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->GetInfo().Con.GetText(), "ETHER:127.1.86.4");
        EXPECT_EQ(obj->GetCtrlName().toStdString(), h->GetInfo().UserName);
        int texts = 0;
        for (const QPointer<DCtrl>& p : editor->objects)
            texts += p && p->GetTypeKeyword() == "TextCtrl" ? 1 : 0;
        EXPECT_EQ(texts, 1);
    });
    EXPECT_TRUE(ran);
}

} // namespace deviceviewediting
} // namespace program
