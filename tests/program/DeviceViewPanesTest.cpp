// The device view's panes follow what the user does on the sheet in the
// running program: the property pane after "Arrange Horizontal" and after a
// choice in "Items", the selection frame of a locked object after a drag,
// and the buttons of a group object's screen while the group is selected.
#include "ProgramFixture.h"
#include "ScreenHelpers.h"
#include "SheetDriving.h"

#include "controls/DRectCtrl.h"
#include "deviceview/ui/DGroup.h"
#include "guiobjects/CFactory.h"
#include "model/ObjectKey.h"

#include <QMouseEvent>
#include <QTableWidget>

namespace program {
namespace viewpanes {

using namespace sheet;

class DeviceViewPanesTest : public DebugLevelTest {
protected:
    // Planned amplifiers from the sheet's "Add" menu, at the points in metres.
    static std::vector<DCtrl*> AddAmplifiers(Orvilla3Test1& editor, const std::vector<QPointF>& at)
    {
        std::vector<DCtrl*> out;
        const float s = editor.Canvas().scale;
        for (QPointF m : at) {
            const QPoint p(static_cast<int>(m.x() * s), static_cast<int>(m.y() * s));
            if (!ChooseFromAddMenu(editor, p, {"Add Controller/Amps", "Vorn24"}))
                return {};
            out.push_back(editor.objects.back());
        }
        return out;
    }
    static void Select(Orvilla3Test1& editor, const std::vector<DCtrl*>& list)
    {
        DParentCtrl::Selection s(list.begin(), list.end());
        editor.Canvas().SelectObjects(&s);
    }
    static double ShownValue(PropertiesWindow& pane, const char* label)
    {
        auto* spin = RowEditor<QAbstractSpinBox>(pane, label);
        return spin ? spin->text().toDouble() : -1;
    }
    // A mouse event of the left button at a point of the widget, as the
    // window system delivers it to the widget under the pointer.
    static void Mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }
};

TEST_F(DeviceViewPanesTest, ThePropertyPaneFollowsArrangingAndTheItemsList)
{
    const int result = RunProgram([&](Orvilla3& w) {
        Orvilla3Test1& editor = *w.GetViewEditor();
        PropertiesWindow& pane = editor.PropsWindow();
        const std::vector<DCtrl*> amps = AddAmplifiers(editor, {{1.0, 1.0}, {5.0, 3.0}});
        ASSERT_EQ(amps.size(), 2u);

        // The right one first: the pane shows its place, which the arranging changes.
        Select(editor, {amps[1], amps[0]});
        EXPECT_DOUBLE_EQ(ShownValue(pane, "Left"), 5.0);
        ASSERT_TRUE(ChooseFromContextMenu(editor, amps[1], {"Arrange Horizontal"}));
        // Beside it, past its caption.
        EXPECT_NEAR(amps[1]->logicalRect.left, amps[0]->Extent().right, 1e-4);
        EXPECT_NEAR(ShownValue(pane, "Left"), amps[1]->logicalRect.left, 0.01);
        EXPECT_NEAR(ShownValue(pane, "Top"), 1.0, 0.01);

        // A row chosen in "Items": the pane shows that object.
        Select(editor, {amps[0]});
        ASSERT_EQ(RowEditor<QLineEdit>(pane, "Name")->text(), amps[0]->GetCtrlName());
        QTableWidget& items = editor.ItemsGrid();
        int row = -1;
        for (int r = 0; r < items.rowCount(); ++r)
            if (items.item(r, 3)->text() == amps[1]->GetCtrlName())
                row = r;
        ASSERT_GE(row, 0);
        QTest::mouseClick(items.viewport(), Qt::LeftButton, Qt::NoModifier,
                          items.visualItemRect(items.item(row, 3)).center());
        ASSERT_EQ(editor.Canvas().selection.size(), 1u);
        EXPECT_EQ(editor.Canvas().selection[0].data(), amps[1]);
        auto* name = RowEditor<QLineEdit>(pane, "Name");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), amps[1]->GetCtrlName());
    });
    EXPECT_EQ(result, 0);
}

TEST_F(DeviceViewPanesTest, ALockedObjectKeepsItsPlaceAndItsFrameThroughADrag)
{
    const int result = RunProgram([&](Orvilla3& w) {
        Orvilla3Test1& editor = *w.GetViewEditor();
        const std::vector<DCtrl*> amps = AddAmplifiers(editor, {{2.0, 2.0}});
        ASSERT_EQ(amps.size(), 1u);
        DCtrl& amp = *amps[0];
        Select(editor, {&amp});
        ASSERT_TRUE(ClickOption(editor.PropsWindow(), "Lock"));
        ASSERT_TRUE(amp.IsLocked());
        const QRect place = amp.geometry();
        DRectCtrl& frame = amp.Frame();
        ASSERT_TRUE(frame.isVisible());

        // The frame dragged by the object's middle, 60 pixels right and 40 down.
        const QPoint from = place.center();
        Mouse(frame, QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step)
            Mouse(frame, QEvent::MouseMove, from + QPoint(15 * step, 10 * step), Qt::LeftButton);
        Mouse(frame, QEvent::MouseButtonRelease, from + QPoint(60, 40), Qt::NoButton);

        EXPECT_EQ(amp.geometry(), place) << "a locked object stays";
        const std::optional<DRectI> r = frame.GetRect();
        ASSERT_TRUE(r.has_value());
        // The frame lies one pixel around the object.
        EXPECT_EQ(QRect(r->left + 1, r->top + 1, r->Width() - 2, r->Height() - 2), place)
            << "the frame stays on the object";
    });
    EXPECT_EQ(result, 0);
}

TEST_F(DeviceViewPanesTest, TheButtonsOfASelectedGroupObjectTakeTheUsersClicks)
{
    const int result = RunProgram([&](Orvilla3& w) {
        Orvilla3Test1& editor = *w.GetViewEditor();
        DParentCtrl& canvas = editor.Canvas();
        w.resize(1600, 1000);
        ShowSheet(editor);
        // "Large": the group's screen at the size it was drawn for.
        editor.ToolbarAction("Large")->trigger();
        ASSERT_TRUE(WaitUntil([&] { return !canvas.visibleRegion().isEmpty(); }));
        const QPoint seen = canvas.visibleRegion().boundingRect().topLeft();
        ASSERT_TRUE(ChooseFromAddMenu(editor, seen + QPoint(20, 20), {"Add Group", "Add DefaultGroup"}));
        auto* group = qobject_cast<DGroup*>(editor.objects.back().data());
        ASSERT_NE(group, nullptr);
        const int id = group->GetDevId();
        ASSERT_GT(id, 0);
        // Large enough to show the whole screen, then chosen by a click on it.
        group->SetSize(QSizeF(3.5, 1.3));
        ClickAt(canvas, group->geometry().topLeft() + QPoint(3, 3));
        ASSERT_EQ(canvas.selection.size(), 1u);
        ASSERT_EQ(canvas.selection[0].data(), group);

        auto valueOf = [&](int sid) {
            std::vector<int> v;
            w.System().GetDispatcher().GetValues<int>(static_cast<std::uint32_t>(id), ObjectKey::Make(62003, sid), v);
            return v.empty() ? -1 : v[0];
        };
        // A click where the user sees the button: at its middle on the sheet.
        auto click = [&](const char* name) {
            CBase* control = Control(group->Screen(), name);
            QWidget* button = control ? control->GetCtrl() : nullptr;
            if (!button || !button->isVisibleTo(&canvas))
                return false;
            return ClickAt(canvas, button->mapTo(&canvas, button->rect().center())) != nullptr;
        };
        const struct {
            const char* button;
            int sid;
        } cases[] = {{"group mute", 11}, {"grouping", 4}};
        for (const auto& c : cases) {
            const int before = valueOf(c.sid) & 1;
            ASSERT_TRUE(click(c.button)) << c.button << " is not on the sheet";
            EXPECT_TRUE(WaitUntil([&] { return (valueOf(c.sid) & 1) != before; })) << c.button;
        }
        // The group's grouping switch puts the sheet into grouping mode.
        EXPECT_TRUE(WaitUntil([&] { return editor.InfoField().text() == "grouping"; }));
        EXPECT_EQ(canvas.selection.size(), 1u) << "the group stays selected";
    });
    EXPECT_EQ(result, 0);
}

} // namespace viewpanes
} // namespace program
