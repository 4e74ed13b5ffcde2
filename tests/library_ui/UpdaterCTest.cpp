// The updater built offscreen over a device system whose real devices were
// identified and connected on emulated modules: what each row shows and in
// which colour, the marks, the rename in the "Name" cell, and the progress
// bars that runs report on by device id.

#include "library/ui/UpdaterC.h"
#include "TestWait.h"
#include "../system/SystemFixture.h"

#include "controls/CProgressCtrl.h"
#include "devices/GuiLocalLoop.h"
#include "discovery/ScanC.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/CryptClass2.h"
#include "foundation/FirmwareConfig.h"
#include "library/LibraryInfoC.h"
#include "model/LibraryFolder.h"

#include "TestDir.h"

#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <thread>

namespace updaterc {

namespace fs = std::filesystem;

constexpr int kMaker = 7;
const std::string kKey = "VEXMORNVeltano Sample";

void WriteLibrary(const fs::path& dir, const std::string& product, int type, const std::string& title,
                  const std::string& version, bool speaker)
{
    DeviceObjectMap map;
    map.intern_version = "LIB_A";
    map.title = title;
    map.version = version;
    auto list = std::make_unique<ObjectList>();
    list->type = type;
    list->name = product;
    list->name2 = "P1";
    list->comment = "1,/p/p1.cprs,c";
    map.Add(static_cast<uint32_t>(type), std::move(list));
    std::string enc;
    CryptClass2::CryptData(enc, WriteObjectListFile(map, 0xFFFFFFFFu, false), kKey);
    fs::create_directories(dir / ProductsFolderName / product);
    std::ofstream(dir / ProductsFolderName / product / (product + (speaker ? ".cslb" : ".cdlb")), std::ios::binary)
        << enc;
}

// The scans' open links, which the handlers take over.
struct Scans : ScanLinkProvider {
    std::map<std::string, std::unique_ptr<ScanC>> scans;
    ComClass* FindScanLink(const std::string& text) override
    {
        auto it = scans.find(text);
        return it == scans.end() ? nullptr : &it->second->Link();
    }
};

struct Module {
    std::string address;
    int type;
    std::string product; // the model text (9,7)
    std::string name;    // (9,8)
    std::string library; // (9,9)
    std::string speaker; // (9,6); empty: reading it fails
    std::string dsp;     // (9,2)
    int version;         // (1,12)
};

class UpdaterTest : public SystemTest {
protected:
    void SetUp() override
    {
        SystemTest::SetUp();
        // As in the program, a wait on the GUI thread serves its posted work:
        // closing the links needs it.
        SetGuiLocalLoop([this](int ms) { pump.WaitAndRun(ms); });
        sys.SetManufacturerId(kMaker);
        sys.SetScanLinkProvider(&scans);
        products.products["Vorn24-SP"] = {114, {}};
        products.products["Vorn44-SP"] = {120, {}};

        // The installation: Vorn24-SP has both default libraries and its
        // module's firmware image; Vorn44-SP has none of them.
        const fs::path dir = FreshTestDir("updater");
        WriteLibrary(dir, "Vorn24-SP", 114, "FACTORY", "3", false);
        WriteLibrary(dir, "Vorn24-SP", 114, "SPK", "1", true);
        fs::create_directories(dir / FirmwareFolderName);
        FirmwareConfig cfg(FirmwareConfig::READER_MAIN);
        cfg.DSPVersion = 1;
        cfg.Filename = "VORN24.bin";
        cfg.FwVersion = 2;
        cfg.FwRevision = 14;
        ASSERT_TRUE(cfg.Store(dir / FirmwareFolderName / "vorn24.cfg"));
        LibraryInfoContext c;
        c.fileKey = [] { return kKey; };
        c.programFolder = [dir] { return dir; };
        c.products = [] { return std::vector<std::pair<std::string, int>>{{"Vorn24-SP", 114}, {"Vorn44-SP", 120}}; };
        c.withTemplates = [](const std::function<void(const DeviceObjectMap&)>& fn) { fn(TemplateLists()); };
        c.dspTypeName = [](int type) { return type == 114 ? std::string("Vorn24") : std::string(); };
        libraries = std::make_unique<LibraryInfoC>(c);
        ASSERT_EQ(libraries->Refresh(), 0);

        UpdaterContext u;
        u.system = &sys;
        u.libraries = libraries.get();
        u.information = [this](const std::string& text) { shown.push_back(text); };
        u.status = [this](const std::string& text) { status.push_back(text); };
        updater = std::make_unique<UpdaterC>(u);
    }
    void TearDown() override
    {
        updater.reset();
        sys.SetCloseDelayMs(kTestWait);
        sys.GUI_DeviceClose();
        SetGuiLocalLoop(nullptr);
        scans.scans.clear();
        emu.Stop();
        SystemTest::TearDown();
    }

    dspemu::EmuDevice* Start(const Module& m)
    {
        dspemu::DeviceTypeData data;
        std::string error;
        EXPECT_TRUE(dspemu::LoadDeviceType(VELTANO_DATA_DIR, m.type, data, error)) << error;
        dspemu::EmuDevice* d = emu.AddDevice(m.address, 0);
        EXPECT_NE(d, nullptr) << emu.Error();
        if (!d)
            return nullptr;
        d->Objects().Load(data.objects);
        d->Objects().SetInts(1, 5, {kMaker});
        d->Objects().SetText(9, 7, m.product);
        d->Objects().SetText(9, 8, m.name);
        d->Objects().SetText(9, 9, m.library);
        d->Objects().SetText(9, 2, m.dsp);
        d->Objects().SetInts(1, 12, {m.version});
        if (m.speaker.empty()) {
            dspemu::ConnectionScenario s;
            s.errorOn = {{9, 6}};
            d->SetScenario(s);
        } else {
            d->Objects().SetText(9, 6, m.speaker);
        }
        return d;
    }
    // Identified as the scan identifies it, added and online: its id, or -1.
    int Connect(dspemu::EmuDevice& d)
    {
        auto scan = std::make_unique<ScanC>(pool);
        DeviceInfo info;
        if (scan->Scan(d.Address(), d.Port(), info, kTestWait) != 0)
            return -1;
        scans.scans["ETHER:" + d.Address()] = std::move(scan);
        sys.AddPhysicalDevice(info);
        CDeviceHandler* h = sys.FindDeviceByAddress("ETHER:" + d.Address());
        if (!h || !WaitUntil([h] { return (h->GetFlags() & CDeviceHandler::FLAG_ONLINE) != 0; }))
            return -1;
        return h->GetDevId();
    }

    // Three modules in every state, with a virtual device between the first two.
    void StartThree()
    {
        const Module modules[] = {
            {"127.1.76.101", 114, "Vorn24-SP", "AmpA", "FACTORY03", "SPK01", "Vorn24", (2 << 16) | 14},
            {"127.1.76.102", 114, "Vorn24-SP", "AmpB", "FACTORY02", "", "Vorn24", (2 << 16) | 13},
            {"127.1.76.103", 120, "Vorn44-SP", "AmpC", "OWN07", "MINE01", "Trux9", (1 << 16) | 1},
        };
        for (const Module& m : modules)
            devices.push_back(Start(m));
        ASSERT_TRUE(emu.Start());
        ids.push_back(Connect(*devices[0]));
        virtualId = AddVirtual(114, "Planned");
        ids.push_back(Connect(*devices[1]));
        ids.push_back(Connect(*devices[2]));
        for (int id : ids)
            ASSERT_GT(id, 0);
        ASSERT_GT(virtualId, 0);
        // The libraries the handlers read have arrived in their records.
        ASSERT_TRUE(WaitUntil([this] { return sys.FindDevice(ids[0])->GetInfo().LibNumber == 3; }));
    }

    QTableWidget& Tab() { return *updater->tab; }
    std::string Cell(int row, int col) { return Tab().item(row, col)->text().toStdString(); }
    int Display(int row, int col) { return Tab().item(row, col)->data(UpdaterC::DisplayRole).toInt(); }
    std::vector<bool> Marks()
    {
        std::vector<bool> m;
        for (int r = 0; r < Tab().rowCount(); ++r)
            m.push_back(updater->IsMarked(r));
        return m;
    }
    void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Frames the module received about its name object.
    size_t NameFrames(int n)
    {
        size_t k = 0;
        for (const dspemu::RecordedEntry& e : devices[n]->Record().Snapshot())
            k += e.cls == 9 && e.obj == 8;
        return k;
    }
    std::string EmulatedName(int n)
    {
        return devices[n]->Objects().GetText(9, 8);
    }

    Scans scans;
    dspemu::Emulator emu;
    std::vector<dspemu::EmuDevice*> devices;
    std::vector<int> ids;
    int virtualId = -1;
    std::unique_ptr<LibraryInfoC> libraries;
    std::unique_ptr<UpdaterC> updater;
    std::vector<std::string> shown, status;
};

TEST_F(UpdaterTest, TheDialogHasItsTitleSizeColumnsAndButtons)
{
    EXPECT_EQ(updater->windowTitle().toStdString(), "Updater");
    // The layout's size is the least; at a font where the buttons' texts need
    // more, the window opens as large as its layout needs.
    EXPECT_EQ(updater->minimumSize(), QSize(876, 632).expandedTo(updater->layout()->totalMinimumSize()));
    EXPECT_EQ(updater->size(), updater->minimumSize());
    ASSERT_EQ(Tab().columnCount(), UpdaterC::COL_COUNT);
    QStringList headers;
    for (int c = 0; c < Tab().columnCount(); ++c)
        headers << Tab().horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"#", "DeviceTyp", "IP", "Typ", "Name", "PresetLib", "Ver", "SpeakerLib", "Ver",
                                    "Firmware", "M", "DevId", "Progress", "UpdatePreset", "UpdateSpeaker",
                                    "UpdateLib"}));
    for (int c : {UpdaterC::COL_DEVID, UpdaterC::COL_UPDATEPRESET, UpdaterC::COL_UPDATESPEAKER, UpdaterC::COL_UPDATELIB})
        EXPECT_TRUE(Tab().isColumnHidden(c)) << c;
    EXPECT_EQ(Tab().columnWidth(UpdaterC::COL_FIRMWARE), 120);
    EXPECT_EQ(Tab().horizontalHeader()->sectionResizeMode(UpdaterC::COL_NR), QHeaderView::Fixed);
    const std::vector<std::pair<QPushButton*, const char*>> buttons = {
        {updater->uplib, "Library"},        {updater->upspeaker, "Speaker"},  {updater->upfirm, "Firmware"},
        {updater->marcpreset, "Mark OldLib"}, {updater->marcspk, "Mark OldSpk"}, {updater->marcfw, "Mark OldFW"},
        {updater->all, "Mark"},             {updater->none, "Unmark"},        {updater->marcsel, "Mark selected"},
        {updater->unmarcsel, "Unmark selected"}};
    for (const auto& [b, label] : buttons) {
        EXPECT_EQ(b->text().toStdString(), label);
        EXPECT_GE(b->minimumWidth(), 88) << label;
        EXPECT_EQ(b->minimumHeight(), 24) << label;
        EXPECT_EQ(b->maximumHeight(), 24) << label;
    }
    // A system without real devices shows an empty grid.
    AddVirtual(114, "OnlyPlanned");
    ASSERT_TRUE(updater->FillDevices());
    EXPECT_EQ(Tab().rowCount(), 0);
}

TEST_F(UpdaterTest, EveryRealDeviceShowsItsStateInGreenRedOrPlainCells)
{
    StartThree();
    ASSERT_TRUE(updater->FillDevices());
    ASSERT_EQ(Tab().rowCount(), 3) << "the virtual device has no row";
    // "#" counts the virtual device's place too.
    EXPECT_EQ(Cell(0, UpdaterC::COL_NR), "0");
    EXPECT_EQ(Cell(1, UpdaterC::COL_NR), "2");
    EXPECT_EQ(Cell(2, UpdaterC::COL_NR), "3");

    EXPECT_EQ(Cell(0, UpdaterC::COL_DEVICETYP), "Vorn24-SP");
    EXPECT_EQ(Cell(0, UpdaterC::COL_IP), "127.1.76.101");
    EXPECT_EQ(Cell(0, UpdaterC::COL_TYP), "114");
    EXPECT_EQ(Cell(0, UpdaterC::COL_NAME), "AmpA");
    EXPECT_EQ(Cell(0, UpdaterC::COL_PRESETLIB), "FACTORY");
    EXPECT_EQ(Cell(0, UpdaterC::COL_PRESETVER), "3");
    EXPECT_EQ(Cell(0, UpdaterC::COL_SPEAKERLIB), "SPK");
    EXPECT_EQ(Cell(0, UpdaterC::COL_SPEAKERVER), "1");
    EXPECT_EQ(Cell(0, UpdaterC::COL_FIRMWARE), "Vorn24 V2.14");
    EXPECT_EQ(Cell(0, UpdaterC::COL_DEVID), std::to_string(ids[0]));
    EXPECT_EQ(Cell(2, UpdaterC::COL_FIRMWARE), "Trux9 V1.1");

    struct Want {
        int row;
        int preset, speaker, firmware;
        const char* hidden[3];
    };
    for (const Want& w : {Want{0, 1, 1, 1, {"ACTUAL", "ACTUAL", "ACTUAL"}},
                          // Its speaker library could not be read: none shown, and one is installed.
                          Want{1, 2, 2, 2, {"UPDATE", "UPDATE", "UPDATE"}},
                          // Nothing installed for its type: plain cells.
                          Want{2, 0, 0, 0, {"", "", ""}}}) {
        EXPECT_EQ(Display(w.row, UpdaterC::COL_PRESETLIB), w.preset) << w.row;
        EXPECT_EQ(Display(w.row, UpdaterC::COL_PRESETVER), w.preset) << w.row;
        EXPECT_EQ(Display(w.row, UpdaterC::COL_SPEAKERLIB), w.speaker) << w.row;
        EXPECT_EQ(Display(w.row, UpdaterC::COL_SPEAKERVER), w.speaker) << w.row;
        EXPECT_EQ(Display(w.row, UpdaterC::COL_FIRMWARE), w.firmware) << w.row;
        EXPECT_EQ(Display(w.row, UpdaterC::COL_NAME), 0);
        EXPECT_EQ(Cell(w.row, UpdaterC::COL_UPDATEPRESET), w.hidden[0]);
        EXPECT_EQ(Cell(w.row, UpdaterC::COL_UPDATESPEAKER), w.hidden[1]);
        EXPECT_EQ(Cell(w.row, UpdaterC::COL_UPDATELIB), w.hidden[2]);
    }
    EXPECT_EQ(Cell(1, UpdaterC::COL_SPEAKERLIB), "") << "the failed read shows no speaker library";
    EXPECT_EQ(Cell(1, UpdaterC::COL_PRESETVER), "2");

    // The cells are painted in pure green and red, whatever the selection.
    updater->show();
    Tab().selectRow(0);
    QApplication::processEvents();
    const QImage img = Tab().viewport()->grab().toImage();
    auto colourAt = [&](int row, int col) {
        const QRect r = Tab().visualItemRect(Tab().item(row, col));
        return img.pixelColor(r.right() - 2, r.center().y());
    };
    EXPECT_EQ(colourAt(0, UpdaterC::COL_PRESETLIB), QColor(0, 255, 0));
    EXPECT_EQ(colourAt(0, UpdaterC::COL_FIRMWARE), QColor(0, 255, 0));
    EXPECT_EQ(colourAt(1, UpdaterC::COL_SPEAKERVER), QColor(255, 0, 0));
    EXPECT_NE(colourAt(2, UpdaterC::COL_PRESETLIB), QColor(0, 255, 0));
    EXPECT_NE(colourAt(2, UpdaterC::COL_PRESETLIB), QColor(255, 0, 0));
    // Each row has its own fresh bar: 0 of 1, no text.
    for (int id : ids) {
        CProgressCtrl* bar = updater->ProgressOf(id);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetActual(), 0);
        EXPECT_EQ(bar->GetTotal(), 1);
        EXPECT_TRUE(bar->GetText().isEmpty());
    }
    EXPECT_EQ(updater->ProgressOf(virtualId), nullptr);
}

TEST_F(UpdaterTest, TheMarkButtonsReplaceTheMarksAsTheirGroupSays)
{
    StartThree();
    ASSERT_TRUE(updater->FillDevices());
    Click(updater->all);
    EXPECT_EQ(Marks(), (std::vector<bool>{true, true, true}));
    // The outdated marks replace every row's mark: only the red rows stay.
    Click(updater->marcpreset);
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));
    Click(updater->none);
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false}));
    Click(updater->marcfw);
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));
    Click(updater->marcspk);
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(updater->MarkedDeviceIds(), std::vector<int>{ids[1]});

    // The selected rows only; the others keep their marks.
    Tab().clearSelection();
    Tab().selectRow(0);
    Tab().selectionModel()->select(Tab().model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Click(updater->marcsel);
    EXPECT_EQ(Marks(), (std::vector<bool>{true, true, true}));
    Tab().clearSelection();
    Tab().selectRow(1);
    Click(updater->unmarcsel);
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(updater->MarkedDeviceIds(), (std::vector<int>{ids[0], ids[2]}));

    // Marks are the grid's: a rebuild forgets them.
    ASSERT_TRUE(updater->FillDevices());
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false}));
}

TEST_F(UpdaterTest, EnterInTheGridRenamesTheDeviceOnlyToAFreeNewName)
{
    StartThree();
    ASSERT_TRUE(updater->FillDevices());
    updater->show();
    const size_t before = NameFrames(1);
    // Enter without a change: nothing is written.
    Tab().setCurrentCell(1, UpdaterC::COL_NAME);
    QTest::keyClick(&Tab(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(sys.FindDevice(ids[1])->GetInfo().UserName, "AmpB");
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(NameFrames(1), before);

    // The name of another device: refused, the cell shows the device's name again.
    Tab().item(1, UpdaterC::COL_NAME)->setText("AmpA");
    EXPECT_EQ(shown, std::vector<std::string>{"Please Check Filename"});
    EXPECT_EQ(Cell(1, UpdaterC::COL_NAME), "AmpB");
    QApplication::processEvents();
    EXPECT_EQ(Tab().currentRow(), 1);
    EXPECT_EQ(EmulatedName(1), "AmpB");

    // A new name, typed into the cell and committed with Enter, reaches the device.
    const QModelIndex nameCell = Tab().model()->index(1, UpdaterC::COL_NAME);
    auto* reopened = qobject_cast<QLineEdit*>(Tab().indexWidget(nameCell));
    ASSERT_NE(reopened, nullptr) << "the cell is open for the next try";
    QTest::keyClick(reopened, Qt::Key_Escape);
    QApplication::processEvents();
    Tab().editItem(Tab().item(1, UpdaterC::COL_NAME));
    auto* editor = qobject_cast<QLineEdit*>(Tab().indexWidget(nameCell));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Stage Left");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Cell(1, UpdaterC::COL_NAME), "Stage Left");
    EXPECT_TRUE(WaitUntil([&] { return EmulatedName(1) == "Stage Left"; })) << "the device holds " << EmulatedName(1);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_GT(NameFrames(1), before);
    EXPECT_EQ(EmulatedName(0), "AmpA");
}

TEST_F(UpdaterTest, ProgressAndStateMoveTheRowsBarFoundByDeviceId)
{
    StartThree();
    ASSERT_TRUE(updater->FillDevices());
    CProgressCtrl* bar = updater->ProgressOf(ids[1]);
    ASSERT_NE(bar, nullptr);
    struct Case {
        int step, total;
        int wantActual, wantTotal;
    };
    for (const Case& c : {Case{5, 0, 0, 5}, Case{1, 0, 4, 7}, Case{0, 0, 7, 7}, Case{-1, 0, 3, 7}, Case{1, 9, 4, 9},
                          Case{0, 2, 2, 2}}) {
        bar->Set(3, 7);
        updater->SetProgress(ids[1], c.step, c.total);
        EXPECT_EQ(bar->GetActual(), c.wantActual) << "step " << c.step;
        EXPECT_EQ(bar->GetTotal(), c.wantTotal) << "step " << c.step;
    }
    bar->Set(4, 5);
    updater->SetState(ids[1], "OK", QColor(0, 255, 0));
    EXPECT_EQ(bar->GetText().toStdString(), "OK");
    EXPECT_EQ(bar->textcolor, QColor(0, 255, 0));
    EXPECT_EQ(bar->GetActual(), 5);
    EXPECT_EQ(bar->GetTotal(), 5);
    updater->SetState(ids[1], "again");
    EXPECT_FALSE(bar->textcolor.isValid()) << "the null colour brings the default colours back";
    // The other rows are untouched; an id without a row is ignored.
    EXPECT_EQ(updater->ProgressOf(ids[0])->GetActual(), 0);
    updater->SetProgress(virtualId, 0, 0);
    updater->SetState(123456, "lost");

    // From a worker the updates are posted and carried out on the GUI thread.
    std::thread worker([&] {
        updater->SetProgress(ids[2], 4, 0);
        updater->SetProgress(ids[2], 1, 0);
        updater->SetState(ids[2], "Writing");
    });
    worker.join();
    CProgressCtrl* other = updater->ProgressOf(ids[2]);
    EXPECT_EQ(other->GetTotal(), 1) << "nothing happens before the GUI thread runs it";
    QApplication::processEvents();
    EXPECT_EQ(other->GetActual(), 2);
    EXPECT_EQ(other->GetTotal(), 4);
    EXPECT_EQ(other->GetText().toStdString(), "Writing");
}

TEST_F(UpdaterTest, WhileARunIsActiveTheGridIsNeitherRebuiltNorReopened)
{
    StartThree();
    ASSERT_TRUE(updater->FillDevices());
    Click(updater->all);
    CProgressCtrl* bar = updater->ProgressOf(ids[0]);
    ASSERT_TRUE(updater->BeginRun());
    EXPECT_FALSE(updater->BeginRun()) << "one run at a time";
    EXPECT_FALSE(updater->FillDevices());
    EXPECT_EQ(updater->Execute(), -1);
    EXPECT_EQ(status.size(), 1u);
    // The bars the run reports on are the same ones, the marks stay.
    EXPECT_EQ(updater->ProgressOf(ids[0]), bar);
    EXPECT_EQ(Marks(), (std::vector<bool>{true, true, true}));
    // Updates posted for a device that left the system before they ran find
    // no row after the rebuild and are dropped.
    std::thread worker([&] {
        updater->SetState(ids[0], "Done");
        updater->SetProgress(ids[0], 0, 0);
        updater->SetState(ids[1], "Done");
    });
    worker.join();
    updater->EndRun();
    sys.GUI_RemoveDevice(ids[0], true);
    pump.RunPending();
    ASSERT_EQ(sys.FindDevice(ids[0]), nullptr);
    ASSERT_TRUE(updater->FillDevices());
    QApplication::processEvents();
    EXPECT_EQ(updater->FindRow(ids[0]), -1);
    EXPECT_EQ(updater->ProgressOf(ids[1])->GetText().toStdString(), "Done") << "looked up by id when it ran";
}

TEST_F(UpdaterTest, LibraryAndSpeakerWithNothingMarkedSayThereIsNothingToUpdate)
{
    std::vector<std::string> messages;
    UpdaterC::LibraryRunServices run;
    run.message = [&](const std::string& title, const std::string& text, bool exclamation) {
        messages.push_back(title + "|" + text + (exclamation ? "|!" : ""));
    };
    updater->SetLibraryRunServices(run);
    Click(updater->uplib);
    Click(updater->upspeaker);
    const std::string nothing = "Library Update|No device to update. Check if device is marked, is Online and Library "
                                "is available for Update!|!";
    EXPECT_EQ(messages, (std::vector<std::string>{nothing, nothing}));
    EXPECT_TRUE(status.empty());
}

// A marked device that left the system before its dump ran was not updated:
// its row says "SKIPPED" in red and the run ends with the error message.
TEST_F(UpdaterTest, ADeviceGoneBeforeItsDumpIsSkippedAndFailsTheRun)
{
    StartThree();
    ASSERT_TRUE(updater->FillDevices());
    std::atomic<bool> shownFinal{false}, checked{false};
    std::string final;
    std::vector<bool> paused;
    UpdaterC::LibraryRunServices run;
    run.message = [&](const std::string& title, const std::string& text, bool) {
        final = title + "|" + text;
        shownFinal = true;
        WaitUntil([&] { return checked.load(); }, kTestWait, WaitServing::Nothing);
    };
    run.pauseLiveData = [&](bool on) { paused.push_back(on); };
    updater->SetLibraryRunServices(run);
    const int gone = ids[0];
    ASSERT_GE(updater->FindRow(gone), 0);
    ASSERT_TRUE(updater->BeginRun());
    sys.GUI_RemoveDevice(gone, true);
    pump.RunPending();
    ASSERT_EQ(sys.FindDevice(gone), nullptr);
    std::thread job([&] { updater->UpdateThread({gone}, false); });
    WaitUntil([&] { return shownFinal.load(); });
    QApplication::processEvents();
    ASSERT_TRUE(shownFinal.load());
    CProgressCtrl* bar = updater->ProgressOf(gone);
    ASSERT_NE(bar, nullptr) << "the grid is not rebuilt while the run is active";
    EXPECT_EQ(bar->GetText().toStdString(), "SKIPPED");
    EXPECT_EQ(bar->textcolor, QColor(255, 0, 0));
    EXPECT_FALSE(updater->IsLibraryOk());
    EXPECT_EQ(final, "Error Library Update|Preset Library update does not Completed successfully for one or more "
                     "devices.");
    checked = true;
    job.join();
    EXPECT_EQ(paused, (std::vector<bool>{true, false}));
    EXPECT_FALSE(updater->IsRunActive());
}

TEST_F(UpdaterTest, FirmwareWithNothingMarkedSaysThereIsNoDeviceToUpdate)
{
    std::string title, text;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        title = box->windowTitle().toStdString();
        text = box->text().toStdString();
        box->done(0);
    });
    answer.start();
    Click(updater->upfirm);
    EXPECT_EQ(title, "Firmware Update");
    EXPECT_EQ(text, "No device to update. Check if device is marked and Firmware is available for Update!");
    EXPECT_FALSE(updater->IsRunActive());
    EXPECT_TRUE(status.empty());
}

} // namespace updaterc
