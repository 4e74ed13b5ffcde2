// The two ways into the updater through the main window, with an emulated
// device whose preset library differs from the installed default: the Tools
// menu's "Updater", and the question that follows the creation of a scan's
// devices, whose "Update" opens the same window.

#include "EmuModulesFixture.h"

#include "app/core/ManufacturerIdentity.h"
#include "foundation/CryptClass2.h"
#include "foundation/SecretSettings.h"
#include "model/ObjectXml.h"
#include "library/ui/UpdaterC.h"

#include <QApplication>
#include <QMenu>
#include <QTableWidget>

#include <fstream>

namespace {

namespace fs = std::filesystem;

const std::string kQuestion = "One or more devices need Preset, Speaker or Firmware Update.";

class UpdaterEntryTest : public EmuLinksTest {
protected:
    UpdaterEntryTest()
    {
        // The key the installed libraries are enciphered with.
        oldGuiKey = g_GuiFileKey;
        g_GuiFileKey = SecretSettings::Current()->RuntimeFileKey("Veltano Sample");
        // The emulated product's default preset library ("FACTORY", 1), as
        // the installation keeps it.
        DeviceObjectMap library;
        library.intern_version = "LIB_A";
        library.title = "FACTORY";
        library.version = "1";
        auto list = std::make_unique<ObjectList>();
        list->type = emumodules::kType;
        list->name = emumodules::kProductName;
        list->name2 = "P1";
        list->comment = "1,/p/p1.cprs,c";
        library.Add(static_cast<uint32_t>(emumodules::kType), std::move(list));
        std::string enciphered;
        CryptClass2::CryptData(enciphered, WriteObjectListFile(library, 0xFFFFFFFFu, false), g_GuiFileKey);
        const fs::path folder = home.dir / "Products" / emumodules::kProductName;
        fs::create_directories(folder);
        std::ofstream(folder / (std::string(emumodules::kProductName) + ".cdlb"), std::ios::binary) << enciphered;
        main.resize(420, 360);
        main.show();
        shown = true;
        EXPECT_TRUE(WaitUntil([this] { return main.GetWorker().Unfinished() == 0; }, kTestWaitLong))
            << "the start-up load did not end";
    }
    ~UpdaterEntryTest() override { g_GuiFileKey = oldGuiKey; }

    // A device reporting the library's second edition (as its identification
    // read it): its preset cells are red.
    int ConnectWithLibrary(const std::string& address, int number)
    {
        dspemu::EmuDevice* d = Emulate(address);
        if (!d)
            return -1;
        d->Objects().SetText(9, 9, "FACTORY0" + std::to_string(number));
        if (!emu.Start())
            return -1;
        DeviceInfo info;
        info.LibName = "FACTORY";
        info.LibNumber = number;
        return emumodules::Connect(main.System(), main.transportPool, scan, *d, info);
    }
    int ConnectOutdated() { return ConnectWithLibrary("127.1.76.120", 2); }

    // What the updater showed each time it was opened modally: its rows'
    // device ids and "UpdatePreset" texts; it is closed at once.
    struct Opened {
        std::vector<int> devIds;
        std::vector<std::string> presetStates;
    };
    void WatchForUpdater()
    {
        watcher.start(20);
        QObject::connect(&watcher, &QTimer::timeout, [this] {
            auto* u = qobject_cast<UpdaterC*>(QApplication::activeModalWidget());
            if (!u)
                return;
            Opened o;
            for (int r = 0; r < u->tab->rowCount(); ++r) {
                o.devIds.push_back(u->tab->item(r, UpdaterC::COL_DEVID)->text().toInt());
                o.presetStates.push_back(u->tab->item(r, UpdaterC::COL_UPDATEPRESET)->text().toStdString());
            }
            opened.push_back(o);
            u->reject();
        });
    }

    std::string oldGuiKey;
    QTimer watcher;
    std::vector<Opened> opened;
};

TEST_F(UpdaterEntryTest, ToolsUpdaterOpensTheWindowOverTheSystemsDevices)
{
    ASSERT_TRUE(main.GetLibraryInfo().HasPresetLibrary(emumodules::kProductName));
    const int id = ConnectOutdated();
    ASSERT_GT(id, 0);
    WatchForUpdater();
    QMenu tools;
    main.ToolsMenu(tools);
    QAction* entry = nullptr;
    for (QAction* a : tools.actions())
        if (a->text() == "Updater")
            entry = a;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].devIds, std::vector<int>{id});
    EXPECT_EQ(opened[0].presetStates, std::vector<std::string>{"UPDATE"});
    ASSERT_NE(main.FindUpdater(), nullptr);
    EXPECT_FALSE(main.FindUpdater()->isVisible());
    EXPECT_TRUE(main.NeedsUpdate());

    // While a run holds the window it is not reopened; the status line says why.
    ASSERT_TRUE(main.FindUpdater()->BeginRun());
    main.status.clear();
    entry->trigger();
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(main.status.size(), 1u);
    main.FindUpdater()->EndRun();
}

TEST_F(UpdaterEntryTest, TheQuestionAfterAScansCreationOpensTheUpdaterOnUpdate)
{
    const int id = ConnectOutdated();
    ASSERT_GT(id, 0);
    WatchForUpdater();
    const ScanDialogServices services = main.ScanServices();
    ASSERT_TRUE(services.devicesCreated);
    struct Case {
        bool informUpdate, informSameName, answer;
        bool asks, opens;
    };
    for (const Case& c : {Case{true, false, true, true, true}, Case{true, true, false, true, false},
                          Case{false, true, true, false, false}, Case{false, false, true, false, false}}) {
        main.Settings().informUpdateRequired = c.informUpdate;
        main.Settings().informDevicesSameName = c.informSameName;
        prompts.answer = c.answer;
        prompts.asked.clear();
        opened.clear();
        services.devicesCreated();
        EXPECT_TRUE(prompts.asked.empty()) << "asked later, on the GUI thread, not inside the scan's step";
        WaitUntil([&] { return !opened.empty(); }, c.opens ? kTestWait : 300);
        EXPECT_EQ(prompts.asked, c.asks ? std::vector<std::string>{kQuestion} : std::vector<std::string>{})
            << c.informUpdate << c.informSameName;
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.informUpdate << c.informSameName << c.answer;
        if (c.opens && !opened.empty()) {
            EXPECT_EQ(opened[0].devIds, std::vector<int>{id});
        }
    }
}

TEST_F(UpdaterEntryTest, NoQuestionWhenEveryDeviceIsCurrent)
{
    ASSERT_GT(ConnectWithLibrary("127.1.76.121", 1), 0);
    EXPECT_FALSE(main.NeedsUpdate());
    prompts.answer = true;
    main.Settings().informUpdateRequired = true;
    main.ScanServices().devicesCreated();
    WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(prompts.asked.empty());
}

} // namespace
