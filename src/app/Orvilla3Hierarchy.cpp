// The hierarchy scan: one token written to every real device, a wait while
// the devices pass it along their chains, the mode records read back, and the
// device tree rebuilt with each chain under its head.
//
// The devices are written and read by the worker job alone; the GUI thread is
// asked only for the short steps that touch the registry or the tree (taking
// the device list, rebuilding the tree), so the window keeps painting and
// answering through the whole wait. Removals that come meanwhile wait for the
// job, whose handler pointers therefore stay valid.

#include "app/Orvilla3.h"
#include "devices/CDeviceHandler.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "system/HierarchyScan.h"
#include "system/ui/DevicePanesWidget.h"

#include <QPointer>

#include <random>

namespace {

constexpr const char* kQuestion = "While this test is running, devices are muted. Are you sure you want to proceed ?";
} // namespace

void Orvilla3::PostToWindow(std::function<void()> fn)
{
    QPointer<Orvilla3> self(this);
    PostToGui([self, fn = std::move(fn)] {
        if (self)
            fn();
    });
}

bool Orvilla3::PostedOffGui(std::function<void()> fn)
{
    if (IsGuiThread())
        return false;
    PostToWindow(std::move(fn));
    return true;
}

void Orvilla3::SetHierarchyRandom(std::function<std::uint32_t()> next)
{
    std::lock_guard<std::mutex> g(hierarchyRandomLock);
    hierarchyRandom = std::move(next);
}

void Orvilla3::ScanHierarchy()
{
    if (!prompts.AskYesNo(kQuestion))
        return;
    // The scope travels with the job, so a job the pool never runs gives the mouse back too.
    auto ignore = std::make_shared<IgnoreMouseScope>(*this);
    worker.Do([this, ignore] { StartDaisyChainThread(); });
}

void Orvilla3::StartDaisyChainThread()
{
    IgnoreMouseScope ignore(*this);

    // The registry belongs to the GUI thread: the device list is taken
    // there, the follower lists are cleared, and removals are held.
    struct Taken {
        std::vector<CDeviceHandler*> handlers;
        int total = 0;
        bool held = false;
    };
    auto taken = std::make_shared<Taken>();
    const bool ran = RunOnGuiAndWait(
        [this, taken] {
            taken->total = GetDeviceCount();
            for (int i = 0; i < GetDeviceCount(); ++i) {
                CDeviceHandler& h = GetDevice(i);
                if (h.IsRealDevice())
                    taken->handlers.push_back(&h);
            }
            if (taken->handlers.empty())
                return;
            HoldRemovals();
            taken->held = true;
            for (CDeviceHandler* h : taken->handlers)
                h->SetAuxList({});
        },
        &guiSteps);
    if (!ran) {
        // A dropped step never runs: nothing was taken, nothing is held.
        LogAt(LOG_WARNING, "Orvilla3::StartDaisyChainThread: ERROR GUI thread did not answer, stopped");
        return;
    }
    if (taken->handlers.empty())
        return;

    const int total = taken->total;
    PostToWindow([this, total] { ShowProgress(total, "Start Scanning"); });
    LogAt(LOG_DEBUG, "Orvilla3::StartDaisyChainThread: COWORK START ");

    std::uint32_t draw = 0;
    {
        std::lock_guard<std::mutex> g(hierarchyRandomLock);
        if (!hierarchyRandom) {
            auto engine = std::make_shared<std::mt19937>(std::random_device{}());
            hierarchyRandom = [engine] { return static_cast<std::uint32_t>((*engine)()); };
        }
        draw = hierarchyRandom();
    }
    const int token = HierarchyToken(draw);
    std::vector<HierarchyRecord> records = ScanModeRecords(taken->handlers, token, hierarchyWait, hierarchyReadWait);
    LinkHierarchyRecords(records, token);
    const std::vector<HierarchyChain> chains = BuildHierarchyChains(records);

    // Only the rebuild of the tree and the follower lists goes to the GUI thread.
    const bool rebuilt = RunOnGuiAndWait(
        [this, chains, taken] {
            if (devicePanes) {
                devicePanes->FlattenTree();
                for (const HierarchyChain& c : chains)
                    for (int id : c.followers)
                        devicePanes->MoveNodeUnder(id, c.head);
            }
            for (const HierarchyChain& c : chains)
                if (CDeviceHandler* h = FindDevice(c.head))
                    h->SetAuxList(c.followers);
            ReleaseRemovals();
            taken->held = false;
        },
        &guiSteps);
    if (!rebuilt) {
        LogAt(LOG_WARNING, "Orvilla3::StartDaisyChainThread: ERROR GUI thread did not answer the rebuild");
        // The dropped rebuild never runs: the removals the first step held are released when the GUI thread is back.
        PostToWindow([this, taken] {
            if (taken->held)
                ReleaseRemovals();
        });
        return;
    }
    LogAt(LOG_DEBUG, "Orvilla3::StartDaisyChainThread: COWORK DONE ");
    PostToWindow([this] { CloseProgress(); });
}
