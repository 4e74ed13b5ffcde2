#include "ScriptedFwLink.h"

#include "foundation/AtomicFile.h"
#include "foundation/FirmwareConfig.h"
#include "foundation/SecretSettings.h"
#include "library/FwImage.h"
#include "library/FwUpdateBase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;

struct Updater {
    ScriptedFwLink* link;
    FwUpdateBase fw;
    std::vector<std::pair<int, int>> progress;

    Updater() : link(new ScriptedFwLink), fw(std::unique_ptr<DeviceLink>(link))
    {
        fw.Port = 2101;
        // Waits long enough for a loaded machine; the failing cases end early
        // on their own or run into the short erase and page waits on purpose.
        fw.Timings = {2000, 2000, 5, 2000, 300, 200, 200, 5};
        fw.WhenProgress = [this](int kind, int total) { progress.push_back({kind, total}); };
        link->Values[{1, 12}] = (3 << 16) | 7;
        link->Values[{1, 13}] = (1 << 24) | (2 << 16) | 2020;
    }
};

FwUpdateJob Job(std::string image, int version = 3, int revision = 7)
{
    FwUpdateJob job;
    job.name = "fw";
    job.FwVersion = version;
    job.FwRevision = revision;
    job.date = (5 << 24) | (6 << 16) | 2026;
    job.image = std::move(image);
    return job;
}

std::vector<std::pair<int, int>> Pairs(const std::vector<Sent>& s)
{
    std::vector<std::pair<int, int>> p;
    for (const Sent& e : s)
        p.push_back({e.cls, e.obj});
    return p;
}

} // namespace

TEST(FwUpdateBase, AnImageLargerThanTheAddressablePagesIsRefusedBeforeAnythingIsSent)
{
    Updater u;
    EXPECT_EQ(u.fw.UpdateFirmware("127.0.0.1", Job(std::string(FW_MAX_IMAGE_BYTES + 1, '\x5A')), 3), -1);
    EXPECT_TRUE(u.link->SentEntries().empty());
    EXPECT_EQ(u.link->Port(), 0); // never connected
    ASSERT_FALSE(u.progress.empty());
    EXPECT_EQ(u.progress.back().first, -1);
}

TEST(FwUpdateBase, SendsTheMessagesInOrderWithTheirValues)
{
    Updater u;
    ASSERT_EQ(u.fw.UpdateFirmware("127.0.0.1", Job("\x01\x02\x03\x04\x05"), 3), 0);
    EXPECT_EQ(u.link->Port(), 2101);
    const std::vector<Sent> sent = u.link->SentEntries();
    const std::vector<std::pair<int, int>> order = {{10, 15}, {1, 12}, {1, 13}, {10, 15}, {10, 9}, {2, 6}, {2, 7},
                                                     {2, 8},   {2, 4},  {2, 9},  {2, 10}, {2, 5}, {2, 5}};
    ASSERT_EQ(Pairs(sent), order);
    EXPECT_TRUE(sent[1].read && sent[2].read);
    const std::vector<std::vector<int>> values = {{0}, {}, {}, {0}, {1}, {(5 << 24) | (6 << 16) | 2026}, {3}, {7},
                                                  PackName16("fw"), {0}};
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(sent[i].values, values[i]) << "entry " << i;
    // The 5 bytes become two words, sent as one whole page with 62 zero words.
    std::vector<int> page(64, 0);
    ImageToWords("\x01\x02\x03\x04\x05", page);
    page.resize(64, 0);
    EXPECT_EQ(sent[10].values, page);
    EXPECT_EQ(sent[11].values, std::vector<int>{1});
    EXPECT_EQ(sent[12].values, std::vector<int>{1});
    EXPECT_EQ(u.fw.HardwareVersion(), 3);
    EXPECT_EQ(u.fw.SoftwareVersion(), 7);
}

TEST(FwUpdateBase, ReportsProgressPerStepAndPage)
{
    Updater u;
    ASSERT_EQ(u.fw.UpdateFirmware("127.0.0.1", Job(std::string(256, 'x')), 0), 0);
    const std::vector<std::pair<int, int>> expected = {{1, 5}, {1, 5}, {1, 5}, {1, 5}, {0, 5}, {-1, 5}};
    EXPECT_EQ(u.progress, expected);
}

TEST(FwUpdateBase, EraseBothCarriesTheGuardValueFromTheSettings)
{
    Updater u;
    u.fw.EraseBoth = true;
    ASSERT_EQ(u.fw.UpdateFirmware("127.0.0.1", Job("abcd"), 0), 0);
    int erases = 0;
    for (const Sent& s : u.link->Writes()) {
        if (s.cls == 2 && s.obj == 9) {
            ++erases;
            EXPECT_EQ(s.values, std::vector<int>{int(SecretSettings::Current()->EraseGuardValue())});
        }
    }
    EXPECT_EQ(erases, 1);
    EXPECT_NE(SecretSettings::Current()->EraseGuardValue(), 0u);
}

TEST(FwUpdateBase, RetriesAPageAndAnEraseUpToThreeTimes)
{
    struct Case {
        const char* what;
        int cls, obj;
        ScriptedFwLink::Kind kind;
        int failures;
        int result;
    } cases[] = {
        {"page errors twice", 2, 10, ScriptedFwLink::ERROR, 2, 0},
        {"page errors three times", 2, 10, ScriptedFwLink::ERROR, 3, -1},
        {"page silent three times", 2, 10, ScriptedFwLink::SILENT, 3, -1},
        {"erase answered with a value", 2, 9, ScriptedFwLink::VALUE, 2, 0},
        {"erase silent three times", 2, 9, ScriptedFwLink::SILENT, 3, -1},
    };
    for (const Case& c : cases) {
        Updater u;
        int left = c.failures;
        u.link->OnWrite = [&](const Sent& s) {
            if (s.cls == c.cls && s.obj == c.obj && left > 0) {
                --left;
                return ScriptedFwLink::Answer{c.kind, 9};
            }
            return ScriptedFwLink::Answer{};
        };
        EXPECT_EQ(u.fw.UpdateFirmware("127.0.0.1", Job(std::string(300, 'y')), 0), c.result) << c.what;
        int attempts = 0;
        for (const Sent& s : u.link->Writes())
            attempts += s.cls == c.cls && s.obj == c.obj;
        EXPECT_EQ(attempts, c.result == 0 ? c.failures + 1 : 3) << c.what;
        EXPECT_EQ(u.progress.back(), std::make_pair(-1, 5)) << c.what;
    }
}

TEST(FwUpdateBase, ALostLinkEndsTheWaitAtOnce)
{
    Updater u;
    u.fw.Timings.pageAck = 60000;
    u.link->OnWrite = [](const Sent& s) {
        return ScriptedFwLink::Answer{s.cls == 2 && s.obj == 11 ? ScriptedFwLink::DROP : ScriptedFwLink::ACK};
    };
    const auto start = Clock::now();
    EXPECT_EQ(u.fw.UpdateFirmware("127.0.0.1", Job(std::string(1024, 'z')), 0), -1);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
    // No retry went out on the dead link.
    int writes = 0;
    for (const Sent& s : u.link->Writes())
        writes += s.cls == 2 && s.obj == 11;
    EXPECT_EQ(writes, 1);
}

TEST(FwUpdateBase, AWriteThatCannotBeQueuedFailsTheUpdate)
{
    // Every position of the header, name, erase and page writes.
    for (int from = 0; from < 9; ++from) {
        Updater u;
        u.link->FailWritesFrom = from;
        EXPECT_EQ(u.fw.UpdateFirmware("127.0.0.1", Job("abcdefgh"), 0), -1) << from;
        EXPECT_EQ(int(u.link->Writes().size()), from);
        for (const Sent& s : u.link->Writes())
            EXPECT_FALSE(s.cls == 2 && s.obj == 5) << "finish sent after a failed write at " << from;
    }
}

TEST(FwUpdateBase, ChecksRefuseByAccessLevel)
{
    // Module: hardware 3, software 7. At the debug level the identity is read
    // all the same, and another hardware goes on only when confirmed.
    enum Confirm { NONE, YES, NO };
    struct Case {
        bool debug, manufacturer;
        int version, revision;
        Confirm confirm;
        int result;
        int asked;
    } cases[] = {
        {false, false, 3, 7, NONE, 0, 0}, {false, false, 3, 6, NONE, -1, 0}, {false, true, 3, 6, NONE, 0, 0},
        {false, true, 4, 7, YES, -1, 0},  {true, false, 4, 1, NONE, -1, 0},  {true, false, 4, 1, NO, -1, 1},
        {true, false, 4, 1, YES, 0, 1},   {true, false, 3, 1, NO, 0, 0},     {false, false, 3, 9, NONE, 0, 0},
    };
    for (const Case& c : cases) {
        Updater u;
        const int checks = FwUpdateBase::ChecksForLevel(c.debug, c.manufacturer);
        int asked = 0;
        if (c.confirm != NONE)
            u.fw.ConfirmHardware = [&](int device, int image) {
                ++asked;
                EXPECT_EQ(device, 3);
                EXPECT_EQ(image, c.version);
                return c.confirm == YES;
            };
        EXPECT_EQ(u.fw.UpdateFirmware("127.0.0.1", Job("abcd", c.version, c.revision), checks), c.result)
            << c.debug << c.manufacturer << " " << c.version << "." << c.revision << " " << c.confirm;
        EXPECT_EQ(asked, c.asked) << c.debug << c.manufacturer << " " << c.version << " " << c.confirm;
        std::vector<std::pair<int, int>> reads;
        for (const Sent& s : u.link->SentEntries())
            if (s.read)
                reads.push_back({s.cls, s.obj});
        EXPECT_EQ(reads, (std::vector<std::pair<int, int>>{{1, 12}, {1, 13}})) << "the identity is always read";
        if (c.result < 0) {
            for (const Sent& s : u.link->Writes())
                EXPECT_EQ(s.cls, 10) << "nothing but the first write goes out before the checks";
        }
    }
}

TEST(FwUpdateBase, NoIdentityAnswerOrNoConnectionFails)
{
    Updater u;
    u.fw.Timings.identityWait = 50;
    u.link->Values.erase({1, 13});
    EXPECT_EQ(u.fw.UpdateFirmware("127.0.0.1", Job("abcd"), 1), -1);

    Updater refused;
    refused.link->RefuseConnect = true;
    EXPECT_EQ(refused.fw.UpdateFirmware("127.0.0.1", Job("abcd"), 0), -1);
    EXPECT_TRUE(refused.link->Writes().empty());
    EXPECT_EQ(refused.progress.back(), std::make_pair(-1, 4));
}

namespace {

struct Prompts : FwUpdatePrompts {
    std::string chosen;
    std::vector<std::string> shown;
    std::string ChooseConfigFile(const std::string&, const std::string&) override { return chosen; }
    void ShowMessage(const std::string& text) override { shown.push_back(text); }
};

} // namespace

TEST(FwUpdateBase, LoadsTheImageNamedByTheConfigurationFromItsFolder)
{
    const std::filesystem::path dir = std::filesystem::path(VELTANO_TEST_TMP) / "fwload";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string image = "\x10\x20\x30\x40\x50";
    ASSERT_TRUE(SaveFileAtomic(dir / "fw.bin", image));
    FirmwareConfig cfg;
    cfg.Filename = "C:\\build\\out\\fw.bin";
    cfg.DSPVersion = 6;
    cfg.FwVersion = 3;
    cfg.FwRevision = 9;
    cfg.Checksum = ComputeChecksum(image);
    ASSERT_TRUE(cfg.Store(dir / "fw.cfg"));
    cfg.Checksum += 1;
    ASSERT_TRUE(cfg.Store(dir / "bad.cfg"));
    cfg.Filename = "missing.bin";
    ASSERT_TRUE(cfg.Store(dir / "missing.cfg"));
    ASSERT_TRUE(SaveFileAtomic(dir / "broken.cfg", "not a configuration"));

    Updater u;
    Prompts prompts;
    u.fw.Prompts = &prompts;
    FwUpdateJob job;
    ASSERT_EQ(u.fw.LoadFirmwareConfig(job, (dir / "fw.cfg").string()), 0);
    EXPECT_EQ(job.image, image);
    EXPECT_EQ(job.name, "fw");
    EXPECT_EQ(job.FwVersion, 3);
    EXPECT_EQ(job.FwRevision, 9);
    EXPECT_EQ(job.date, FwDateWord(std::time(nullptr)));

    EXPECT_EQ(u.fw.LoadFirmwareConfig(job, (dir / "bad.cfg").string()), -1);
    EXPECT_EQ(u.fw.LoadFirmwareConfig(job, (dir / "missing.cfg").string()), -2);
    EXPECT_EQ(u.fw.LoadFirmwareConfig(job, (dir / "broken.cfg").string()), -3);
    // The missing image is named where it was looked for: beside the configuration.
    EXPECT_EQ(prompts.shown, (std::vector<std::string>{"invalid binary",
                                                       "binary - File not found\n" + (dir / "missing.bin").string()}));

    // No path: the user chooses, and the folder is remembered.
    prompts.chosen = (dir / "fw.cfg").string();
    EXPECT_EQ(u.fw.LoadFirmwareConfig(job, ""), 0);
    EXPECT_EQ(FwUpdateBase::LastConfigDir(), dir.string());
    prompts.chosen.clear();
    EXPECT_EQ(u.fw.LoadFirmwareConfig(job, ""), -3);
}

TEST(FwUpdateBase, ScaledTimingsKeepEveryWaitAboveZero)
{
    const FwUpdateTimings base;
    const FwUpdateTimings half = base.Scaled(50);
    EXPECT_EQ(half.connectWait, base.connectWait / 2);
    EXPECT_EQ(half.pageAck, base.pageAck / 2);
    EXPECT_EQ(half.eraseBoth, base.eraseBoth / 2);
    const FwUpdateTimings tiny = base.Scaled(1);
    EXPECT_EQ(tiny.finishPause, 1) << "50 ms at 1 % is still a pause";
    EXPECT_EQ(tiny.nameAck, 10);
    EXPECT_EQ(base.Scaled(1000).eraseBoth, 70000);
}
