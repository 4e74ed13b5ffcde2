// The program's end: once the main window is gone, nothing of it is left to
// run, however busy it was when the user closed it.
#include "MenuDriving.h"
#include "ProgramFixture.h"

#include "app/TempStatusC.h"
#include "dspemu/Recorder.h"
#include "foundation/ASPPacket.h"
#include "foundation/GuiThread.h"
#include "foundation/ui/QtGuiThread.h"
#include "system/ui/DevicePanesWidget.h"

#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

namespace program {
namespace {

// The program's GUI-thread service, kept beyond the program's run and
// keeping count of what is handed to it: the time callbacks armed and
// neither run nor killed, and the posted work not yet run.
class CountingGuiThread : public GuiThreadService {
public:
    CountingGuiThread() { InstallGuiThreadService(this); }
    ~CountingGuiThread() override
    {
        if (GetGuiThreadService() == this)
            InstallGuiThreadService(nullptr);
    }
    bool IsGuiThread() const override { return qt_.IsGuiThread(); }
    void Post(std::function<void()> fn) override
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            ++posted_;
        }
        qt_.Post([this, fn = std::move(fn)] {
            {
                std::lock_guard<std::mutex> g(lock_);
                --posted_;
            }
            fn();
        });
    }
    void SetTimeCallback(int ms, std::function<void()> fn, const void* id) override
    {
        if (id) {
            std::lock_guard<std::mutex> g(lock_);
            armed_.insert(id);
            if (counting_ && ms >= 0)
                ++rearmed_[id];
        }
        qt_.SetTimeCallback(
            ms,
            [this, fn = std::move(fn), id, once = ms >= 0] {
                if (id && once) {
                    std::lock_guard<std::mutex> g(lock_);
                    armed_.erase(id);
                }
                fn();
            },
            id);
    }
    void KillTimeCallback(const void* id) override
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            armed_.erase(id);
        }
        qt_.KillTimeCallback(id);
    }
    void KillAllTimeCallbacks() override
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            armed_.clear();
        }
        qt_.KillAllTimeCallbacks();
    }
    std::size_t Armed() const
    {
        std::lock_guard<std::mutex> g(lock_);
        return armed_.size();
    }
    int Posted() const
    {
        std::lock_guard<std::mutex> g(lock_);
        return posted_;
    }
    // From now on, how often each single-shot callback is armed: one armed
    // again and again is a tick that keeps the thread busy.
    void CountArms()
    {
        std::lock_guard<std::mutex> g(lock_);
        counting_ = true;
    }
    int MostArms() const
    {
        std::lock_guard<std::mutex> g(lock_);
        int most = 0;
        for (const auto& [id, n] : rearmed_)
            most = std::max(most, n);
        return most;
    }

private:
    QtGuiThread qt_;
    mutable std::mutex lock_;
    std::set<const void*> armed_;
    int posted_ = 0;
    bool counting_ = false;
    std::map<const void*, int> rearmed_;
};

constexpr const char* kHierarchyQuestion =
    "While this test is running, devices are muted. Are you sure you want to proceed ?";

class ExitTest : public ProgramTest {
protected:
    // Before the program starts, so the program takes it instead of a
    // service of its own that would go (with its timers) at its end.
    CountingGuiThread gui;
};

// The user closes the window while the devices stream their meters, the
// status line shows the parameter store's result and a pool job scans the
// devices' chain. After the run no time
// callback of the program is armed, and the posted work left behind runs
// without reaching anything that is gone (the sanitizers see to that).
TEST_F(ExitTest, ClosingWhileEverythingIsBusyLeavesNothingOfTheWindowToRun)
{
    livePush = true;
    ASSERT_TRUE(StartDevices(OneOfEachFamily("127.0.71."), 50));
    bool connected = false;
    RunProgram([&](Orvilla3& w) {
        connected = ConnectDevices(w);
        if (!connected)
            return;
        // The parameter store's result shows for a while in the status line.
        QWidget* store = ToolbarButton(w, "Store Device Param");
        ASSERT_NE(store, nullptr);
        QTest::mouseClick(store, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return w.GetTempStatus() && w.GetTempStatus()->isVisible(); }));
        // A job of the pool tests the links between the devices, handing
        // steps to the GUI thread and waiting for the devices' answers.
        QTreeWidget* tree = w.GetDevicePanes() ? w.GetDevicePanes()->DeviceTree() : nullptr;
        ASSERT_NE(tree, nullptr);
        prompts.answers[kHierarchyQuestion] = true;
        ChooseFromPopup([tree] { Q_EMIT tree->customContextMenuRequested(QPoint(5, 5)); },
                        EntryNamed("Scan Hierarchy"));
        EXPECT_GT(w.GetWorker().Unfinished(), 0) << "the hierarchy scan ended before the window closed";
    });
    ASSERT_TRUE(connected);
    EXPECT_EQ(g_MainWindow.load(), nullptr);
    EXPECT_EQ(gui.Armed(), 0u) << "time callbacks of the program are still armed after its end";
    EXPECT_TRUE(WaitUntil([&] { return gui.Posted() == 0; })) << gui.Posted() << " posts never ran";
}

// The user closes the window while the devices stream their meters: the
// meters are no longer refreshed, so nothing keeps coming round on the GUI
// thread while the program winds down through its closing pauses.
TEST_F(ExitTest, NothingKeepsTickingOnceTheWindowIsClosed)
{
    livePush = true;
    ASSERT_TRUE(StartDevices(OneOfEachFamily("127.0.72."), 50));
    bool connected = false;
    RunProgram([&](Orvilla3& w) {
        connected = ConnectDevices(w);
        QObject::connect(&w, &Orvilla3::closed, [this] { gui.CountArms(); });
    });
    ASSERT_TRUE(connected);
    EXPECT_LE(gui.MostArms(), 1) << "a tick kept coming round after the window closed";
}

// The program ends as main runs it: the closed window is kept until the
// process ends instead of being freed. From outside the end looks as when the
// window is freed: each device receives the same writes in the same order
// from the close on (the parameter store among them), and the settings, the
// pane arrangement, the login state and the stored system are written. The
// kept window was not destroyed, nothing of it runs any more and no thread of
// its transport is left; freeing it later still works.
TEST_F(ExitTest, AWindowKeptToTheProcessEndEndsAsAFreedWindowDoes)
{
    ASSERT_TRUE(StartDevices(OneOfEachFamily("127.0.73."), 50));
    prompts.answers["Do you want to store the system?"] = true;
    prompts.saveAs = home / "exit.dsy";
    const char* const files[] = {"config.bin", "docklayout.dat", "login.bin", "exit.dsy"};
    using Write = std::tuple<int, int, int, std::vector<std::uint8_t>>;
    struct Ending {
        std::vector<std::vector<Write>> writes; // each device's, from the close on
        std::vector<std::string> missing;       // files not written
        bool destroyed = false;
    };
    std::unique_ptr<Orvilla3> left;
    const auto end = [&](bool keep, Ending& out) {
        for (const char* f : files)
            std::filesystem::remove(home / f);
        keepUntilProcessEnd = nullptr;
        if (keep)
            keepUntilProcessEnd = [&left](std::unique_ptr<Orvilla3> w) { left = std::move(w); };
        std::vector<std::size_t> marks;
        bool connected = false;
        RunProgram([&](Orvilla3& w) {
            connected = ConnectDevices(w);
            QObject::connect(&w, &QObject::destroyed, [&out] { out.destroyed = true; });
            QObject::connect(&w, &Orvilla3::closed, [&] {
                for (dspemu::EmuDevice* d : devices)
                    marks.push_back(d->Record().Dropped() + d->Record().Count());
            });
        });
        ASSERT_TRUE(connected);
        ASSERT_EQ(marks.size(), devices.size());
        for (std::size_t k = 0; k < devices.size(); ++k) {
            const dspemu::Recorder& r = devices[k]->Record();
            const std::vector<dspemu::RecordedEntry> entries = r.Snapshot();
            std::vector<Write> writes;
            for (std::size_t i = marks[k] - std::min(marks[k], r.Dropped()); i < entries.size(); ++i)
                if (entries[i].Command() == ASP_CMD_WRITE)
                    writes.emplace_back(entries[i].cls, entries[i].obj, entries[i].head, entries[i].payload);
            out.writes.push_back(std::move(writes));
        }
        for (const char* f : files)
            if (!std::filesystem::exists(home / f))
                out.missing.push_back(f);
    };
    Ending freed, kept;
    end(false, freed);
    EXPECT_TRUE(freed.destroyed);
    end(true, kept);
    ASSERT_NE(left, nullptr) << "the closed window was not handed over";
    EXPECT_FALSE(kept.destroyed) << "the window kept to the end was freed";
    EXPECT_EQ(g_MainWindow.load(), nullptr);
    EXPECT_EQ(left->GetTransportPool().RunningThreads(), 0) << "the transport's threads outlive the window's end";
    EXPECT_EQ(gui.Armed(), 0u) << "time callbacks of the kept window are still armed";
    EXPECT_TRUE(WaitUntil([&] { return gui.Posted() == 0; })) << gui.Posted() << " posts never ran";
    for (const Ending* e : {&freed, &kept})
        EXPECT_TRUE(e->missing.empty()) << (e == &kept ? "kept: " : "freed: ") << ::testing::PrintToString(e->missing);
    for (std::size_t k = 0; k < devices.size(); ++k) {
        SCOPED_TRACE(addresses[k]);
        EXPECT_FALSE(freed.writes[k].empty()) << "the closing store did not reach the device";
        EXPECT_EQ(kept.writes[k], freed.writes[k]);
    }
    left.reset();
    EXPECT_TRUE(kept.destroyed);
}

} // namespace
} // namespace program
