// The hierarchy scan: one token written to every real device, a wait while
// the devices pass it along their chains, the mode records read back, and the
// device tree rebuilt with each chain under its head.
//
// The devices are written and read by the worker job alone; the GUI thread is
// asked only for the short steps that touch the registry or the tree (taking
// the device list, rebuilding the tree), so the window keeps painting and
// answering through the whole wait. Removals that come meanwhile wait for the
// job, whose handler pointers therefore stay valid.

#include "app/MainHierarchyScan.h"

#include "app/Orvilla3.h"
#include "app/core/AppPrompts.h"
#include "devices/CDeviceHandler.h"
#include "foundation/DeviceInfo.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "system/HierarchyScan.h"
#include "system/ui/DevicePanesWidget.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <random>

namespace {

constexpr const char* kQuestion = "While this test is running, devices are muted. Are you sure you want to proceed ?";
constexpr const char* kResultTitle = "Scan Hierarchy";
constexpr const char* kNothingFound = "nothing found";

// A device's name as the result names it: the name its tile shows, from the
// device, so bounded and without control characters.
std::string ShownName(const CDeviceHandler& h)
{
    const DeviceInfo& info = h.GetInfo();
    const std::string& name = info.UserName.empty() ? info.DevName : info.UserName;
    std::string out;
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            continue;
        if (out.size() >= 64 && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            out += "...";
            break;
        }
        out += c;
    }
    return out.empty() ? "#" + std::to_string(h.GetDevId()) : out;
}

// What the scan found, as the user reads it after the scan: a line per chain
// head with its followers, or "nothing found". On the GUI thread, where the
// handlers are looked up.
std::string HierarchyResultText(const std::vector<HierarchyChain>& chains,
                                const std::function<const CDeviceHandler*(int)>& find)
{
    // One line per head, its followers in the order the tree shows them (a
    // head reached twice lists both walks).
    std::vector<std::pair<int, std::vector<int>>> heads;
    for (const HierarchyChain& c : chains) {
        if (c.followers.empty())
            continue;
        auto it = std::find_if(heads.begin(), heads.end(), [&](const auto& h) { return h.first == c.head; });
        if (it == heads.end()) {
            heads.emplace_back(c.head, std::vector<int>{});
            it = std::prev(heads.end());
        }
        it->second.insert(it->second.end(), c.followers.begin(), c.followers.end());
    }
    std::string text;
    for (const auto& [head, followers] : heads) {
        const CDeviceHandler* h = find(head);
        if (!h)
            continue;
        std::string line = ShownName(*h) + ":";
        for (size_t i = 0; i < followers.size(); ++i)
            if (const CDeviceHandler* f = find(followers[i]))
                line += (i ? ", " : " ") + ShownName(*f);
        text += (text.empty() ? "" : "\n") + line;
    }
    return text.empty() ? kNothingFound : text;
}

} // namespace

void MainHierarchyScan::SetHierarchyRandom(std::function<std::uint32_t()> next)
{
    std::lock_guard<std::mutex> g(hierarchyRandomLock);
    hierarchyRandom = std::move(next);
}

void MainHierarchyScan::ScanHierarchy()
{
    if (!prompts.AskYesNo(kQuestion))
        return;
    // The scope travels with the job, so a job the pool never runs gives the mouse back too.
    auto ignore = std::make_shared<Orvilla3::IgnoreMouseScope>(main);
    main.GetWorker().Do([this, ignore] { StartDaisyChainThread(); });
}

void MainHierarchyScan::StartDaisyChainThread()
{
    Orvilla3::IgnoreMouseScope ignore(main);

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
            taken->total = main.System().GetDeviceCount();
            for (int i = 0; i < main.System().GetDeviceCount(); ++i) {
                CDeviceHandler& h = main.System().GetDevice(i);
                if (h.IsRealDevice())
                    taken->handlers.push_back(&h);
            }
            if (taken->handlers.empty())
                return;
            main.System().HoldRemovals();
            taken->held = true;
            for (CDeviceHandler* h : taken->handlers)
                h->SetAuxList({});
        },
        &main.guiSteps);
    if (!ran) {
        // A dropped step never runs: nothing was taken, nothing is held.
        LogAt(LOG_WARNING, "Orvilla3::StartDaisyChainThread: ERROR GUI thread did not answer, stopped");
        return;
    }
    if (taken->handlers.empty()) {
        main.PostToWindow([this] { prompts.Message(kResultTitle, kNothingFound, false); });
        return;
    }

    const int total = taken->total;
    main.PostToWindow([this, total] { main.ShowProgress(total, "Start Scanning"); });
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
    auto result = std::make_shared<std::string>();
    const bool rebuilt = RunOnGuiAndWait(
        [this, chains, taken, result] {
            if (DevicePanesWidget* devicePanes = main.GetDevicePanes()) {
                devicePanes->FlattenTree();
                for (const HierarchyChain& c : chains)
                    for (int id : c.followers)
                        devicePanes->MoveNodeUnder(id, c.head);
            }
            for (const HierarchyChain& c : chains)
                if (CDeviceHandler* h = main.System().FindDevice(c.head))
                    h->SetAuxList(c.followers);
            main.System().ReleaseRemovals();
            taken->held = false;
            *result = HierarchyResultText(
                chains, [this](int id) -> const CDeviceHandler* { return main.System().FindDevice(id); });
        },
        &main.guiSteps);
    if (!rebuilt) {
        LogAt(LOG_WARNING, "Orvilla3::StartDaisyChainThread: ERROR GUI thread did not answer the rebuild");
        // The dropped rebuild never runs: the removals the first step held are released when the GUI thread is back.
        main.PostToWindow([this, taken] {
            if (taken->held)
                main.System().ReleaseRemovals();
        });
        return;
    }
    LogAt(LOG_DEBUG, "Orvilla3::StartDaisyChainThread: COWORK DONE ");
    // The result shows once the progress window has gone, so the user sees
    // what the scan found, also when it found nothing.
    main.PostToWindow([this, result] {
        main.CloseProgress();
        prompts.Message(kResultTitle, *result, false);
    });
}
