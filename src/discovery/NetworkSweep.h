#pragma once
// The network view's sweep of other makers' hosts. A job thread runs passes
// while RunThread is set: each pass pings every host number 1..254 of at most
// two sweep prefixes ("a.b.c."), a bounded number of pings at a time, hands
// the hosts that answered (with their MAC and reverse name) to WriteTable and
// then asks for one ageing pass (AgeRows); both callbacks post their work to
// the GUI thread themselves. Between passes the job pauses five times.
//
// A pass whose every ping the network guard refused pings nothing more while
// the prefixes stay the same: it says so once in the log, and later passes
// only age the rows (they would cost a thread per ping and a refusal line
// each, and find nothing). Other prefixes (the adapters changed) are pinged
// again.
//
// The pings run on the sweep pool: parallel threads made at the first pass
// and kept, asleep between passes, until the job ends (or the sweep goes),
// rather than a fresh set of threads for every prefix of every pass.
//
// Nothing here runs on the GUI thread except EarlyClose and the destructor,
// which wait for the job within fixed budgets. Both raise the sweep's stop
// signal first: the pauses and every ping in flight end at once (a ping then
// answers STOPPED), so closing never waits out a time-out.

#include "discovery/NetworkDeviceTable.h"
#include "discovery/Pinger.h"
#include "platform/StopSignal.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The pauses of the sweep (tests scale them down).
struct SweepTiming {
    int pausesBetweenPasses = 5;
    int passPauseMs = 500;    // each pause between passes; RunThread tested after each
    int prefixPauseMs = 1000; // before the second prefix of a pass
    int pollMs = 50;          // EarlyClose's and the destructor's waits for ThreadDone
    int earlyCloseBudgetMs = 10000;
    int destructorBudgetMs = 5000;
};

class NetworkSweep {
public:
    static constexpr int MAX_PREFIXES = 2;
    static constexpr int FIRST_HOST = 1;
    static constexpr int LAST_HOST = 254;
    // Pings in flight at once: enough to cover a /24 within a few time-outs
    // without a thread per address.
    static constexpr int DEFAULT_PARALLEL = 32;

    NetworkSweep(PingerFactory pingers, std::function<std::vector<std::string>()> getPrefixes,
                 std::function<void(std::vector<NetworkDeviceRow>)> writeTable, std::function<void()> ageRows,
                 SweepTiming timing = {}, int parallel = DEFAULT_PARALLEL);
    ~NetworkSweep();
    NetworkSweep(const NetworkSweep&) = delete;
    NetworkSweep& operator=(const NetworkSweep&) = delete;

    // Sets RunThread and starts the job; nothing when it runs already.
    void Start();
    // Clears RunThread and stops the pauses and pings in flight; unless
    // noWait, waits for ThreadDone within the budget.
    void EarlyClose(bool noWait);

    // One pass (the job's body; public for the tests).
    void SweepThread();
    // One address job: its own pinger; a host that answers is appended.
    void ScanOtherDevices(const std::string& address, std::vector<NetworkDeviceRow>& results);

    std::atomic<bool> RunThread{false};
    std::atomic<bool> ThreadDone{false};

    // Figures for tests: the most pings seen in flight at once, the addresses
    // pinged by the last pass, and the threads that ran a ping.
    int MaxInFlight() const { return maxInFlight_.load(); }
    // The prefixes whose every address the guard refused (empty: none).
    std::vector<std::string> RefusedPrefixes() const;
    std::vector<std::string> PingedAddresses() const;
    std::vector<std::thread::id> PingThreads() const;

private:
    void RunSweepJob();
    // Runs work on every thread of the sweep pool (made on first use) and
    // returns when all of them have finished it.
    void RunOnPool(const std::function<void()>& work);
    void PoolWorker();
    // Ends the pool's threads and waits for them; the next pass makes new ones.
    void StopPool();
    void Pause(int ms) const;
    void WaitForJob(int budgetMs);

    platform::StopSignal stop_;
    PingerFactory pingers_;
    std::function<std::vector<std::string>()> getPrefixes_;
    std::function<void(std::vector<NetworkDeviceRow>)> writeTable_;
    std::function<void()> ageRows_;
    SweepTiming timing_;
    int parallel_;

    std::thread job_;
    std::mutex doneLock_;
    std::condition_variable doneCv_; // ThreadDone set
    std::mutex resultLock_;
    std::atomic<int> inFlight_{0};
    // The pings of the running pass and those of them the guard refused.
    std::atomic<int> pingsTried_{0};
    std::atomic<int> pingsRefused_{0};
    std::vector<std::string> refusedPrefixes_; // guarded by statsLock_
    std::atomic<int> maxInFlight_{0};
    mutable std::mutex statsLock_;
    std::vector<std::string> pinged_;
    std::vector<std::thread::id> pingThreads_;

    std::vector<std::thread> pool_;      // touched by the pass's thread and the destructor only
    std::mutex poolLock_;
    std::condition_variable poolWake_;   // a new batch, or the end
    std::condition_variable poolIdle_;   // the batch's last worker is done
    const std::function<void()>* batch_ = nullptr;
    unsigned long batchNo_ = 0;
    int poolBusy_ = 0;
    bool poolEnd_ = false;
};

// "[<seconds since system start, three decimals>] " for the view's lifecycle log lines.
std::string UptimeLogPrefix();
