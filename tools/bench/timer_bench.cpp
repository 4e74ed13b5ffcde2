// Lateness of the timer service beside a plain condition-variable wait, and
// of the packet builders' 20 ms batch flush, in one run.
//
// Timer: 1000 one-shot timers with delays spread over 1..100 ms, all served
// by the one timer thread; lateness is the time from the due moment to the
// start of the action. The timer counts in whole milliseconds: an entry is
// due at the start of the tick read when it was added plus its delay, so the
// due moment is taken on that tick edge. Plain wait: one thread waits with
// condition_variable::wait_until for the same due moments, in due order.
// Batch flush: 100 builders on the process's timer each get one entry at a
// time; lateness is the time from the due moment of its 20 ms flush to the
// frame leaving. Prints median, 99th percentile and maximum; asserts nothing.
#include "foundation/PacketBuilder.h"
#include "foundation/Timer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace timer_bench {

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The start of the current millisecond tick of the timer's clock.
Clock::time_point TickEdge()
{
    const auto now = Clock::now();
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch())));
}

void Print(const char* what, std::vector<double> lateness)
{
    std::sort(lateness.begin(), lateness.end());
    auto at = [&](double q) { return lateness[std::min(lateness.size() - 1, size_t(q * double(lateness.size())))]; };
    std::printf("  %-26s %5zu runs: median %6.3f ms, p99 %6.3f ms, max %6.3f ms, min %6.3f ms\n", what,
                lateness.size(), at(0.5), at(0.99), lateness.back(), lateness.front());
}

std::vector<int> Delays(int count)
{
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delay(1, 100);
    std::vector<int> out(static_cast<size_t>(count));
    for (int& d : out)
        d = delay(rng);
    return out;
}

std::vector<double> TimerRound(const std::vector<int>& delays, bool repeating)
{
    Timer& timer = Timer::Get();
    const int count = int(delays.size());
    std::vector<double> lateness;
    lateness.reserve(size_t(count) * 3);
    std::mutex m;
    std::atomic<int> done{0};
    std::vector<int> owners(static_cast<size_t>(count));
    const int runsEach = repeating ? 3 : 1;

    for (int i = 0; i < count; ++i) {
        const int ms = delays[size_t(i)];
        auto due = std::make_shared<Clock::time_point>(TickEdge() + std::chrono::milliseconds(ms));
        auto runs = std::make_shared<int>(0);
        timer.Add(repeating ? -ms : ms, [&, ms, due, runs, i] {
            const auto now = Clock::now();
            {
                std::lock_guard<std::mutex> g(m);
                lateness.push_back(Ms(now - *due));
            }
            // A repeating timer's next period counts from the end of its pass,
            // so the next due moment is measured from now.
            *due = TickEdge() + std::chrono::milliseconds(ms);
            if (++*runs == runsEach) {
                if (repeating)
                    timer.Remove(&owners[size_t(i)]);
                done.fetch_add(1);
            }
        }, &owners[size_t(i)]);
    }
    while (done.load() < count)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int& o : owners)
        timer.RemoveAndWait(&o);
    return lateness;
}

// The same due moments served by one thread that waits for each in turn.
std::vector<double> PlainWaitRound(const std::vector<int>& delays)
{
    std::vector<Clock::time_point> dues;
    const auto start = TickEdge();
    for (int ms : delays)
        dues.push_back(start + std::chrono::milliseconds(ms));
    std::sort(dues.begin(), dues.end());
    std::vector<double> lateness;
    std::mutex m;
    std::condition_variable cv;
    std::thread waiter([&] {
        std::unique_lock<std::mutex> g(m);
        for (const auto& due : dues) {
            cv.wait_until(g, due, [] { return false; });
            lateness.push_back(Ms(Clock::now() - due));
        }
    });
    waiter.join();
    return lateness;
}

// A write stream that notes when its frame leaves.
class StampStream : public BufferStream {
public:
    void Flush() override
    {
        const auto now = Clock::now();
        PickData();
        std::lock_guard<std::mutex> g(lock);
        if (pending) {
            lateness.push_back(Ms(now - (added + std::chrono::milliseconds(PacketBuilder<ASPPacket>::BATCH_MS))));
            pending = false;
        }
    }
    std::mutex lock;
    bool pending = false;
    Clock::time_point added;
    std::vector<double> lateness;
};

std::vector<double> BatchRound(int builders, int rounds)
{
    std::vector<std::unique_ptr<StampStream>> streams;
    std::vector<std::unique_ptr<PacketBuilder<ASPPacket>>> pbs;
    for (int i = 0; i < builders; ++i) {
        streams.push_back(std::make_unique<StampStream>());
        pbs.push_back(std::make_unique<PacketBuilder<ASPPacket>>(*streams.back()));
    }
    std::mt19937 rng(777);
    std::uniform_int_distribution<int> gapUs(0, 400);
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < builders; ++i) {
            StampStream& s = *streams[size_t(i)];
            {
                std::lock_guard<std::mutex> g(s.lock);
                s.pending = true;
                s.added = TickEdge();
            }
            const int32_t v = r;
            pbs[size_t(i)]->AddEntry(ASP_HEAD_WRITE_INTS, 5, i, &v, 4, false);
            std::this_thread::sleep_for(std::chrono::microseconds(gapUs(rng)));
        }
        // Every frame of this round has left before the next round begins.
        for (auto& s : streams)
            for (;;) {
                {
                    std::lock_guard<std::mutex> g(s->lock);
                    if (!s->pending)
                        break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
    }
    pbs.clear();
    std::vector<double> all;
    for (auto& s : streams)
        all.insert(all.end(), s->lateness.begin(), s->lateness.end());
    return all;
}

} // namespace

int Main(int, char**)
{
    std::printf("Timer service against a plain condition-variable wait (%u cores)\n",
                std::thread::hardware_concurrency());
    const std::vector<int> delays = Delays(1000);
    TimerRound(delays, false); // warm-up
    Print("timer, one-shot", TimerRound(delays, false));
    Print("plain condition variable", PlainWaitRound(delays));
    Print("timer, repeating (3 each)", TimerRound(delays, true));
    Print("20 ms batch flush (100)", BatchRound(100, 10));
    return 0;
}

} // namespace timer_bench
