// The firmware link over the connection wrapper, against the emulator.
#include "dspemu/Emulator.h"
#include "TestWait.h"
#include "foundation/IOCPPool.h"
#include "library/ComFwLink.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

struct Heard {
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> changes;
    std::vector<std::pair<int, int>> values;
    bool Wait(const std::function<bool()>& pred)
    {
        std::unique_lock<std::mutex> g(m);
        return WaitNotified(cv, g, pred);
    }
    void Bind(DeviceLink& link)
    {
        DeviceLink::Callbacks cb;
        cb.conChange = [this](int c) {
            std::lock_guard<std::mutex> g(m);
            changes.push_back(c);
            cv.notify_all();
        };
        cb.i32 = [this](int cls, int obj, const std::vector<int>&) {
            std::lock_guard<std::mutex> g(m);
            values.push_back({cls, obj});
            cv.notify_all();
        };
        link.Bind(std::move(cb));
    }
};

} // namespace

TEST(ComFwLink, ALostLinkIsReplacedByTheNextConnectAndKeepsReporting)
{
    IOCPPool pool{2};
    dspemu::Emulator emu;
    dspemu::EmuDevice* dev = emu.AddDevice("127.0.0.1", 0);
    ASSERT_NE(dev, nullptr);
    ASSERT_TRUE(emu.Start());
    ComFwLink link(pool);
    Heard heard;
    heard.Bind(link);

    ASSERT_EQ(link.Connect(0, "127.0.0.1", dev->Port()), 0);
    ASSERT_TRUE(heard.Wait([&] { return heard.changes.size() == 1; }));
    EXPECT_TRUE(link.IsConnected());
    EXPECT_EQ(link.Connect(0, "127.0.0.1", dev->Port()), -4);
    EXPECT_EQ(link.Host(), "127.0.0.1");

    // The connect completes before the emulator has taken the connection.
    ASSERT_TRUE(dev->WaitForConnections(1, TestWaitInt(kTestWait)));
    dev->CloseConnections();
    ASSERT_TRUE(heard.Wait([&] { return heard.changes.size() == 2; }));
    EXPECT_EQ(heard.changes[1], DeviceLink::CON_LOST);
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(link.Read(1, 12, false), -1); // nothing is queued on a lost link

    ASSERT_EQ(link.Connect(0, "127.0.0.1", dev->Port()), 0);
    ASSERT_TRUE(heard.Wait([&] { return heard.changes.size() == 3; }));
    EXPECT_EQ(heard.changes[2], DeviceLink::CON_CONNECTED);
    ASSERT_EQ(link.Read(1, 12, false), 0);
    link.Flush();
    ASSERT_TRUE(heard.Wait([&] { return !heard.values.empty(); }));
    EXPECT_EQ(heard.values[0], (std::pair<int, int>{1, 12}));

    // Stopped at once: nothing more is heard, and a later connect works again.
    link.Stop(true);
    EXPECT_FALSE(link.IsConnected());
    ASSERT_EQ(link.Connect(0, "127.0.0.1", dev->Port()), 0);
    ASSERT_TRUE(heard.Wait([&] { return heard.changes.size() == 4; }));
    EXPECT_EQ(heard.changes[3], DeviceLink::CON_CONNECTED);
}
