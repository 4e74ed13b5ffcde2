// The ICMP helper: the neighbour-table reading, the reverse name, and a real
// echo of 127.0.0.1 where the machine allows an ICMP socket at all. Under the
// network guard nothing is pinged or looked up outside loopback.

#include "discovery/IcmpHelper.h"
#include "NetworkViewTestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

TEST(IcmpHelper, TheNeighbourTableGivesTwelveUpperCaseDigitsForCompleteEntriesOnly)
{
    const std::string table = "IP address       HW type     Flags       HW address            Mask     Device\n"
                              "192.168.1.1      0x1         0x2         a4:2b:b0:01:02:0f     *        eth0\n"
                              "192.168.1.17     0x1         0x0         00:00:00:00:00:00     *        eth0\n"
                              "192.168.1.30     0x1         0x2         a4:2b:b0:01:02        *        eth0\n"
                              "192.168.1.31     0x1         0x2         a4;2b;b0;01;02;03     *        eth0\n"
                              "192.168.1.100    0x1         0x6         00:1A:2B:3C:4D:5E     *        wlan0\n"
                              "broken\n";
    const struct {
        const char* ip;
        const char* mac;
    } cases[] = {
        {"192.168.1.1", "A42BB001020F"},   {"192.168.1.17", ""}, {"192.168.1.30", ""}, {"192.168.1.31", ""},
        {"192.168.1.100", "001A2B3C4D5E"}, {"192.168.1.10", ""}, {"192.168.1", ""},    {"broken", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IcmpHelper::MacFromArpTable(table, c.ip), c.mac) << c.ip;
    EXPECT_EQ(IcmpHelper::MacFromArpTable("", "192.168.1.1"), "");
}

TEST(IcmpHelper, LoopbackHasNoNeighbourEntryAndNamesAreLookedUpOnlyWhereAllowed)
{
    IcmpHelper h;
    EXPECT_EQ(h.GetMac("127.0.0.1"), "");
    EXPECT_EQ(h.GetMac("not an address"), "");
    EXPECT_EQ(h.GetHostName("not an address"), "---");
    // Outside loopback the guard answers without asking a name server.
    EXPECT_EQ(h.GetHostName("192.0.2.1"), "---");
    EXPECT_FALSE(h.GetHostName("127.0.0.1").empty());
}

TEST(IcmpHelper, TheGuardRefusesPingsOutsideLoopbackAndNamesAreNotResolved)
{
    CapturedLines log;
    IcmpHelper h;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(h.Ping("192.0.2.1"), Pinger::REFUSED);
    EXPECT_EQ(h.Ping("localhost"), -1); // a name would be resolved by a name server
    EXPECT_EQ(h.Ping(""), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    // The guard is asked first, with or without an ICMP socket; the names
    // never get as far.
    EXPECT_EQ(log.Count("refused"), 1);
}

TEST(IcmpHelper, AnEchoOfLoopbackComesBackWithinTheTimeOut)
{
    IcmpHelper h;
    if (!h.CanPing())
        GTEST_SKIP() << "this machine allows neither an ICMP datagram nor a raw socket";
    EXPECT_EQ(h.replySize, IcmpHelper::REPLY_SIZE);
    const int ms = h.Ping("127.0.0.1");
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, IcmpHelper::TIMEOUT_MS);
    // The helper serves several echoes in a row.
    EXPECT_GE(h.Ping("127.0.0.1"), 0);
}

namespace {

// Moves the calling thread into a network of its own whose loopback is up
// and ignores every echo request; the rest of the process keeps its network.
// Empty when done, else why not.
std::string EnterSilentLoopback()
{
    if (unshare(CLONE_NEWNET) != 0)
        return std::string("no network namespace of our own: ") + std::strerror(errno);
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up =
        s >= 0 && ioctl(s, SIOCGIFFLAGS, &ifr) == 0 && (ifr.ifr_flags |= IFF_UP) && ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    if (s >= 0)
        close(s);
    if (!up)
        return "loopback of the new network stays down";
    // Opened by this thread, the setting is the new network's.
    std::ofstream ignore("/proc/sys/net/ipv4/icmp_echo_ignore_all");
    ignore << "1\n";
    ignore.close();
    if (!ignore)
        return "echo answers cannot be switched off";
    return {};
}

} // namespace

TEST(IcmpHelper, AStopEndsTheWaitForAnEchoThatNeverComes)
{
    platform::StopSignal stop;
    std::atomic<bool> waiting{false};
    std::string skipped;
    int unstopped = 0, stopped = 0;
    std::thread pinging([&] {
        skipped = EnterSilentLoopback();
        IcmpHelper h;
        if (skipped.empty() && !h.CanPing())
            skipped = "this machine allows neither an ICMP datagram nor a raw socket";
        if (!skipped.empty()) {
            waiting = true;
            return;
        }
        // Nothing answers here: left alone, the echo runs into its time-out.
        unstopped = h.Ping("127.0.0.1", stop);
        waiting = true;
        stopped = h.Ping("127.0.0.1", stop);
    });
    while (!waiting.load())
        std::this_thread::yield();
    // Most often the echo is on its way by now; raised earlier, the answer
    // must be the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.Raise();
    pinging.join();
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
    EXPECT_EQ(unstopped, -1);
    EXPECT_EQ(stopped, Pinger::STOPPED);
}
