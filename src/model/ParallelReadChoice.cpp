#include "model/ParallelReadChoice.h"

#include "platform/Processors.h"

#include <algorithm>

ParallelReadChoice::ParallelReadChoice(int processors) : threads_(std::clamp(processors, 1, kMaxThreads)) {}

ParallelReadChoice& ParallelReadChoice::Process()
{
    static ParallelReadChoice choice(UsableProcessorCount());
    return choice;
}

int ParallelReadChoice::ThreadsForNext()
{
    if (threads_ < 2)
        return 1;
    std::lock_guard<std::mutex> g(lock_);
    ++reads_;
    // Each way is measured once before they are compared.
    if (perByte_[1] == 0)
        return threads_;
    if (perByte_[0] == 0)
        return 1;
    const bool threadsFaster = perByte_[1] < perByte_[0];
    const bool other = reads_ % kTryOtherEvery == 0;
    return threadsFaster != other ? threads_ : 1;
}

void ParallelReadChoice::Record(int threads, std::size_t bytes, double ns)
{
    if (bytes == 0 || ns <= 0)
        return;
    const double v = ns / static_cast<double>(bytes);
    std::lock_guard<std::mutex> g(lock_);
    // The process's first large read pays its first pages of memory, many
    // times the read itself: it would condemn whichever way it took.
    if (!warmed_) {
        warmed_ = true;
        return;
    }
    double& kept = perByte_[threads > 1 ? 1 : 0];
    // Smoothed: one read slowed by the machine's other work moves it a quarter.
    kept = kept == 0 ? v : kept + (v - kept) / 4;
}
