#pragma once
// The worker pool of one owner.
//
// Each CoWork has its own pool with one worker thread (or as many as it is
// given), started with its first job, so the jobs of one owner run one after
// the other in the order given,
// while the jobs of different owners run in parallel. When more than 128 jobs
// wait, a new job runs at once in the caller's thread instead of queueing.

#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace MyCoWork {

class CoWork {
public:
    class Pool {
    public:
        explicit Pool(int threads);
        ~Pool();
        Pool(const Pool&) = delete;
        Pool& operator=(const Pool&) = delete;

        // Queues a job of owner (under the lock). False when the pool has
        // stopped: the caller runs the job itself.
        bool Queue(std::function<void()>&& job, CoWork* owner);
        // Runs the oldest waiting job in the calling thread. Call with `lock`
        // held; it is released while the job runs. False when none waits.
        bool DoJob(std::unique_lock<std::mutex>& lock);
        // Drops the waiting jobs, ends every worker and waits for them.
        void Stop();

        int Waiting() const { return waiting_; }
        std::mutex& Lock() { return lock_; }

    private:
        struct Slot {
            std::function<void()> job;
            CoWork* owner = nullptr; // null: the stop request
        };

        std::list<Slot>::iterator GetFreeJob();
        void ThreadRun();
        void RunSlot(std::list<Slot>::iterator slot, std::unique_lock<std::mutex>& lock);

        std::list<Slot> queue_; // oldest first
        std::list<Slot> free_;  // slots for reuse
        int waiting_ = 0;
        int idle_ = 0;
        int wakeups_ = 0; // releases of the job semaphore not yet taken
        bool stopped_ = false;
        int maxThreads_ = 0;
        std::vector<std::thread> threads_; // started as jobs come
        std::mutex lock_;
        std::condition_variable jobSemaphore_;
    };

    CoWork();
    // An owner whose jobs may run side by side on up to `threads` workers
    // (a run over many devices at once); the order of start is still the
    // order given.
    explicit CoWork(int threads);
    ~CoWork();
    CoWork(const CoWork&) = delete;
    CoWork& operator=(const CoWork&) = delete;

    // Queues a job behind this owner's earlier jobs, or runs it at once in
    // the caller when more than 128 jobs wait (or the pool has finished).
    void Do(const std::function<void()>& job);
    void Push(std::function<void()>&& job);
    CoWork& operator&(const std::function<void()>& job)
    {
        Do(job);
        return *this;
    }

    // Waits until every job of this owner is done, running waiting jobs in
    // the calling thread; a job given meanwhile is run too. Then stops the
    // pool. Called by the destructor at the latest.
    void Finish();

    // Jobs given and not yet finished.
    int Unfinished();

    // More waiting jobs than this run in the caller.
    static constexpr int MaxWaiting = 128;

private:
    friend class Pool;

    Pool pool_;
    std::condition_variable finishSemaphore_;
    int todo_ = 0;
    bool finished_ = false;
};

} // namespace MyCoWork
