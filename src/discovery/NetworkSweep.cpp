#include "discovery/NetworkSweep.h"

#include "foundation/Log.h"
#include "foundation/NumberText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

std::string UptimeLogPrefix()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const long long ms = static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    return "[" + NumberText::Fixed(static_cast<double>(ms) * 0.001, 3) + "] ";
}

NetworkSweep::NetworkSweep(PingerFactory pingers, std::function<std::vector<std::string>()> getPrefixes,
                           std::function<void(std::vector<NetworkDeviceRow>)> writeTable, std::function<void()> ageRows,
                           SweepTiming timing, int parallel)
    : pingers_(std::move(pingers)), getPrefixes_(std::move(getPrefixes)), writeTable_(std::move(writeTable)),
      ageRows_(std::move(ageRows)), timing_(timing), parallel_(std::clamp(parallel, 1, 254))
{
}

NetworkSweep::~NetworkSweep()
{
    // A job still told to run would never end: stop it rather than hang here.
    const bool stillRunning = RunThread.exchange(false);
    stop_.Raise();
    if (job_.joinable())
        job_.join();
    // Passes run without the job (SweepThread called directly) leave the pool up.
    StopPool();
    WaitForJob(timing_.destructorBudgetMs);
    if (stillRunning || !ThreadDone.load())
        LogAlways(UptimeLogPrefix() + "UDPDeviceListC::~UDPDeviceList: ERROR RunThread=" + (stillRunning ? "1" : "0") +
                  " ThreadDone=" + (ThreadDone.load() ? "1" : "0"));
    else
        LogAlways(UptimeLogPrefix() + "UDPDeviceListC::~UDPDeviceList: SUCESSFULLY CLOSED");
}

void NetworkSweep::Pause(int ms) const
{
    stop_.WaitFor(std::chrono::milliseconds(std::max(ms, 0)));
}

void NetworkSweep::WaitForJob(int budgetMs)
{
    // The budget counts polls (one per 50 ms of it), each cut short by the
    // job's end.
    std::unique_lock<std::mutex> g(doneLock_);
    for (int budget = budgetMs; !ThreadDone.load() && budget >= 0; budget -= 50)
        doneCv_.wait_for(g, std::chrono::milliseconds(std::max(timing_.pollMs, 0)), [&] { return ThreadDone.load(); });
}

void NetworkSweep::Start()
{
    if (job_.joinable())
        return;
    stop_.Reset();
    ThreadDone = false;
    RunThread = true;
    job_ = std::thread([this] { RunSweepJob(); });
}

void NetworkSweep::EarlyClose(bool noWait)
{
    LogAlways(UptimeLogPrefix() + "UDPDeviceListC::EarlyClose");
    RunThread = false;
    stop_.Raise();
    if (!noWait)
        WaitForJob(timing_.earlyCloseBudgetMs);
    LogAlways(UptimeLogPrefix() + "UDPDeviceListC::EarlyClose 1 ThreadDone=" + (ThreadDone.load() ? "1" : "0"));
}

void NetworkSweep::RunSweepJob()
{
    while (RunThread.load()) {
        try {
            SweepThread();
        } catch (...) {
            LogAt(LOG_WARNING, "UDPDeviceListC::SweepThread: pass failed");
        }
        for (int i = 0; i < timing_.pausesBetweenPasses && RunThread.load(); ++i)
            Pause(timing_.passPauseMs);
    }
    StopPool();
    {
        std::lock_guard<std::mutex> g(doneLock_);
        ThreadDone = true;
    }
    doneCv_.notify_all();
}

void NetworkSweep::SweepThread()
{
    std::vector<std::string> prefixes = getPrefixes_ ? getPrefixes_() : std::vector<std::string>{};
    if (prefixes.size() > static_cast<std::size_t>(MAX_PREFIXES))
        prefixes.resize(static_cast<std::size_t>(MAX_PREFIXES));
    std::vector<NetworkDeviceRow> results;
    bool refused = false;
    {
        std::lock_guard<std::mutex> g(statsLock_);
        pinged_.clear();
        refused = !prefixes.empty() && prefixes == refusedPrefixes_;
    }
    pingsTried_ = 0;
    pingsRefused_ = 0;
    if (!prefixes.empty() && !refused) {
        const int count = static_cast<int>(prefixes.size());
        for (int p = 0; p < count; ++p) {
            if (p > 0)
                Pause(timing_.prefixPauseMs);
            if (!RunThread.load())
                break;
            const std::string prefix = prefixes[static_cast<std::size_t>(p)];
            std::atomic<int> next{FIRST_HOST};
            auto worker = [&] {
                for (;;) {
                    const int host = next.fetch_add(1);
                    if (host > LAST_HOST || !RunThread.load())
                        return;
                    ScanOtherDevices(prefix + std::to_string(host), results);
                }
            };
            RunOnPool(worker);
        }
        if (writeTable_)
            writeTable_(std::move(results));
        const int tried = pingsTried_.load();
        if (tried > 0 && pingsRefused_.load() == tried && RunThread.load()) {
            {
                std::lock_guard<std::mutex> g(statsLock_);
                refusedPrefixes_ = prefixes;
            }
            std::string list;
            for (const std::string& p : prefixes)
                list += (list.empty() ? "" : " ") + p + "*";
            LogAlways(UptimeLogPrefix() + "UDPDeviceListC::SweepThread: the network guard refused every address of " +
                      list + ": the sweep pings no more until the adapters change");
        }
    }
    if (ageRows_)
        ageRows_();
}

void NetworkSweep::RunOnPool(const std::function<void()>& work)
{
    if (pool_.empty()) {
        const int n = std::min(parallel_, LAST_HOST - FIRST_HOST + 1);
        pool_.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            pool_.emplace_back([this] { PoolWorker(); });
    }
    std::unique_lock<std::mutex> g(poolLock_);
    batch_ = &work;
    ++batchNo_;
    poolBusy_ = static_cast<int>(pool_.size());
    poolWake_.notify_all();
    poolIdle_.wait(g, [this] { return poolBusy_ == 0; });
    batch_ = nullptr;
}

void NetworkSweep::PoolWorker()
{
    // A batch begins only after every worker has finished the one before,
    // so each worker takes each batch exactly once.
    unsigned long done = 0;
    std::unique_lock<std::mutex> g(poolLock_);
    for (;;) {
        poolWake_.wait(g, [&] { return poolEnd_ || batchNo_ != done; });
        if (poolEnd_)
            return;
        done = batchNo_;
        const std::function<void()>* work = batch_;
        g.unlock();
        try {
            (*work)();
        } catch (...) {
            LogAt(LOG_WARNING, "UDPDeviceListC::SweepThread: ping job failed");
        }
        g.lock();
        if (--poolBusy_ == 0)
            poolIdle_.notify_all();
    }
}

void NetworkSweep::StopPool()
{
    {
        std::lock_guard<std::mutex> g(poolLock_);
        poolEnd_ = true;
    }
    poolWake_.notify_all();
    for (std::thread& t : pool_)
        t.join();
    pool_.clear();
    std::lock_guard<std::mutex> g(poolLock_);
    poolEnd_ = false;
}

std::vector<std::string> NetworkSweep::RefusedPrefixes() const
{
    std::lock_guard<std::mutex> g(statsLock_);
    return refusedPrefixes_;
}

void NetworkSweep::ScanOtherDevices(const std::string& address, std::vector<NetworkDeviceRow>& results)
{
    const int now = ++inFlight_;
    for (int seen = maxInFlight_.load(); now > seen && !maxInFlight_.compare_exchange_weak(seen, now);) {
    }
    {
        std::lock_guard<std::mutex> g(statsLock_);
        pinged_.push_back(address);
        if (std::find(pingThreads_.begin(), pingThreads_.end(), std::this_thread::get_id()) == pingThreads_.end())
            pingThreads_.push_back(std::this_thread::get_id());
    }
    NetworkDeviceRow row;
    bool found = false;
    try {
        std::unique_ptr<Pinger> pinger = pingers_ ? pingers_() : nullptr;
        const int time = pinger ? pinger->Ping(address, stop_) : -1;
        ++pingsTried_;
        if (time == Pinger::REFUSED)
            ++pingsRefused_;
        if (time >= 0) {
            row.ip = address;
            row.mac = pinger->GetMac(address);
            // A host without a MAC is never listed: its name is not asked
            // for (on loopback every address answers, and none has a MAC).
            row.type = row.mac.empty() ? "---" : pinger->GetHostName(address);
            row.maker = NetworkDeviceTable::OTHER_MAKER;
            row.time = time;
            found = true;
        }
    } catch (...) {
        LogAt(LOG_WARNING, "UDPDeviceListC::ScanOtherDevices: ping failed");
    }
    --inFlight_;
    if (!found)
        return;
    std::lock_guard<std::mutex> g(resultLock_);
    results.push_back(std::move(row));
}

std::vector<std::string> NetworkSweep::PingedAddresses() const
{
    std::lock_guard<std::mutex> g(statsLock_);
    return pinged_;
}

std::vector<std::thread::id> NetworkSweep::PingThreads() const
{
    std::lock_guard<std::mutex> g(statsLock_);
    return pingThreads_;
}
