// The speaker manager and the "Speaker Changed" window of the main window,
// against virtual devices of the speaker model (type 114: 24 presets, 72
// speakers, 4 outputs); the windows are driven while they are open.

#include "library/ui/SpeakerManagerC.h"
#include "model/DispatchFlags.h"
#include "model/ObjectKey.h"
#include "system/ui/DeviceSpeakerChangedC.h"

#include "EmuModules.h"
#include "ScanLinks.h"
#include "SystemOpsFixture.h"
#include "WindowTemplates.h"
#include "dspemu/Emulator.h"
#include "foundation/ASPPacket.h"

#include "HeadingChecks.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

constexpr int kSpeakerModel = 114;
constexpr int kNoSpeakers = 112;

class SpeakerMain : public OpsMain {
public:
    using OpsMain::OpsMain;
    using Orvilla3::CloseSpeakerManagerCB;

    // Runs while a window is open; a window it leaves open is served until it
    // closes (a queued close), at most a generous bound.
    std::function<void(QDialog&)> onWindow;
    std::vector<std::string> windows;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    bool answerOk = true;
    bool leftOpen = false;

    void RunSpeakerWindow(QDialog& d) override
    {
        windows.push_back(d.windowTitle().toStdString());
        d.show();
        if (onWindow)
            onWindow(d);
        if (!WaitUntil([&] { return !d.isVisible(); })) {
            leftOpen = true;
            d.done(QDialog::Rejected);
        }
    }
    void SpeakerMessage(const std::string& title, const std::string& text) override
    {
        messages.push_back(title + "|" + text);
    }
    bool SpeakerAskOk(const std::string& title, const std::string& text) override
    {
        questions.push_back(title + "|" + text);
        return answerOk;
    }
};

class SpeakerManagerTest : public ::testing::Test {
protected:
    SpeakerManagerTest() : home("speakermanager"), main(prompts)
    {
        editor.main = &main;
        oldLevel = LogLevel.load();
        LogLevel = LOG_DEBUG;
        AttachTestWindow(main, login, editor, answers);
        for (int type : {kNoSpeakers, kSpeakerModel})
            EXPECT_TRUE(AddInstalledTemplate(main.System(), type)) << type;
        main.System().DeviceInit();
    }
    ~SpeakerManagerTest() override
    {
        main.GetWorker().Finish();
        g_LoginDlg = nullptr;
        LogLevel = oldLevel;
    }
    void TearDown() override { g_MainWindow = nullptr; }

    int AddVirtual(const std::string& name, int type = kSpeakerModel)
    {
        DeviceInfo info;
        info.Type = type;
        info.DevName = type == kSpeakerModel ? "Vorn24-SP" : "Vorn24";
        info.UserName = name;
        if (main.System().GUI_AddDevice(info, true) != 0)
            return -1;
        return info.DevId;
    }
    // A value as the device would have sent it (no user change).
    void SetFromDevice(int devId, int cls, int obj, int value)
    {
        const uint32_t k = ObjectKey::Make(static_cast<uint16_t>(cls), static_cast<uint16_t>(obj));
        main.System().GetDispatcher().SetValue<int>(static_cast<uint32_t>(devId), &k, std::vector<int>{value},
                                                    DF_FORCE | DF_STORE_ONLY, nullptr);
    }
    // A user's change of a speaker parameter of output channel ch.
    void EditSpeakerParameter(int devId, int ch)
    {
        CDispatchBase& d = main.System().GetDispatcher();
        const ObjectList* list = d.GetObjectList(static_cast<uint32_t>(devId));
        ASSERT_NE(list, nullptr);
        uint32_t key = 0;
        for (int i = 0; i < list->GetCount() && !key; ++i)
            if (((*list)[i].GetFlagWord() & 0x400) && (*list)[i].ch == ch &&
                dynamic_cast<const ObjectT<int>*>(&(*list)[i]) && (*list)[i].IsWriteable())
                key = list->GetKey(i);
        ASSERT_NE(key, 0u) << "no speaker parameter of output " << ch;
        std::vector<int> v;
        ASSERT_TRUE(d.GetValues<int>(static_cast<uint32_t>(devId), key, v));
        v[0] += 1;
        d.SetValue<int>(static_cast<uint32_t>(devId), &key, v, 0, nullptr);
    }

    SpeakerManagerC& W() { return main.GetSpeakerManager(); }
    QTableWidget& Out() { return *W().OutputGrid; }
    QTableWidget& Spk() { return *W().SpeakerGrid; }
    QComboBox* Set(int row) { return qobject_cast<QComboBox*>(Out().cellWidget(row, 3)); }
    QComboBox* Act(int row) { return qobject_cast<QComboBox*>(Out().cellWidget(row, 2)); }
    QLineEdit* Name(int row) { return qobject_cast<QLineEdit*>(Out().cellWidget(row, 5)); }
    QPushButton* Button(int row, int column) { return qobject_cast<QPushButton*>(Out().cellWidget(row, column)); }
    QColor RowColour(int row) { return Out().item(row, 0)->background().color(); }
    bool Painted(int row) { return Out().item(row, 0)->background().style() != Qt::NoBrush; }
    std::string Cell(QTableWidget& g, int r, int c) { return g.item(r, c) ? g.item(r, c)->text().toStdString() : ""; }
    // Opens the manager and runs fn while it is open; "Close" ends it unless fn did.
    void Open(int devId, int channel, const std::function<void()>& fn)
    {
        main.onWindow = [&](QDialog& d) {
            if (&d != &W())
                return;
            fn();
            if (W().isVisible())
                W().close->click();
        };
        main.SpeakerManagerFill(devId, channel);
        main.onWindow = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int RowControls()
    {
        return static_cast<int>(W().findChildren<QComboBox*>().size() + W().findChildren<QLineEdit*>().size()) - 3;
    }

    int oldLevel = 0;
    ProgramDirScope home;
    QtGuiThread gui;
    PasswordDlg2C login;
    RecordingPrompts prompts;
    AnsweredSystemPrompts answers;
    RecordingEditor editor;
    SpeakerMain main;
};

const QColor kGreen(0, 128, 0), kRed(128, 0, 0), kBlue(0, 0, 128);

} // namespace

TEST_F(SpeakerManagerTest, ListsTheSpeakerSlotsAfterThePresetsAndOneRowPerOutput)
{
    const int id = AddVirtual("Stage Left");
    ASSERT_GT(id, 0);
    Open(id, -1, [&] {
        EXPECT_EQ(W().windowTitle(), "Speaker Manager");
        EXPECT_EQ(W().Info_Type->text(), "Vorn24-SP");
        EXPECT_EQ(W().Info_Name->text(), "Stage Left");
        ASSERT_EQ(Spk().rowCount(), 72);
        EXPECT_EQ(Cell(Spk(), 0, 0), "1");
        EXPECT_EQ(Cell(Spk(), 71, 0), "72");
        EXPECT_EQ(Cell(Spk(), 0, 1).substr(0, 4), "25: ");
        EXPECT_EQ(Cell(Spk(), 71, 1).substr(0, 4), "96: ");
        ASSERT_EQ(Out().rowCount(), 4);
        EXPECT_EQ(Out().columnCount(), 10);
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(Cell(Out(), r, 0), std::to_string(r + 1));
            EXPECT_EQ(Cell(Out(), r, 1), "CH Name" + std::to_string(r + 1));
            ASSERT_NE(Set(r), nullptr);
            ASSERT_NE(Act(r), nullptr);
            EXPECT_EQ(Set(r)->count(), 72);
            EXPECT_EQ(Set(r)->itemText(71).toStdString(), Cell(Spk(), 71, 1));
            EXPECT_FALSE(Act(r)->isEnabled()) << "read-only";
            EXPECT_EQ(Button(r, 6)->toolTip(), "Store Channel Output Parameters to Speaker Library");
            EXPECT_EQ(Button(r, 8)->toolTip(), "Export Channel Output Parameters to File");
            EXPECT_EQ(Button(r, 9)->toolTip(), "Import Channel Output Parameters from File");
        }
        for (int c : {4, 7, 9})
            EXPECT_TRUE(Out().isColumnHidden(c)) << c;
        for (int c : {0, 1, 2, 3, 5, 6, 8})
            EXPECT_FALSE(Out().isColumnHidden(c)) << c;
        EXPECT_TRUE(HeadingsShowWhole(*Out().horizontalHeader()));
        EXPECT_TRUE(HeadingsShowWhole(*Spk().horizontalHeader()));
    });
}

TEST_F(SpeakerManagerTest, ShowsTheAssignedSpeakersAndSelectsThePreselectedChannel)
{
    const int id = AddVirtual("Front");
    ASSERT_GT(id, 0);
    main.System().FindDevice(id)->WriteLibraryName(0, 30, "Sub 18");
    SetFromDevice(id, 5, 14 + 1, 30); // channel 2 holds slot 30 = entry 5
    SetFromDevice(id, 5, 14 + 3, 0);  // channel 4: no speaker entry
    SetFromDevice(id, 61006, 10 + 1, 30);
    struct Case {
        int channel;
        int currentRow;
        int selected; // entry in row 1's "Set Speaker", -1 none
        const char* name;
    } cases[] = {{-1, -1, -1, ""}, {4, -1, -1, ""}, {17, -1, -1, ""}, {1, 1, 5, "Sub 18"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        Open(id, c.channel, [&] {
            EXPECT_EQ(Act(1)->currentIndex(), 5);
            EXPECT_EQ(Act(1)->currentText(), "30: Sub 18");
            EXPECT_EQ(Act(3)->currentIndex(), -1);
            EXPECT_EQ(Out().currentRow(), c.currentRow);
            EXPECT_EQ(Set(1)->currentIndex(), c.selected);
            EXPECT_EQ(Name(1)->text().toStdString(), c.name);
            for (int r : {0, 2, 3})
                EXPECT_EQ(Set(r)->currentIndex(), -1);
        });
    }
}

TEST_F(SpeakerManagerTest, StoreChecksItsInputsAsksBeforeReplacingAndUpdatesEveryList)
{
    const int id = AddVirtual("Front");
    ASSERT_GT(id, 0);
    CDeviceHandler* h = main.System().FindDevice(id);
    h->WriteLibraryName(0, 26, "Top 12");    // entry 1
    h->WriteLibraryName(0, 27, "---------"); // entry 2: an empty slot
    SetFromDevice(id, 5, 14 + 0, 26);
    SetFromDevice(id, 5, 14 + 2, 26);
    struct Case {
        const char* what;
        int entry; // -1: nothing chosen
        const char* name;
        bool ok;
        std::vector<std::string> messages, questions;
        const char* stored; // the name slot 25 + entry then holds, null: unchanged
    } cases[] = {
        {"nothing chosen",
         -1,
         "Bass",
         true,
         {"Store Speaker|Select a Speaker from Dropdown List (Set Speaker)"},
         {},
         nullptr},
        {"empty name", 1, "", true, {"Store Speaker|Empty Name not allowed"}, {}, nullptr},
        {"replace refused",
         1,
         "Bass",
         false,
         {},
         {"Store Speaker|Warning: This will Replace Existing Speaker."},
         nullptr},
        {"replace", 1, "Bass", true, {}, {"Store Speaker|Warning: This will Replace Existing Speaker."}, "Bass"},
        {"empty slot", 2, "Fill", true, {}, {}, "Fill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main.messages.clear();
        main.questions.clear();
        main.answerOk = c.ok;
        const int slot = 25 + std::max(c.entry, 0);
        const std::string before = h->GetLibraryEntryName().at(slot);
        Open(id, -1, [&] {
            Set(3)->setCurrentIndex(c.entry);
            Name(3)->setText(c.name);
            Button(3, 6)->click();
            EXPECT_EQ(main.messages, c.messages);
            EXPECT_EQ(main.questions, c.questions);
            const std::string now = h->GetLibraryEntryName().at(slot);
            EXPECT_EQ(now, c.stored ? c.stored : before);
            if (!c.stored) {
                for (int r = 0; r < 4; ++r)
                    EXPECT_FALSE(Painted(r)) << r;
                return;
            }
            const std::string text = std::to_string(slot) + ": " + c.stored;
            for (int r = 0; r < 4; ++r) {
                EXPECT_EQ(Set(r)->itemText(c.entry).toStdString(), text);
                EXPECT_EQ(Act(r)->itemText(c.entry).toStdString(), text);
            }
            EXPECT_EQ(Cell(Spk(), c.entry, 1), c.stored);
            // Rows 0 and 2 play slot 26: a store there marks them.
            for (int r = 0; r < 4; ++r) {
                const bool marked = c.entry == 1 && (r == 0 || r == 2);
                EXPECT_EQ(Painted(r) && RowColour(r) == kRed, marked) << r;
            }
        });
    }
}

TEST_F(SpeakerManagerTest, TheNameIsCutToWhatTheDeviceKeeps)
{
    const int id = AddVirtual("Front");
    ASSERT_GT(id, 0);
    CDeviceHandler* h = main.System().FindDevice(id);
    struct Case {
        std::string typed, stored;
    } cases[] = {
        {"Sixteen chars ok", "Sixteen chars ok"},
        {"Twenty characters ab", "Twenty character"},
        // Nine two-byte letters: 18 bytes, of which whole letters fit 16.
        {"\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84",
         "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84"},
    };
    main.answerOk = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Open(id, -1, [&] {
            Set(0)->setCurrentIndex(4);
            Name(0)->clear();
            QTest::keyClicks(Name(0), QString::fromStdString(c.typed));
            Button(0, 6)->click();
            EXPECT_EQ(Cell(Spk(), 4, 1), c.stored);
        });
        EXPECT_EQ(h->GetLibraryEntryName().at(29), c.stored);
    }
}

TEST_F(SpeakerManagerTest, LoadMarksTheRowGreenAndSendsNothing)
{
    const int id = AddVirtual("Front");
    ASSERT_GT(id, 0);
    CDeviceHandler* h = main.System().FindDevice(id);
    h->WriteLibraryName(0, 26, "Top 12");
    h->WriteLibraryName(0, 27, "---------");
    struct Case {
        int entry;
        std::vector<std::string> messages;
        bool loaded;
    } cases[] = {
        {-1, {"Load Speaker|Select a Speaker from Dropdown List (Set Speaker)"}, false},
        {2, {"Load Speaker|Empty Speaker Slot. Select another Speaker from Dropdown List!"}, false},
        {1, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        main.messages.clear();
        const std::map<int, int> before = h->GetChannelSpeakers();
        Open(id, -1, [&] {
            Set(2)->setCurrentIndex(c.entry);
            Button(2, 4)->click();
            EXPECT_EQ(main.messages, c.messages);
            EXPECT_EQ(Act(2)->currentIndex(), c.loaded ? c.entry : -1);
            EXPECT_EQ(Painted(2) && RowColour(2) == kGreen, c.loaded);
        });
        EXPECT_EQ(h->GetChannelSpeakers(), before);
    }
}

TEST_F(SpeakerManagerTest, ChangedChannelsTurnBlueWithTheirCounter)
{
    const int id = AddVirtual("Front");
    ASSERT_GT(id, 0);
    EditSpeakerParameter(id, 2);
    EditSpeakerParameter(id, 2);
    SetFromDevice(id, 5, 14 + 1, 40); // a change from the device counts nothing
    Open(id, -1, [&] {
        for (int r = 0; r < 4; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(Painted(r) && RowColour(r) == kBlue, r == 2);
            EXPECT_EQ(Cell(Out(), r, 7), r == 2 ? "2" : "0");
        }
    });

    // A device without speaker support has no counters: only the log line.
    const int plain = AddVirtual("Plain", kNoSpeakers);
    ASSERT_GT(plain, 0);
    CapturedLog log;
    Open(plain, -1, [&] {
        for (int r = 0; r < Out().rowCount(); ++r)
            EXPECT_FALSE(Painted(r));
        EXPECT_EQ(Cell(Out(), 0, 7), "");
    });
    EXPECT_GE(log.Find("CheckOutputSpeaker: ERROR count"), 0);
}

TEST_F(SpeakerManagerTest, ClosingDeletesTheRowControlsOfEachOpening)
{
    const int id = AddVirtual("Front");
    ASSERT_GT(id, 0);
    std::vector<QPointer<QWidget>> first;
    Open(id, -1, [&] {
        EXPECT_EQ(RowControls(), 4 * 3);
        for (int r = 0; r < 4; ++r)
            for (int c : {2, 3, 4, 5, 6, 8, 9})
                first.emplace_back(Out().cellWidget(r, c));
    });
    EXPECT_FALSE(main.IsSpeakerManagerOpen());
    EXPECT_EQ(RowControls(), 0);
    EXPECT_EQ(W().findChildren<QPushButton*>().size(), 2u + 1u) << "Help, Close and the help's Close";
    EXPECT_EQ(Out().rowCount(), 0);
    EXPECT_EQ(Out().columnCount(), 0);
    EXPECT_EQ(Spk().columnCount(), 0);
    for (const QPointer<QWidget>& w : first)
        EXPECT_TRUE(w.isNull());
    Open(id, -1, [&] { EXPECT_EQ(RowControls(), 4 * 3) << "none of the first opening"; });
    EXPECT_EQ(RowControls(), 0);
    main.CloseSpeakerManagerCB(); // closed already: nothing to do
    EXPECT_EQ(main.windows, (std::vector<std::string>{"Speaker Manager", "Speaker Manager"}));
}

TEST_F(SpeakerManagerTest, TheHelpOpensAndClosesWithoutClosingTheManager)
{
    const int id = AddVirtual("Front");
    ASSERT_GT(id, 0);
    bool helpShown = false, managerOpenAfterHelp = false;
    main.onWindow = [&](QDialog& d) {
        if (&d == &W().Help()) {
            helpShown = d.isVisible();
            W().Help().closeHelp->click();
            return;
        }
        W().help->click();
        managerOpenAfterHelp = W().isVisible();
        W().close->click();
    };
    main.SpeakerManagerFill(id, -1);
    EXPECT_TRUE(helpShown);
    EXPECT_TRUE(managerOpenAfterHelp);
    EXPECT_FALSE(W().Help().isVisible());
    EXPECT_FALSE(main.leftOpen);
}

TEST_F(SpeakerManagerTest, ARemovedDeviceClosesTheWindowAndLaterActionsDoNothing)
{
    const int id = AddVirtual("Front");
    ASSERT_GT(id, 0);
    main.onWindow = [&](QDialog& d) {
        if (&d != &W())
            return;
        Set(0)->setCurrentIndex(3);
        Name(0)->setText("Gone");
        main.System().GUI_RemoveDevice(id, true);
        ASSERT_EQ(main.System().FindDevice(id), nullptr);
        // Still shown until the queued close: its buttons find no device.
        Button(0, 6)->click();
        Button(0, 8)->click();
        Button(0, 9)->click();
        Button(0, 4)->click();
        EXPECT_TRUE(main.messages.empty());
        EXPECT_TRUE(main.questions.empty());
    };
    main.SpeakerManagerFill(id, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(main.leftOpen) << "the window closed by itself";
    EXPECT_FALSE(W().isVisible());
    EXPECT_FALSE(main.IsSpeakerManagerOpen());
    EXPECT_EQ(RowControls(), 0);
}

TEST_F(SpeakerManagerTest, AnUnknownDeviceOpensNoWindow)
{
    CapturedLog log;
    main.SpeakerManagerFill(987654, -1);
    EXPECT_TRUE(main.windows.empty());
    EXPECT_GE(log.Find("Orvilla3::SpeakerManagerFill: Device not found. devid=987654"), 0);
}

TEST_F(SpeakerManagerTest, SpeakerChangedListsTheDevicesAndOpensTheManager)
{
    const int a = AddVirtual("Left"), b = AddVirtual("Right");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    std::vector<QPointer<QPushButton>> open;
    std::vector<int> managerFor;
    main.onWindow = [&](QDialog& d) {
        if (&d == &W()) {
            managerFor.push_back(main.GetSpeakerManagerDevice());
            W().close->click();
            return;
        }
        auto* changed = dynamic_cast<DeviceSpeakerChangedC*>(&d);
        ASSERT_NE(changed, nullptr);
        EXPECT_EQ(d.size(), QSize(536, 404));
        QTableWidget& g = changed->DeviceGrid();
        ASSERT_EQ(g.rowCount(), 2);
        const char* names[] = {"Left", "Right"};
        for (int r = 0; r < 2; ++r) {
            EXPECT_EQ(Cell(g, r, 0), std::to_string(r));
            EXPECT_EQ(Cell(g, r, 1), "Vorn24-SP");
            EXPECT_EQ(Cell(g, r, 2), names[r]);
            open.emplace_back(qobject_cast<QPushButton*>(g.cellWidget(r, 4)));
            ASSERT_TRUE(open.back());
            EXPECT_EQ(open.back()->text(), "Open");
        }
        open[1]->click();
        EXPECT_TRUE(d.isVisible()) << "back in the list after the manager";
        changed->CloseButton().click();
        EXPECT_EQ(g.rowCount(), 0);
        EXPECT_EQ(g.columnCount(), 0);
    };
    main.ShowDeviceSpeakerChanged({a, b});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(managerFor, std::vector<int>{b});
    ASSERT_EQ(open.size(), 2u);
    for (const auto& button : open)
        EXPECT_TRUE(button.isNull()) << "freed by the close handler";
    EXPECT_FALSE(main.leftOpen);

    main.windows.clear();
    main.ShowDeviceSpeakerChanged({});
    EXPECT_TRUE(main.windows.empty()) << "never shown for an empty list";
}

TEST_F(SpeakerManagerTest, FromAWorkerBothWindowsRunOnTheGuiThreadAndTheWorkerWaitsForTheClose)
{
    const int id = AddVirtual("Front");
    ASSERT_GT(id, 0);
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string title;
    } cases[] = {
        {"speaker changed", [&] { main.ShowDeviceSpeakerChanged({id}); }, "Speaker Changed"},
        {"speaker manager", [&] { main.SpeakerManagerFill(id, -1); }, "Speaker Manager"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main.windows.clear();
        std::atomic<bool> returned{false};
        bool onGui = false, returnedWhileOpen = true;
        main.onWindow = [&](QDialog& d) {
            onGui = IsGuiThread();
            // Serve the GUI a while with the window open: the worker must still wait.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            returnedWhileOpen = returned.load();
            if (auto* changed = dynamic_cast<DeviceSpeakerChangedC*>(&d))
                changed->CloseButton().click();
            else
                W().close->click();
        };
        std::thread worker([&] {
            c.call();
            returned = true;
        });
        EXPECT_TRUE(WaitUntil([&] { return returned.load(); }));
        worker.join();
        main.onWindow = nullptr;
        EXPECT_TRUE(onGui);
        EXPECT_FALSE(returnedWhileOpen);
        EXPECT_EQ(main.windows, std::vector<std::string>{c.title});
    }
}

// ---- against an emulated device on loopback -------------------------------------------------

namespace {

class SpeakerManagerEmuTest : public SpeakerManagerTest {
protected:
    SpeakerManagerEmuTest()
    {
        main.transportPool.SetThreadCount(2);
        main.System().SetScanLinkProvider(&scan);
        main.System().SetManufacturerId(7);
        PRODUCTNAME p;
        p.ProductName = "Vorn24-SP";
        p.Type = kSpeakerModel;
        p.Enable = true;
        main.productNames.Add(p);
    }
    ~SpeakerManagerEmuTest() override
    {
        main.GetWorker().Finish();
        emumodules::CloseAll(main.System(), scan, emu);
    }
    dspemu::EmuDevice* Emulate(const std::string& address)
    {
        return emumodules::Emulate(emu, address, kSpeakerModel);
    }
    // Found by a scan and added; its id once online, or -1.
    int Connect(dspemu::EmuDevice& d) { return emumodules::Connect(main.System(), main.transportPool, scan, d); }
    // The device's writes from the first of (cls, obj) on: "cls/obj" and, for
    // one-int writes, "=value".
    static std::vector<std::string> WritesFrom(dspemu::EmuDevice& d, int cls, int obj)
    {
        std::vector<std::string> out;
        for (const auto& e : d.Record().Snapshot()) {
            if (e.Command() != ASP_CMD_WRITE)
                continue;
            if (out.empty() && !(e.cls == cls && e.obj == obj))
                continue;
            std::string w = std::to_string(e.cls) + "/" + std::to_string(e.obj);
            if (e.payload.size() == 4)
                w += "=" + std::to_string(e.Int(0));
            out.push_back(w);
        }
        return out;
    }

    ScanLinks scan;
    dspemu::Emulator emu;
};

} // namespace

TEST_F(SpeakerManagerEmuTest, AStoreReachesTheDeviceAndTheWindowShowsItsDevice)
{
    dspemu::EmuDevice* d = Emulate("127.0.0.1");
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(emu.Start());
    const int id = Connect(*d);
    ASSERT_GT(id, 0);
    d->Record().Clear();
    main.answerOk = true;
    Open(id, -1, [&] {
        EXPECT_EQ(W().Info_IP->text(), "127.0.0.1");
        Set(1)->setCurrentIndex(3); // slot 28
        Name(1)->setText("Main 15");
        Button(1, 6)->click();
        EXPECT_EQ(Cell(Spk(), 3, 1), "Main 15");
    });
    ASSERT_TRUE(WaitUntil([&] { return WritesFrom(*d, 9, 37).size() >= 4; }));
    const std::vector<std::string> w = WritesFrom(*d, 9, 37);
    EXPECT_EQ(w[0], "9/37");
    EXPECT_EQ(w[1], "5/12=0");
    EXPECT_EQ(w[2], "5/31=28");
    EXPECT_EQ(w[3], "1/100=1") << "the reload";
}

TEST_F(SpeakerManagerTest, ClearingListsOnlyTheDevicesWithChangedSpeakersFirst)
{
    const int changed = AddVirtual("Changed"), kept = AddVirtual("Kept");
    ASSERT_GT(changed, 0);
    ASSERT_GT(kept, 0);
    EditSpeakerParameter(changed, 0);
    std::vector<int> listed;
    main.onWindow = [&](QDialog& d) {
        if (auto* list = dynamic_cast<DeviceSpeakerChangedC*>(&d)) {
            listed = list->Rows();
            list->CloseButton().click();
        }
    };
    answers.answer = SystemPrompts::No;
    ASSERT_TRUE(main.SystemOps().ClearSystem());
    EXPECT_EQ(listed, std::vector<int>{changed});
    EXPECT_EQ(main.windows, std::vector<std::string>{"Speaker Changed"});

    main.windows.clear();
    main.System().FindDevice(changed)->ResetSpeakerChangeCount(0); // as a store of its speaker does
    ASSERT_TRUE(main.SystemOps().ClearSystem());
    EXPECT_TRUE(main.windows.empty()) << "no changed device: no window";
}
