// The library editor's slot tables: the rows of the editor shown with their
// cells, names and comments typed into the editor, the row buttons running the
// slot operations, files dropped on a row imported from there; and the Qt
// boxes and question of the editor.

#include "library/ui/LibrarySlotTable.h"
#include "TestEvents.h"
#include "library/ui/QtLibraryPrompts.h"

#include "foundation/CryptClass2.h"
#include "model/ObjectXml.h"

#include "InstalledTemplates.h"
#include "TestDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>

namespace libraryslottable {

namespace fs = std::filesystem;

const std::string kKey = "VEXMORNVeltano Sample";

class Answers : public LibraryPrompts {
public:
    void Exclamation(const std::string& t) override { boxes.push_back(t); }
    void PromptOK(const std::string& t) override { boxes.push_back(t); }
    bool AskYesNo(const std::string&) override { return true; }
    std::optional<fs::path> ChooseFile(const LibraryFileSpec& spec) override
    {
        titles.push_back(spec.title);
        if (files.empty())
            return std::nullopt;
        fs::path p = files.front();
        files.pop_front();
        return p;
    }
    void SetStatus(const std::string&, int, int) override {}
    std::vector<std::string> boxes, titles;
    std::deque<fs::path> files;
};

class LibrarySlotTableTest : public ::testing::Test {
protected:
    LibrarySlotTableTest() : dir(FreshTestDir("libui")), editor(Context(), answers)
    {
        editor.AddPresetType(120, "Vorn44-SP");
        editor.AddSpeakerType(120, "Vorn44-SP");
    }
    LibraryContext Context()
    {
        LibraryContext c;
        c.isDebugMode = [] { return false; };
        c.isManufacturerMode = [] { return false; };
        c.fileKey = [] { return kKey; };
        c.programFolder = [this] { return dir; };
        c.templates = [] { return &TemplateLists(); };
        return c;
    }
    // An enciphered slot file of the type with the given comment.
    fs::path SlotFile(const std::string& name, const std::string& comment)
    {
        ObjectList list = *TemplateLists().Find(120);
        list.comment = comment;
        std::string enc;
        CryptClass2::CryptData(enc, WriteObjectList(list, 0x120, false, false), kKey);
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << enc;
        return p;
    }
    static QString Text(LibrarySlotTable& t, int row, int col)
    {
        if (auto* e = qobject_cast<QLineEdit*>(t.cellWidget(row, col)))
            return e->text();
        if (auto* e = qobject_cast<QPlainTextEdit*>(t.cellWidget(row, col)))
            return e->toPlainText();
        return t.item(row, col) ? t.item(row, col)->text() : QString();
    }
    static void Settle() { QCoreApplication::processEvents(); }

    fs::path dir;
    Answers answers;
    LibraryEditor editor;
};

TEST_F(LibrarySlotTableTest, ShowsEverySlotWithItsCellsAndButtons)
{
    struct Case {
        int kind;
        int rows;
        QStringList headers;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {LIB_PRESET, 25, {"#", "Name", "Path", "", "Comment", "Clear"}, "STP", "24"},
        {LIB_SPEAKER, 72, {"#", "Name", "Path", "", "Comment", "Clear", "Store"}, "25", "96"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        LibrarySlotTable t(editor, c.kind);
        ASSERT_EQ(t.rowCount(), c.rows);
        QStringList headers;
        for (int i = 0; i < t.columnCount(); ++i)
            headers << t.horizontalHeaderItem(i)->text();
        EXPECT_EQ(headers, c.headers);
        EXPECT_EQ(Text(t, 0, LibrarySlotTable::COL_NUMBER), c.first);
        EXPECT_EQ(Text(t, c.rows - 1, LibrarySlotTable::COL_NUMBER), c.last);
        EXPECT_EQ(Text(t, 1, LibrarySlotTable::COL_NAME), "empty");
        EXPECT_FALSE(t.cellWidget(1, LibrarySlotTable::COL_PATH)->isEnabled());
        EXPECT_EQ(qobject_cast<QPushButton*>(t.cellWidget(1, LibrarySlotTable::COL_OPEN))->text(), "Open");
        EXPECT_EQ(qobject_cast<QPushButton*>(t.cellWidget(1, LibrarySlotTable::COL_CLEAR))->text(), "Clear");
        EXPECT_EQ(qobject_cast<QLineEdit*>(t.cellWidget(1, LibrarySlotTable::COL_NAME))->maxLength(), 16);
        EXPECT_TRUE(t.acceptDrops());
    }
}

TEST_F(LibrarySlotTableTest, TypedNamesAndCommentsGoIntoTheEditorAndAnEmptyNameIsRefused)
{
    LibrarySlotTable t(editor, LIB_PRESET);
    auto* name = qobject_cast<QLineEdit*>(t.cellWidget(3, LibrarySlotTable::COL_NAME));
    name->clear();
    QTest::keyClicks(name, "Concert hall 1234567890");
    Q_EMIT name->editingFinished();
    EXPECT_EQ(editor.PresetTab().rows[3].name, "Concert hall 123") << "16 characters at most";
    name->clear();
    Q_EMIT name->editingFinished();
    EXPECT_EQ(editor.PresetTab().rows[3].name, "Concert hall 123");
    EXPECT_EQ(name->text(), "Concert hall 123");

    auto* comment = qobject_cast<QPlainTextEdit*>(t.cellWidget(3, LibrarySlotTable::COL_COMMENT));
    QTest::keyClicks(comment, "two");
    EXPECT_EQ(editor.PresetTab().rows[3].comment, "two");
}

TEST_F(LibrarySlotTableTest, RowButtonsImportClearAndExportTheirSlot)
{
    LibrarySlotTable presets(editor, LIB_PRESET);
    answers.files = {SlotFile("warm.cprs", "warm and round")};
    QTest::mouseClick(qobject_cast<QPushButton*>(presets.cellWidget(2, LibrarySlotTable::COL_OPEN)), Qt::LeftButton);
    Settle();
    EXPECT_EQ(answers.titles, std::vector<std::string>{"Open Preset From"});
    EXPECT_EQ(Text(presets, 2, LibrarySlotTable::COL_NAME), "warm");
    EXPECT_EQ(Text(presets, 2, LibrarySlotTable::COL_PATH), QString::fromStdString((dir / "warm.cprs").string()));
    EXPECT_EQ(Text(presets, 2, LibrarySlotTable::COL_COMMENT), "warm and round");
    EXPECT_GT(editor.PresetLib[2].GetCount(), 0);

    QTest::mouseClick(qobject_cast<QPushButton*>(presets.cellWidget(2, LibrarySlotTable::COL_CLEAR)), Qt::LeftButton);
    Settle();
    EXPECT_EQ(Text(presets, 2, LibrarySlotTable::COL_NAME), "empty");
    EXPECT_EQ(Text(presets, 2, LibrarySlotTable::COL_PATH), "");
    EXPECT_EQ(editor.PresetLib[2].GetCount(), 0);

    LibrarySlotTable speakers(editor, LIB_SPEAKER);
    answers.files = {SlotFile("spk.cspk", "s"), dir / "out.cspk"};
    QTest::mouseClick(qobject_cast<QPushButton*>(speakers.cellWidget(5, LibrarySlotTable::COL_OPEN)), Qt::LeftButton);
    Settle();
    EXPECT_EQ(Text(speakers, 5, LibrarySlotTable::COL_NAME), "spk");
    QTest::mouseClick(qobject_cast<QPushButton*>(speakers.cellWidget(5, LibrarySlotTable::COL_STORE)), Qt::LeftButton);
    Settle();
    EXPECT_EQ(answers.titles.back(), "Export Speaker");
    EXPECT_TRUE(fs::exists(dir / "out.cspk"));
}

TEST_F(LibrarySlotTableTest, FilesDroppedOnARowFillItAndTheRowsBelow)
{
    LibrarySlotTable t(editor, LIB_PRESET);
    t.resize(800, 4000);
    t.show();
    ASSERT_TRUE(WaitExposed(&t));
    QMimeData mime;
    QList<QUrl> urls;
    for (const char* n : {"a.cprs", "b.cprs", "c.cprs"})
        urls << QUrl::fromLocalFile(QString::fromStdString(SlotFile(n, n).string()));
    mime.setUrls(urls);
    const QPoint at = t.visualItemRect(t.item(4, LibrarySlotTable::COL_NUMBER)).center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t.viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t.viewport(), &drop);
    EXPECT_TRUE(enter.isAccepted() && move.isAccepted() && drop.isAccepted());
    Settle();
    EXPECT_EQ(Text(t, 3, LibrarySlotTable::COL_NAME), "empty");
    EXPECT_EQ(Text(t, 4, LibrarySlotTable::COL_NAME), "a");
    EXPECT_EQ(Text(t, 5, LibrarySlotTable::COL_NAME), "b");
    EXPECT_EQ(Text(t, 6, LibrarySlotTable::COL_NAME), "c");
    EXPECT_EQ(Text(t, 6, LibrarySlotTable::COL_COMMENT), "c.cprs");
    EXPECT_TRUE(answers.boxes.empty()) << ::testing::PrintToString(answers.boxes);

    // A drag that carries text, not files, is not taken.
    QMimeData text;
    text.setText("a.cprs");
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t.viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

// The Qt boxes: texts shown as plain text, the question's "Yes" answering true.
TEST(QtLibraryPromptsTest, BoxesShowTheirTextAndTheQuestionTakesYesAndNo)
{
    std::vector<std::string> status;
    QtLibraryPrompts prompts(nullptr, [&](const std::string& t, int ms, int style) {
        status.push_back(t + "|" + std::to_string(ms) + "|" + std::to_string(style));
    });
    struct Seen {
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        QStringList buttons;
    };
    auto answer = [](const QString& button, Seen& seen) {
        QTimer::singleShot(0, [button, &seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen.text = box->text();
            seen.format = box->textFormat();
            for (QAbstractButton* b : box->buttons())
                seen.buttons << b->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button)
                    QTest::mouseClick(b, Qt::LeftButton);
        });
    };
    Seen warn;
    answer("Ok", warn);
    prompts.Exclamation("<b>Incompatible device</b>");
    EXPECT_EQ(warn.text, "<b>Incompatible device</b>");
    EXPECT_EQ(warn.format, Qt::PlainText);
    EXPECT_EQ(warn.buttons, QStringList{"Ok"});

    for (const char* button : {"Yes", "No"}) {
        Seen q;
        answer(button, q);
        EXPECT_EQ(prompts.AskYesNo("Rebuild?"), std::string(button) == "Yes");
        EXPECT_EQ(q.buttons, (QStringList{"Yes", "No"}));
    }
    prompts.SetStatus("Error on storing Library", 5000, 255);
    EXPECT_EQ(status, std::vector<std::string>{"Error on storing Library|5000|255"});
}

} // namespace libraryslottable
