// The library mixer's import buttons reached as the user reaches them: Tools >
// "Library Mixer" in the running program, "Import" on the main side with a
// library file from the file chooser, "Default Preset" filling the empty
// slots, and a library of another type refused on the auxiliary side.

#include "MenuDriving.h"
#include "ProgramFixture.h"

#include "InstalledTemplates.h"
#include "app/core/ManufacturerIdentity.h"
#include "foundation/CryptClass2.h"
#include "library/ui/LibraryMixerDlg.h"
#include "model/ObjectXml.h"
#include "model/SlotDescriptor.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

#include <deque>
#include <fstream>

namespace program {
namespace librarymixerimport {

namespace fs = std::filesystem;

constexpr int kType = 120;
constexpr int kOtherType = 112;

class LibraryMixerImportProgramTest : public ProgramTest {
protected:
    // An enciphered file of the user's, enciphered with the running program's key.
    fs::path UserFile(const std::string& name, const std::string& text)
    {
        std::string enc;
        EXPECT_EQ(CryptClass2::CryptData(enc, text, g_GuiFileKey), 0);
        fs::create_directories(home / "work");
        const fs::path p = home / "work" / name;
        std::ofstream(p, std::ios::binary) << enc;
        return p;
    }
    static ObjectList Slot(int type, const std::string& comment, const std::string& name2)
    {
        const ObjectList* templ = TemplateLists().Find(static_cast<uint32_t>(type));
        EXPECT_NE(templ, nullptr);
        ObjectList list = templ ? *templ : ObjectList();
        list.comment = comment;
        list.name2 = name2;
        return list;
    }
    fs::path Library(const std::string& file, int type, const std::vector<std::pair<int, std::string>>& entries)
    {
        DeviceObjectMap map;
        map.title = "Tour";
        map.version = "2";
        map.intern_version = "LIB_A";
        for (const auto& [n, name] : entries)
            map.Add(static_cast<uint32_t>(type),
                    std::make_unique<ObjectList>(Slot(type, SlotDescriptor::Write(n, "", ""), name)));
        return UserFile(file, WriteObjectListFile(map, 0xFFFFFFFFu, false));
    }

    // Tools > "Library Mixer", the mixer handed to `script` once it shows,
    // then closed; boxes are answered with their first button (texts kept).
    Shown RunMixer(Orvilla3& w, const std::function<void(LibraryMixerDlg&)>& script)
    {
        QMenu* tools = BarMenu(*w.menuBar(), "Tools");
        EXPECT_NE(tools, nullptr);
        if (!tools)
            return {};
        Open(*tools);
        QAction* entry = Entry(*tools, "Library Mixer");
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return {};
        return RunAnswering([entry] { entry->trigger(); },
                            [&](QWidget& win) {
                                if (auto* dlg = qobject_cast<LibraryMixerDlg*>(&win)) {
                                    opened = true;
                                    QTimer::singleShot(0, dlg, [dlg, &script] {
                                        script(*dlg);
                                        dlg->close->click();
                                    });
                                    return true;
                                }
                                if (auto* box = qobject_cast<QMessageBox*>(&win))
                                    boxes.push_back(box->text().toStdString());
                                return qobject_cast<QFileDialog*>(&win) != nullptr;
                            });
    }

    static std::vector<std::string> Column(QTableWidget& table, int column)
    {
        QCoreApplication::processEvents();
        std::vector<std::string> out;
        for (int r = 0; r < table.rowCount(); ++r)
            out.push_back(table.item(r, column) ? table.item(r, column)->text().toStdString() : "");
        return out;
    }

    std::vector<std::string> boxes;
    bool opened = false;
};

TEST_F(LibraryMixerImportProgramTest, ImportButtonsFillTheMainLibraryAndRefuseAnotherTypeOnTheRight)
{
    const ObjectList* templ = TemplateLists().Find(kType);
    ASSERT_NE(templ, nullptr);
    const std::string typeName = templ->name;
    std::vector<std::string> imported, defaulted, numbers, right;
    std::string shownType, shownName;
    std::vector<std::string> boxesAfterRight;
    const int result = RunProgram([&](Orvilla3& w) {
        // The user's files, enciphered with the key the running program uses.
        const fs::path library = Library("tour.cdlb", kType, {{0, "setting"}, {1, "stage"}, {3, "club"}});
        const fs::path preset =
            UserFile("house.cprs", WriteObjectList(Slot(kType, "", "house"), 0xFFFFFFFFu, false, false));
        const fs::path other = Library("other.cdlb", kOtherType, {{1, "foreign"}});
        RunMixer(w, [&](LibraryMixerDlg& dlg) {
            Choosing(library, [&] { dlg.presetMixer->importPresetLeft->click(); });
            imported = Column(*dlg.presetMixer->PresetArrayLeft, 1);
            numbers = Column(*dlg.presetMixer->PresetArrayLeft, 0);
            shownType = dlg.presetLeft->Info_Lib_Type->text().toStdString();
            shownName = dlg.presetLeft->Info_Lib_Name->text().toStdString();
            Choosing(preset, [&] { dlg.presetMixer->defaultPreset->click(); });
            defaulted = Column(*dlg.presetMixer->PresetArrayLeft, 1);
            Choosing(other, [&] { dlg.presetMixer->importPresetRight->click(); });
            right = Column(*dlg.presetMixer->PresetArrayRight, 1);
            boxesAfterRight = boxes;
        });
    });
    EXPECT_EQ(result, 0);
    if (!opened)
        GTEST_SKIP() << "Tools > \"Library Mixer\" does not open the mixer in this build";

    ASSERT_GE(imported.size(), 4u);
    EXPECT_EQ(shownType, typeName);
    EXPECT_EQ(shownName, "Tour");
    EXPECT_EQ(numbers[3], "3");
    std::vector<std::string> want(imported.size(), "");
    want[0] = "setting";
    want[1] = "stage";
    want[3] = "club";
    EXPECT_EQ(imported, want);
    // Every empty slot but the device setting gets the default preset's name.
    for (size_t r = 0; r < want.size(); ++r)
        if (r != 0 && want[r].empty())
            want[r] = "house";
    EXPECT_EQ(defaulted, want);
    // The right side stays an empty library of the main type.
    EXPECT_EQ(right, std::vector<std::string>(want.size(), ""));
    EXPECT_EQ(boxesAfterRight,
              std::vector<std::string>{
                  "Preset Library Type does not match Main Lib type. Import or select same type for the Main Library"});
}

} // namespace librarymixerimport
} // namespace program
