#pragma once
// Which way the large bodies of object lists are read in this process: on
// several threads or on one. Neither wins everywhere: on an idle machine with
// free processors the threads do, on a loaded one (or a process pinned to
// few processors) the threads wait for processors and the merge of their
// lists makes the read slower than one thread. So the process measures both
// on the bodies it reads (time per byte, smoothed; the first read not
// counted) and takes the faster, trying the other way now and then, as the
// machine's load changes.
// Any thread.

#include <cstddef>
#include <mutex>

class ParallelReadChoice {
public:
    // Never more threads for one body: past this the merge outweighs the
    // gain on every machine measured.
    static constexpr int kMaxThreads = 8;
    // Every this many reads the way not taken is taken once.
    static constexpr unsigned kTryOtherEvery = 16;

    // processors: those the process may run on.
    explicit ParallelReadChoice(int processors);

    // The one of the process, for the processors of its affinity.
    static ParallelReadChoice& Process();

    // The threads to read the next large body on; 1: one thread.
    int ThreadsForNext();
    // A body of `bytes` was read on `threads` threads in `ns` nanoseconds.
    void Record(int threads, std::size_t bytes, double ns);

private:
    std::mutex lock_;
    const int threads_;
    // Nanoseconds per byte, one thread and several; 0 until measured.
    double perByte_[2] = {0, 0};
    unsigned reads_ = 0;
    bool warmed_ = false;
};
