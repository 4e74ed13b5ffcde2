#include "foundation/CoWork.h"

#include "foundation/Log.h"

#include <system_error>

namespace MyCoWork {

namespace {

// No exception may end a worker thread or escape into the code that gave the job.
void RunGuarded(std::function<void()>& job)
{
    try {
        if (job)
            job();
    } catch (...) {
        LogAt(LOG_CRITICAL, "CoWork::Do: ERROR a job threw; ignored");
    }
}

} // namespace

// The workers start with the first jobs that find none idle: an owner that
// never gives a job (most device handlers, most of the time) costs no thread.
CoWork::Pool::Pool(int threads) : maxThreads_(threads) {}

CoWork::Pool::~Pool()
{
    Stop();
}

std::list<CoWork::Pool::Slot>::iterator CoWork::Pool::GetFreeJob()
{
    if (free_.empty())
        free_.emplace_back();
    queue_.splice(queue_.end(), free_, free_.begin());
    return std::prev(queue_.end());
}

bool CoWork::Pool::Queue(std::function<void()>&& job, CoWork* owner)
{
    if (stopped_)
        return false;
    auto slot = GetFreeJob();
    slot->job = std::move(job);
    slot->owner = owner;
    ++waiting_;
    if (idle_ > 0) {
        --idle_;
        ++wakeups_;
        jobSemaphore_.notify_one();
    } else if (int(threads_.size()) < maxThreads_) {
        try {
            // It takes the lock the caller holds, so it finds the job queued.
            threads_.emplace_back([this] { ThreadRun(); });
        } catch (const std::system_error&) {
            if (threads_.empty()) {
                // No worker at all: the job goes back to the caller, who runs it.
                job = std::move(slot->job);
                slot->job = nullptr;
                slot->owner = nullptr;
                free_.splice(free_.begin(), queue_, slot);
                --waiting_;
                return false;
            }
        }
    }
    return true;
}

void CoWork::Pool::RunSlot(std::list<Slot>::iterator slot, std::unique_lock<std::mutex>& lock)
{
    CoWork* owner = slot->owner;
    std::function<void()> job = std::move(slot->job);
    slot->job = nullptr;
    slot->owner = nullptr;
    free_.splice(free_.begin(), queue_, slot);
    --waiting_;
    lock.unlock();
    RunGuarded(job);
    job = nullptr; // its captures die outside the lock: they may give jobs themselves
    lock.lock();
    if (--owner->todo_ == 0)
        owner->finishSemaphore_.notify_all();
}

bool CoWork::Pool::DoJob(std::unique_lock<std::mutex>& lock)
{
    if (queue_.empty() || !queue_.front().owner)
        return false;
    RunSlot(queue_.begin(), lock);
    return true;
}

void CoWork::Pool::ThreadRun()
{
    std::unique_lock<std::mutex> g(lock_);
    for (;;) {
        while (queue_.empty()) {
            ++idle_;
            jobSemaphore_.wait(g, [this] { return wakeups_ > 0; });
            --wakeups_;
        }
        // The stop request stays in the queue so that every worker sees it.
        if (!queue_.front().owner)
            return;
        RunSlot(queue_.begin(), g);
    }
}

void CoWork::Pool::Stop()
{
    std::list<Slot> dropped;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (stopped_)
            return;
        stopped_ = true;
        for (Slot& s : queue_)
            if (s.owner)
                --s.owner->todo_;
        dropped.splice(dropped.end(), queue_);
        waiting_ = 0;
        queue_.emplace_back(); // the stop request: no owner
        wakeups_ += int(threads_.size());
        jobSemaphore_.notify_all();
    }
    for (auto& t : threads_)
        t.join();
    std::lock_guard<std::mutex> g(lock_);
    queue_.clear();
    free_.clear();
}

CoWork::CoWork() : CoWork(1)
{
}

CoWork::CoWork(int threads) : pool_(threads < 1 ? 1 : threads)
{
}

CoWork::~CoWork()
{
    Finish();
}

void CoWork::Do(const std::function<void()>& job)
{
    Push(std::function<void()>(job));
}

void CoWork::Push(std::function<void()>&& job)
{
    std::unique_lock<std::mutex> g(pool_.Lock());
    if (!finished_ && pool_.Waiting() <= MaxWaiting) {
        ++todo_;
        if (pool_.Queue(std::move(job), this))
            return;
        --todo_;
    }
    g.unlock();
    RunGuarded(job);
}

void CoWork::Finish()
{
    std::unique_lock<std::mutex> g(pool_.Lock());
    while (todo_ > 0)
        if (!pool_.DoJob(g))
            finishSemaphore_.wait(g);
    const bool first = !finished_;
    finished_ = true;
    g.unlock();
    if (first)
        pool_.Stop();
}

int CoWork::Unfinished()
{
    std::lock_guard<std::mutex> g(pool_.Lock());
    return todo_;
}

} // namespace MyCoWork
