#include "system/HierarchyScan.h"

#include "devices/CDeviceHandler.h"
#include "devices/MuteStates.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

constexpr std::uint32_t kTokenRange = 16777214u;
constexpr size_t kReadThreads = 16;

} // namespace

int HierarchyToken(std::uint32_t draw)
{
    return static_cast<int>(draw % kTokenRange) + 1;
}

std::vector<HierarchyRecord> ScanModeRecords(const std::vector<CDeviceHandler*>& handlers, int token,
                                             std::chrono::milliseconds wait, std::chrono::milliseconds readWait)
{
    // The devices are muted while the token runs along their chains, as the
    // question before the scan tells the user, and get their own mutes back
    // afterwards. Only a family whose mutes can be given back exactly is
    // muted: the others' only unmute is "everything unmuted", which would
    // undo the user's mutes, and they take no part in the chains either.
    std::vector<std::pair<CDeviceHandler*, MuteStates>> muted;
    for (CDeviceHandler* h : handlers) {
        const std::vector<uint32_t> keys = h->GetMuteKeys();
        if (keys.empty())
            continue;
        MuteStates states = ReadMuteStates(*h);
        // A mute never read from the device ends the scan unmuted.
        for (uint32_t k : keys)
            if (std::none_of(states.begin(), states.end(), [k](const auto& s) { return s.first == k; }))
                states.emplace_back(k, std::vector<int>{0});
        h->SetMuteAll(true);
        muted.emplace_back(h, std::move(states));
    }
    for (CDeviceHandler* h : handlers)
        h->SetDeviceMode(token);
    std::this_thread::sleep_for(wait);
    std::vector<HierarchyRecord> records = ReadModeRecords(handlers, readWait);
    for (const auto& [h, states] : muted)
        RestoreMuteStates(*h, states);
    return records;
}

std::vector<HierarchyRecord> ReadModeRecords(const std::vector<CDeviceHandler*>& handlers,
                                             std::chrono::milliseconds readWait)
{
    for (CDeviceHandler* h : handlers)
        if (h->IsConnected())
            h->GetLink().Read(7, 23, true);
    std::vector<HierarchyRecord> records(handlers.size());
    // Each fence waits for its link's next send: the waits run side by side
    // (a few threads), so a large system takes about one device's answer time.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < handlers.size(); i = next++) {
            CDeviceHandler* h = handlers[i];
            HierarchyRecord& r = records[i];
            r.devId = h->GetDevId();
            ModeRecord m;
            const bool answered = h->IsConnected() && h->Wait(static_cast<int>(readWait.count())) == 1;
            r.present = answered && h->GetModeRecord(m) == 0;
            if (r.present) {
                r.tokenEcho = m.values[0];
                r.ownLink = m.values[1];
                r.upstreamLink = m.values[2];
            }
        }
    };
    std::vector<std::thread> threads;
    const size_t count = std::min<size_t>(kReadThreads, handlers.size());
    for (size_t t = 1; t < count; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
    return records;
}
