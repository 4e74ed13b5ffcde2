// What the closing sequence's prescribed pauses cost: Veltano as main builds
// it, offscreen, on a copy of the sample installation (no device), is closed
// once its installation is loaded; in each of the sequence's pauses (4 x 100
// ms and 500 ms) the program's own pause (PauseWithEvents) runs beside a
// baseline that serves the events by polling (processEvents with a time
// limit, which returns at once when nothing is pending), alternately first,
// `rounds` times each. For each: the wall time of the whole sequence and the
// CPU time the GUI thread spent in it (its thread clock), medians over the
// rounds. The wall times must both be the prescribed 900 ms; the CPU is the
// figure that matters (goal: next to nothing).
//
//   pause_bench [rounds (5)]

#include "ProgramBench.h"
#include "app/AppMain.h"
#include "app/Orvilla3.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace pause_bench {

namespace {

using Clock = std::chrono::steady_clock;

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void PollingPause(std::chrono::milliseconds ms)
{
    QDeadlineTimer deadline(ms.count());
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(deadline.remainingTime()));
}

struct Figures {
    // Per round: the sequence's wall and GUI-thread CPU, summed over its pauses.
    std::vector<double> wallMs, cpuMs;
};

void Measure(void (*pause)(std::chrono::milliseconds), std::chrono::milliseconds ms, Figures& f, std::size_t round)
{
    if (f.wallMs.size() <= round) {
        f.wallMs.resize(round + 1, 0);
        f.cpuMs.resize(round + 1, 0);
    }
    const double cpu0 = ThreadCpuMs();
    const auto t0 = Clock::now();
    pause(ms);
    f.wallMs[round] += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    f.cpuMs[round] += ThreadCpuMs() - cpu0;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int Main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    namespace fs = std::filesystem;
    const fs::path home = fs::temp_directory_path() / ("veltano_pause_bench_" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::copy(fs::path(VELTANO_DATA_DIR), home, fs::copy_options::recursive);
    setenv("VELTANO_HOME", home.c_str(), 1);

    Figures program, polling;
    int pauses = 0;
    double prescribedMs = 0;
    bench::RunProgram(
        [&](std::chrono::milliseconds ms) {
            ++pauses;
            prescribedMs += double(ms.count());
            for (int r = 0; r < rounds; ++r) {
                // Alternately first, so neither always meets the events the
                // closing left pending.
                const bool programFirst = (r + pauses) % 2 == 0;
                Measure(programFirst ? PauseWithEvents : PollingPause, ms, programFirst ? program : polling, r);
                Measure(programFirst ? PollingPause : PauseWithEvents, ms, programFirst ? polling : program, r);
            }
        },
        [](Orvilla3& w) {
            QTimer::singleShot(0, &w, [&w] {
                bench::RunEventsUntil([&w] { return w.GetWorker().Unfinished() == 0; }, 120000);
                w.close();
            });
        });
    fs::remove_all(home);

    std::printf("pause_bench: the closing sequence's %d pauses (%.0f ms prescribed), %d rounds, offscreen\n", pauses,
                prescribedMs, rounds);
    std::printf("%-40s %10s %16s\n", "", "wall ms", "GUI-thread CPU ms");
    std::printf("%-40s %10.1f %16.1f\n", "PauseWithEvents (the program's)", Median(program.wallMs),
                Median(program.cpuMs));
    std::printf("%-40s %10.1f %16.1f\n", "baseline: polling processEvents", Median(polling.wallMs),
                Median(polling.cpuMs));
    std::printf("(medians over the rounds; goal: the program's wall time is the prescribed one and its CPU near 0)\n");
    return pauses > 0 ? 0 : 1;
}

} // namespace pause_bench
