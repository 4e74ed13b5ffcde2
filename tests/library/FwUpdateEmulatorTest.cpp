// The main program's firmware update against the emulated device over loopback.
#include "dspemu/Emulator.h"
#include "dspemu/FirmwareEmu.h"
#include "foundation/IOCPPool.h"
#include "foundation/SecretSettings.h"
#include "library/ComFwLink.h"
#include "library/FwImage.h"
#include "library/FwUpdateBase.h"

#include "FwImages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Bench : ::testing::Test {
    IOCPPool pool{4};
    dspemu::Emulator emu;

    std::unique_ptr<FwUpdateBase> Updater(dspemu::EmuDevice& dev)
    {
        auto fw = std::make_unique<FwUpdateBase>(std::make_unique<ComFwLink>(pool));
        fw->Port = dev.Port();
        // Generous for a loaded machine; only the fault cases run into them.
        fw->Timings = {5000, 5000, 10, 5000, 5000, 5000, 1500, 10};
        return fw;
    }
    static FwUpdateJob Job(std::string image, int version = 2, int revision = 14)
    {
        FwUpdateJob job;
        job.name = "emu-fw";
        job.FwVersion = version;
        job.FwRevision = revision;
        job.date = (7 << 24) | (8 << 16) | 2026;
        job.image = std::move(image);
        return job;
    }
};

} // namespace

TEST_F(Bench, InstalledImagesAreReassembledByteForByte)
{
    dspemu::EmuDevice* dev = emu.AddDevice("127.0.0.1", 0);
    ASSERT_NE(dev, nullptr);
    dspemu::FirmwareEmu flash(*dev);
    ASSERT_TRUE(emu.Start());
    // 5 bytes; exactly 64 words; more than 502 pages (into class 4).
    const std::size_t sizes[] = {5, 256, 503 * 256 + 10};
    for (std::size_t n : sizes) {
        const std::string image = RandomImage(n, unsigned(n));
        auto fw = Updater(*dev);
        ASSERT_EQ(fw->UpdateFirmware("127.0.0.1", Job(image), FwUpdateBase::CHECK_HARDWARE), 0) << n;
        EXPECT_EQ(flash.Image(), Padded(image)) << n;
        EXPECT_EQ(flash.Name(), "emu-fw");
        EXPECT_EQ(flash.Date(), (7 << 24) | (8 << 16) | 2026);
        EXPECT_EQ(flash.Version(), 2);
        EXPECT_EQ(flash.Revision(), 14);
        EXPECT_FALSE(flash.ErasedBoth());
        EXPECT_EQ(fw->DeviceErrorCount(), 0);
    }
    EXPECT_EQ(flash.Commits(), 3);
}

TEST_F(Bench, EraseBothUsesTheGuardValueTheDeviceShares)
{
    dspemu::EmuDevice* dev = emu.AddDevice("127.0.0.1", 0);
    dspemu::FirmwareEmu flash(*dev);
    ASSERT_TRUE(emu.Start());
    // A guard value of the settings file reaches both the program and the device.
    SecretSettings::Install(std::make_shared<SecretSettings>(SecretSettings::Parse("EraseGuardValue=0x5A17C0DE\n")));
    auto fw = Updater(*dev);
    fw->EraseBoth = true;
    const int r = fw->UpdateFirmware("127.0.0.1", Job("abcdefgh"), 0);
    SecretSettings::Install(nullptr);
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(flash.ErasedBoth());
    EXPECT_EQ(flash.EraseCount(), 1);
}

TEST_F(Bench, VersionAndRevisionAreCheckedByAccessLevel)
{
    // The emulated module reports hardware 2, software 14.
    dspemu::EmuDevice* dev = emu.AddDevice("127.0.0.1", 0);
    dspemu::FirmwareEmu flash(*dev);
    ASSERT_TRUE(emu.Start());
    struct Case {
        const char* level;
        bool debug, manufacturer;
        int version, revision;
        bool confirmed; // the answer to the hardware question
        int result;
    } cases[] = {
        {"user, older revision", false, false, 2, 13, true, -1},
        {"manufacturer, older revision", false, true, 2, 13, false, 0},
        {"manufacturer, other hardware", false, true, 3, 14, true, -1},
        {"debug, other hardware refused", true, false, 3, 1, false, -1},
        {"debug, other hardware confirmed", true, false, 3, 1, true, 0},
    };
    int commits = 0;
    for (const Case& c : cases) {
        // Each installation sets the device's software version to the revision.
        dev->Objects().SetInts(1, 12, {(2 << 16) | 14});
        auto fw = Updater(*dev);
        fw->ConfirmHardware = [&c](int, int) { return c.confirmed; };
        const int checks = FwUpdateBase::ChecksForLevel(c.debug, c.manufacturer);
        EXPECT_EQ(fw->UpdateFirmware("127.0.0.1", Job("abcd", c.version, c.revision), checks), c.result) << c.level;
        commits += c.result == 0;
        EXPECT_EQ(flash.Commits(), commits) << c.level;
    }
}

TEST_F(Bench, DeviceFaultsAreRetriedOrFailTheUpdate)
{
    using F = dspemu::FirmwareEmu::Fault;
    struct Case {
        const char* what;
        int failures;
        F fault;
        int result;
    } cases[] = {
        {"two page errors are retried", 2, F::Error, 0},
        {"three page errors fail", 3, F::Error, -1},
        {"a silent page is retried", 1, F::Silence, 0},
        {"a dropped link fails at once", 1, F::DropLink, -1},
    };
    for (const Case& c : cases) {
        dspemu::Emulator e;
        dspemu::EmuDevice* dev = e.AddDevice("127.0.0.1", 0);
        dspemu::FirmwareEmu flash(*dev);
        ASSERT_TRUE(e.Start());
        flash.FailNext(2, 11, c.failures, c.fault);
        auto fw = Updater(*dev);
        if (c.fault == F::DropLink)
            fw->Timings.pageAck = 60000;
        const std::string image = RandomImage(700, 3);
        const auto start = Clock::now();
        EXPECT_EQ(fw->UpdateFirmware("127.0.0.1", Job(image), 0), c.result) << c.what;
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << c.what;
        if (c.result == 0)
            EXPECT_EQ(flash.Image(), Padded(image)) << c.what;
        else
            EXPECT_EQ(flash.Commits(), 0) << c.what;
    }
}

TEST_F(Bench, ThreeDevicesAreUpdatedInParallel)
{
    std::vector<dspemu::EmuDevice*> devs;
    std::vector<std::unique_ptr<dspemu::FirmwareEmu>> flashes;
    for (int i = 0; i < 3; ++i) {
        devs.push_back(emu.AddDevice("127.0.0.1", 0));
        ASSERT_NE(devs.back(), nullptr);
        flashes.push_back(std::make_unique<dspemu::FirmwareEmu>(*devs.back()));
    }
    ASSERT_TRUE(emu.Start());
    std::vector<std::string> images;
    int results[3] = {1, 1, 1};
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i)
        images.push_back(RandomImage(20000 + 1000 * std::size_t(i) + std::size_t(i), unsigned(100 + i)));
    for (int i = 0; i < 3; ++i)
        workers.emplace_back([&, i] {
            auto fw = Updater(*devs[std::size_t(i)]);
            results[i] = fw->UpdateFirmware("127.0.0.1", Job(images[std::size_t(i)]), 3);
        });
    for (auto& w : workers)
        w.join();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(results[i], 0) << i;
        EXPECT_EQ(flashes[std::size_t(i)]->Image(), Padded(images[std::size_t(i)])) << i;
    }
}
