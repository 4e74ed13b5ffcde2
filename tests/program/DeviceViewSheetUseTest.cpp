// The device view editor as a user works it in the running program, with the
// pointer and the toolbar: a group's screen zoomed in and out comes back the
// same with every control shown; a right click on the free sheet offers the
// "Add" menu whatever is selected; a pasted group lies beside its source; a
// group is removed only after a question; Arrange keeps the captions apart;
// the group screen's texts read on its fill; after a merge the property pane
// shows the device the main window selects on the sheet.
#include "ProgramFixture.h"
#include "SheetDriving.h"
#include "TextFit.h"

#include "app/ReceiveConfigC.h"
#include "devices/CDeviceHandler.h"
#include "devices/ui/DeviceCtrl.h"
#include "deviceview/ui/CaptionedCtrl.h"
#include "deviceview/ui/DGroup.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "deviceview/ui/PropertiesWindow.h"
#include "foundation/ui/ReadableText.h"
#include "guiobjects/CFactory.h"
#include "library/ui/MergerC.h"
#include "system/ui/DevicePanesWidget.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QWheelEvent>

#include <map>
#include <string>
#include <vector>

namespace program {
namespace sheetuse {

using namespace sheet;

class DeviceViewSheetUseTest : public DebugLevelTest {
protected:
    // The main window shown with the device view's pane in front, as the
    // user has it while working on the sheet.
    static void ShowEditor(Orvilla3& w, Orvilla3Test1& editor)
    {
        w.resize(1600, 1000);
        w.show();
        ShowSheet(editor);
        ASSERT_TRUE(WaitUntil([&] { return editor.Canvas().isVisible() && editor.ItemsGrid().isVisible(); }));
    }
    // A mouse button pressed and released at a point of the area, delivered
    // to the topmost widget there that takes the mouse (a selection frame
    // lies over the whole sheet). The widget that got it.
    static QWidget* PressAt(QWidget& area, QPoint at, Qt::MouseButton button)
    {
        QWidget* top = area.window();
        const QPoint inTop = area.mapTo(top, at);
        QWidget* target = top->childAt(inTop);
        if (!target)
            target = top;
        QTest::mouseClick(target, button, Qt::NoModifier, target->mapFrom(top, inTop));
        return target;
    }
    // The menu a right click at the point opens; null when none opened.
    static QMenu* RightClickMenu(QWidget& area, QPoint at)
    {
        PressAt(area, at, Qt::RightButton);
        QMenu* menu = nullptr;
        WaitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; });
        return menu;
    }
    static QStringList Texts(const QMenu& menu)
    {
        QStringList out;
        for (QAction* a : menu.actions())
            if (!a->isSeparator())
                out << ShownText(a->text());
        return out;
    }
    // The entry of the menu a right click at the point opens, chosen; false
    // when there is no such menu or entry.
    static bool ChooseAfterRightClick(QWidget& area, QPoint at, const QString& entry)
    {
        QMenu* menu = RightClickMenu(area, at);
        if (!menu)
            return false;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions())
            if (ShownText(a->text()) == entry)
                chosen = a;
        menu->close();
        if (!chosen)
            return false;
        chosen->trigger();
        return true;
    }
    // The object's row of "Items" clicked, which selects it on the sheet.
    static bool ClickItemsRow(Orvilla3Test1& editor, const DCtrl* object)
    {
        QTableWidget& grid = editor.ItemsGrid();
        for (int r = 0; r < grid.rowCount(); ++r)
            if (grid.item(r, 2) && grid.item(r, 3) && grid.item(r, 3)->text() == object->GetCtrlName() &&
                grid.item(r, 2)->text().toStdString() == object->GetTypeKeyword()) {
                QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                                  grid.visualItemRect(grid.item(r, 0)).center());
                return editor.Canvas().selection.size() == 1 && editor.Canvas().selection[0] == object;
            }
        return false;
    }
    static void ClickToolbar(Orvilla3Test1& editor, const char* entry)
    {
        QAction* a = editor.ToolbarAction(entry);
        ASSERT_NE(a, nullptr) << entry;
        QTest::mouseClick(editor.Toolbar().widgetForAction(a), Qt::LeftButton);
    }
    // One turn of the wheel over the sheet (delta > 0 zooms in).
    static void Wheel(DParentCtrl& canvas, int delta)
    {
        const QPointF at(60, 60);
        QWheelEvent e(at, canvas.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        // As from the window system: an event nobody takes goes on to the parents.
        QSpontaneKeyEvent::setSpontaneous(&e);
        QApplication::sendEvent(&canvas, &e);
    }
    // The left button dragged over the free sheet from one corner to the other.
    static void RubberBand(DParentCtrl& canvas, QPoint from, QPoint to)
    {
        QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&canvas, to);
        QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, to);
    }
    // A new group from the sheet's "Add DefaultGroup"; null on failure.
    static DGroup* AddGroup(Orvilla3Test1& editor, QPoint at)
    {
        const std::size_t before = ObjectsOf<DGroup>(editor).size();
        if (!ChooseFromAddMenu(editor, at, {"Add Group", "Add DefaultGroup"}) ||
            ObjectsOf<DGroup>(editor).size() != before + 1)
            return nullptr;
        return ObjectsOf<DGroup>(editor).back();
    }
    // A point of the object that no control of its own covers, in canvas
    // coordinates: its top-left corner.
    static QPoint OnObject(const DCtrl& o) { return o.geometry().topLeft() + QPoint(1, 1); }
    // The program run with the editor shown and a new group placed through
    // its menu near the sheet's corner; the steps then work on both. The
    // program's result.
    int RunWithGroup(const std::function<void(Orvilla3Test1&, DGroup&)>& steps)
    {
        return RunProgram([&](Orvilla3& w) {
            Orvilla3Test1& editor = *w.GetViewEditor();
            ShowEditor(w, editor);
            DGroup* g = AddGroup(editor, QPoint(20, 20));
            ASSERT_NE(g, nullptr);
            steps(editor, *g);
        });
    }
};

// Every control of the group's screen, by name, with its rectangle in the group object.
std::map<std::string, QRect> ScreenGeometry(DGroup& g)
{
    std::map<std::string, QRect> out;
    for (const auto& [key, o] : g.Screen()->objects)
        if (QWidget* c = o ? o->GetCtrl() : nullptr)
            out[o->init.name] = QRect(c->mapTo(&g, QPoint(0, 0)), c->size());
    return out;
}

QWidget* ScreenControl(DGroup& g, const std::string& name)
{
    for (const auto& [key, o] : g.Screen()->objects)
        if (o && o->init.name == name)
            return o->GetCtrl();
    return nullptr;
}

// The texts of the object's buttons fit their buttons' height.
void ExpectButtonTextsFit(DGroup& g, const char* at)
{
    for (QLabel* label : g.findChildren<QLabel*>())
        if (auto* button = qobject_cast<QAbstractButton*>(label->parentWidget()); button && !label->text().isEmpty())
            EXPECT_LE(QFontMetrics(label->font()).height(), button->height() + 1)
                << label->text().toStdString() << " at " << at;
}

// Shown whole: visible, and inside every widget around it up to the object.
bool ShownWhole(QWidget* c, QWidget* object)
{
    if (!c || !c->isVisible())
        return false;
    for (QWidget* p = c->parentWidget(); p; p = p->parentWidget()) {
        if (!p->rect().contains(QRect(c->mapTo(p, QPoint(0, 0)), c->size())))
            return false;
        if (p == object)
            return true;
    }
    return false;
}

TEST_F(DeviceViewSheetUseTest, AGroupsScreenZoomedInAndOutComesBackTheSameWithEveryControlShown)
{
    const int result = RunWithGroup([&](Orvilla3Test1& editor, DGroup& g) {
        ASSERT_NE(g.Screen(), nullptr);
        const char* far[] = {"show bands", "grouping"};

        ClickToolbar(editor, "Normal");
        ASSERT_EQ(editor.Canvas().scale, 100.0f);
        const std::map<std::string, QRect> normal = ScreenGeometry(g);
        for (const char* name : far)
            EXPECT_TRUE(ShownWhole(ScreenControl(g, name), &g)) << name << " at Normal";
        ExpectButtonTextsFit(g, "Normal");

        // Twice the scale: every control twice as large and as far from the corner.
        ClickToolbar(editor, "Large");
        const std::map<std::string, QRect> large = ScreenGeometry(g);
        for (const auto& [name, r] : normal) {
            const QRect l = large.at(name);
            EXPECT_NEAR(l.width(), 2 * r.width(), 2) << name;
            EXPECT_NEAR(l.height(), 2 * r.height(), 2) << name;
            EXPECT_NEAR(l.left(), 2 * r.left(), 2) << name;
            EXPECT_NEAR(l.top(), 2 * r.top(), 2) << name;
        }
        for (const char* name : far)
            EXPECT_TRUE(ShownWhole(ScreenControl(g, name), &g)) << name << " at Large";
        ExpectButtonTextsFit(g, "Large");

        // In and out again, by the toolbar and by the wheel over the sheet: the same screen each time.
        for (int turn = 0; turn < 4; ++turn) {
            ClickToolbar(editor, "Large");
            ClickToolbar(editor, "Normal");
            EXPECT_EQ(ScreenGeometry(g), normal) << "Large and back, turn " << turn;
            Wheel(editor.Canvas(), 120);
            Wheel(editor.Canvas(), -120);
            EXPECT_EQ(editor.Canvas().scale, 100.0f) << "wheel in and out, turn " << turn;
            EXPECT_EQ(ScreenGeometry(g), normal) << "wheel in and out, turn " << turn;
        }
        for (const char* name : far)
            EXPECT_TRUE(ShownWhole(ScreenControl(g, name), &g)) << name << " after the turns";
    });
    EXPECT_EQ(result, 0);
}

TEST_F(DeviceViewSheetUseTest, ARightClickOnTheFreeSheetOffersTheAddMenuWhateverIsSelected)
{
    const int result = RunProgram([&](Orvilla3& w) {
        Orvilla3Test1& editor = *w.GetViewEditor();
        ShowEditor(w, editor);
        DParentCtrl& canvas = editor.Canvas();
        // Two text labels, 3.0 x 0.8 m each at the scale of 100 pixels per metre.
        ASSERT_TRUE(ChooseFromAddMenu(editor, QPoint(100, 100), {"Add Primitives", "Add Text"}));
        ASSERT_TRUE(ChooseFromAddMenu(editor, QPoint(100, 300), {"Add Primitives", "Add Text"}));
        // A point of the first label and one of the free sheet, both in sight.
        const QRect seen = canvas.visibleRegion().boundingRect();
        const QPoint label(120, 140), free = seen.bottomRight() - QPoint(20, 20);
        ASSERT_TRUE(seen.contains(label) && free.y() > 400) << "the sheet shows too little of itself";

        const struct {
            const char* selected;
            std::size_t count;
            const char* onSelection; // an entry of the menu on the selection
        } cases[] = {
            {"nothing", 0, nullptr}, {"one label", 1, "device view"}, {"both labels", 2, "Arrange Horizontal"}};
        for (const auto& c : cases) {
            PressAt(canvas, free, Qt::LeftButton); // a click on the free sheet selects nothing
            if (c.count == 1) {
                PressAt(canvas, label, Qt::LeftButton);
            } else if (c.count == 2) {
                RubberBand(canvas, QPoint(50, 50), QPoint(450, 450)); // around both
            }
            ASSERT_EQ(canvas.selection.size(), c.count) << c.selected;

            QMenu* menu = RightClickMenu(canvas, free);
            ASSERT_NE(menu, nullptr) << c.selected;
            const QStringList texts = Texts(*menu);
            menu->close();
            for (const char* entry : {"Add Speaker", "Add Controller/Amps", "Add Group", "Add Primitives"})
                EXPECT_TRUE(texts.contains(entry)) << c.selected << ": no " << entry;
            for (const char* entry : {"device view", "Device Menu", "Move back"})
                EXPECT_FALSE(texts.contains(entry)) << c.selected << ": " << entry;

            // On the selection itself: the menu of what is selected.
            if (c.onSelection) {
                menu = RightClickMenu(canvas, label);
                ASSERT_NE(menu, nullptr) << c.selected;
                EXPECT_TRUE(Texts(*menu).contains(c.onSelection)) << c.selected;
                EXPECT_FALSE(Texts(*menu).contains("Add Group")) << c.selected;
                menu->close();
            }
        }
    });
    EXPECT_EQ(result, 0);
}

TEST_F(DeviceViewSheetUseTest, APastedGroupLiesBesideItsSourceAsAGroupOfItsOwn)
{
    const int result = RunProgram([&](Orvilla3& w) {
        Orvilla3Test1& editor = *w.GetViewEditor();
        ShowEditor(w, editor);
        DGroup* source = AddGroup(editor, QPoint(100, 100));
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(ClickItemsRow(editor, source));
        ASSERT_TRUE(ChooseAfterRightClick(editor.Canvas(), OnObject(*source), "copy"));
        for (int n = 1; n <= 2; ++n) {
            ASSERT_TRUE(ChooseAfterRightClick(editor.Canvas(), OnObject(*source), "paste")) << n;
            ASSERT_EQ(ObjectsOf<DGroup>(editor).size(), static_cast<std::size_t>(n + 1));
            DGroup* copy = ObjectsOf<DGroup>(editor).back();
            EXPECT_EQ(w.System().GetGroupCount(), n + 1) << "a group of its own";
            EXPECT_NE(copy->GetDevId(), source->GetDevId());
            // Each copy a step further right and down, in sight.
            EXPECT_FLOAT_EQ(copy->logicalRect.left, source->logicalRect.left + n * Orvilla3Test1::PasteStep);
            EXPECT_FLOAT_EQ(copy->logicalRect.top, source->logicalRect.top + n * Orvilla3Test1::PasteStep);
            EXPECT_NE(copy->geometry().topLeft(), source->geometry().topLeft());
            ASSERT_EQ(editor.Canvas().selection.size(), 1u);
            EXPECT_EQ(editor.Canvas().selection[0].data(), copy) << "the copy is selected";
            ASSERT_TRUE(ClickItemsRow(editor, source));
        }
    });
    EXPECT_EQ(result, 0);
}

TEST_F(DeviceViewSheetUseTest, RemoveAsksBeforeAGroupLeavesTheSystem)
{
    const int result = RunProgram([&](Orvilla3& w) {
        Orvilla3Test1& editor = *w.GetViewEditor();
        ShowEditor(w, editor);
        DGroup* g = AddGroup(editor, QPoint(100, 100));
        ASSERT_NE(g, nullptr);
        const int id = g->GetDevId();
        const QString question = Orvilla3Test1::kRemoveGroupQuestion.arg("the group \"" + g->GetName() + "\"");
        ASSERT_EQ(w.System().GetGroupCount(), 1);
        for (const bool yes : {false, true}) {
            ASSERT_TRUE(ClickItemsRow(editor, g)) << yes;
            BoxAnswer answer(yes);
            ASSERT_TRUE(ChooseAfterRightClick(editor.Canvas(), OnObject(*g), "remove")) << yes;
            EXPECT_TRUE(answer.answered) << "removed without a question";
            EXPECT_EQ(answer.text, question.toStdString());
            if (!yes) {
                EXPECT_EQ(w.System().GetGroupCount(), 1) << "No keeps the group";
                EXPECT_EQ(editor.FindObjectByDevId(id), g);
            }
        }
        EXPECT_EQ(w.System().GetGroupCount(), 0);
        EXPECT_EQ(editor.FindObjectByDevId(id), nullptr);
    });
    EXPECT_EQ(result, 0);
}

TEST_F(DeviceViewSheetUseTest, ArrangeKeepsTheCaptionsOfNeighboursApart)
{
    const int result = RunProgram([&](Orvilla3& w) {
        Orvilla3Test1& editor = *w.GetViewEditor();
        ShowEditor(w, editor);
        DParentCtrl& canvas = editor.Canvas();
        const QPointF places[] = {{1.0, 1.0}, {1.0, 2.5}, {1.0, 4.0}};
        for (const QPointF& at : places)
            ASSERT_TRUE(ChooseFromAddMenu(editor, (at * canvas.scale).toPoint(), {"Add Controller/Amps", "Vorn24"}));
        const std::vector<CaptionedCtrl*> amps = ObjectsOf<CaptionedCtrl>(editor);
        ASSERT_EQ(amps.size(), 3u);
        for (const char* entry : {"Arrange Horizontal", "Arrange Vertical"}) {
            for (std::size_t i = 0; i < amps.size(); ++i)
                amps[i]->SetPos(places[i]);
            PressAt(canvas, QPoint(900, 900), Qt::LeftButton);
            RubberBand(canvas, QPoint(20, 20), QPoint(600, 600));
            ASSERT_EQ(canvas.selection.size(), 3u) << entry;
            ASSERT_TRUE(ChooseAfterRightClick(canvas, OnObject(*amps[0]), entry)) << entry;
            for (std::size_t i = 0; i < amps.size(); ++i) {
                ASSERT_TRUE(amps[i]->Caption().isVisible()) << entry;
                for (std::size_t j = 0; j < amps.size(); ++j) {
                    if (i == j)
                        continue;
                    const QRect ci = amps[i]->Caption().geometry(), cj = amps[j]->Caption().geometry();
                    EXPECT_FALSE(ci.intersects(cj)) << entry << ": captions " << i << " and " << j;
                    EXPECT_FALSE(ci.intersects(amps[j]->geometry())) << entry << ": caption " << i << " on " << j;
                    EXPECT_FALSE(amps[i]->geometry().intersects(amps[j]->geometry()))
                        << entry << ": " << i << ", " << j;
                }
            }
        }
    });
    EXPECT_EQ(result, 0);
}

TEST_F(DeviceViewSheetUseTest, TheGroupScreensTextsReadOnItsFill)
{
    const int result = RunWithGroup([&](Orvilla3Test1& editor, DGroup& g) {
        ClickToolbar(editor, "Large");
        const QImage image = g.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = image.devicePixelRatio();
        int read = 0;
        for (QLabel* label : g.findChildren<QLabel*>()) {
            // Texts inside a button are drawn on the button's face.
            if (label->text().isEmpty() || !label->isVisible() || qobject_cast<QAbstractButton*>(label->parentWidget()))
                continue;
            const QRect area = QRect(label->mapTo(&g, QPoint(0, 0)), label->size()) & g.rect();
            QColor ink = DGroup::Fill;
            int inked = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = image.pixelColor(QPoint(int(x * ratio), int(y * ratio)));
                    if (c == DGroup::Fill)
                        continue;
                    ++inked;
                    if (ContrastRatio(c, DGroup::Fill) > ContrastRatio(ink, DGroup::Fill))
                        ink = c;
                }
            const std::string text = label->text().toStdString();
            EXPECT_GT(inked, 0) << text << " is not drawn";
            EXPECT_GE(ContrastRatio(ink, DGroup::Fill), kReadableContrast)
                << text << ": " << ink.name().toStdString() << " on " << DGroup::Fill.name().toStdString();
            ++read;
        }
        EXPECT_GE(read, 1) << "the screen shows no text on its fill";
    });
    EXPECT_EQ(result, 0);
}

// The buttons of a group's screen are drawn over the group's fill, which
// shows through their faces: their captions read on the faces as drawn, at
// the zoom the editor opens with and at Large.
TEST_F(DeviceViewSheetUseTest, TheGroupScreensButtonsReadOnTheirFacesOverTheFill)
{
    const int result = RunWithGroup([&](Orvilla3Test1& editor, DGroup& g) {
        for (const char* zoom : {"", "Large"}) {
            if (*zoom)
                ClickToolbar(editor, zoom);
            const QImage image = g.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const qreal ratio = image.devicePixelRatio();
            int read = 0;
            for (QAbstractButton* button : g.findChildren<QAbstractButton*>()) {
                if (!button->isVisible())
                    continue;
                const QRect on(button->mapTo(&g, QPoint(0, 0)), button->size());
                const QRect area =
                    QRectF(QPointF(on.topLeft()) * ratio, QSizeF(on.size()) * ratio).toRect() & image.rect();
                // The face beside the caption, at its height; the caption's ink
                // the colour in the face's middle that stands out most from it.
                const int mid = area.top() + area.height() / 2;
                const QColor face = image.pixelColor(area.left() + std::max(3, area.width() / 12), mid);
                QColor ink = face;
                for (int y = area.top() + area.height() / 4; y <= area.bottom() - area.height() / 4; ++y)
                    for (int x = area.left() + area.width() / 4; x <= area.right() - area.width() / 4; ++x)
                        if (const QColor c = image.pixelColor(x, y); ContrastRatio(c, face) > ContrastRatio(ink, face))
                            ink = c;
                EXPECT_GE(ContrastRatio(ink, face), kReadableContrast)
                    << (*zoom ? zoom : "as opened") << ": the button at " << on.x() << "," << on.y() << " draws "
                    << ink.name().toStdString() << " on " << face.name().toStdString();
                ++read;
            }
            EXPECT_GE(read, 2) << "the screen shows too few buttons";
        }
    });
    EXPECT_EQ(result, 0);
}

// The drop lists of a group's screen show their choice whole at every zoom:
// the box is scaled with the sheet, so its text must be too.
TEST_F(DeviceViewSheetUseTest, TheGroupScreensDropListsShowTheirChoiceWholeAtEveryZoom)
{
    const int result = RunWithGroup([&](Orvilla3Test1& editor, DGroup& g) {
        for (const char* zoom : {"", "Large", "Normal"}) {
            if (*zoom)
                ClickToolbar(editor, zoom);
            textfit::Finder fit;
            int lists = 0;
            for (QComboBox* box : g.findChildren<QComboBox*>())
                if (box->isVisible() && !box->currentText().isEmpty()) {
                    fit.DropList(*box);
                    ++lists;
                }
            EXPECT_GE(lists, 1) << "the screen shows no drop list";
            for (const std::string& cut : fit.found)
                ADD_FAILURE() << (*zoom ? zoom : "as opened") << ": " << cut;
        }
    });
    EXPECT_EQ(result, 0);
}

TEST_F(DeviceViewSheetUseTest, AfterAMergeThePropertyPaneShowsTheDeviceTheDeviceListSelects)
{
    constexpr const char* kAt = "127.1.94.2";
    ASSERT_TRUE(StartDevices({{kAt, 112}}));
    const int result = RunProgram([&](Orvilla3& w) {
        Orvilla3Test1& editor = *w.GetViewEditor();
        ShowEditor(w, editor);
        ASSERT_TRUE(ConnectDevices(w));
        const int real = DeviceAt(w, kAt)->GetDevId();
        // The planned device of the found one's type, placed from the sheet's menu.
        ASSERT_TRUE(ChooseFromAddMenu(editor, QPoint(60, 300),
                                      {"Add Controller/Amps", w.System().FindDevice(real)->GetInfo().DevName}));
        DCtrl* planned = editor.objects.back();
        ASSERT_NE(planned, nullptr);
        const int plannedId = planned->GetDevId();
        ASSERT_FALSE(w.System().FindDevice(plannedId)->IsRealDevice());
        ASSERT_TRUE(editor.Canvas().visibleRegion().contains(OnObject(*planned)));
        PressAt(editor.Canvas(), OnObject(*planned), Qt::LeftButton);
        PropertiesWindow& pane = editor.PropsWindow();
        ASSERT_GE(pane.FindRow("Merge Device"), 0);
        QTest::mouseClick(RowEditor<QPushButton>(pane, "Merge Device"), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return w.IsMergerOpen() && w.GetMerger() && w.GetMerger()->isVisible(); }));
        MergerC& m = *w.GetMerger();
        QTableWidget& v = *m.virtualtab;
        QTableWidget& p = *m.physicaltab;
        auto rowOf = [](QTableWidget& g, int devId) {
            for (int r = 0; r < g.rowCount(); ++r)
                if (g.item(r, MergerC::COL_DEVID)->data(Qt::EditRole).toInt() == devId)
                    return r;
            return -1;
        };
        const int vr = rowOf(v, plannedId), pr = rowOf(p, real);
        ASSERT_GE(vr, 0);
        ASSERT_GE(pr, 0);
        QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, v.visualItemRect(v.item(vr, MergerC::COL_INDEX)).center());
        QTest::mouseClick(qobject_cast<QPushButton*>(p.cellWidget(pr, MergerC::COL_BUTTON)), Qt::LeftButton);
        QTest::mouseClick(m.merge, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] {
            return !w.System().IsMergeRunning() && w.System().FindDevice(plannedId) == nullptr;
        })) << "the planned device was not merged";
        ReceiveConfigC& r = w.SystemOps().GetReceiveConfig();
        if (WaitUntil([&] { return r.ok->isVisible(); }))
            QTest::mouseClick(r.ok, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return !w.IsMouseIgnored(); }));

        // The device the plan went onto, as the sheet shows it selected.
        DCtrl* merged = editor.FindObjectByDevId(real);
        ASSERT_NE(merged, nullptr) << "the found device has no object on the sheet";
        const auto shows = [&] {
            const DParentCtrl::Selection& sel = editor.Canvas().selection;
            std::vector<DCtrl*> selected, shown;
            for (const QPointer<DCtrl>& o : sel)
                if (o)
                    selected.push_back(o);
            for (const QPointer<DCtrl>& o : pane.Shown())
                if (o)
                    shown.push_back(o);
            return selected == shown;
        };
        EXPECT_TRUE(WaitUntil(shows)) << "the pane and the sheet disagree on what is selected";
        // Nothing selected on the sheet (the pane shows the sheet), then the
        // device chosen in the device list: the sheet selects its object, and
        // the pane shows it.
        PressAt(editor.Canvas(), editor.Canvas().visibleRegion().boundingRect().bottomRight() - QPoint(20, 20),
                Qt::LeftButton);
        ASSERT_TRUE(editor.Canvas().selection.empty());
        ASSERT_NE(pane.FindRow("Sheet Width"), -1);
        DeviceCtrl* tile = nullptr;
        for (DeviceCtrl* t : w.GetDevicePanes()->DeviceTree()->findChildren<DeviceCtrl*>())
            if (t->GetDevId() == real)
                tile = t;
        ASSERT_NE(tile, nullptr);
        QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(30, 8));
        EXPECT_TRUE(WaitUntil(shows));
        ASSERT_EQ(editor.Canvas().selection.size(), 1u);
        EXPECT_EQ(editor.Canvas().selection[0].data(), merged);
        EXPECT_NE(pane.FindRow("Type"), -1) << "the pane shows the sheet, not the device";
        EXPECT_EQ(pane.FindRow("Sheet Width"), -1);
    });
    EXPECT_EQ(result, 0);
}

// Pictures of the editor with a group and three amplifiers: as placed, after
// zooming in and out, after Arrange; taken when VELTANO_SHOT_DIR names a
// folder (best under a virtual display with a window manager).
TEST_F(DeviceViewSheetUseTest, ShotsOfTheEditorZoomedAndArrangedWhenAsked)
{
    const char* dir = std::getenv("VELTANO_SHOT_DIR");
    if (!dir || !*dir)
        GTEST_SKIP() << "VELTANO_SHOT_DIR names no folder";
    const std::string prefix =
        std::string(dir) + "/editor-" + (std::getenv("VELTANO_SHOT_TAG") ? std::getenv("VELTANO_SHOT_TAG") : "");
    RunProgram([&](Orvilla3& w) {
        Orvilla3Test1& editor = *w.GetViewEditor();
        ShowEditor(w, editor);
        DParentCtrl& canvas = editor.Canvas();
        DGroup* g = AddGroup(editor, QPoint(50, 250));
        ASSERT_NE(g, nullptr);
        for (const QPointF at : {QPointF(0.5, 0.5), QPointF(0.5, 1.2), QPointF(0.5, 1.9)})
            ASSERT_TRUE(ChooseFromAddMenu(editor, (at * canvas.scale).toPoint(), {"Add Controller/Amps", "Vorn24"}));
        auto shot = [&](const char* what) {
            ReadyForShot(&w);
            EXPECT_TRUE(w.grab().save(QString::fromStdString(prefix + what + ".png"), "PNG")) << what;
        };
        shot("group");
        ClickToolbar(editor, "Large");
        shot("large");
        for (int turn = 0; turn < 4; ++turn) {
            ClickToolbar(editor, "Large");
            ClickToolbar(editor, "Normal");
            Wheel(canvas, 120);
            Wheel(canvas, -120);
        }
        shot("zoomed");
        PressAt(canvas, QPoint(900, 900), Qt::LeftButton);
        RubberBand(canvas, QPoint(20, 20), QPoint(200, 230));
        if (canvas.selection.size() == 3)
            ChooseAfterRightClick(canvas, OnObject(*canvas.selection[0]), "Arrange Horizontal");
        shot("arranged");
    });
}

} // namespace sheetuse
} // namespace program
