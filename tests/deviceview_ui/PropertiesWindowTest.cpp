// The device view editor's property pane: the rows it shows for the objects
// selected on the sheet or for the sheet itself, what a change in a row does
// to its targets, which numbers its fields take, and the editors it owns.
#include "ViewObjects.h"

#include "devices/GroupInfoGui.h"
#include "deviceview/ViewScale.h"
#include "deviceview/ui/AmpCtrl.h"
#include "deviceview/ui/BeschriftungCtrl.h"
#include "deviceview/ui/BildCtrl.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "deviceview/ui/PropertiesWindow.h"
#include "model/CDispatchBase.h"
#include "model/ObjectList.h"
#include "system/GroupCommandParam.h"

#include "controls/DiagramColorButton.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int REAL = 31;
constexpr int VIRTUAL = 32;

class Properties : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetViewScale(100.0f);
        for (int id : {REAL, VIRTUAL})
            dispatch.SetObjectList(id, std::make_unique<ObjectList>());
        editor = std::make_unique<Orvilla3Test1>(&dispatch);
        ViewEditorCallbacks& cb = editor->callbacks;
        cb.WhenCommand = [this](int command, int devId, void* data, int* result) {
            calls.push_back("command " + std::to_string(command) + " " + std::to_string(devId));
            *result = 0;
            if (command == 4)
                *static_cast<int*>(data) = devId == VIRTUAL ? 12 : 8;
        };
        cb.WhenCheckGrouping = [this](int devId, const _GroupInfoGui&, std::vector<_GROUPSTATE>& s) {
            s = states[devId];
            return 0;
        };
        cb.WhenGroupCommand = [this](int command, _GROUP_COMMAND_PARAM& p) {
            calls.push_back("group " + std::to_string(command) + " " + std::to_string(p.id) + " " +
                            std::to_string(p.channel));
            p.result = 0;
        };
        cb.WhenOpenMerger = [this](int id) { calls.push_back("merger " + std::to_string(id)); };
        editor->resize(1400, 1000);
        editor->show();
    }
    void TearDown() override
    {
        editor.reset();
        SetGroupTemplate(_GroupInfoGui{});
        SetViewScale(100.0f);
    }

    PropertiesWindow& Pane() { return editor->PropsWindow(); }
    void Select(std::vector<DCtrl*> list)
    {
        DParentCtrl::Selection s(list.begin(), list.end());
        editor->Canvas().SelectObjects(&s);
    }
    QStringList Labels()
    {
        QStringList out;
        for (int r = 0; r < Pane().Grid().rowCount(); ++r)
            out << Pane().Grid().item(r, PropertiesWindow::COL_TYPE)->text();
        return out;
    }
    template <class T> T* Editor(const QString& label)
    {
        const int row = Pane().FindRow(label);
        EXPECT_GE(row, 0) << label.toStdString();
        return row < 0 ? nullptr : dynamic_cast<T*>(Pane().EditorAt(row));
    }
    QVariant Shown(const QString& label)
    {
        const int row = Pane().FindRow(label);
        return row < 0 ? QVariant() : Pane().Grid().item(row, PropertiesWindow::COL_VALUE)->data(Qt::UserRole);
    }
    // Typed into a field as the user does, then Return.
    static void Type(QAbstractSpinBox* field, const QString& text)
    {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // A click on a check box's indicator (the box has no text; the rest of
    // its cell is no part of it).
    static void Click(QCheckBox* box)
    {
        ASSERT_NE(box, nullptr);
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
    }
    AmpCtrl* Amp(int devId, QPointF at)
    {
        QImage picture(300, 100, QImage::Format_ARGB32);
        picture.fill(Qt::darkBlue);
        auto* amp = new AmpCtrl(&dispatch, picture, 0);
        amp->SetPos(at);
        amp->SetDevId(devId);
        editor->AddObject(amp);
        return amp;
    }

    CDispatchBase dispatch;
    std::unique_ptr<Orvilla3Test1> editor;
    std::map<int, std::vector<_GROUPSTATE>> states;
    std::vector<std::string> calls;
};

} // namespace

TEST_F(Properties, OneTextLabelShowsItsRowsAndChangesItAtOnce)
{
    auto* label = static_cast<BeschriftungCtrl*>(editor->AddTextCtrl(QPointF(1, 2)));
    Select({label});
    EXPECT_EQ(Labels(), QStringList({"Type", "TypeName", "Name", "Left", "Top", "Lock", "Show Name", "Signaling",
                                     "Width", "Height", "Text Size", "Text Color", "Back Color", "Transparent",
                                     "Frame Size", "Frame Color", "Align H", "Align V"}));
    EXPECT_EQ(Shown("Type").toString(), "TextCtrl");
    EXPECT_EQ(Pane().Grid().item(0, PropertiesWindow::COL_VALUE)->text(), "TextCtrl");
    EXPECT_EQ(Shown("Name").toString(), "Static Text Ctrl");
    EXPECT_DOUBLE_EQ(Shown("Left").toDouble(), 1.0);
    EXPECT_NEAR(Shown("Height").toDouble(), 0.8, 1e-6);
    // Only rows with an editor made for them hand it back to the window.
    for (const char* shared : {"Type", "TypeName", "Lock", "Transparent"})
        EXPECT_FALSE(
            Pane().Grid().item(Pane().FindRow(shared), PropertiesWindow::COL_DELETE)->data(Qt::DisplayRole).toBool())
            << shared;
    EXPECT_TRUE(
        Pane().Grid().item(Pane().FindRow("Left"), PropertiesWindow::COL_DELETE)->data(Qt::DisplayRole).toBool());
    EXPECT_EQ(Pane().EditorAt(Pane().FindRow("Type")), nullptr);

    // "Align H": Left, Center, Right store 1, 2, 3.
    auto* align = Editor<QComboBox>("Align H");
    ASSERT_NE(align, nullptr);
    EXPECT_EQ(align->count(), 3);
    EXPECT_EQ(align->itemText(0), "Left");
    EXPECT_EQ(align->itemText(2), "Right");
    EXPECT_EQ(align->currentText(), "Right"); // the label's own
    align->setFocus();
    QTest::keyClick(align, Qt::Key_Up);
    EXPECT_EQ(label->GetAlignH(), 2);
    QTest::keyClick(align, Qt::Key_Up);
    EXPECT_EQ(label->GetAlignH(), 1);

    // The name, the width (keeping the height), the check boxes.
    auto* name = Editor<QLineEdit>("Name");
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Stage left");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(label->GetName(), "Stage left");
    Type(Editor<QAbstractSpinBox>("Width"), "1.5");
    EXPECT_FLOAT_EQ(label->logicalRect.Width(), 1.5f);
    EXPECT_NEAR(label->logicalRect.Height(), 0.8f, 1e-6);
    EXPECT_EQ(label->width(), 150);
    Click(Editor<QCheckBox>("Transparent"));
    EXPECT_TRUE(label->IsTransparent());
    Click(Editor<QCheckBox>("Lock"));
    EXPECT_TRUE(label->IsLocked());
    // The rows are not built again after a change: the same editors stay.
    EXPECT_EQ(Pane().EditorAt(Pane().FindRow("Align H")), align);

    // A colour chosen in the chooser.
    QTimer::singleShot(0, [] {
        auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        chooser->setCurrentColor(QColor(200, 10, 20));
        chooser->accept();
    });
    QTest::mouseClick(Editor<DiagramColorButton>("Text Color"), Qt::LeftButton);
    EXPECT_EQ(label->GetTextColor(), QColor(200, 10, 20));
}

TEST_F(Properties, FieldsTakeNumbersInTheirRangeAndIgnoreEmptyOrOtherEntries)
{
    auto* label = static_cast<BeschriftungCtrl*>(editor->AddTextCtrl(QPointF(1, 2)));
    Select({label});
    const struct {
        const char* row;
        const char* typed;
        double held;       // what the object has after it
        const char* shown; // what the field shows: the value in force
    } cases[] = {
        {"Left", "10", 10, "10"},
        {"Left", "10.5", 10, "10"},
        {"Left", "", 10, "10"},
        {"Left", "0", 0, "0"},
        {"Left", "2.25", 2.25, "2.25"},
        {"Top", "55.5", 55.5, "55.5"},
        {"Top", "0", 0, "0"},
        {"Top", "", 0, "0"},
        // The field takes 100; the label itself keeps sizes below it.
        {"Text Size", "100", 15, "100"},
        {"Text Size", "0", 15, "100"},
        {"Text Size", "20", 20, "20"},
        {"Text Size", "", 20, "20"},
        {"Frame Size", "0", 0, "0"},
        {"Frame Size", "11", 0, "0"},
        {"Frame Size", "10", 10, "10"},
        {"Width", "", 3, "3"},
    };
    auto held = [label](const std::string& row) -> double {
        if (row == "Left")
            return label->logicalRect.left;
        if (row == "Top")
            return label->logicalRect.top;
        if (row == "Width")
            return label->logicalRect.Width();
        if (row == "Text Size")
            return label->GetTextSize();
        return label->GetFrameSize();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " '" + c.typed + "'");
        auto* field = Editor<QDoubleSpinBox>(c.row);
        Type(field, c.typed);
        EXPECT_NEAR(held(c.row), c.held, 1e-5);
        EXPECT_EQ(field->text(), c.shown);
    }
    // Passing through a field changes nothing.
    label->SetPos(QPointF(7.25, 1));
    auto* left = Editor<QDoubleSpinBox>("Left");
    left->setFocus();
    Editor<QLineEdit>("Name")->setFocus();
    EXPECT_FLOAT_EQ(label->logicalRect.left, 7.25f);
}

TEST_F(Properties, SeveralObjectsShowTheRowsTheirEntriesOfferTogether)
{
    DCtrl* label = editor->AddTextCtrl(QPointF(1, 2));
    DCtrl* picture = editor->AddBitmapCtrl(QPointF(4, 5));
    DCtrl* second = editor->AddTextCtrl(QPointF(6, 7));
    Select({label, picture});
    EXPECT_EQ(Labels(), QStringList({"Left", "Top", "Lock", "Show Name", "Signaling"}));
    Type(Editor<QAbstractSpinBox>("Left"), "2.5");
    EXPECT_FLOAT_EQ(label->logicalRect.left, 2.5f);
    EXPECT_FLOAT_EQ(picture->logicalRect.left, 2.5f);
    EXPECT_FLOAT_EQ(label->logicalRect.top, 2.0f);
    EXPECT_FLOAT_EQ(picture->logicalRect.top, 5.0f);
    EXPECT_EQ(*editor->Canvas().GroupFrame().GetRect(), editor->Canvas().SelectionRect(editor->Canvas().selection))
        << "the selection's frame follows";
    Click(Editor<QCheckBox>("Lock"));
    EXPECT_TRUE(label->IsLocked() && picture->IsLocked());

    // Two labels: no width, height or name (offered alone only).
    Select({label, second});
    EXPECT_EQ(Labels(), QStringList({"Left", "Top", "Lock", "Show Name", "Signaling"}));
    // One picture: its name (the item list follows), its file, for that
    // picture only; an empty file name is ignored.
    Select({picture});
    auto* name = Editor<QLineEdit>("Name");
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Logo");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(picture->GetName(), "Logo");
    EXPECT_EQ(editor->ItemsGrid().item(1, 3)->text(), "Logo");
    ASSERT_GE(Pane().FindRow("Filename"), 0);
    const std::filesystem::path file = testing::TempDir() + "/props_picture.png";
    QImage img(40, 20, QImage::Format_ARGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(QString::fromStdString(file.string())));
    auto* edit = Pane().EditorAt(Pane().FindRow("Filename"))->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    for (const QString& typed : {QString::fromStdString(file.string()), QString()}) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    EXPECT_EQ(picture->GetFilename().toStdString(), file.string());
    EXPECT_EQ(static_cast<BildCtrl*>(picture)->picture.size(), QSize(40, 20));
}

TEST_F(Properties, DeviceObjectsOfferGroupChannelsClearingAndMergingOfVirtualDevices)
{
    AmpCtrl* real = Amp(REAL, QPointF(1, 1));
    AmpCtrl* virt = Amp(VIRTUAL, QPointF(1, 3));
    states[REAL] = {GROUPSTATE_CAN_JOIN, GROUPSTATE_CANNOT_JOIN, GROUPSTATE_MEMBER, GROUPSTATE_CANNOT_JOIN};
    states[VIRTUAL] = {GROUPSTATE_CAN_JOIN, GROUPSTATE_CANNOT_JOIN, GROUPSTATE_CAN_JOIN, GROUPSTATE_CAN_JOIN};

    // Alone: merging only for the virtual device; "Edit" for both.
    Select({real});
    EXPECT_EQ(Pane().FindRow("Merge Device"), -1);
    EXPECT_GE(Pane().FindRow("Edit"), 0);
    Select({virt});
    ASSERT_GE(Pane().FindRow("Merge Device"), 0);
    calls.clear();
    QTest::mouseClick(Editor<QPushButton>("Merge Device"), Qt::LeftButton);
    EXPECT_TRUE(calls.empty()) << "the merger opens after the click";
    QApplication::processEvents();
    EXPECT_EQ(calls, std::vector<std::string>{"merger " + std::to_string(VIRTUAL)});
    calls.clear();
    QTest::mouseClick(Editor<QPushButton>("Edit"), Qt::LeftButton);
    EXPECT_EQ(calls, std::vector<std::string>{"command 5 " + std::to_string(VIRTUAL)});

    // Together, outside grouping mode: clearing their groups, no channels.
    Select({real, virt});
    EXPECT_EQ(Labels(), QStringList({"Left", "Top", "Lock", "Show Name", "Signaling", "Clear Group"}));

    // In grouping mode with a one-channel template: channels 0 and 2, and
    // channel 2, on which they disagree, shows neither state.
    auto* modeObject = new TestBox(LogicalRect{8, 9, 8, 9});
    editor->AddObject(modeObject);
    editor->Canvas().SetMode(1, modeObject);
    _GroupInfoGui oneChannel;
    oneChannel.Mode = 0x71;
    SetGroupTemplate(oneChannel);
    Select({real, virt});
    EXPECT_EQ(Labels(), QStringList({"Left", "Top", "Lock", "Show Name", "Signaling", "Clear Group", "Add Group CH0",
                                     "Add Group CH2"}));
    auto* ch0 = Pane().EditorAt(Pane().FindRow("Add Group CH0"));
    auto* ch2 = Pane().EditorAt(Pane().FindRow("Add Group CH2"));
    ASSERT_TRUE(ch0 && ch2);
    for (QRadioButton* b : ch2->findChildren<QRadioButton*>())
        EXPECT_FALSE(b->isChecked()) << b->text().toStdString();
    QRadioButton* on = nullptr;
    for (QRadioButton* b : ch0->findChildren<QRadioButton*>()) {
        EXPECT_EQ(b->isChecked(), b->text() == "Off");
        if (b->text() == "On")
            on = b;
    }
    ASSERT_NE(on, nullptr);
    calls.clear();
    QTest::mouseClick(on, Qt::LeftButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"group 0 " + std::to_string(REAL) + " 0",
                                               "group 0 " + std::to_string(VIRTUAL) + " 0"}));
    // A template of four channels: the whole device joins, one row.
    _GroupInfoGui fourChannels;
    fourChannels.Mode = 0x74;
    SetGroupTemplate(fourChannels);
    Select({real});
    EXPECT_GE(Pane().FindRow("Add Group CH0"), 0);
    EXPECT_EQ(Pane().FindRow("Add Group CH2"), -1);
    // Leaving grouping mode takes the channel rows away.
    editor->Canvas().SetMode(0, nullptr);
    EXPECT_EQ(Pane().FindRow("Add Group CH0"), -1);
}

TEST_F(Properties, NothingSelectedShowsTheSheetWhichRefusesSizesAndStepsItCannotDraw)
{
    Select({});
    EXPECT_EQ(Labels(), QStringList({"Sheet Width", "Sheet Height", "Show Grid", "Grid Color", "Back Color", "Grid-X",
                                     "Grid-Y"}));
    DParentCtrl& sheet = editor->Canvas();
    const struct {
        const char* row;
        const char* typed;
        double width, gridX, gridY;
    } cases[] = {
        {"Sheet Width", "20", 20, 1, 1}, {"Sheet Width", "", 20, 1, 1}, {"Sheet Width", "0", 20, 1, 1},
        {"Sheet Width", "-3", 20, 1, 1}, {"Grid-X", "0.5", 20, 0.5, 1}, {"Grid-X", "", 20, 0.5, 1},
        {"Grid-X", "0", 20, 0.5, 1},     {"Grid-Y", "-1", 20, 0.5, 1},  {"Grid-Y", "2", 20, 0.5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " '" + c.typed + "'");
        Type(Editor<QAbstractSpinBox>(c.row), c.typed);
        EXPECT_DOUBLE_EQ(sheet.sheetWidth, c.width);
        EXPECT_FLOAT_EQ(sheet.gridX, static_cast<float>(c.gridX));
        EXPECT_FLOAT_EQ(sheet.gridY, static_cast<float>(c.gridY));
    }
    EXPECT_EQ(sheet.width(), 2000);
    EXPECT_EQ(Editor<QDoubleSpinBox>("Grid-X")->text(), "0.5");
    // The sheet refuses such values from any caller.
    for (int op : {1, 3, 11, 13})
        for (double v : {0.0, -1.0, std::nan("")})
            editor->OnSheetCommand(op, 0, v, nullptr);
    EXPECT_DOUBLE_EQ(sheet.sheetWidth, 20);
    EXPECT_DOUBLE_EQ(sheet.sheetHeight, 10);
    EXPECT_FLOAT_EQ(sheet.gridX, 0.5f);
    EXPECT_FLOAT_EQ(sheet.gridY, 2.0f);

    Click(Editor<QCheckBox>("Show Grid"));
    EXPECT_FALSE(sheet.showGrid);
    QTimer::singleShot(0, [] {
        auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        chooser->setCurrentColor(QColor(1, 2, 3));
        chooser->accept();
    });
    QTest::mouseClick(Editor<DiagramColorButton>("Back Color"), Qt::LeftButton);
    EXPECT_EQ(sheet.backColor, QColor(1, 2, 3));

    // A pane whose editor does not answer: only the colours, black and white.
    PropertiesWindow alone;
    alone.SetObjects(nullptr);
    ASSERT_EQ(alone.Grid().rowCount(), 2);
    EXPECT_EQ(alone.Grid().item(0, PropertiesWindow::COL_TYPE)->text(), "Grid Color");
    EXPECT_EQ(alone.Grid().item(0, PropertiesWindow::COL_VALUE)->data(Qt::UserRole).value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(alone.Grid().item(1, PropertiesWindow::COL_VALUE)->data(Qt::UserRole).value<QColor>(), QColor(Qt::white));
}

TEST_F(Properties, RefillingDestroysEachRowEditorOnceAndKeepsTheWindowsOwnOptions)
{
    DCtrl* label = editor->AddTextCtrl(QPointF(1, 2));
    Select({label});
    std::map<QObject*, int> destroyed;
    std::vector<QPointer<QWidget>> owned;
    QWidget* lock = Pane().EditorAt(Pane().FindRow("Lock"));
    QWidget* transparent = Pane().EditorAt(Pane().FindRow("Transparent"));
    ASSERT_TRUE(lock && transparent);
    for (int r = 0; r < Pane().Grid().rowCount(); ++r) {
        QWidget* e = Pane().EditorAt(r);
        if (!e || e == lock || e == transparent)
            continue;
        owned.emplace_back(e);
        QObject::connect(e, &QObject::destroyed, [&destroyed, e] { ++destroyed[e]; });
    }
    EXPECT_EQ(owned.size(), 14u);
    const auto flush = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };

    Select({label});
    flush();
    EXPECT_EQ(destroyed.size(), owned.size());
    for (const auto& [e, n] : destroyed)
        EXPECT_EQ(n, 1);
    for (const QPointer<QWidget>& e : owned)
        EXPECT_TRUE(e.isNull());
    EXPECT_EQ(Pane().EditorAt(Pane().FindRow("Lock")), lock) << "the same lock box, in the new row";
    EXPECT_EQ(Pane().EditorAt(Pane().FindRow("Transparent")), transparent);

    // The sheet, then the label again: the boxes survive every refill.
    Select({});
    QWidget* grid = Pane().EditorAt(Pane().FindRow("Show Grid"));
    Select({label});
    Select({});
    flush();
    EXPECT_EQ(Pane().EditorAt(Pane().FindRow("Show Grid")), grid);
    for (const auto& [e, n] : destroyed)
        EXPECT_EQ(n, 1);
    EXPECT_EQ(Pane().findChildren<QCheckBox*>("LockOption").size(), 1);
}

TEST_F(Properties, PositionsFollowADragAndAGoneObjectLeavesTheSheetShown)
{
    DCtrl* label = editor->AddTextCtrl(QPointF(1, 2));
    Select({label});
    QPointer<QWidget> left = Pane().EditorAt(Pane().FindRow("Left"));
    viewtest::Drag(&label->Frame(), {150, 230}, {190, 260}, Qt::AltModifier);
    ASSERT_FLOAT_EQ(label->logicalRect.left, 1.4f);
    QApplication::processEvents();
    EXPECT_NEAR(Shown("Left").toDouble(), 1.4, 1e-6);
    EXPECT_NEAR(Shown("Top").toDouble(), 2.3, 1e-6);
    EXPECT_EQ(Editor<QDoubleSpinBox>("Top")->text(), "2.3");

    // The object goes while its rows are shown: a late change reaches
    // nothing, and the pane turns to the sheet.
    const int leftRow = Pane().FindRow("Left");
    editor->RemoveSelected(1);
    Pane().OnChange(leftRow);
    QApplication::processEvents();
    EXPECT_EQ(Labels().value(0), "Sheet Width");
}
