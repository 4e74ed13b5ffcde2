// The library editor window: its tabs and controls, the device-type lists it
// is given, the slot tables built for the selected type, the library head
// fields, and the question before a change of type discards filled slots.

#include "library/ui/LibraryDialogC.h"
#include "library/ui/LibrarySlotTable.h"

#include "foundation/CryptClass2.h"
#include "model/ObjectXml.h"

#include "InstalledTemplates.h"
#include "TestDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

const std::string kKey = "VEXMORNVeltano Sample";
constexpr int kBig = 120;   // 24 presets; given 8 speakers here
constexpr int kSmall = 121; // a copy given 4 presets and 2 speakers
const std::string kBigName = "Vorn44-SP";
const std::string kSmallName = "Small-121";

class LibraryDialogCTest : public ::testing::Test {
protected:
    LibraryDialogCTest() : dir(FreshTestDir("libdlg"))
    {
        AddTemplate(kBig, kBigName, 24, 8);
        AddTemplate(kSmall, kSmallName, 4, 2);
        dialog = std::make_unique<LibraryDialogC>(Context(),
                                                  [this](const std::string& t, int, int) { status.push_back(t); });
    }
    void AddTemplate(int type, const std::string& name, int presets, int speakers)
    {
        auto list = std::make_unique<ObjectList>(*TemplateLists().Find(kBig));
        list->type = type;
        list->name = name;
        list->FindT<int>(ObjectKey::Make(5, 4))->data = {presets};
        list->FindT<int>(ObjectKey::Make(5, 5))->data = {speakers};
        templates.Add(static_cast<uint32_t>(type), std::move(list));
    }
    LibraryContext Context()
    {
        LibraryContext c;
        c.isDebugMode = [] { return false; };
        c.isManufacturerMode = [] { return false; };
        c.fileKey = [] { return kKey; };
        c.programFolder = [this] { return dir; };
        c.templates = [this] { return &templates; };
        return c;
    }
    LibraryTypeLists BothTypes() const
    {
        LibraryTypeLists lists;
        lists.preset = {{kBig, kBigName}, {kSmall, kSmallName}};
        lists.speaker = {{kBig, kBigName}, {kSmall, kSmallName}};
        return lists;
    }
    // An enciphered preset file of the type.
    fs::path PresetFile(const std::string& name, int type)
    {
        ObjectList list = *templates.Find(static_cast<uint32_t>(type));
        std::string enc;
        CryptClass2::CryptData(enc, WriteObjectList(list, 0x120, false, false), kKey);
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << enc;
        return p;
    }
    // The "#" and "Name" cells of a tab's slot table, as shown.
    std::vector<std::pair<std::string, std::string>> Rows(int kind)
    {
        LibrarySlotTable* t = dialog->Tab(kind).ac;
        std::vector<std::pair<std::string, std::string>> rows;
        for (int r = 0; r < t->rowCount(); ++r) {
            auto* name = qobject_cast<QLineEdit*>(t->cellWidget(r, LibrarySlotTable::COL_NAME));
            rows.emplace_back(t->item(r, LibrarySlotTable::COL_NUMBER)->text().toStdString(),
                              name ? name->text().toStdString() : "?");
        }
        return rows;
    }
    static std::vector<std::pair<std::string, std::string>> Expected(std::vector<std::string> labels,
                                                                     const std::string& name = "empty")
    {
        std::vector<std::pair<std::string, std::string>> rows;
        for (auto& l : labels)
            rows.emplace_back(l, name);
        return rows;
    }
    static std::vector<std::string> Numbers(int first, int last)
    {
        std::vector<std::string> out;
        for (int i = first; i <= last; ++i)
            out.push_back(std::to_string(i));
        return out;
    }
    // Answers the next message box with the button of that text; the texts seen.
    void AnswerNextBox(const QString& button)
    {
        QTimer::singleShot(0, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                ADD_FAILURE() << "no question was asked";
                return;
            }
            questions.push_back(box->text().toStdString());
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button)
                    b->click();
        });
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    fs::path dir;
    DeviceObjectMap templates;
    std::vector<std::string> status, questions;
    std::unique_ptr<LibraryDialogC> dialog;
};

TEST_F(LibraryDialogCTest, BuildsBothTabsWithTheirControlsAndNoRowMoving)
{
    EXPECT_EQ(dialog->windowTitle(), "Edit Library");
    QTabWidget* tabs = dialog->GetTabs();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Preset");
    EXPECT_EQ(tabs->tabText(1), "Speaker");

    struct Ctl {
        int kind;
        const char* name;
        const char* text; // nullptr: the tab has no such button
    };
    const Ctl buttons[] = {
        {LIB_PRESET, "load", "Load"},
        {LIB_PRESET, "clear", "Clear"},
        {LIB_PRESET, "store", "Store"},
        {LIB_PRESET, "storedef", "StoreAsDefault"},
        {LIB_PRESET, "rebuild", "Rebuild"},
        {LIB_PRESET, "LoadDefaultPreset", "Load Default Preset"},
        {LIB_PRESET, "ok", "Close"},
        {LIB_SPEAKER, "load", "Load"},
        {LIB_SPEAKER, "clear", "Clear"},
        {LIB_SPEAKER, "store", "Store"},
        {LIB_SPEAKER, "LoadDefaultSpeaker", "Load Default Speaker"},
        {LIB_SPEAKER, "ok", "Close"},
        {LIB_SPEAKER, "storedef", nullptr},
        {LIB_SPEAKER, "rebuild", nullptr},
    };
    for (const Ctl& c : buttons) {
        SCOPED_TRACE(std::string(c.name) + " on tab " + std::to_string(c.kind));
        auto* b = dialog->Tab(c.kind).page->findChild<QPushButton*>(c.name);
        if (!c.text) {
            EXPECT_EQ(b, nullptr);
            continue;
        }
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), c.text);
    }
    EXPECT_EQ(dialog->Tab(LIB_PRESET).storedef->toolTip(), "stores library as default library");

    for (int kind : {LIB_PRESET, LIB_SPEAKER}) {
        SCOPED_TRACE(kind);
        const LibraryDialogC::TabCtrls& t = dialog->Tab(kind);
        EXPECT_EQ(t.title->text(), "libname");
        EXPECT_EQ(t.title->maxLength(), 14);
        EXPECT_EQ(t.version->value(), 0);
        EXPECT_EQ(t.version->minimum(), 0);
        EXPECT_EQ(t.version->maximum(), 99);
        EXPECT_TRUE(t.actversion->text().isEmpty());
        // Only the type name shows.
        EXPECT_TRUE(t.model->isColumnHidden(0));
        // Rows keep their place: moving them would part them from the
        // library entries that the store pairs with them by position.
        EXPECT_EQ(t.ac->dragDropMode(), QAbstractItemView::DropOnly);
        EXPECT_FALSE(t.ac->verticalHeader()->sectionsMovable());
        EXPECT_EQ(t.ac->contextMenuPolicy(), Qt::DefaultContextMenu);
    }
    // Without device types: one preset row "STP", no speaker rows.
    EXPECT_EQ(Rows(LIB_PRESET), Expected({"STP"}));
    EXPECT_TRUE(Rows(LIB_SPEAKER).empty());
}

TEST_F(LibraryDialogCTest, TheFirstTypeOfEachListBuildsItsSlotTables)
{
    dialog->InitLibrary(BothTypes());
    for (int kind : {LIB_PRESET, LIB_SPEAKER}) {
        QTableWidget* model = dialog->Tab(kind).model;
        ASSERT_EQ(model->rowCount(), 2);
        EXPECT_EQ(model->item(0, 1)->text().toStdString(), kBigName);
        EXPECT_EQ(model->item(1, 1)->text().toStdString(), kSmallName);
        EXPECT_EQ(model->currentRow(), 0);
    }
    std::vector<std::string> presets{"STP"};
    for (auto& n : Numbers(1, 24))
        presets.push_back(n);
    EXPECT_EQ(Rows(LIB_PRESET), Expected(presets));
    EXPECT_EQ(Rows(LIB_SPEAKER), Expected(Numbers(25, 32)));

    // The lists are filled once per run.
    LibraryTypeLists other;
    other.preset = {{kSmall, kSmallName}};
    dialog->InitLibrary(other);
    EXPECT_EQ(dialog->Tab(LIB_PRESET).model->rowCount(), 2);
    EXPECT_EQ(Rows(LIB_PRESET).size(), 25u);
}

TEST_F(LibraryDialogCTest, WithoutPresetTypesTheSpeakerTableStaysEmpty)
{
    LibraryTypeLists lists;
    lists.speaker = {{kBig, kBigName}};
    dialog->InitLibrary(lists);
    EXPECT_EQ(dialog->Tab(LIB_SPEAKER).model->rowCount(), 1);
    EXPECT_TRUE(Rows(LIB_SPEAKER).empty());
    EXPECT_EQ(Rows(LIB_PRESET), Expected({"STP"}));
}

TEST_F(LibraryDialogCTest, ClearOfARowLeavesTheSettingRowNamelessAndOtherRowsEmpty)
{
    dialog->InitLibrary(BothTypes());
    struct Case {
        int kind;
        int row;
        const char* after;
    };
    const Case cases[] = {{LIB_PRESET, 0, ""}, {LIB_PRESET, 5, "empty"}, {LIB_SPEAKER, 2, "empty"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.row));
        LibrarySlotTable* t = dialog->Tab(c.kind).ac;
        auto* name = qobject_cast<QLineEdit*>(t->cellWidget(c.row, LibrarySlotTable::COL_NAME));
        name->setText("Typed name");
        Q_EMIT name->editingFinished();
        auto* clear = qobject_cast<QPushButton*>(t->cellWidget(c.row, LibrarySlotTable::COL_CLEAR));
        QTest::mouseClick(clear, Qt::LeftButton);
        Settle();
        EXPECT_EQ(Rows(c.kind)[static_cast<size_t>(c.row)].second, c.after);
    }
}

TEST_F(LibraryDialogCTest, HeadFieldsGoToTheLibraryAndTheNameRefusesA15thCharacterAndEmptiness)
{
    const LibraryDialogC::TabCtrls& t = dialog->Tab(LIB_PRESET);
    t.title->clear();
    QTest::keyClicks(t.title, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(t.title->text(), "ABCDEFGHIJKLMN");
    EXPECT_EQ(dialog->Editor().PresetTab().title, "ABCDEFGHIJKLMN");
    // Emptied, the field takes back the last name.
    t.title->selectAll();
    QTest::keyClick(t.title, Qt::Key_Backspace);
    Q_EMIT t.title->editingFinished();
    EXPECT_EQ(t.title->text(), "ABCDEFGHIJKLMN");
    EXPECT_EQ(dialog->Editor().PresetTab().title, "ABCDEFGHIJKLMN");

    t.version->setValue(42);
    t.comment->setPlainText("for the hall");
    EXPECT_EQ(dialog->Editor().PresetTab().version, 42);
    EXPECT_EQ(dialog->Editor().PresetTab().comment, "for the hall");
    // The speaker tab has fields of its own.
    EXPECT_EQ(dialog->Editor().SpeakerTab().title, "libname");
    EXPECT_EQ(dialog->Editor().SpeakerTab().comment, "");
}

TEST_F(LibraryDialogCTest, AChangeOfTypeAsksBeforeDiscardingFilledSlotsAndCancelKeepsThem)
{
    dialog->InitLibrary(BothTypes());
    const LibraryDialogC::TabCtrls& t = dialog->Tab(LIB_PRESET);

    // Empty slots: the type changes without a question, and back.
    t.model->setCurrentCell(1, 1);
    EXPECT_EQ(Rows(LIB_PRESET), Expected({"STP", "1", "2", "3", "4"}));
    t.model->setCurrentCell(0, 1);
    ASSERT_EQ(Rows(LIB_PRESET).size(), 25u);
    EXPECT_TRUE(questions.empty());

    // A file dropped on the table fills slot 2.
    t.ac->DropFiles(2, {PresetFile("hall.cprs", kBig)});
    ASSERT_EQ(Rows(LIB_PRESET)[2].second, "hall");
    // The same row again keeps the table.
    t.model->setCurrentCell(0, 1);
    EXPECT_EQ(Rows(LIB_PRESET)[2].second, "hall");

    AnswerNextBox("Cancel");
    t.model->setCurrentCell(1, 1);
    Settle();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(t.model->currentRow(), 0);
    EXPECT_EQ(dialog->Editor().SelectedType(LIB_PRESET), kBig);
    EXPECT_EQ(Rows(LIB_PRESET).size(), 25u);
    EXPECT_EQ(Rows(LIB_PRESET)[2].second, "hall");
    EXPECT_TRUE(dialog->Editor().HasFilledSlots(LIB_PRESET));

    AnswerNextBox("Ok");
    t.model->setCurrentCell(1, 1);
    Settle();
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(dialog->Editor().SelectedType(LIB_PRESET), kSmall);
    EXPECT_EQ(Rows(LIB_PRESET), Expected({"STP", "1", "2", "3", "4"}));
    EXPECT_FALSE(dialog->Editor().HasFilledSlots(LIB_PRESET));
}

TEST_F(LibraryDialogCTest, TheTabsClearButtonEmptiesTheLibraryAndTheCloseButtonKeepsEverything)
{
    dialog->InitLibrary(BothTypes());
    const LibraryDialogC::TabCtrls& t = dialog->Tab(LIB_PRESET);
    t.ac->DropFiles(1, {PresetFile("a.cprs", kBig), PresetFile("b.cprs", kBig)});
    t.comment->setPlainText("kept");
    ASSERT_EQ(Rows(LIB_PRESET)[2].second, "b");

    QTimer::singleShot(0, [&] { QTest::mouseClick(t.ok, Qt::LeftButton); });
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    EXPECT_EQ(Rows(LIB_PRESET)[1].second, "a");
    EXPECT_EQ(t.comment->toPlainText(), "kept");

    QTest::mouseClick(t.clear, Qt::LeftButton);
    EXPECT_EQ(Rows(LIB_PRESET)[1].second, "empty");
    EXPECT_EQ(Rows(LIB_PRESET).size(), 25u);
    EXPECT_TRUE(t.comment->toPlainText().isEmpty());
    EXPECT_FALSE(dialog->Editor().HasFilledSlots(LIB_PRESET));
}

} // namespace
