// Completions per second through the completion-port pool with 4 workers:
// events posted from one thread and from 4 threads at once, and socket reads
// (overlapped reads on loopback-free socket pairs, restarted by the handler).
// Prints the figures; asserts nothing.
#include "foundation/IOCPPool.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace iocp_bench {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void WaitFor(const std::atomic<long>& counter, long target)
{
    while (counter.load(std::memory_order_relaxed) < target)
        std::this_thread::yield();
}

// Posted connect-style events: each poster posts `perPoster` completions of
// its own record; the handler only counts.
double PostedPerSecond(int posters, long perPoster)
{
    IOCPPool pool(4);
    std::atomic<long> handled{0};
    std::vector<IOCPOV*> records;
    for (int p = 0; p < posters; ++p) {
        IOCPOV* ov = pool.GetOV();
        ov->operation = IOCPOV::CONNECTED;
        ov->handler = [&](IOCPOV&) { handled.fetch_add(1, std::memory_order_relaxed); };
        records.push_back(ov);
    }
    const auto t0 = Clock::now();
    std::vector<std::thread> threads;
    for (int p = 0; p < posters; ++p)
        threads.emplace_back([&, p] {
            for (long i = 0; i < perPoster; ++i)
                pool.PostQueue(*records[size_t(p)]);
        });
    for (auto& t : threads)
        t.join();
    WaitFor(handled, posters * perPoster);
    return double(posters * perPoster) / Seconds(t0);
}

// Socket reads: 4 socket pairs, one read outstanding on each; 4 writer
// threads send small messages; every read completion restarts the read.
double ReadsPerSecond(long messagesPerPair)
{
    constexpr int pairs = 4;
    IOCPPool pool(4);
    std::atomic<long> bytes{0}, reads{0};
    int fds[pairs][2];
    std::vector<IOCPOV*> records;
    for (auto& f : fds) {
        socketpair(AF_UNIX, SOCK_STREAM, 0, f);
        pool.RegisterHandle(f[0]);
        IOCPOV* ov = pool.GetOV();
        ov->socket = f[0];
        ov->buffer.resize(1500);
        ov->handler = [&](IOCPOV& r) {
            if (r.operation != IOCPOV::READ || r.bytes <= 0)
                return;
            bytes.fetch_add(r.bytes, std::memory_order_relaxed);
            reads.fetch_add(1, std::memory_order_relaxed);
            r.refs.fetch_add(1);
            if (platform::OverlappedRead(r.socket, r.buffer.data(), 1500, &r).kind == platform::IoStart::Failed)
                r.refs.fetch_sub(1);
        };
        ov->operation = IOCPOV::READ;
        ov->refs.fetch_add(1);
        platform::OverlappedRead(f[0], ov->buffer.data(), 1500, ov);
        records.push_back(ov);
    }
    constexpr int messageSize = 32;
    const long total = long(pairs) * messagesPerPair * messageSize;
    const auto t0 = Clock::now();
    std::vector<std::thread> writers;
    for (auto& f : fds)
        writers.emplace_back([&f, messagesPerPair] {
            char msg[messageSize] = {};
            for (long i = 0; i < messagesPerPair; ++i)
                if (write(f[1], msg, sizeof msg) != messageSize)
                    return;
        });
    for (auto& t : writers)
        t.join();
    WaitFor(bytes, total);
    const double s = Seconds(t0);
    const double perSecond = double(reads.load()) / s;
    std::printf("  socket reads: %ld reads for %ld messages of %d bytes, %.0f reads/s, %.1f MB/s\n", reads.load(),
                long(pairs) * messagesPerPair, messageSize, perSecond, double(total) / s / 1e6);
    for (auto& f : fds) {
        platform::CloseSocket(f[0]);
        close(f[1]);
    }
    // The aborted reads come back as disconnects; let the workers drain them.
    for (IOCPOV* ov : records)
        while (ov->refs.load() > 0)
            std::this_thread::yield();
    return perSecond;
}

} // namespace

int Main(int, char**)
{
    std::printf("Completion-port pool, 4 workers (best of 3 runs)\n");
    double one = 0, four = 0;
    for (int rep = 0; rep < 3; ++rep) {
        one = std::max(one, PostedPerSecond(1, 400000));
        four = std::max(four, PostedPerSecond(4, 100000));
    }
    std::printf("  posted events, 1 posting thread:  %10.0f completions/s\n", one);
    std::printf("  posted events, 4 posting threads: %10.0f completions/s\n", four);
    ReadsPerSecond(50000);
    return 0;
}

} // namespace iocp_bench
