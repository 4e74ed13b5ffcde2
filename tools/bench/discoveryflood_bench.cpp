// Veltano under a flood of discovery datagrams: the program as main composes
// it runs on a copy of the sample installation (network guard on) in a
// process of its own, offscreen. First it idles for the warm-up seconds with
// nothing sent (the baseline, in the same run); then this process sends
// device reports with ever new keys to both discovery ports from 58 loopback
// addresses, as fast as it can up to a bounded rate, for a bounded time.
// Every second it prints the program's resident size beside the datagrams
// the kernel took from the sender in that second; the size stays flat after
// the first seconds when every table and queue behind discovery is bounded.
// At the end: how many datagrams were taken, refused at the sender, and, by
// the kernel's counters of this network, delivered to a listening socket or
// dropped because its receive buffer was full. Sends only to 127.0.0.1.
//
//   discoveryflood_bench [seconds (60)] [datagrams per second at most (60000)]

#include "ProgramBench.h"
#include "app/AppMain.h"
#include "app/Orvilla3.h"
#include "foundation/ui/QtGuiThread.h"

#include <QApplication>
#include <QTimer>

#include <arpa/inet.h>
#include <csignal>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace discoveryflood_bench {

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The program, closed after the given seconds; prints "ready" once its
// window is shown and its start-up loading is done.
int Child(int seconds)
{
    return bench::RunProgram(false, [seconds](Orvilla3& w) {
        // Ready once the start-up loading job is done: what it reads is no
        // part of what the flood costs.
        auto* poll = new QTimer(&w);
        QObject::connect(poll, &QTimer::timeout, &w, [&w, poll, seconds] {
            if (w.GetWorker().Unfinished() != 0)
                return;
            poll->stop();
            std::printf("ready\n");
            std::fflush(stdout);
            QTimer::singleShot(seconds * 1000, &w, [&w] { w.close(); });
        });
        poll->start(100);
    });
}

long ResidentKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// The kernel's UDP counters of this network (InDatagrams, RcvbufErrors, ...),
// by name; empty when they cannot be read.
std::map<std::string, long long> UdpCounters()
{
    std::ifstream in("/proc/net/snmp");
    std::string names, values, line;
    while (std::getline(in, line))
        if (line.rfind("Udp: ", 0) == 0) {
            if (names.empty())
                names = line;
            else
                values = line;
        }
    std::map<std::string, long long> out;
    std::istringstream n(names), v(values);
    std::string name, skip;
    long long value = 0;
    n >> skip;
    v >> skip;
    while (n >> name && v >> value)
        out[name] = value;
    return out;
}

// One socket per source address 127.0.0.2 .. 127.0.0.59.
std::vector<int> Senders()
{
    std::vector<int> out;
    for (int host = 2; host < 60; ++host) {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(0x7F000000u | static_cast<unsigned>(host));
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0)
            out.push_back(fd);
        else if (fd >= 0)
            close(fd);
    }
    return out;
}

} // namespace

int Main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--child")
        return Child(std::atoi(argv[2]));
    const int seconds = std::clamp(argc > 1 ? std::atoi(argv[1]) : 60, 5, 600);
    const long rate = std::clamp(argc > 2 ? std::atol(argv[2]) : 60000L, 1000L, 200000L);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path home = fs::temp_directory_path() / ("veltano_flood_bench_" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::copy(VELTANO_DATA_DIR, home, fs::copy_options::recursive);
    setenv("VELTANO_HOME", home.c_str(), 1);

    // The program in a process of its own: its resident size is its own.
    int out[2];
    if (pipe(out) != 0)
        return 1;
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const std::string secs = std::to_string(seconds + 20); // the idle baseline, the flood and room to spare
        execl("/proc/self/exe", argv[0], "--child", secs.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* said = fdopen(out[0], "r");
    char word[16] = {};
    if (!said || std::fscanf(said, "%15s", word) != 1 || std::string(word) != "ready") {
        std::printf("the program did not start\n");
        waitpid(child, nullptr, 0);
        fs::remove_all(home);
        return 1;
    }
    // The installation's maker id is 7: discovery listens on 3007 ('#') and 3000 ('*').
    const int ports[2] = {3007, 3000};
    std::vector<int> senders = Senders();
    std::printf("discovery flood of Veltano (pid %d), %zu source addresses, %d s, at most %ld datagrams/s\n",
                static_cast<int>(child), senders.size(), seconds, rate);
    std::printf("%6s %14s %12s\n", "second", "datagrams/s", "RSS MB");
    // The baseline: the same program, idle for as long as the flood's warm-up.
    constexpr int kWarmUp = 5;
    long idleRss = 0;
    for (int s = -kWarmUp; s <= 0; ++s) {
        if (s > -kWarmUp)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        idleRss = ResidentKb(child);
        std::printf("%6d %14d %12.1f   (idle)\n", s, 0, idleRss / 1024.0);
    }
    std::fflush(stdout);
    const std::map<std::string, long long> before = UdpCounters();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    unsigned long long key = 0;
    long total = 0, taken = 0;
    std::map<int, long> refused; // by the sender's errno
    long firstRss = 0, lastRss = 0, maxRss = 0;
    const auto start = Clock::now();
    for (int s = 1; s <= seconds; ++s) {
        const auto secondEnd = start + std::chrono::seconds(s);
        long sent = 0;
        const long takenBefore = taken;
        while (Clock::now() < secondEnd) {
            // In slices of a millisecond's share, so the rate is spread over the second.
            for (long i = 0; i < rate / 1000 && sent < rate; ++i, ++sent) {
                char text[64];
                // Ever new keys: the worst case for every table keyed by them.
                const int n = std::snprintf(text, sizeof text, "*DEVINFO_EMU-DSP_027F%08llX_0", key++ & 0xFFFFFFFFull);
                to.sin_port = htons(static_cast<std::uint16_t>(ports[key & 1]));
                if (sendto(senders[static_cast<std::size_t>(key % senders.size())], text, static_cast<std::size_t>(n),
                           0, reinterpret_cast<sockaddr*>(&to), sizeof to) == n)
                    ++taken;
                else
                    ++refused[errno];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (sent >= rate)
                std::this_thread::sleep_until(secondEnd);
        }
        total += sent;
        const long rss = ResidentKb(child);
        if (s == kWarmUp)
            firstRss = rss;
        lastRss = rss;
        maxRss = std::max(maxRss, rss);
        std::printf("%6d %14ld %12.1f\n", s, taken - takenBefore, rss / 1024.0);
        std::fflush(stdout);
    }
    for (int fd : senders)
        close(fd);
    const std::map<std::string, long long> after = UdpCounters();
    auto delta = [&](const char* name) {
        const auto a = after.find(name), b = before.find(name);
        return a == after.end() || b == before.end() ? -1LL : a->second - b->second;
    };
    std::printf("datagrams tried %ld, taken by the kernel %ld, refused at the sender %ld", total, taken, total - taken);
    for (const auto& [err, count] : refused)
        std::printf(" (%ld: %s)", count, std::strerror(err));
    std::printf("\nthis network's UDP counters over the flood: delivered to a socket %lld, dropped with the receive "
                "buffer full %lld, to no listening port %lld\n",
                delta("InDatagrams"), delta("RcvbufErrors"), delta("NoPorts"));
    std::printf("RSS idle %.1f MB; flooded: after %d s %.1f MB, at the end %.1f MB, highest %.1f MB\n",
                idleRss / 1024.0, kWarmUp, firstRss / 1024.0, lastRss / 1024.0, maxRss / 1024.0);
    int status = 0;
    waitpid(child, &status, 0);
    fclose(said);
    fs::remove_all(home);
    return 0;
}

} // namespace discoveryflood_bench
