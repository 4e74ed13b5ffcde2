// A preset library made in the library editor and stored as the device type's
// default reaches a device through the program: the device's menu imports it
// from the type's folder, and the device's slots then hold its values.

#include "MenuDriving.h"
#include "ProgramFixture.h"

#include "InstalledTemplates.h"
#include "app/core/ManufacturerIdentity.h"
#include "devices/ui/DeviceCtrl.h"
#include "foundation/CryptClass2.h"
#include "library/LibraryEditor.h"
#include "system/ui/DevicePanesWidget.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressDialog>

#include <fstream>

namespace program {
namespace {

namespace fs = std::filesystem;

// The editor's boxes and choosers: none is expected on this path.
class NoLibraryPrompts : public LibraryPrompts {
public:
    void Exclamation(const std::string& t) override { shown.push_back(t); }
    void PromptOK(const std::string& t) override { shown.push_back(t); }
    bool AskYesNo(const std::string&) override { return false; }
    std::optional<fs::path> ChooseFile(const LibraryFileSpec&) override { return std::nullopt; }
    void SetStatus(const std::string& t, int, int) override { status.push_back(t); }
    std::vector<std::string> shown, status;
};

int FirstInt(const std::optional<dspemu::ObjectValue>& v)
{
    if (!v || v->bytes.size() < 4)
        return INT_MIN;
    return static_cast<int>(static_cast<uint32_t>(v->bytes[0]) | static_cast<uint32_t>(v->bytes[1]) << 8 |
                            static_cast<uint32_t>(v->bytes[2]) << 16 | static_cast<uint32_t>(v->bytes[3]) << 24);
}

using DefaultLibraryTest = ProgramTest;

TEST_F(DefaultLibraryTest, ALibraryStoredAsDefaultIsImportedIntoTheDeviceFromItsMenu)
{
    constexpr int kType = 120;
    const std::string address = "127.1.72.2";
    ASSERT_TRUE(StartDevices({{address, kType}}));
    dspemu::EmuDevice* dev = devices[0];
    ASSERT_NE(dev->Library(), nullptr);
    const ObjectList* templ = TemplateLists().Find(kType);
    ASSERT_NE(templ, nullptr);
    // A preset object the device keeps in its slots, an int taking 11 and 33.
    uint32_t key = 0;
    for (const dspemu::ObjectRef& r : dev->Library()->Layout().preset) {
        const auto* o = templ->FindT<int>(ObjectKey::Make(static_cast<uint16_t>(r.cls), static_cast<uint16_t>(r.obj)));
        if (o && o->dtype() == DT_PLAIN && o->min() <= 11 && o->max() >= 33 && o->GetCount() == 1 &&
            FirstInt(dev->Library()->SlotValue(1, r.cls, r.obj)) != 11) {
            key = o->GetKey();
            break;
        }
    }
    ASSERT_NE(key, 0u) << "the device keeps no suitable preset object";
    const int cls = ObjectKey::Id(key), obj = ObjectKey::Sid(key);
    const std::string typeName = templ->name;

    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        const CDeviceHandler* h = DeviceAt(w, address);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(h->GetInfo().DevName, typeName);

        // The editor, over the program's installation and file key, stores
        // presets 1 and 3 as the type's default library.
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
        const fs::path stored = h->GetLibraryFolder() / (typeName + ".cdlb");
        ASSERT_TRUE(fs::exists(stored)) << stored;

        // The user: File > Device > Preset Library > Import from File to DSP,
        // the stored library chosen in the type's folder the chooser opens on.
        SelectByTile(w, h->GetDevId());
        QAction* import = MenuPathEntry(*w.menuBar(), {"File", "Device", "Preset Library", "Import from File to DSP"});
        ASSERT_NE(import, nullptr);
        std::string openedIn;
        const Shown shown = RunAnswering([import] { import->trigger(); }, [&](QWidget& win) {
            // The transfer's progress window is the program's own: left to close itself.
            if (qobject_cast<QProgressDialog*>(&win))
                return true;
            auto* chooser = qobject_cast<QFileDialog*>(&win);
            if (!chooser)
                return false;
            openedIn = chooser->directory().absolutePath().toStdString();
            return AnswerFileChooser(win, stored);
        });
        // The chooser, then the transfer's progress; no message box.
        ASSERT_GE(shown.modals.size(), 1u);
        EXPECT_EQ(shown.modals[0], "QFileDialog:Open Preset Library From");
        for (const std::string& m : shown.modals)
            EXPECT_EQ(m.rfind("QMessageBox", 0), std::string::npos) << ::testing::PrintToString(shown.modals);
        EXPECT_EQ(fs::path(openedIn), h->GetLibraryFolder());
        EXPECT_TRUE(RunEventsUntil([&] {
            return FirstInt(dev->Library()->SlotValue(1, cls, obj)) == 11 &&
                   FirstInt(dev->Library()->SlotValue(3, cls, obj)) == 33;
        })) << FirstInt(dev->Library()->SlotValue(1, cls, obj)) << " "
            << FirstInt(dev->Library()->SlotValue(3, cls, obj));
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace program
