#include "../library/ScriptedFwLink.h"
#include "TestWait.h"

#include "flashtool/FlashSession.h"
#include "foundation/AtomicFile.h"
#include "foundation/SecretSettings.h"
#include "library/FwImage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>

namespace {

struct Session {
    // Outlive the session's thread.
    std::atomic<int> installed{0};
    std::mutex m;
    std::condition_variable cv;
    ScriptedFwLink* link;
    FlashSession s;

    Session() : link(new ScriptedFwLink), s(std::unique_ptr<DeviceLink>(link))
    {
        // Scaled down, with room for a loaded machine; pacing pauses kept tiny.
        s.Timings = {1, 0, 1, 2000, 2000, 2000, 2000};
        s.WhenInstalled = [this](int r) {
            std::lock_guard<std::mutex> g(m);
            installed = r;
            cv.notify_all();
        };
    }
    int Run(const std::string& image, bool eraseBoth = false)
    {
        _FWUpdate job;
        job.image = image;
        job.name = "ABC";
        job.fwVersion = 4;
        job.fwRevision = 2;
        return s.UpdateFirmware(job, eraseBoth);
    }
};

} // namespace

TEST(FlashSession, InstallsHeaderEraseWholeWordPagesAndFinish)
{
    Session t;
    ASSERT_EQ(t.s.Connect(0, "127.0.0.1", 2000), 0);
    // 258 bytes: one whole page and a page whose 2 bytes are completed to one word.
    std::string image(258, '\0');
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = char(i * 7);
    ASSERT_EQ(t.Run(image, true), 0);
    const std::vector<Sent> w = t.link->Writes();
    ASSERT_EQ(w.size(), 10u);
    const int pairs[][2] = {{10, 15}, {10, 9}, {2, 6}, {2, 7}, {2, 8}, {2, 4}, {2, 9}, {2, 10}, {2, 11}, {2, 5}};
    for (std::size_t i = 0; i < w.size(); ++i) {
        EXPECT_EQ(w[i].cls, pairs[i][0]) << i;
        EXPECT_EQ(w[i].obj, pairs[i][1]) << i;
    }
    EXPECT_EQ(w[3].values, std::vector<int>{4});
    EXPECT_EQ(w[4].values, std::vector<int>{2});
    EXPECT_EQ(w[5].values, (std::vector<int>{0x00434241, 0, 0, 0}));
    EXPECT_EQ(w[6].values, std::vector<int>{int(SecretSettings::Current()->EraseGuardValue())});
    std::vector<int> words;
    ImageToWords(image, words);
    ASSERT_EQ(words.size(), 65u);
    EXPECT_EQ(w[7].values, std::vector<int>(words.begin(), words.begin() + 64));
    EXPECT_EQ(w[8].values, std::vector<int>{words[64]});
    EXPECT_EQ(w[9].values, std::vector<int>{0});
}

TEST(FlashSession, EachStepIsTriedOnceAndAFailureStopsTheSequence)
{
    struct Case {
        const char* what;
        int cls, obj;
        ScriptedFwLink::Kind kind;
        int lastSentObj; // the last write that went out
    } cases[] = {
        {"erase error", 2, 9, ScriptedFwLink::ERROR, 9},
        {"page error", 2, 10, ScriptedFwLink::ERROR, 10},
        {"page not acknowledged", 2, 10, ScriptedFwLink::SILENT, 10},
        {"finish not acknowledged", 2, 5, ScriptedFwLink::SILENT, 5},
        {"link lost on a page", 2, 10, ScriptedFwLink::DROP, 10},
    };
    for (const Case& c : cases) {
        Session t;
        // Every answer comes within milliseconds; the bounds must hold for the
        // answered steps on a loaded machine.
        t.s.Timings.pageAck = TestWaitInt(1000);
        t.s.Timings.finishAck = TestWaitInt(1000);
        t.s.Timings.eraseOne = TestWaitInt(1000);
        // The step left unanswered is waited for its whole bound, whose end is
        // what the case is about: a short one, not stretched with the others.
        if (c.kind == ScriptedFwLink::SILENT)
            (c.obj == 5 ? t.s.Timings.finishAck : t.s.Timings.pageAck) = 200;
        ASSERT_EQ(t.s.Connect(0, "127.0.0.1", 2000), 0);
        t.link->OnWrite = [&](const Sent& s) {
            return ScriptedFwLink::Answer{s.cls == c.cls && s.obj == c.obj ? c.kind : ScriptedFwLink::ACK, 3};
        };
        EXPECT_EQ(t.Run(std::string(600, 'q')), -1) << c.what;
        const std::vector<Sent> w = t.link->Writes();
        ASSERT_FALSE(w.empty());
        EXPECT_EQ(w.back().obj, c.lastSentObj) << c.what;
        int sends = 0;
        for (const Sent& s : w)
            sends += s.cls == c.cls && s.obj == c.obj;
        EXPECT_EQ(sends, 1) << c.what;
    }
}

TEST(FlashSession, AValueAnswerDoesNotEndTheWait)
{
    Session t;
    ASSERT_EQ(t.s.Connect(0, "127.0.0.1", 2000), 0);
    t.s.ArmAck(2, 10);
    t.s.OnMsg(2, 10, {5});
    t.s.OnWriteOk(2, 11);
    EXPECT_EQ(t.s.WaitAck(20), 0);
    t.s.ArmAck(2, 10);
    t.s.OnError_CB(2, 10, 4);
    EXPECT_EQ(t.s.WaitAck(5000), -1);
    t.s.ArmAck(2, 10);
    t.s.OnWriteOk(2, 10);
    EXPECT_EQ(t.s.WaitAck(5000), 1);
}

TEST(FlashSession, ShowsTheIdentityInTheWindowsFormats)
{
    Session t;
    ASSERT_EQ(t.s.Connect(0, "127.0.0.1", 2000), 0);
    EXPECT_FALSE(t.s.IsAnswered());
    t.s.OnMsg(1, 3, {4711});
    t.s.OnMsg(1, 5, {2});
    t.s.OnMsg(1, 6, {-1});
    t.s.OnMsg(1, 12, {(3 << 16) | 12});
    t.s.OnMsg(1, 13, {(12 << 24) | (3 << 16) | 2017});
    t.s.OnMsg(9, 2, PackName16("ABCDEFGHIJKLMNOP"));
    t.s.OnMsg(9, 7, PackName16("OEM"));
    t.s.OnMsg(9, 8, {});
    const FlashIdentity id = t.s.Identity();
    EXPECT_TRUE(t.s.IsAnswered());
    EXPECT_EQ(id.serial, "00004711");
    EXPECT_EQ(id.kennung, 2);
    EXPECT_EQ(id.mode, "FFFFFFFFh");
    EXPECT_EQ(id.version, "HWV=3.12");
    EXPECT_EQ(id.date, "12.3.2017");
    EXPECT_EQ(id.name, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(id.oemUserName, "OEM");
    EXPECT_EQ(id.oemDeviceName, "");
    // The reads the window asks for on connect, in order.
    ASSERT_TRUE(t.link->Drain());
    std::vector<std::pair<int, int>> reads;
    for (const Sent& s : t.link->SentEntries())
        if (s.read)
            reads.push_back({s.cls, s.obj});
    const std::vector<std::pair<int, int>> expected = {{1, 2},  {1, 3}, {1, 5}, {1, 6}, {1, 12},
                                                       {1, 13}, {9, 2}, {9, 7}, {9, 8}, {9, 9}};
    EXPECT_EQ(reads, expected);
}

TEST(FlashSession, InstallationChecksTheImageAndRunsOnItsOwnThread)
{
    const std::filesystem::path dir = std::filesystem::path(VELTANO_TEST_TMP) / "flashsession";
    std::filesystem::create_directories(dir);
    const std::string image = "\x01\x02\x03\x04\x05\x06\x07";
    ASSERT_TRUE(SaveFileAtomic(dir / "fw.bin", image));
    ASSERT_TRUE(SaveFileAtomic(dir / "empty.bin", ""));

    Session t;
    ASSERT_EQ(t.s.Connect(0, "127.0.0.1", 2000), 0);
    std::string message;
    t.s.Config.Checksum = ComputeChecksum(image) + 1;
    EXPECT_FALSE(t.s.InstallFirmware((dir / "fw.bin").string(), 1, 2, false, &message));
    EXPECT_EQ(message, "invalid binary");
    // The refusal names the file that was looked for.
    EXPECT_FALSE(t.s.InstallFirmware((dir / "empty.bin").string(), 1, 2, false, &message));
    EXPECT_EQ(message, "binary - File not found\n" + (dir / "empty.bin").string());
    EXPECT_FALSE(t.s.InstallFirmware((dir / "none.bin").string(), 1, 2, false, &message));
    EXPECT_EQ(message, "binary - File not found\n" + (dir / "none.bin").string());
    // One page more than the module addresses: its last page would overwrite the first of class 4.
    const std::string tooLarge(FW_MAX_IMAGE_BYTES + 1, '\x11');
    ASSERT_TRUE(SaveFileAtomic(dir / "large.bin", tooLarge));
    t.s.Config.Checksum = ComputeChecksum(tooLarge);
    EXPECT_FALSE(t.s.InstallFirmware((dir / "large.bin").string(), 1, 2, false, &message));
    EXPECT_EQ(message, "binary - File too large");
    std::filesystem::remove(dir / "large.bin");
    EXPECT_EQ(t.Run(tooLarge), -1);
    EXPECT_TRUE(t.link->Writes().empty());

    t.s.Config.Checksum = ComputeChecksum(image);
    ASSERT_TRUE(t.s.InstallFirmware((dir / "fw.bin").string(), 1, 2, false, &message));
    {
        std::unique_lock<std::mutex> g(t.m);
        ASSERT_TRUE(WaitNotified(
            t.cv, g, [&] { return t.installed.load() != 0; }, 20 * 1000));
    }
    EXPECT_FALSE(t.s.IsInstalling());
    EXPECT_EQ(t.s.InstallResult(), 1);
    EXPECT_EQ(t.installed.load(), 1);
    const std::vector<Sent> w = t.link->Writes();
    ASSERT_EQ(w.size(), 9u);
    EXPECT_EQ(w[5].values, PackName16("fw"));
    EXPECT_EQ(w[7].values.size(), 2u); // 7 bytes: two words, the last one completed
}

TEST(FlashSession, DestroyingTheSessionEndsARunningInstallation)
{
    const std::filesystem::path dir = std::filesystem::path(VELTANO_TEST_TMP) / "flashsession";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(SaveFileAtomic(dir / "big.bin", std::string(4096, 'b')));
    const auto start = std::chrono::steady_clock::now();
    {
        Session t;
        t.s.Timings.eraseOne = 60000;
        t.link->OnWrite = [](const Sent& s) {
            return ScriptedFwLink::Answer{s.obj == 9 ? ScriptedFwLink::SILENT : ScriptedFwLink::ACK};
        };
        ASSERT_EQ(t.s.Connect(0, "127.0.0.1", 2000), 0);
        t.s.Config.Checksum = ComputeChecksum(std::string(4096, 'b'));
        ASSERT_TRUE(t.s.InstallFirmware((dir / "big.bin").string(), 1, 2, false, nullptr));
        EXPECT_TRUE(t.s.IsInstalling() || t.s.InstallResult() != 0);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}
