#pragma once
// What the user does on the device view's sheet and its panes, as the tests
// of the running program do it: the sheet's "Add" menu, a drop onto the
// sheet, typing into and ticking the property pane's rows, and clicking into
// the sheet's objects.

#include "ProgramFixture.h"

#include "deviceview/ui/Orvilla3Test1.h"
#include "deviceview/ui/PropertiesWindow.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <string>
#include <vector>

namespace program::sheet {

// The program at the debug level (plain system files, planned devices from
// the sheet), which stores nothing at exit.
class DebugLevelTest : public ProgramTest {
protected:
    DebugLevelTest()
    {
        login->mode = 0;
        login->debug = true;
        login->password = kDebugPassword;
        prompts.answer = true;
        prompts.answers[kStoreQuestion] = false;
    }
};

// The editor's live objects of the type, in the order of creation.
template <class T> std::vector<T*> ObjectsOf(const Orvilla3Test1& editor)
{
    std::vector<T*> out;
    for (const QPointer<DCtrl>& p : editor.objects)
        if (auto* o = qobject_cast<T*>(p.data()))
            out.push_back(o);
    return out;
}

// The entry at path in the menu (submenus by their titles); null when none.
inline QAction* MenuEntry(QMenu& menu, const std::vector<std::string>& path)
{
    QMenu* at = &menu;
    for (std::size_t i = 0; i < path.size(); ++i) {
        QAction* found = nullptr;
        for (QAction* a : at->actions())
            if (!found && a->text().toStdString() == path[i])
                found = a;
        if (!found)
            return nullptr;
        if (i + 1 == path.size())
            return found;
        if (!(at = found->menu()))
            return nullptr;
    }
    return nullptr;
}

// The sheet's "Add" menu opened at the canvas point, and the entry at path
// chosen; false when it is not there or is off.
inline bool ChooseFromAddMenu(Orvilla3Test1& editor, QPoint p, const std::vector<std::string>& path)
{
    QMenu menu;
    editor.FillAddMenu(menu, p);
    QAction* a = MenuEntry(menu, path);
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    return true;
}

// The object's context menu on the sheet, and the entry at path chosen.
inline bool ChooseFromContextMenu(Orvilla3Test1& editor, DCtrl* object, const std::vector<std::string>& path)
{
    QMenu menu;
    editor.ContextMenu(&menu, object);
    QAction* a = MenuEntry(menu, path);
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    return true;
}

// The drag's entry into the sheet and its drop at the canvas point; true
// when the sheet took the drop.
inline bool DropOnSheet(Orvilla3Test1& editor, const QMimeData& clip, QPoint at,
                        Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &clip, Qt::LeftButton, keys);
    QApplication::sendEvent(&editor.Canvas(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &clip, Qt::LeftButton, keys);
    QApplication::sendEvent(&editor.Canvas(), &drop);
    return drop.isAccepted();
}

// The property pane's editor of the row with the label; null when none.
template <class T> T* RowEditor(PropertiesWindow& pane, const char* label)
{
    return qobject_cast<T*>(pane.EditorAt(pane.FindRow(label)));
}

// Text typed into a row's field and taken with Return.
inline void TypeInto(QWidget* field, const QString& text)
{
    if (!field) {
        ADD_FAILURE() << "the pane shows no such field";
        return;
    }
    field->setFocus();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
        spin->selectAll();
    else if (auto* line = qobject_cast<QLineEdit*>(field))
        line->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// The user's click on an option row of the property pane; false when the
// pane shows no such row.
inline bool ClickOption(PropertiesWindow& pane, const char* label)
{
    auto* box = RowEditor<QCheckBox>(pane, label);
    if (!box)
        return false;
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->height() / 2, box->height() / 2));
    return true;
}

// The device view's pane brought forward, as the user's click on its tab does.
inline void ShowSheet(Orvilla3Test1& editor)
{
    for (QWidget* p = &editor; p; p = p->parentWidget())
        if (auto* dock = qobject_cast<QDockWidget*>(p)) {
            dock->show();
            dock->raise();
        }
}

// A left click at a point of the area, delivered as the window system does:
// to the topmost widget under the pointer that takes the mouse there (masks
// and mouse-transparent widgets let it through). The widget clicked.
inline QWidget* ClickAt(QWidget& area, QPoint at)
{
    QWidget* top = area.window();
    const QPoint inTop = area.mapTo(top, at);
    QWidget* target = top->childAt(inTop);
    if (!target)
        target = top;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(top, inTop));
    return target;
}

} // namespace program::sheet
