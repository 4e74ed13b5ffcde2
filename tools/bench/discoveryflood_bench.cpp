// Veltano under a flood of discovery datagrams: the program as main composes
// it runs on a copy of the sample installation (network guard on) in a
// process of its own, offscreen, while this process sends device reports
// with ever new keys to both discovery ports from 58 loopback addresses, as
// fast as it can up to a bounded rate, for a bounded time. Every second it
// prints the program's resident size beside the datagrams sent in that
// second; the size stays flat after the first seconds when every table and
// queue behind discovery is bounded. Sends only to 127.0.0.1.
//
//   discoveryflood_bench [seconds (60)] [datagrams per second at most (60000)]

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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

class SilentPrompts : public AppPrompts {
public:
    void Information(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return false; }
};

// The program, closed after the given seconds; prints "ready" once its
// window is shown and its start-up loading is done.
int Child(int seconds)
{
    int argc = 1;
    char name[] = "veltano";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QtGuiThread guiThread;
    SilentPrompts prompts;
    StartupEnv env;
    env.prompts = &prompts;
    env.pause = [](std::chrono::milliseconds) {};
    env.runEventLoop = [&](Orvilla3& w) {
        bool said = false;
        QObject::connect(&w, &Orvilla3::shown, &w, [&] {
            if (said)
                return;
            said = true;
            // Ready once the start-up loading job is done: what it reads is
            // no part of what the flood costs.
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
        w.RunMainLoop();
    };
    return GuiMainFn_(std::move(env));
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

int main(int argc, char** argv)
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
        const std::string secs = std::to_string(seconds + 15);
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
    std::printf("%6d %14d %12.1f\n", 0, 0, ResidentKb(child) / 1024.0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    unsigned long long key = 0;
    long total = 0;
    long firstRss = 0, lastRss = 0, maxRss = 0;
    const auto start = Clock::now();
    for (int s = 1; s <= seconds; ++s) {
        const auto secondEnd = start + std::chrono::seconds(s);
        long sent = 0;
        while (Clock::now() < secondEnd) {
            // In slices of a millisecond's share, so the rate is spread over the second.
            for (long i = 0; i < rate / 1000 && sent < rate; ++i, ++sent) {
                char text[64];
                // Ever new keys: the worst case for every table keyed by them.
                const int n = std::snprintf(text, sizeof text, "*DEVINFO_EMU-DSP_027F%08llX_0", key++ & 0xFFFFFFFFull);
                to.sin_port = htons(static_cast<std::uint16_t>(ports[key & 1]));
                sendto(senders[static_cast<std::size_t>(key % senders.size())], text, static_cast<std::size_t>(n), 0,
                       reinterpret_cast<sockaddr*>(&to), sizeof to);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (sent >= rate)
                std::this_thread::sleep_until(secondEnd);
        }
        total += sent;
        const long rss = ResidentKb(child);
        if (s == 5)
            firstRss = rss;
        lastRss = rss;
        maxRss = std::max(maxRss, rss);
        std::printf("%6d %14ld %12.1f\n", s, sent, rss / 1024.0);
        std::fflush(stdout);
    }
    for (int fd : senders)
        close(fd);
    std::printf("datagrams sent %ld; RSS after 5 s %.1f MB, at the end %.1f MB, highest %.1f MB\n", total,
                firstRss / 1024.0, lastRss / 1024.0, maxRss / 1024.0);
    int status = 0;
    waitpid(child, &status, 0);
    fclose(said);
    fs::remove_all(home);
    return 0;
}
