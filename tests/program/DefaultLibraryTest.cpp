// A preset library made in the library editor and stored as the device type's
// default reaches a device through the program: the device's menu imports it
// from the type's folder, and the device's slots then hold its values.

#include "MenuDriving.h"
#include "ProgramFixture.h"
#include "ScreenHelpers.h"

#include "InstalledTemplates.h"
#include "app/core/ManufacturerIdentity.h"
#include "devices/ui/DeviceCtrl.h"
#include "foundation/ASPPacket.h"
#include "foundation/CryptClass2.h"
#include "library/LibraryEditor.h"
#include "system/ui/DevicePanesWidget.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QTabWidget>

#include <algorithm>
#include <chrono>
#include <fstream>

namespace program {
namespace {

namespace fs = std::filesystem;

// The editor's boxes and choosers: none but the question before the
// installed default is replaced, which the user answers "Yes".
class NoLibraryPrompts : public LibraryPrompts {
public:
    void Exclamation(const std::string& t) override { shown.push_back(t); }
    void PromptOK(const std::string& t) override { shown.push_back(t); }
    bool AskYesNo(const std::string& t) override
    {
        asked.push_back(t);
        return true;
    }
    std::optional<fs::path> ChooseFile(const LibraryFileSpec&) override { return std::nullopt; }
    void SetStatus(const std::string& t, int, int) override { status.push_back(t); }
    std::vector<std::string> shown, status, asked;
};

int FirstInt(const std::optional<dspemu::ObjectValue>& v)
{
    if (!v || v->bytes.size() < 4)
        return INT_MIN;
    return static_cast<int>(static_cast<uint32_t>(v->bytes[0]) | static_cast<uint32_t>(v->bytes[1]) << 8 |
                            static_cast<uint32_t>(v->bytes[2]) << 16 | static_cast<uint32_t>(v->bytes[3]) << 24);
}

// A device of the four-input family with a preset object of its slots that
// takes 11 and 33, and the default library the editor stores for its type.
class DefaultLibraryTest : public ProgramTest {
protected:
    static constexpr int kType = 120;

    // Picks the preset object; false (with a failure) when the device keeps none.
    bool PickPresetObject()
    {
        dspemu::EmuDevice* dev = devices[0];
        if (!dev->Library()) {
            ADD_FAILURE() << "the device keeps no library";
            return false;
        }
        templ = TemplateLists().Find(kType);
        if (!templ) {
            ADD_FAILURE() << "no template of type " << kType;
            return false;
        }
        for (const dspemu::ObjectRef& r : dev->Library()->Layout().preset) {
            const auto* o =
                templ->FindT<int>(ObjectKey::Make(static_cast<uint16_t>(r.cls), static_cast<uint16_t>(r.obj)));
            if (o && o->dtype() == DT_PLAIN && o->min() <= 11 && o->max() >= 33 && o->GetCount() == 1 &&
                FirstInt(dev->Library()->SlotValue(1, r.cls, r.obj)) != 11) {
                key = o->GetKey();
                break;
            }
        }
        if (key == 0)
            ADD_FAILURE() << "the device keeps no suitable preset object";
        return key != 0;
    }

    // The editor, over the program's installation and file key, stores
    // presets 1 and 3 (the object at 11 and 33) as the type's default
    // library; the user then imports it with File > Device > Preset Library >
    // Import from File to DSP, choosing it in the type's folder the chooser
    // opens on, and answers the question before the transfer with `yes`.
    // Returns when both slots of the device hold the values ("Yes"), or at
    // once ("No").
    void ImportDefaultLibrary(Orvilla3& w, const CDeviceHandler& h, bool yes = true)
    {
        dspemu::EmuDevice* dev = devices[0];
        const int cls = ObjectKey::Id(key), obj = ObjectKey::Sid(key);
        const std::string typeName = templ->name;
        NoLibraryPrompts editorPrompts;
        LibraryContext context;
        context.isDebugMode = [] { return false; };
        context.isManufacturerMode = [] { return false; };
        context.fileKey = [] { return g_GuiFileKey; };
        context.programFolder = [this] { return home; };
        context.templates = [] { return &TemplateLists(); };
        LibraryEditor editor(context, editorPrompts);
        editor.AddPresetType(kType, typeName);
        for (int slot : {1, 3}) {
            ObjectList preset = *templ;
            preset.FindT<int>(key)->data = {slot * 11};
            std::string enc;
            ASSERT_EQ(CryptClass2::CryptData(enc, WriteObjectList(preset, 0x20, false, false), g_GuiFileKey), 0);
            const fs::path file = home / ("preset" + std::to_string(slot) + ".cprs");
            std::ofstream(file, std::ios::binary) << enc;
            ASSERT_EQ(editor.ImportPresetFile(file, slot), 0);
        }
        editor.StorePresetLib(false);
        EXPECT_EQ(editorPrompts.shown, std::vector<std::string>{"to use default lib please restart PC-Software"});
        const fs::path stored = h.GetLibraryFolder() / (typeName + ".cdlb");
        ASSERT_TRUE(fs::exists(stored)) << stored;

        SelectByTile(w, h.GetDevId());
        QAction* import = MenuPath(*w.menuBar(), {"File", "Device", "Preset Library", "Import from File to DSP"});
        ASSERT_NE(import, nullptr);
        std::string openedIn;
        question.clear();
        writesBefore = Writes();
        const Shown shown = RunAnswering([import] { import->trigger(); }, [&](QWidget& win) {
            // The transfer's progress window is the program's own: left to close itself.
            if (qobject_cast<QProgressDialog*>(&win))
                return true;
            if (auto* box = qobject_cast<QMessageBox*>(&win)) {
                question = box->text().toStdString();
                writesAtQuestion = Writes();
                questionAt = std::chrono::steady_clock::now();
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == (yes ? "Yes" : "No")) {
                        QTest::mouseClick(b, Qt::LeftButton);
                        return true;
                    }
                return false;
            }
            auto* chooser = qobject_cast<QFileDialog*>(&win);
            if (!chooser)
                return false;
            openedIn = chooser->directory().absolutePath().toStdString();
            return AnswerFileChooser(win, stored);
        });
        // The chooser, the question, then the transfer's progress.
        ASSERT_GE(shown.modals.size(), 2u) << ::testing::PrintToString(shown.modals);
        EXPECT_EQ(shown.modals[0], "QFileDialog:Open Preset Library From");
        EXPECT_EQ(shown.modals[1], "QMessageBox:Import Preset Library");
        EXPECT_EQ(std::count_if(shown.modals.begin(), shown.modals.end(),
                                [](const std::string& m) { return m.rfind("QMessageBox", 0) == 0; }),
                  1)
            << ::testing::PrintToString(shown.modals);
        EXPECT_NE(question.find("working settings (faders, mutes, EQ, delay, FIR) are replaced"), std::string::npos)
            << question;
        EXPECT_EQ(writesAtQuestion.size(), writesBefore.size()) << "the device was written before the user answered";
        EXPECT_EQ(fs::path(openedIn), h.GetLibraryFolder());
        if (!yes)
            return;
        EXPECT_TRUE(WaitUntil([&] {
            return FirstInt(dev->Library()->SlotValue(1, cls, obj)) == 11 &&
                   FirstInt(dev->Library()->SlotValue(3, cls, obj)) == 33;
        })) << FirstInt(dev->Library()->SlotValue(1, cls, obj))
            << " " << FirstInt(dev->Library()->SlotValue(3, cls, obj));
    }

    // A device of the type at the address, connected as the user connects
    // it, the default library imported into it; then `after`.
    void RunWithImport(const std::string& address, const std::function<void(Orvilla3&, const CDeviceHandler&)>& after)
    {
        ASSERT_TRUE(StartDevices({{address, kType}}));
        ASSERT_TRUE(PickPresetObject());
        const int result = RunProgram([&](Orvilla3& w) {
            ASSERT_TRUE(ConnectDevices(w));
            const CDeviceHandler* h = DeviceAt(w, address);
            ASSERT_NE(h, nullptr);
            ASSERT_NO_FATAL_FAILURE(ImportDefaultLibrary(w, *h));
            after(w, *h);
        });
        EXPECT_EQ(result, 0);
    }

    // The writes the device has received so far.
    std::vector<dspemu::RecordedEntry> Writes() const
    {
        std::vector<dspemu::RecordedEntry> out;
        for (const auto& e : devices[0]->Record().Snapshot())
            if (e.Command() == ASP_CMD_WRITE)
                out.push_back(e);
        return out;
    }

    const ObjectList* templ = nullptr;
    uint32_t key = 0;
    std::string question;
    std::vector<dspemu::RecordedEntry> writesBefore, writesAtQuestion;
    std::chrono::steady_clock::time_point questionAt;
};

TEST_F(DefaultLibraryTest, ALibraryStoredAsDefaultIsImportedIntoTheDeviceFromItsMenu)
{
    RunWithImport("127.1.72.2",
                  [&](Orvilla3&, const CDeviceHandler& h) { EXPECT_EQ(h.GetInfo().DevName, templ->name); });
}

// The transfer raises (10,9) in the device after each slot's objects, as the
// device's store expects, and ends with it as it found it; the page reads
// that state as what it is, never as a lock the user would have to release.
TEST_F(DefaultLibraryTest, AfterALibraryImportThePageShowsNoLock)
{
    RunWithImport("127.1.72.3", [&](Orvilla3& w, const CDeviceHandler& h) {
        std::vector<int> raised;
        for (const auto& e : devices[0]->Record().Snapshot())
            if (e.Command() == ASP_CMD_WRITE && e.cls == 10 && e.obj == 9 && e.time >= questionAt)
                raised.push_back(e.Int(0));
        EXPECT_NE(std::find(raised.begin(), raised.end(), 1), raised.end()) << "the transfer never raised (10,9)";
        // Connecting wrote 0: the value the transfer found.
        EXPECT_TRUE(WaitUntil([&] { return FirstInt(devices[0]->Objects().Get(10, 9)) == 0; }))
            << "the transfer left (10,9) at " << FirstInt(devices[0]->Objects().Get(10, 9));

        QTabWidget* tabs = w.GetDevicePanes()->DeviceTabs();
        QWidget* page = tabs->widget(w.GetDevicePanes()->TabIndex(h.GetDevId()));
        ASSERT_NE(page, nullptr);
        // No switch of the page stands for (10,9): nothing reads as a lock
        // engaged by the import, nor offers one to release.
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
            EXPECT_FALSE(b->text().remove('&').contains("Lock", Qt::CaseInsensitive))
                << "the page offers " << b->text().toStdString();
        for (QLabel* l : page->findChildren<QLabel*>())
            EXPECT_FALSE(l->text().contains("Lock", Qt::CaseInsensitive)) << l->text().toStdString();
    });
}

// "No" to the question before the import: the device receives nothing, its
// slots keep what they held.
TEST_F(DefaultLibraryTest, ALibraryImportAnsweredNoWritesNothing)
{
    ASSERT_TRUE(StartDevices({{"127.1.72.4", kType}}));
    ASSERT_TRUE(PickPresetObject());
    const int cls = ObjectKey::Id(key), obj = ObjectKey::Sid(key);
    const int slot1 = FirstInt(devices[0]->Library()->SlotValue(1, cls, obj));
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        const CDeviceHandler* h = DeviceAt(w, "127.1.72.4");
        ASSERT_NE(h, nullptr);
        ASSERT_NO_FATAL_FAILURE(ImportDefaultLibrary(w, *h, false));
        // A transfer sends its first writes (the name object, standby) before
        // the import returns.
        const auto after = Writes();
        for (size_t i = writesBefore.size(); i < after.size(); ++i)
            ADD_FAILURE() << "written (" << after[i].cls << "," << after[i].obj << ")";
        EXPECT_EQ(FirstInt(devices[0]->Library()->SlotValue(1, cls, obj)), slot1);
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace program
