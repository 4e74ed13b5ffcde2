// The updater's "Library" and "Speaker" runs through the program as `main`
// composes it, against emulated devices of the sample types whose
// installation holds default libraries "Stage", version 7, of five entries:
// every marked device gets its library at once, each row's bar counts the
// entries, the devices hold the entries in their slots and the numbered name,
// leave standby with their mutes and active preset as before and are read
// again; a refused, a busy and a late store are told apart, and the handlers'
// periodic reads pause for the whole run.
#include "ScreenHelpers.h"

#include "controls/CProgressCtrl.h"
#include "foundation/ASPPacket.h"
#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"
#include "library/ui/UpdaterC.h"
#include "model/DeviceObjectMap.h"
#include "model/LibraryFolder.h"
#include "model/ObjectXml.h"
#include "model/SlotDescriptor.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>

#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace program {
namespace updaterlibrary {

namespace fs = std::filesystem;

constexpr const char* kNet = "127.1.78.";
constexpr const char* kManufacturer = "Veltano Sample";
constexpr int kEntries = 5;
// The device's busy answer to a store.
constexpr std::int32_t kBusy = -9014001;

std::string At(int n)
{
    return kNet + std::to_string(n);
}

std::string TextIn(dspemu::EmuDevice& d, int cls, int obj)
{
    return d.Objects().GetText(cls, obj);
}

int IntOf(const std::vector<std::uint8_t>& bytes)
{
    return bytes.size() >= 4 ? std::int32_t(ASPGetU32(bytes.data())) : -999999;
}

// One object of the library whose value differs from entry to entry.
struct Marker {
    int cls = 0, obj = 0;
    std::map<int, int> bySlot; // slot -> value the entry holds
};

// Rewrites the installed default library of the product as "Stage" version
// 7 with five entries from firstSlot on, each with its own value of one
// object the library keeps, enciphered as the installation's libraries are.
bool WriteStageLibrary(const fs::path& home, const std::string& product, int type, bool speaker, int firstSlot,
                       Marker& marker)
{
    std::string listText;
    if (!LoadFileBounded(home / "Veltano_NoDante.xml", listText, std::size_t{64} << 20))
        return false;
    DeviceObjectMap templates;
    if (ParseObjectListFile(templates, listText, 0xFFFFFFFFu, nullptr, true) != 0)
        return false;
    const ObjectList* templ = templates.Find(static_cast<uint32_t>(type));
    if (!templ)
        return false;
    ObjectList base = *templ;
    base.type = type;
    base.name = product;
    // The object that tells the entries apart: kept by the library of this kind.
    ObjectT<int>* chosen = nullptr;
    for (int i = 0; i < base.GetCount() && !chosen; ++i) {
        auto* t = dynamic_cast<ObjectT<int>*>(&base[i]);
        if (!t || t->IsVirtual() || t->id >= 60000 || !t->IsWriteable() ||
            static_cast<long long>(t->max()) - t->min() < 100)
            continue;
        const bool kept =
            speaker ? (t->GetFlagWord() & 0x400) && t->ch == 0 : t->IsPreset() && !(t->GetFlagWord() & 0x400);
        if (kept)
            chosen = t;
    }
    if (!chosen)
        return false;
    marker.cls = chosen->id;
    marker.obj = chosen->sid;
    DeviceObjectMap lib;
    lib.title = "Stage";
    lib.version = "7";
    lib.comment = "test default library";
    lib.intern_version = speaker ? "SPKLIB_A" : "LIB_A";
    for (int k = 0; k < kEntries; ++k) {
        const int slot = firstSlot + k;
        auto entry = std::make_unique<ObjectList>(base);
        entry->name2 = "Stage " + std::to_string(slot);
        entry->comment = SlotDescriptor::Write(slot, "stage/" + std::to_string(slot), "test entry");
        auto* t = dynamic_cast<ObjectT<int>*>(entry->Find(chosen->GetKey()));
        const int value = chosen->min() + 10 * slot + 3;
        t->data.assign(t->data.size(), value);
        marker.bySlot[slot] = value;
        lib.Add(static_cast<uint32_t>(type), std::move(entry));
    }
    const std::string key = SecretSettings::LoadFrom(home / "veltano.ini").RuntimeFileKey(kManufacturer);
    std::string enc;
    if (CryptClass2::CryptData(enc, WriteObjectListFile(lib, 0xFFFFFFFFu, false), key) != 0)
        return false;
    const fs::path folder = LibraryFolder(home, product);
    fs::create_directories(folder);
    std::ofstream(folder / (product + (speaker ? ".cslb" : ".cdlb")), std::ios::binary | std::ios::trunc) << enc;
    return true;
}

// A bar as the row shows it.
struct Bar {
    int actual = 0, total = 0;
    std::string text;
    bool operator==(const Bar&) const = default;
};

// Calls a function before each event the GUI thread delivers, while it lives.
class EachGuiEvent : public QObject {
public:
    explicit EachGuiEvent(std::function<void()> f) : f_(std::move(f)) { qApp->installEventFilter(this); }
    void Stop() { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent*) override
    {
        f_();
        return false;
    }

private:
    std::function<void()> f_;
};

std::map<std::string, Bar> Bars(UpdaterC& u)
{
    std::map<std::string, Bar> bars;
    for (int r = 0; r < u.tab->rowCount(); ++r)
        if (auto* b = qobject_cast<CProgressCtrl*>(u.tab->cellWidget(r, UpdaterC::COL_PROGRESS)))
            bars[u.tab->item(r, UpdaterC::COL_IP)->text().toStdString()] = {b->GetActual(), b->GetTotal(),
                                                                            b->GetText().toStdString()};
    return bars;
}

// The handlers' periodic reads: meters, temperatures and fans of every family.
bool IsPollRead(const dspemu::RecordedEntry& e)
{
    if (e.Command() != ASP_CMD_READ)
        return false;
    return (e.cls == 6 && ((e.obj >= 80 && e.obj <= 90) || e.obj == 4)) || (e.cls == 8 && e.obj >= 10 && e.obj <= 19);
}

struct Window {
    std::chrono::steady_clock::time_point from, to;
};

int PollReadsIn(dspemu::EmuDevice& d, const Window& w)
{
    int n = 0;
    for (const auto& e : d.Record().Snapshot())
        n += IsPollRead(e) && e.time >= w.from && e.time <= w.to;
    return n;
}

std::vector<dspemu::RecordedEntry> WritesOf(dspemu::EmuDevice& d, int cls, int obj,
                                            std::chrono::steady_clock::time_point from)
{
    std::vector<dspemu::RecordedEntry> out;
    for (const auto& e : d.Record().Snapshot())
        if (e.Command() == ASP_CMD_WRITE && e.cls == cls && e.obj == obj && e.time >= from)
            out.push_back(e);
    return out;
}

// A titled box the run showed, with what the window and the system showed then.
struct Shown {
    std::string title, text;
    bool exclamation = false;
    bool paused = false;
    std::map<std::string, Bar> bars;
    std::chrono::steady_clock::time_point when;
};

class RecordingPrompts : public AnsweringPrompts {
public:
    void Message(const std::string& title, const std::string& text, bool exclamation) override
    {
        Shown s{title, text, exclamation, false, {}, std::chrono::steady_clock::now()};
        if (whenShown)
            whenShown(s);
        messages.push_back(s);
        // The box stays open a moment, as a user reads it.
        WaitUntil([] { return false; }, holdMs);
    }
    std::function<void(Shown&)> whenShown;
    std::vector<Shown> messages;
    int holdMs = 0;
};

class UpdaterLibraryProgramTest : public ProgramTest {
protected:
    UpdaterLibraryProgramTest()
    {
        prompts.answers[kStoreQuestion] = false;
        prompts.answers[kUpdateQuestion] = false;
    }

    // Runs the program with the recording prompts in place of the fixture's.
    int RunWithPrompts(const std::function<void(Orvilla3&)>& steps)
    {
        recording.answers = prompts.answers;
        StartupEnv env;
        SecretSettings::Reload();
        env.prompts = &recording;
        env.answers = &answers;
        answers.system = &recording;
        env.makeLogin = [this] { return std::make_unique<PasswordDlg2C>(login); };
        env.runEventLoop = [this, &steps](Orvilla3& w) {
            QTimer::singleShot(0, &w, [this, &w, &steps] {
                if (WaitLoaded(w))
                    steps(w);
                // A speaker library changes the outputs' speakers: the list of
                // changed devices that closing shows is closed as a user does.
                auto* closer = new QTimer(&w);
                closer->setInterval(20);
                QObject::connect(closer, &QTimer::timeout, [] {
                    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                        d->reject();
                });
                closer->start();
                w.close();
            });
            w.RunMainLoop();
        };
        env.exitProcess = [](int) {};
        return GuiMainFn_(std::move(env));
    }

    // Opens Tools > Updater, marks every row and clicks the button; the
    // run's final message is waited for inside the window. The bars each
    // row went through (sampled) by address.
    std::map<std::string, std::vector<Bar>> RunUpdate(Orvilla3& w, bool speaker)
    {
        std::map<std::string, std::vector<Bar>> history;
        const size_t before = recording.messages.size();
        const bool opened = WithModal(
            w, [&] { ChooseMenuEntry(w, "Tools", "Updater"); },
            [&](QDialog& d) {
                auto* u = qobject_cast<UpdaterC*>(&d);
                ASSERT_NE(u, nullptr);
                QTest::mouseClick(u->all, Qt::LeftButton);
                // Looked at before every event the GUI thread handles, not on
                // a timer: a loaded machine may run several of the run's steps
                // between two ticks, never between two events.
                EachGuiEvent sample([&] {
                    for (const auto& [ip, bar] : Bars(*u))
                        if (history[ip].empty() || !(history[ip].back() == bar))
                            history[ip].push_back(bar);
                });
                recording.whenShown = [&](Shown& s) {
                    s.bars = Bars(*u);
                    s.paused = w.System().IsLibraryUpdateRunning();
                };
                QTest::mouseClick(speaker ? u->upspeaker : u->uplib, Qt::LeftButton);
                EXPECT_TRUE(
                    WaitUntil([&] { return recording.messages.size() > before && !u->IsRunActive(); }, kTestWaitLong))
                    << "the run showed no final message";
                sample.Stop();
                recording.whenShown = nullptr;
            });
        EXPECT_TRUE(opened) << "Tools > Updater opened no window";
        return history;
    }

    RecordingPrompts recording;
};

TEST_F(UpdaterLibraryProgramTest, LibraryWritesEveryMarkedDeviceAtOnceAndTellsTheRefusedOneApart)
{
    // Two-input module (twice), four-input module, column line array, and a
    // line-array controller whose type keeps no default library.
    ASSERT_TRUE(StartDevices({{At(2), 112}, {At(3), 120}, {At(4), 125}, {At(5), 112}, {At(6), 99}}));
    std::map<int, Marker> markers;
    for (auto [type, product] : {std::pair{112, "Vorn24"}, {120, "Vorn44-SP"}, {125, "Trux8.0"}})
        ASSERT_TRUE(WriteStageLibrary(home, product, type, false, 1, markers[type])) << product;
    dspemu::EmuDevice& plain = *devices[0];
    dspemu::EmuDevice& refusing = *devices[2];
    dspemu::EmuDevice& busy = *devices[3];
    // The user's state before: preset 3 active (and, below, a muted input).
    plain.Objects().SetInts(5, 10, {3});
    // The column refuses the store of its third entry; the second module is
    // busy at its second store once.
    refusing.SetStoreAnswerAt(3, dspemu::StoreAnswer::Error);
    busy.SetStoreAnswerAt(2, dspemu::StoreAnswer::Error, kBusy);

    RunWithPrompts([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        // The second input muted at the device, which tells the program.
        plain.Objects().SetInts(22, 11, {1});
        plain.Push(22, 11);
        ASSERT_TRUE(WaitUntil([&] {
            int v = 0;
            return DeviceAt(w, At(2))->GetObjectValueI32(22, 11, v) == 0 && v == 1;
        })) << "the program did not take the device's mute";
        // Polls have begun everywhere before the run.
        ASSERT_TRUE(WaitUntil([&] {
            return std::all_of(devices.begin(), devices.end(), [](dspemu::EmuDevice* d) {
                return PollReadsIn(*d, {std::chrono::steady_clock::time_point{}, std::chrono::steady_clock::now()}) > 0;
            });
        }));
        const auto start = std::chrono::steady_clock::now();
        auto history = RunUpdate(w, false);
        ASSERT_FALSE(recording.messages.empty());
        const Shown& end = recording.messages.back();
        EXPECT_EQ(end.title, "Error Library Update");
        EXPECT_EQ(end.text, "Preset Library update does not Completed successfully for one or more devices.");
        EXPECT_TRUE(end.exclamation);
        EXPECT_TRUE(end.paused) << "the periodic reads resumed before the final message";
        EXPECT_FALSE(w.System().IsLibraryUpdateRunning()) << "the pause outlived the run";

        // The rows: counted from 0 of 5, then full with "OK", or one step
        // beyond the last stored entry with "ERROR". The device without a
        // library was left out.
        for (int n : {2, 3, 5}) {
            const auto& h = history[At(n)];
            EXPECT_NE(std::find(h.begin(), h.end(), Bar{0, kEntries, ""}), h.end()) << At(n);
            EXPECT_EQ(end.bars.at(At(n)), (Bar{kEntries, kEntries, "OK"})) << At(n);
        }
        EXPECT_EQ(end.bars.at(At(4)), (Bar{3, kEntries, "ERROR"}));
        EXPECT_EQ(end.bars.at(At(6)), (Bar{0, 1, ""}));

        // The devices.
        const auto stage = [&](dspemu::EmuDevice& d) { return TextIn(d, 9, 9); };
        for (dspemu::EmuDevice* d : {&plain, devices[1], &busy})
            EXPECT_TRUE(WaitUntil([&] { return stage(*d) == "Stage07"; })) << d->Address() << " " << stage(*d);
        EXPECT_EQ(stage(refusing), "empty");
        for (auto [d, type] : {std::pair{&plain, 112}, {devices[1], 120}, {&busy, 112}, {&refusing, 125}}) {
            const Marker& m = markers[type];
            for (const auto& [slot, value] : m.bySlot) {
                const auto held = d->Library()->SlotValue(slot, m.cls, m.obj);
                ASSERT_TRUE(held.has_value()) << d->Address() << " slot " << slot;
                // The refusing device stored its first two entries only.
                if (d != &refusing || slot <= 2)
                    EXPECT_EQ(IntOf(held->bytes), value) << d->Address() << " slot " << slot;
                else
                    EXPECT_NE(IntOf(held->bytes), value) << d->Address() << " slot " << slot;
            }
        }
        // Standby on during the dump, off after it, also on the refusing device.
        for (dspemu::EmuDevice* d : {&plain, &refusing}) {
            const auto standby = WritesOf(*d, 18, 1, start);
            ASSERT_GE(standby.size(), 2u) << d->Address();
            EXPECT_EQ(standby.front().Int(0), 1) << d->Address();
            EXPECT_EQ(standby.back().Int(0), 0) << d->Address();
        }
        // Leaving standby gives the mute set before back and opens the other
        // one (the preset loaded afterwards sets the device's mutes anew); preset 3 runs again.
        const auto muted = WritesOf(plain, 22, 11, start), open = WritesOf(plain, 22, 10, start);
        ASSERT_GE(muted.size(), 2u);
        ASSERT_GE(open.size(), 2u);
        EXPECT_EQ(muted.front().Int(0), 1);
        EXPECT_EQ(muted.back().Int(0), 1) << "the mute set before standby was not given back";
        EXPECT_EQ(open.back().Int(0), 0);
        EXPECT_EQ(plain.Objects().GetInts(5, 10), std::vector<int>{3});
        // After the entries, slot 0 takes the live state; then the device is read again.
        const auto stores = WritesOf(plain, 5, 12, start);
        ASSERT_EQ(stores.size(), size_t(kEntries + 1));
        EXPECT_EQ(stores.back().Int(0), 0);
        EXPECT_FALSE(WritesOf(plain, 1, 100, stores.back().time).empty()) << "the device was not read again";
        EXPECT_TRUE(WritesOf(refusing, 1, 100, start).empty()) << "a failed device was read again";
        EXPECT_EQ(WritesOf(refusing, 5, 12, start).size(), 3u) << "the refused store ended the dump";
        // The busy store was asked again and then taken.
        EXPECT_EQ(busy.StoreCount(), kEntries + 2);

        // The periodic reads stopped from the first dump until the message
        // was closed, and came back after it.
        const Window run{start + std::chrono::milliseconds(300), end.when};
        for (dspemu::EmuDevice* d : devices)
            EXPECT_EQ(PollReadsIn(*d, run), 0) << d->Address();
        const auto after = std::chrono::steady_clock::now();
        EXPECT_TRUE(WaitUntil([&] {
            return PollReadsIn(plain, {after, std::chrono::steady_clock::now()}) > 0;
        })) << "the periodic reads did not resume";
    });
}

TEST_F(UpdaterLibraryProgramTest, SpeakerFailsTheLateDeviceAndLeavesOutTypesWithoutOne)
{
    ASSERT_TRUE(StartDevices({{At(12), 120}, {At(13), 120}, {At(14), 112}}));
    Marker marker;
    ASSERT_TRUE(WriteStageLibrary(home, "Vorn44-SP", 120, true, 25, marker));
    dspemu::EmuDevice& late = *devices[1];
    // Every store answered past the handler's deadline. The device holds all
    // its answers meanwhile, and a link silent for eight seconds ends: the
    // deadline is shortened so that the answer comes well after it (a pause
    // before it may overrun on a loaded machine) and well before the link ends.
    late.SetStoreAnswer(dspemu::StoreAnswer::Ack, dspemu::ERR_STORE, 5000);

    RunWithPrompts([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        CDeviceHandler* lateHandler = w.System().FindDevice(DeviceIdAt(w, At(13)));
        ASSERT_NE(lateHandler, nullptr);
        lateHandler->storeAnswerTimeoutMs = 2000;
        // Only the module without speakers marked: nothing to update.
        const bool opened = WithModal(
            w, [&] { ChooseMenuEntry(w, "Tools", "Updater"); },
            [&](QDialog& d) {
                auto* u = qobject_cast<UpdaterC*>(&d);
                ASSERT_NE(u, nullptr);
                for (int r = 0; r < u->tab->rowCount(); ++r)
                    u->tab->item(r, UpdaterC::COL_MARK)
                        ->setCheckState(u->tab->item(r, UpdaterC::COL_IP)->text().toStdString() == At(14)
                                            ? Qt::Checked
                                            : Qt::Unchecked);
                QTest::mouseClick(u->upspeaker, Qt::LeftButton);
            });
        ASSERT_TRUE(opened);
        ASSERT_EQ(recording.messages.size(), 1u);
        EXPECT_EQ(recording.messages[0].title, "Library Update");
        EXPECT_EQ(recording.messages[0].text,
                  "No device to update. Check if device is marked, is Online and Library is available for Update!");
        EXPECT_TRUE(recording.messages[0].exclamation);

        const auto start = std::chrono::steady_clock::now();
        RunUpdate(w, true);
        ASSERT_EQ(recording.messages.size(), 2u);
        const Shown& end = recording.messages.back();
        EXPECT_EQ(end.title, "Error Library Update");
        EXPECT_EQ(end.text, "Speaker Library update does not Completed successfully for one or more devices.");
        EXPECT_EQ(end.bars.at(At(12)), (Bar{kEntries, kEntries, "OK"}));
        EXPECT_EQ(end.bars.at(At(13)), (Bar{1, kEntries, "ERROR"}));
        EXPECT_TRUE(WaitUntil([&] { return TextIn(*devices[0], 9, 6) == "Stage07"; })) << TextIn(*devices[0], 9, 6);
        EXPECT_EQ(TextIn(late, 9, 6), "empty");
        for (const auto& [slot, value] : marker.bySlot) {
            const auto held = devices[0]->Library()->SlotValue(slot, marker.cls, marker.obj);
            ASSERT_TRUE(held.has_value()) << slot;
            EXPECT_EQ(IntOf(held->bytes), value) << slot;
        }
        // The speaker dump also stores the live state into slot 0 at its end.
        const auto stores = WritesOf(*devices[0], 5, 12, start);
        ASSERT_EQ(stores.size(), 1u);
        EXPECT_EQ(stores[0].Int(0), 0);
        EXPECT_EQ(WritesOf(*devices[0], 5, 13, start).size(), size_t(kEntries));
        // The speaker run leaves the active preset alone.
        EXPECT_TRUE(WritesOf(*devices[0], 5, 10, start).empty());
        EXPECT_EQ(end.bars.count(At(14)), 1u);
    });
}

// A marked device that is offline when the run starts cannot take the
// library: its row says it was skipped, and the run does not end as a success
// although every other device got its library.
TEST_F(UpdaterLibraryProgramTest, AMarkedDeviceThatIsOfflineIsReportedNotPassedOver)
{
    ASSERT_TRUE(StartDevices({{At(22), 112}, {At(23), 112}}));
    Marker marker;
    ASSERT_TRUE(WriteStageLibrary(home, "Vorn24", 112, false, 1, marker));
    dspemu::EmuDevice& away = *devices[1];

    RunWithPrompts([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        // The device goes away and does not let the program back in.
        dspemu::ConnectionScenario gone;
        gone.refuse = true;
        away.SetScenario(gone);
        away.ResetConnections();
        ASSERT_TRUE(WaitUntil([&] { return !IsOnlineAt(w, At(23)); })) << "the program still shows it online";

        RunUpdate(w, false);
        ASSERT_FALSE(recording.messages.empty());
        const Shown& end = recording.messages.back();
        EXPECT_EQ(end.title, "Error Library Update");
        EXPECT_EQ(end.text, "Preset Library update does not Completed successfully for one or more devices.");
        EXPECT_TRUE(end.exclamation);
        EXPECT_EQ(end.bars.at(At(22)), (Bar{kEntries, kEntries, "OK"}));
        ASSERT_EQ(end.bars.count(At(23)), 1u) << "the offline device has no row";
        EXPECT_EQ(end.bars.at(At(23)).text, "SKIPPED (offline)");
        EXPECT_TRUE(WaitUntil([&] { return TextIn(*devices[0], 9, 9) == "Stage07"; }));
        EXPECT_NE(TextIn(away, 9, 9), "Stage07");
    });
}

} // namespace updaterlibrary
} // namespace program
