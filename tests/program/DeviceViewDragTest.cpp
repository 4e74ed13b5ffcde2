// Drags onto the device view's sheet in the running program: a group dragged
// from the group list goes where it is dropped as the object of that group
// (once, with its screen), and an
// amplifier object dragged with Ctrl over its own sheet stays as it is.
#include "ProgramFixture.h"
#include "SheetDriving.h"

#include "deviceview/ui/AmpCtrl.h"
#include "deviceview/ui/DGroup.h"
#include "system/ui/GroupTabBar.h"

#include <QDrag>
#include <QMouseEvent>
#include <QTableWidget>

namespace program {
namespace viewdrags {

using namespace sheet;

class DeviceViewDragTest : public DebugLevelTest {
protected:
    static void Mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButtons held,
                      Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), Qt::LeftButton, held, keys);
        QApplication::sendEvent(&w, &e);
    }
    // The user's drag of what `source` shows at the point: the left button
    // pressed and moved away. The data of the drag it started (the display
    // ends the drag at once; the drop is the test's), or null when none began.
    static std::unique_ptr<QMimeData> DragFrom(QWidget& source, QObject& dragOwner, QPoint at,
                                               Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        for (QDrag* old : dragOwner.findChildren<QDrag*>())
            delete old;
        Mouse(source, QEvent::MouseButtonPress, at, Qt::LeftButton, keys);
        Mouse(source, QEvent::MouseMove, at + QPoint(30, 20), Qt::LeftButton, keys);
        Mouse(source, QEvent::MouseButtonRelease, at + QPoint(30, 20), Qt::NoButton, keys);
        const QList<QDrag*> drags = dragOwner.findChildren<QDrag*>();
        if (drags.isEmpty() || !drags.back()->mimeData())
            return nullptr;
        auto copy = std::make_unique<QMimeData>();
        for (const QString& format : drags.back()->mimeData()->formats())
            copy->setData(format, drags.back()->mimeData()->data(format));
        return copy;
    }
};

TEST_F(DeviceViewDragTest, AGroupDraggedFromTheGroupListGoesWhereItIsDroppedAsThatGroupOnce)
{
    const int result = RunProgram([&](Orvilla3& w) {
        Orvilla3Test1& editor = *w.GetViewEditor();
        auto* tabs = w.findChild<GroupTabBar*>();
        ASSERT_NE(tabs, nullptr);
        ASSERT_TRUE(ChooseFromAddMenu(editor, QPoint(50, 50), {"Add Group", "Add DefaultGroup"}));
        const int id = ObjectsOf<DGroup>(editor).at(0)->GetDevId();
        ASSERT_GT(id, 0);
        ASSERT_GE(tabs->TabIndex(id), 0) << "the group is listed";
        EXPECT_TRUE(tabs->toolTip().contains("Drag")) << "nothing tells the user the tabs can be dragged";
        const QPoint tab = tabs->tabRect(tabs->TabIndex(id)).center();
        const float s = editor.Canvas().scale;
        const QPoint there(static_cast<int>(3 * s), static_cast<int>(2 * s));
        auto expectPlaced = [&](QPointF metres, const char* what) {
            ASSERT_EQ(ObjectsOf<DGroup>(editor).size(), 1u) << what;
            DGroup* placed = ObjectsOf<DGroup>(editor)[0];
            EXPECT_EQ(placed->GetDevId(), id) << what;
            EXPECT_TRUE(placed->Record().uid == w.System().FindGroupHandler(id)->GetUid()) << what;
            EXPECT_NE(placed->Screen(), nullptr) << what << ": the group's screen goes with it";
            EXPECT_NEAR(placed->logicalRect.left, metres.x(), 0.02) << what;
            EXPECT_NEAR(placed->logicalRect.top, metres.y(), 0.02) << what;
            ASSERT_EQ(editor.Canvas().selection.size(), 1u) << what;
            EXPECT_EQ(editor.Canvas().selection[0].data(), placed) << what << ": the dropped group is selected";
            EXPECT_EQ(w.System().GetGroupCount(), 1) << what << ": no second group";
        };

        // Its object on the sheet: the drop takes the object where it fell.
        std::unique_ptr<QMimeData> clip = DragFrom(*tabs, w, tab);
        ASSERT_NE(clip, nullptr) << "the group's tab starts no drag";
        EXPECT_TRUE(DropOnSheet(editor, *clip, there));
        expectPlaced(QPointF(3.0, 2.0), "dropped while shown");

        // Without an object (the view lost it), the drop places one for that
        // group where it fell, and makes no second group.
        ASSERT_TRUE(editor.RemoveObjectByDevId(id));
        clip = DragFrom(*tabs, w, tab);
        ASSERT_NE(clip, nullptr);
        ASSERT_TRUE(DropOnSheet(editor, *clip, there + QPoint(static_cast<int>(s), 0)));
        expectPlaced(QPointF(4.0, 2.0), "dropped while not shown");
        EXPECT_TRUE(DropOnSheet(editor, *clip, there + QPoint(static_cast<int>(2 * s), static_cast<int>(s))));
        expectPlaced(QPointF(5.0, 3.0), "dropped again");
    });
    EXPECT_EQ(result, 0);
}

TEST_F(DeviceViewDragTest, AnAmplifierDraggedWithCtrlOverItsOwnSheetStaysAsItIs)
{
    const int result = RunProgram([&](Orvilla3& w) {
        Orvilla3Test1& editor = *w.GetViewEditor();
        const float s = editor.Canvas().scale;
        ASSERT_TRUE(ChooseFromAddMenu(editor, QPoint(static_cast<int>(s), static_cast<int>(s)),
                                      {"Add Controller/Amps", "Vorn24"}));
        auto* amp = qobject_cast<AmpCtrl*>(editor.objects.back().data());
        ASSERT_NE(amp, nullptr);
        const QRect place = amp->geometry();
        const std::size_t count = editor.objects.size();
        const int rows = editor.ItemsGrid().rowCount();

        std::unique_ptr<QMimeData> clip = DragFrom(*amp, *amp, amp->rect().center(), Qt::ControlModifier);
        ASSERT_NE(clip, nullptr) << "Ctrl and a move start the object's drag";
        ASSERT_TRUE(clip->hasFormat(AmpCtrl::DragFormat));
        EXPECT_EQ(AmpCtrl::DraggedDevice(*clip), amp->GetDevId());
        EXPECT_FALSE(
            DropOnSheet(editor, *clip, QPoint(static_cast<int>(6 * s), static_cast<int>(4 * s)), Qt::ControlModifier));
        EXPECT_EQ(amp->geometry(), place);
        EXPECT_EQ(amp->parentWidget(), &editor.Canvas());
        EXPECT_EQ(editor.objects.size(), count);
        EXPECT_EQ(editor.ItemsGrid().rowCount(), rows);
    });
    EXPECT_EQ(result, 0);
}

} // namespace viewdrags
} // namespace program
