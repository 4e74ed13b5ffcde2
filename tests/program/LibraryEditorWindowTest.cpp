// The library editor window reached as the user reaches it: Tools > "Edit
// Library" in the running program, slots filled from files through the rows'
// "Open" buttons and the file chooser, the library stored as the type's
// default, and the stored library loaded back by the editor of a fresh start.

#include "MenuDriving.h"
#include "ProgramFixture.h"
#include "app/MainInstalled.h"

#include "InstalledTemplates.h"
#include "app/core/ManufacturerIdentity.h"
#include "foundation/CryptClass2.h"
#include "library/ui/LibraryDialogC.h"
#include "library/ui/LibrarySlotTable.h"
#include "model/ObjectXml.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <deque>
#include <fstream>

namespace program {
namespace libraryeditorwindow {

namespace fs = std::filesystem;

constexpr int kType = 120;

class LibraryEditorWindowTest : public ProgramTest {
protected:
    // An enciphered slot file of the type: the template's objects of `mask`.
    fs::path SlotFile(const std::string& name, uint32_t mask)
    {
        const ObjectList* templ = TemplateLists().Find(kType);
        EXPECT_NE(templ, nullptr);
        std::string enc;
        EXPECT_EQ(CryptClass2::CryptData(enc, WriteObjectList(*templ, mask, false, false), g_GuiFileKey), 0);
        fs::create_directories(home / "work");
        const fs::path p = home / "work" / name;
        std::ofstream(p, std::ios::binary) << enc;
        return p;
    }

    // Tools > "Edit Library", the editor handed to `script` once it shows,
    // then closed with "Close"; boxes are answered with their first button,
    // questions with "No" while `declining` (their texts kept in `boxes`).
    // What was shown.
    Shown RunEditor(Orvilla3& w, const std::function<void(LibraryDialogC&)>& script)
    {
        QMenu* tools = BarMenu(*w.menuBar(), "Tools");
        EXPECT_NE(tools, nullptr);
        if (!tools)
            return {};
        Open(*tools);
        QAction* entry = Entry(*tools, "Edit Library");
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return {};
        return RunAnswering([entry] { entry->trigger(); },
                            [&](QWidget& win) {
                                if (auto* dlg = qobject_cast<LibraryDialogC*>(&win)) {
                                    QTimer::singleShot(0, dlg, [dlg, &script] {
                                        script(*dlg);
                                        dlg->Tab(LIB_PRESET).ok->click();
                                    });
                                    return true;
                                }
                                if (auto* box = qobject_cast<QMessageBox*>(&win)) {
                                    boxes.push_back(box->text().toStdString());
                                    for (QAbstractButton* b : box->buttons())
                                        if (declining && b->text() == "No") {
                                            QTest::mouseClick(b, Qt::LeftButton);
                                            return true;
                                        }
                                }
                                // File choosers are the script's to answer (Choosing).
                                return qobject_cast<QFileDialog*>(&win) != nullptr;
                            });
    }

    // Runs act, answering the file chooser it opens with the next of `files`.
    void Choosing(const std::function<void()>& act)
    {
        ASSERT_FALSE(files.empty());
        const fs::path file = files.front();
        files.pop_front();
        program::Choosing(file, act);
    }

    static void SelectType(LibraryDialogC& dlg, const std::string& name)
    {
        QTableWidget* model = dlg.Tab(LIB_PRESET).model;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->item(r, 1)->text().toStdString() == name)
                model->setCurrentCell(r, 1);
        QCoreApplication::processEvents();
    }
    // Clicks a row's button of the preset table (the table rebuilds its rows
    // after each, so the button is looked up afresh).
    static void ClickRow(LibraryDialogC& dlg, int row, int column)
    {
        QCoreApplication::processEvents();
        auto* b = qobject_cast<QPushButton*>(dlg.Tab(LIB_PRESET).ac->cellWidget(row, column));
        ASSERT_NE(b, nullptr) << row;
        b->click();
        QCoreApplication::processEvents();
    }
    static std::vector<std::string> Names(LibraryDialogC& dlg)
    {
        QCoreApplication::processEvents();
        std::vector<std::string> out;
        LibrarySlotTable* t = dlg.Tab(LIB_PRESET).ac;
        for (int r = 0; r < t->rowCount(); ++r)
            out.push_back(qobject_cast<QLineEdit*>(t->cellWidget(r, LibrarySlotTable::COL_NAME))->text().toStdString());
        return out;
    }

    static std::string Bytes(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::deque<fs::path> files;
    std::vector<std::string> boxes;
    bool declining = false;
};

TEST_F(LibraryEditorWindowTest, SlotsFilledFromFilesAreStoredAsDefaultAndLoadBackIntoAFreshEditor)
{
    const ObjectList* templ = TemplateLists().Find(kType);
    ASSERT_NE(templ, nullptr);
    const std::string typeName = templ->name;
    const fs::path stored = home / "Products" / typeName / (typeName + ".cdlb");
    std::vector<std::string> expected(25, "empty");
    expected[0] = "stage";
    expected[1] = "hall";
    expected[2] = "club";
    expected[3] = "open-air";

    std::vector<std::string> filled, reopened;
    int result = RunProgram([&](Orvilla3& w) {
        // Files of the user, enciphered with the key the running program uses.
        files = {SlotFile("stage.cset", 0x8), SlotFile("hall.cprs", 0x20), SlotFile("club.cprs", 0x20),
                 SlotFile("open-air.cprs", 0x20)};
        const Shown shown = RunEditor(w, [&](LibraryDialogC& dlg) {
            int dspTypes = 0;
            for (int i = 0; i < w.Installed().GetProductNames().GetCount(); ++i)
                dspTypes +=
                    w.Installed().GetProductNames()[i].Type >= 100 && w.Installed().GetProductNames()[i].Type <= 126;
            EXPECT_EQ(dlg.Tab(LIB_PRESET).model->rowCount(), dspTypes) << "the installation's device types";
            // The user level with the default settings edits no speaker library.
            EXPECT_EQ(dlg.Tab(LIB_SPEAKER).model->rowCount(), 0);
            SelectType(dlg, typeName);
            for (int row = 0; row <= 3; ++row)
                Choosing([&] { ClickRow(dlg, row, LibrarySlotTable::COL_OPEN); });
            QLineEdit* title = dlg.Tab(LIB_PRESET).title;
            title->selectAll();
            QTest::keyClicks(title, "Stage set");
            filled = Names(dlg);
            dlg.Tab(LIB_PRESET).storedef->click();
        });
        ASSERT_FALSE(shown.modals.empty());
        EXPECT_EQ(shown.modals.front(), "LibraryDialogC:Edit Library");
        // The installation's default of the type is replaced only after a
        // question (answered "Yes"), and kept beside it.
        ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
        EXPECT_NE(boxes[0].find("replaces the installed default library " + stored.string()), std::string::npos)
            << boxes[0];
        EXPECT_EQ(boxes[1], "to use default lib please restart PC-Software");
        // Opened again, the window shows what it held.
        RunEditor(w, [&](LibraryDialogC& dlg) { reopened = Names(dlg); });
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(filled, expected);
    EXPECT_EQ(reopened, expected);
    ASSERT_TRUE(fs::exists(stored)) << stored;
    EXPECT_EQ(Bytes(stored.string() + ".bak"),
              Bytes(fs::path(VELTANO_DATA_DIR) / "Products" / typeName / stored.filename()));

    // A fresh start: the editor is empty until it loads the stored library.
    files = {stored};
    std::vector<std::string> before, loaded;
    std::string title;
    result = RunProgram([&](Orvilla3& w) {
        RunEditor(w, [&](LibraryDialogC& dlg) {
            SelectType(dlg, typeName);
            before = Names(dlg);
            Choosing([&] { dlg.Tab(LIB_PRESET).load->click(); });
            loaded = Names(dlg);
            title = dlg.Tab(LIB_PRESET).title->text().toStdString();
        });
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(before, std::vector<std::string>(25, "empty"));
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(title, "Stage set");
}

// "StoreAsDefault" of a library the user has not filled: over the installed
// default of its type it says that the library is empty and what it would
// replace; "No" leaves the installation as it was, "Yes" keeps the replaced
// file beside the new one. The first type of the list, which has no default,
// gets none unless the user agrees to an empty one.
TEST_F(LibraryEditorWindowTest, StoreAsDefaultAsksBeforeReplacingAnInstalledLibraryAndKeepsTheOld)
{
    const fs::path products = home / "Products";
    const fs::path installed = products / "Vorn24" / "Vorn24.cdlb";
    const fs::path backup = installed.string() + ".bak";
    const std::string original = Bytes(installed);
    ASSERT_GT(original.size(), 1000u);
    struct Case {
        std::string type;
        bool yes;
    };
    RunProgram([&](Orvilla3& w) {
        for (const Case& c : {Case{"Vorn24", false}, Case{"Drevo-4D", false}, Case{"Vorn24", true}}) {
            SCOPED_TRACE(c.type + (c.yes ? " yes" : " no"));
            boxes.clear();
            declining = !c.yes;
            std::string first;
            RunEditor(w, [&](LibraryDialogC& dlg) {
                SelectType(dlg, c.type);
                first = dlg.Tab(LIB_PRESET).model->item(0, 1)->text().toStdString();
                QTest::mouseClick(dlg.Tab(LIB_PRESET).storedef, Qt::LeftButton);
            });
            ASSERT_FALSE(boxes.empty());
            const std::string& question = boxes[0];
            EXPECT_NE(question.find("The preset library of " + c.type + " holds no preset or setting."),
                      std::string::npos)
                << question;
            EXPECT_NE(question.find("Store it as the default preset library of " + c.type + "?"), std::string::npos)
                << question;
            if (c.type == "Drevo-4D") {
                EXPECT_EQ(first, c.type) << "the case of the list's first type";
                EXPECT_EQ(question.find("replaces"), std::string::npos) << question;
                EXPECT_EQ(boxes.size(), 1u);
                EXPECT_FALSE(fs::exists(products / c.type / (c.type + ".cdlb")));
                continue;
            }
            EXPECT_NE(question.find("It replaces the installed default library " + installed.string() + " (" +
                                    std::to_string(original.size()) + " bytes), which is kept as Vorn24.cdlb.bak."),
                      std::string::npos)
                << question;
            if (!c.yes) {
                EXPECT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
                EXPECT_EQ(Bytes(installed), original);
                EXPECT_FALSE(fs::exists(backup));
            } else {
                EXPECT_EQ(boxes.back(), "to use default lib please restart PC-Software");
                EXPECT_EQ(Bytes(backup), original);
                EXPECT_LT(Bytes(installed).size(), original.size());
            }
        }
    });
}

// What the editor cannot do is said, not passed over: the Speaker tab's
// buttons at the user level (no speaker library to edit there), and an empty
// preset file chosen for a slot.
TEST_F(LibraryEditorWindowTest, RefusalsAtTheUserLevelAndOfAnEmptyPresetFileAreTold)
{
    const ObjectList* templ = TemplateLists().Find(kType);
    ASSERT_NE(templ, nullptr);
    const std::string typeName = templ->name;
    fs::create_directories(home / "work");
    const fs::path empty = home / "work" / "empty.cprs";
    std::ofstream(empty, std::ios::binary).flush();
    std::vector<std::string> names;
    RunProgram([&](Orvilla3& w) {
        files = {empty};
        RunEditor(w, [&](LibraryDialogC& dlg) {
            ASSERT_EQ(dlg.Tab(LIB_SPEAKER).model->rowCount(), 0);
            const LibraryDialogC::TabCtrls& speakers = dlg.Tab(LIB_SPEAKER);
            dlg.GetTabs()->setCurrentIndex(dlg.GetTabs()->indexOf(speakers.load->parentWidget()));
            QCoreApplication::processEvents();
            ASSERT_TRUE(speakers.load->isVisible());
            for (QPushButton* b : {speakers.load, speakers.loadDefault, speakers.clear, speakers.store}) {
                QTest::mouseClick(b, Qt::LeftButton);
                QCoreApplication::processEvents();
            }
            SelectType(dlg, typeName);
            Choosing([&] { ClickRow(dlg, 1, LibrarySlotTable::COL_OPEN); });
            names = Names(dlg);
        });
    });
    const std::string noSpeakers = LibraryDialogC::kNoSpeakerTypes;
    EXPECT_EQ(boxes, (std::vector<std::string>{noSpeakers, noSpeakers, noSpeakers, noSpeakers,
                                               "Error Reading File\n" + empty.string()}));
    ASSERT_GT(names.size(), 1u);
    EXPECT_EQ(names[1], "empty") << "the slot stays empty";
}

} // namespace libraryeditorwindow
} // namespace program
