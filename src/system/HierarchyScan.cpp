#include "system/HierarchyScan.h"

#include "devices/CDeviceHandler.h"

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
    for (CDeviceHandler* h : handlers)
        h->SetDeviceMode(token);
    std::this_thread::sleep_for(wait);
    return ReadModeRecords(handlers, readWait);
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
