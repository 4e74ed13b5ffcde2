// The flashing tool's session against the emulated device over loopback.
#include "dspemu/Emulator.h"
#include "TestWait.h"
#include "dspemu/FirmwareEmu.h"
#include "flashtool/FlashSession.h"
#include "foundation/IOCPPool.h"
#include "library/ComFwLink.h"
#include "library/FwImage.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

struct Flash : ::testing::Test {
    IOCPPool pool{4};
    dspemu::Emulator emu;
    dspemu::EmuDevice* dev = nullptr;
    std::unique_ptr<dspemu::FirmwareEmu> flash;
    std::mutex m;
    std::condition_variable cv;
    std::vector<bool> online;

    void SetUp() override
    {
        dev = emu.AddDevice("127.0.0.1", 0);
        ASSERT_NE(dev, nullptr);
        flash = std::make_unique<dspemu::FirmwareEmu>(*dev);
        ASSERT_TRUE(emu.Start());
    }
    std::unique_ptr<FlashSession> Connected()
    {
        auto s = std::make_unique<FlashSession>(std::make_unique<ComFwLink>(pool));
        s->Timings = {1, 0, 1, 5000, 5000, 2000, 2000};
        s->WhenOnline = [this](bool on) {
            std::lock_guard<std::mutex> g(m);
            online.push_back(on);
            cv.notify_all();
        };
        s->WhenIdentity = [this] {
            std::lock_guard<std::mutex> g(m);
            cv.notify_all();
        };
        EXPECT_EQ(s->Connect(0, "127.0.0.1", dev->Port()), 0);
        std::unique_lock<std::mutex> g(m);
        EXPECT_TRUE(WaitNotified(
            cv, g, [&] { return !online.empty() && online.back(); }, 10 * 1000));
        return s;
    }
    static std::string Image(std::size_t n)
    {
        std::string s(n, '\0');
        for (std::size_t i = 0; i < n; ++i)
            s[i] = char(i * 31 + 7);
        return s;
    }
};

} // namespace

TEST_F(Flash, InstallsWholeWordsWithTheLastBytesCompleted)
{
    auto s = Connected();
    for (std::size_t n : {std::size_t(5), std::size_t(258), std::size_t(256 * 3)}) {
        _FWUpdate job;
        job.image = Image(n);
        job.name = "tool-fw";
        job.fwVersion = 2;
        job.fwRevision = 15;
        ASSERT_EQ(s->UpdateFirmware(job, n == 5), 0) << n;
        std::string expected = job.image;
        expected.resize((n + 3) / 4 * 4, '\0');
        EXPECT_EQ(flash->Image(), expected) << n;
        EXPECT_EQ(flash->ErasedBoth(), n == 5);
        EXPECT_EQ(flash->Name(), "tool-fw");
        EXPECT_EQ(flash->Revision(), 15);
    }
    EXPECT_EQ(flash->Commits(), 3);
}

TEST_F(Flash, ReadsTheIdentityAndNoticesTheDeviceClosingTheLink)
{
    auto s = Connected();
    std::unique_lock<std::mutex> g(m);
    ASSERT_TRUE(WaitNotified(
        cv, g, [&] { return s->IsAnswered() && !s->Identity().libraryName.empty(); }, 10 * 1000));
    g.unlock();
    const FlashIdentity id = s->Identity();
    EXPECT_TRUE(s->IsAnswered());
    EXPECT_EQ(id.serial, "00100234");
    EXPECT_EQ(id.version, "HWV=2.14");
    EXPECT_EQ(id.kennung, 7);
    EXPECT_EQ(id.name, "EMU MODULE");
    EXPECT_EQ(id.libraryName, "EMULIB1");

    dev->CloseConnections();
    g.lock();
    EXPECT_TRUE(WaitNotified(
        cv, g, [&] { return !online.back(); }, 10 * 1000));
    EXPECT_FALSE(s->IsAnswered());
}

TEST_F(Flash, AnErrorOnAPageEndsTheInstallation)
{
    auto s = Connected();
    flash->FailNext(2, 11, 1, dspemu::FirmwareEmu::Fault::Error);
    _FWUpdate job;
    job.image = Image(1024);
    EXPECT_EQ(s->UpdateFirmware(job, false), -1);
    EXPECT_EQ(flash->PageWrites(), 2); // the pages after it are not sent
    EXPECT_EQ(flash->Commits(), 0);
}
