// The discovery sockets on loopback: what a client sends from where, what a
// server reads, and the network guard on the way out.

#include "DiscoveryTestKit.h"
#include "TestWait.h"
#include "discovery/UDPBroadcastClient.h"
#include "discovery/UDPServer.h"
#include "foundation/Log.h"
#include "foundation/NetworkGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

namespace {

// Reads every datagram that arrives within ms.
std::vector<UdpRequest> Drain(UDPServer& s, int ms)
{
    std::vector<UdpRequest> out;
    const auto end = TestDeadline(ms);
    while (std::chrono::steady_clock::now() < end) {
        UdpRequest r;
        if (s.Receive(r))
            out.push_back(r);
    }
    return out;
}

bool SendFrom(const char* source, int port, const std::string& bytes)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    inet_pton(AF_INET, source, &sa.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    const bool ok = sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
                    static_cast<ssize_t>(bytes.size());
    close(fd);
    return ok;
}

} // namespace

TEST(UdpSockets, ADatagramOfMoreThan256BytesIsDroppedNotCut)
{
    UDPServer server;
    const int port = FreeUdpPort();
    ASSERT_TRUE(server.Bind(port));
    ASSERT_TRUE(SendFrom("127.0.0.5", port, std::string(256, 'a')));
    ASSERT_TRUE(SendFrom("127.0.0.5", port, std::string(257, 'b')));
    ASSERT_TRUE(SendFrom("127.0.0.5", port, "#PING"));
    std::vector<UdpRequest> got = Drain(server, 150);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, std::string(256, 'a'));
    EXPECT_EQ(got[0].GetAddressText(), "127.0.0.5");
    EXPECT_EQ(got[1].text, "#PING");
}

TEST(UdpSockets, ReceiveWaitsAboutTenMillisecondsEvenWithoutABoundSocket)
{
    UDPServer bound, unbound;
    ASSERT_TRUE(bound.Bind(FreeUdpPort()));
    for (UDPServer* s : {&bound, &unbound}) {
        UdpRequest r;
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_FALSE(s->Receive(r));
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
        EXPECT_GE(ms.count(), 8);
        EXPECT_LT(ms.count(), 500);
    }
}

TEST(UdpSockets, TwoServersShareAPortAndBothSeeABroadcast)
{
    const int port = FreeUdpPort();
    UDPServer a, b;
    ASSERT_TRUE(a.Bind(port));
    ASSERT_TRUE(b.Bind(port));
    // Each socket must get its own copy of a broadcast: SO_REUSEPORT would
    // spread datagrams across them instead.
    int reuseAddr = 0, reusePort = 0;
    socklen_t len = sizeof reuseAddr;
    getsockopt(a.sock, SOL_SOCKET, SO_REUSEADDR, &reuseAddr, &len);
    len = sizeof reusePort;
    getsockopt(a.sock, SOL_SOCKET, SO_REUSEPORT, &reusePort, &len);
    EXPECT_NE(reuseAddr, 0);
    EXPECT_EQ(reusePort, 0);
    UDPBroadcastClient client(1);
    client.SetAddress("127.255.255.255", port);
    ASSERT_EQ(client.sendBroadcast("#GET_DEVINFO"), 0);
    EXPECT_EQ(Drain(a, 100).size(), 1u);
    EXPECT_EQ(Drain(b, 20).size(), 1u);
}

TEST(UdpSockets, EachLocalSourceAddressSendsOnceAndLoopbackOnlyUnderTheGuard)
{
    const int port = FreeUdpPort();
    UDPServer server;
    ASSERT_TRUE(server.Bind(port));
    InjectedAdapters adapters({{Ip(127, 0, 0, 1), Ip(255, 0, 0, 0)},
                               {Ip(127, 0, 0, 6), Ip(255, 0, 0, 0)},
                               {Ip(127, 0, 0, 7), Ip(255, 0, 0, 0)},
                               {Ip(127, 0, 0, 6), Ip(255, 255, 255, 0)}});
    UDPBroadcastClient client(2);
    client.SetAddress("127.255.255.255", port);
    {
        // Without the guard: every adapter address once, 127.0.0.1 skipped.
        InjectedSettings settings("LoopbackOnly=0");
        ASSERT_EQ(client.sendBroadcast("*GETDEVINFO"), 0);
        std::vector<UdpRequest> got = Drain(server, 150);
        std::multiset<std::string> from;
        for (const UdpRequest& r : got)
            from.insert(r.GetAddressText());
        EXPECT_EQ(from, (std::multiset<std::string>{"127.0.0.6", "127.0.0.7"}));
    }
    InjectedSettings settings("LoopbackOnly=1");
    ASSERT_EQ(client.sendBroadcast("*GETDEVINFO"), 0);
    std::vector<UdpRequest> got = Drain(server, 150);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].GetAddressText(), "127.0.0.1");
}

TEST(UdpSockets, AHostThatDoesNotResolveLeavesTheBroadcastTarget)
{
    UDPBroadcastClient client(1);
    EXPECT_EQ(client.GetPort(), 0);
    client.SetAddress("no-such-host.invalid", 3000);
    EXPECT_EQ(client.GetTargetText(), "255.255.255.255");
    EXPECT_EQ(client.GetPort(), 3000);
}

TEST(UdpSockets, TheGuardRefusesTargetsOutsideLoopbackWithALogLine)
{
    InjectedSettings settings("LoopbackOnly=1");
    std::vector<std::string> lines;
    std::mutex lock;
    SetLogSink([&](std::string_view l) {
        std::lock_guard<std::mutex> g(lock);
        lines.emplace_back(l);
    });
    UDPBroadcastClient client(1);
    client.SetAddress("255.255.255.255", FreeUdpPort());
    EXPECT_EQ(client.sendBroadcast("#GET_DEVINFO"), -1);
    in_addr outside{};
    inet_pton(AF_INET, "10.1.2.3", &outside);
    EXPECT_FALSE(NetworkGuard::Allow(outside.s_addr, "ping"));
    in_addr inside{};
    inet_pton(AF_INET, "127.9.9.9", &inside);
    EXPECT_TRUE(NetworkGuard::Allow(inside.s_addr, "ping"));
    SetLogSink(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "NetworkGuard: UDPBroadcastClient::sendBroadcast to 255.255.255.255 refused (LoopbackOnly)",
                         "NetworkGuard: ping to 10.1.2.3 refused (LoopbackOnly)"}));
}

TEST(UdpSockets, TheGuardSettingIsReadFromTheInstallationAndRefusesMalformedValues)
{
    std::vector<std::string> problems;
    EXPECT_FALSE(SecretSettings::Parse("").LoopbackOnly());
    EXPECT_TRUE(SecretSettings::Parse("LoopbackOnly=1").LoopbackOnly());
    EXPECT_FALSE(SecretSettings::Parse("LoopbackOnly=yes", &problems).LoopbackOnly());
    EXPECT_EQ(problems.size(), 1u);
    // The sample installation switches it on.
    EXPECT_TRUE(SecretSettings::LoadFrom(std::string(VELTANO_DATA_DIR) + "/veltano.ini").LoopbackOnly());
    // And so does this suite, whatever the program directory it runs in.
    EXPECT_TRUE(NetworkGuard::IsLoopbackOnly());
}

// Run under the thread sanitizer: concurrent senders on one client neither
// race on its state nor lose a datagram.
TEST(UdpSockets, ConcurrentSendsOnOneClientAllGoOut)
{
    const int port = FreeUdpPort();
    UDPServer server;
    ASSERT_TRUE(server.Bind(port));
    UDPBroadcastClient client(1);
    client.SetAddress("127.255.255.255", port);
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                client.sendBroadcast("#T" + std::to_string(t) + "_" + std::to_string(i));
                if (i == 5)
                    client.SetAddress("127.255.255.255", port);
            }
        });
    for (auto& s : senders)
        s.join();
    EXPECT_EQ(Drain(server, 300).size(), 40u);
}
