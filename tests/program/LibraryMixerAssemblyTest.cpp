// Assembling a library in the running program's mixer as the user does:
// files and rows dragged onto the slot lists (the window system's drag and
// drop events), "Delete Selected", "Export" with the file chooser, and the
// written library opened again in the mixer and in the library editor.

#include "MenuDriving.h"
#include "ProgramFixture.h"
#include "ScreenHelpers.h"

#include "InstalledTemplates.h"
#include "app/core/ManufacturerIdentity.h"
#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"
#include "library/ui/LibraryDialogC.h"
#include "library/ui/LibraryMixerDlg.h"
#include "library/ui/LibrarySlotTable.h"
#include "library/ui/MixerDragData.h"
#include "model/ObjectXml.h"
#include "model/SlotDescriptor.h"

#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <fstream>
#include <map>

namespace program {
namespace librarymixerassembly {

namespace fs = std::filesystem;

constexpr int kType = 120;

class LibraryMixerAssemblyProgramTest : public ProgramTest {
protected:
    // A file of the user's, enciphered with the running program's key when
    // its name says so.
    fs::path UserFile(const std::string& name, std::string text)
    {
        if (name.find(".c") != std::string::npos) {
            std::string enc;
            EXPECT_EQ(CryptClass2::CryptData(enc, text, g_GuiFileKey), 0);
            text.swap(enc);
        }
        fs::create_directories(home / "work");
        const fs::path p = home / "work" / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // A slot file: the objects of the type's template that `mask` selects.
    fs::path SlotFile(const std::string& name, const std::string& name2, uint32_t mask)
    {
        ObjectList list = *TemplateLists().Find(kType);
        list.comment.clear();
        list.name2 = name2;
        return UserFile(name, WriteObjectList(list, mask, false, false));
    }
    fs::path Library(const std::string& file, const std::vector<std::pair<int, std::string>>& entries)
    {
        DeviceObjectMap map;
        map.title = file;
        map.intern_version = "LIB_A";
        for (const auto& [n, name] : entries) {
            auto list = std::make_unique<ObjectList>(*TemplateLists().Find(kType));
            list->comment = SlotDescriptor::Write(n, "", "");
            list->name2 = name;
            map.Add(kType, std::move(list));
        }
        return UserFile(file, WriteObjectListFile(map, 0xFFFFFFFFu, false));
    }

    // Tools > "Library Mixer", the mixer handed to `script` once it shows,
    // then closed. A box is answered with the button `press` names for the
    // beginning of its text, else with its first button; its text is kept.
    void RunMixer(Orvilla3& w, const std::function<void(LibraryMixerDlg&)>& script)
    {
        QMenu* tools = BarMenu(*w.menuBar(), "Tools");
        ASSERT_NE(tools, nullptr);
        Open(*tools);
        QAction* entry = Entry(*tools, "Library Mixer");
        ASSERT_NE(entry, nullptr);
        RunAnswering([entry] { entry->trigger(); },
                     [&](QWidget& win) {
                         return Answer(win, [&](QWidget& shown) {
                             auto* dlg = qobject_cast<LibraryMixerDlg*>(&shown);
                             if (!dlg)
                                 return;
                             QTimer::singleShot(0, dlg, [dlg, &script] {
                                 script(*dlg);
                                 dlg->close->click();
                             });
                         });
                     });
    }
    // Tools > "Edit Library", handed to `script`, then closed with "Close".
    void RunEditor(Orvilla3& w, const std::function<void(LibraryDialogC&)>& script)
    {
        QMenu* tools = BarMenu(*w.menuBar(), "Tools");
        ASSERT_NE(tools, nullptr);
        Open(*tools);
        QAction* entry = Entry(*tools, "Edit Library");
        ASSERT_NE(entry, nullptr);
        RunAnswering([entry] { entry->trigger(); },
                     [&](QWidget& win) {
                         return Answer(win, [&](QWidget& shown) {
                             auto* dlg = qobject_cast<LibraryDialogC*>(&shown);
                             if (!dlg)
                                 return;
                             QTimer::singleShot(0, dlg, [dlg, &script] {
                                 script(*dlg);
                                 dlg->Tab(LIB_PRESET).ok->click();
                             });
                         });
                     });
    }
    bool Answer(QWidget& win, const std::function<void(QWidget&)>& started)
    {
        if (qobject_cast<LibraryMixerDlg*>(&win) || qobject_cast<LibraryDialogC*>(&win)) {
            started(win);
            return true;
        }
        if (auto* box = qobject_cast<QMessageBox*>(&win)) {
            const std::string text = box->text().toStdString();
            boxes.push_back(text);
            for (const auto& [start, button] : press)
                if (text.rfind(start, 0) == 0)
                    for (QAbstractButton* b : box->buttons())
                        if (b->text().toStdString() == button) {
                            b->click();
                            return true;
                        }
            return false;
        }
        // File choosers are the script's to answer (Choosing).
        return qobject_cast<QFileDialog*>(&win) != nullptr;
    }

    // The place in the list's viewport where a drop lands before `row`.
    static QPoint DropPoint(MixerArrayCtrl& list, int row)
    {
        const int last = list.rowCount() - 1;
        const QModelIndex index = list.model()->index(std::min(row, last), 0);
        list.scrollTo(index);
        const QRect r = list.visualRect(index);
        return row > last ? QPoint(r.left() + 2, r.bottom() - 1) : QPoint(r.left() + 2, r.top() + 1);
    }
    // The window system's events of a drag that enters the list, hovers over
    // `row` and is dropped there; `hovering` runs before the drop, `dropped`
    // right after it, before the program's events run. Whether the list
    // took the drop.
    static bool DragAndDrop(MixerArrayCtrl& list, int row, const QMimeData& data,
                            const std::function<void()>& hovering = {}, const std::function<void()>& dropped = {})
    {
        const QPoint pos = DropPoint(list, row);
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &enter);
        QDragMoveEvent move(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &move);
        if (hovering)
            hovering();
        QDropEvent drop(QPointF(pos), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &drop);
        if (dropped)
            dropped();
        // Taken as a copy only: the source keeps what it handed over.
        const bool taken =
            enter.isAccepted() && move.isAccepted() && drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return taken;
    }
    static std::unique_ptr<QMimeData> FileData(const std::vector<fs::path>& files)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const fs::path& f : files)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(f.string())));
        data->setUrls(urls);
        return data;
    }
    // The user's selection of rows: a click on the first, Ctrl+click on the others.
    static void SelectRows(MixerArrayCtrl& list, const std::vector<int>& rows)
    {
        for (size_t i = 0; i < rows.size(); ++i) {
            const QModelIndex index = list.model()->index(rows[i], 1);
            list.scrollTo(index);
            QTest::mouseClick(list.viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                              list.visualRect(index).center());
        }
        QCoreApplication::processEvents();
    }
    static std::vector<std::string> Names(QTableWidget& table)
    {
        QCoreApplication::processEvents();
        return NamesNow(table);
    }
    // What the list shows now, before the program's pending events run.
    static std::vector<std::string> NamesNow(QTableWidget& table)
    {
        std::vector<std::string> out;
        for (int r = 0; r < table.rowCount(); ++r)
            out.push_back(table.item(r, 1) ? table.item(r, 1)->text().toStdString() : "");
        return out;
    }
    static std::vector<std::string> EditorNames(LibraryDialogC& dlg)
    {
        QCoreApplication::processEvents();
        std::vector<std::string> out;
        LibrarySlotTable* t = dlg.Tab(LIB_PRESET).ac;
        for (int r = 0; r < t->rowCount(); ++r) {
            const std::string name =
                qobject_cast<QLineEdit*>(t->cellWidget(r, LibrarySlotTable::COL_NAME))->text().toStdString();
            out.push_back(name == "empty" ? "" : name);
        }
        return out;
    }

    std::vector<std::string> boxes;
    std::map<std::string, std::string> press;
};

TEST_F(LibraryMixerAssemblyProgramTest, DropsClearingAndExportBuildALibraryThatOpensInTheMixerAndTheEditor)
{
    const ObjectList* templ = TemplateLists().Find(kType);
    ASSERT_NE(templ, nullptr);
    const std::string typeName = templ->name;
    press = {{"Are you sure you want to clear Presets from Library?", "Continue"},
             {"21 Presets are left empty.", "Continue Export"}};

    std::vector<std::string> hovering, justDropped, afterFiles, afterRows, mainAfterRefused, rightAfterRefused,
        rightBefore, afterClear, exported, loadedBack, inEditor;
    bool foreignTaken = true, mainOntoRightTaken = true;
    const fs::path written = home / "work" / "tour-out.cdlb";
    const int result = RunProgram([&](Orvilla3& w) {
        const fs::path tour = Library("tour.cdlb", {{0, "setting"}, {3, "club"}});
        const fs::path base = SlotFile("base.cset", "base", 0x08);
        const fs::path one = SlotFile("one.cprs", "one", 0x20);
        const fs::path two = SlotFile("two.cprs", "two", 0x20);
        const fs::path aux = Library("aux.cdlb", {{1, "aux1"}, {2, "aux2"}, {4, "aux4"}});
        const fs::path auxToo = Library("second.cdlb", {{1, "second1"}});

        RunMixer(w, [&](LibraryMixerDlg& dlg) {
            MixerArrayCtrl& left = *dlg.Array(false, true);
            MixerArrayCtrl& right = *dlg.Array(false, false);
            // A library dropped on the main list's second row makes the main
            // library; then a setting and two presets from row 0.
            EXPECT_TRUE(DragAndDrop(left, 1, *FileData({tour})));
            EXPECT_EQ(dlg.presetLeft->Info_Lib_Type->text().toStdString(), typeName);
            EXPECT_TRUE(DragAndDrop(
                left, 0, *FileData({base, one, two}), [&] { hovering = NamesNow(left); },
                [&] { justDropped = NamesNow(left); }));
            afterFiles = Names(left);

            // Of two library files dropped on the right, the first is read.
            EXPECT_TRUE(DragAndDrop(right, 0, *FileData({aux, auxToo})));
            rightBefore = Names(right);
            // Rows 1 and 2 of the right list dragged onto row 5 of the main list.
            SelectRows(right, {1, 2});
            std::unique_ptr<QMimeData> rows(right.DragData());
            ASSERT_NE(rows, nullptr);
            EXPECT_TRUE(DragAndDrop(left, 5, *rows));
            afterRows = Names(left);

            // Main rows are never dropped on the right, and a drag of another
            // program that looks like the mixer's is not taken either.
            SelectRows(left, {1});
            std::unique_ptr<QMimeData> mainRows(left.DragData());
            ASSERT_NE(mainRows, nullptr);
            mainOntoRightTaken = DragAndDrop(right, 3, *mainRows);
            QMimeData foreign;
            foreign.setData(MixerDragData::MimeType, "12345678\nPresetArrayRight\n1,2");
            foreignTaken = DragAndDrop(left, 8, foreign);
            mainAfterRefused = Names(left);
            rightAfterRefused = Names(right);

            // Rows 2 and 6 hold presets, row 10 is empty: two are cleared.
            SelectRows(left, {2, 6, 10});
            dlg.presetMixer->deleteSelectedPreset->click();
            afterClear = Names(left);

            Choosing(written, [&] { dlg.presetMixer->exportPresetLeft->click(); });
            exported = Names(left);
            Choosing(written, [&] { dlg.presetMixer->importPresetRight->click(); });
            loadedBack = Names(right);
        });
        RunEditor(w, [&](LibraryDialogC& dlg) {
            QTableWidget* model = dlg.Tab(LIB_PRESET).model;
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->item(r, 1)->text().toStdString() == typeName)
                    model->setCurrentCell(r, 1);
            QCoreApplication::processEvents();
            Choosing(written, [&] { dlg.Tab(LIB_PRESET).load->click(); });
            inEditor = EditorNames(dlg);
        });
    });
    EXPECT_EQ(result, 0);
    ASSERT_GE(afterFiles.size(), 11u);
    const size_t n = afterFiles.size();

    std::vector<std::string> want(n, "");
    want[0] = "setting";
    want[3] = "club";
    EXPECT_EQ(hovering, want) << "the drop acted while it hovered";
    EXPECT_EQ(justDropped, want) << "the drop acted before it had ended";
    want[0] = "base";
    want[1] = "one";
    want[2] = "two";
    EXPECT_EQ(afterFiles, want);

    std::vector<std::string> right(n, "");
    right[1] = "aux1";
    right[2] = "aux2";
    right[4] = "aux4";
    EXPECT_EQ(rightBefore, right);
    want[5] = "aux1";
    want[6] = "aux2";
    EXPECT_EQ(afterRows, want);
    EXPECT_FALSE(mainOntoRightTaken);
    EXPECT_FALSE(foreignTaken);
    EXPECT_EQ(mainAfterRefused, want);
    EXPECT_EQ(rightAfterRefused, right);

    want[2] = "";
    want[6] = "";
    EXPECT_EQ(afterClear, want);
    EXPECT_EQ(exported, want);
    EXPECT_EQ(loadedBack, want) << "the written library read back into the mixer";
    ASSERT_EQ(inEditor.size(), n);
    EXPECT_EQ(inEditor, want) << "the written library loaded into the editor";

    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Are you sure you want to clear Presets from Library? No=2",
                         "21 Presets are left empty. It is recommended to fill all empty slots with default Preset. "
                         "Click \"Default Preset\" and select your default Preset!"}));
    // Enciphered below the debug level.
    std::string bytes;
    ASSERT_TRUE(LoadFileBounded(written, bytes, 1 << 24));
    EXPECT_NE(bytes.rfind("<?xml", 0), 0u);
}

TEST_F(LibraryMixerAssemblyProgramTest, AtTheDebugLevelTheExportIsPlainXml)
{
    LogInAsDebugManufacturer(home, *login);
    press = {{"23 Presets are left empty.", "Continue Export"}};
    const fs::path chosen = home / "work" / "plain";
    std::vector<std::string> shown;
    bool debugShown = false;
    const int result = RunProgram([&](Orvilla3& w) {
        debugShown = Orvilla3::IsDebugMode();
        const fs::path one = SlotFile("one.cprs", "one", 0x20);
        RunMixer(w, [&](LibraryMixerDlg& dlg) {
            MixerArrayCtrl& left = *dlg.Array(false, true);
            EXPECT_TRUE(DragAndDrop(left, 1, *FileData({Library("tour.cdlb", {{0, "setting"}})})));
            EXPECT_TRUE(DragAndDrop(left, 4, *FileData({one})));
            Choosing(chosen, [&] { dlg.presetMixer->exportPresetLeft->click(); });
            shown = Names(left);
        });
    });
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(debugShown) << "the program did not take the debug level";
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(shown[4], "one");
    std::string text;
    std::string files;
    for (const auto& e : fs::directory_iterator(home / "work"))
        files += " " + e.path().filename().string();
    ASSERT_TRUE(LoadFileBounded(home / "work" / "plain.dlb", text, 1 << 24))
        << "written with the plain ending:" << files;
    DeviceObjectMap lib;
    ASSERT_EQ(ParseObjectListFile(lib, text, 0xFFFFFFFFu, nullptr, true), 0);
    ASSERT_EQ(lib.GetCount(), 2);
    EXPECT_EQ(lib[1].name2, "one");
    EXPECT_EQ(lib[1].comment.rfind("4,", 0), 0u) << lib[1].comment;
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "23 Presets are left empty. It is recommended to fill all empty slots with default Preset. "
                         "Click \"Default Preset\" and select your default Preset!"}));
}

} // namespace librarymixerassembly
} // namespace program
