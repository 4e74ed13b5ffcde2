#include "app/Orvilla3.h"
#include "app/core/PasswordDlg2C.h"
#include "foundation/FramedStream.h"

#include "AppTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Opens what a test needs to see of the main window.
class TestMain : private ProgramGuiThread, public Orvilla3 {
public:
    using Orvilla3::initDone;
    using Orvilla3::Orvilla3;
    using Orvilla3::superUserTypes;
};

// Short bounds for the UDP-thread wait, restored afterwards.
class ShortThreadWait {
public:
    explicit ShortThreadWait(Orvilla3::ThreadWaitBounds b) : old_(Orvilla3::GetThreadWaitBounds())
    {
        Orvilla3::SetThreadWaitBounds(b);
    }
    ~ShortThreadWait() { Orvilla3::SetThreadWaitBounds(old_); }

private:
    Orvilla3::ThreadWaitBounds old_;
};

// A UDP thread as the discovery threads behave: counted in while it runs; it
// leaves when udpRun is cleared, unless it hangs until released.
class StandInUdpThread {
public:
    StandInUdpThread(Discovery& d, bool hang) : hang_(hang)
    {
        d.UdpThreadStarted();
        thread_ = std::thread([this, &d] {
            std::unique_lock<std::mutex> l(lock_);
            while (hang_ ? !released_ : d.udpRun.load() != 0)
                cv_.wait_for(l, 2ms);
            if (!hang_)
                d.UdpThreadEnded();
        });
    }
    // Only after the discovery object is gone for a hanging thread.
    ~StandInUdpThread()
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            released_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    bool hang_;
    bool released_ = false;
    std::mutex lock_;
    std::condition_variable cv_;
    std::thread thread_;
};

} // namespace

TEST(Orvilla3, WithoutConfigFileTheWindowOpensWithTheDefaults)
{
    ProgramDirScope home("main_defaults");
    RecordingPrompts prompts;
    TestMain w(prompts);
    EXPECT_EQ(w.Settings().defaultDeviceName, "DEVICE");
    EXPECT_FALSE(w.Settings().liteMode);
    EXPECT_TRUE(w.Settings().userCanEditPresetLibrary);
    EXPECT_FALSE(w.Settings().userCanEditSpeakerLibrary);
    EXPECT_TRUE(w.Settings().informUpdateRequired);
    EXPECT_FALSE(w.Settings().informDevicesSameName);
    EXPECT_FALSE(w.Settings().mergeSpecialParameters);
    EXPECT_FALSE(w.Settings().runInWorker);
    EXPECT_EQ(w.Settings().debugLevel, 4);
    EXPECT_EQ(w.Settings().changeIpAddress, "192.168.10.20");
    EXPECT_TRUE(w.Settings().systemSlots.empty());
    EXPECT_FALSE(w.initDone);
    EXPECT_EQ(w.GetDiscovery().udpRun.load(), 0);
    EXPECT_EQ(w.GetProgramFolder(), home.dir);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST(Orvilla3, SettingsAndLayoutAreStoredOnlyWhenInitialisationFinished)
{
    ProgramDirScope home("main_store");
    RecordingPrompts prompts;
    {
        // Closed before its set-up ran: initDone stays clear.
        TestMain w(prompts);
        EXPECT_FALSE(w.initDone);
    }
    EXPECT_TRUE(home.Files().empty());
    {
        TestMain w(prompts);
        w.initDone = true;
    }
    EXPECT_EQ(home.Files(), (std::vector<std::string>{"config.bin", "docklayout.dat"}));
    // config.bin is a settings file that the next start reads.
    UserSettings read;
    read.defaultDeviceName = "changed";
    EXPECT_TRUE(read.LoadSettings(home.dir / "config.bin"));
    EXPECT_EQ(read, UserSettings{});
    EXPECT_GT(fs::file_size(home.dir / "docklayout.dat"), 0u);
}

TEST(Orvilla3, AHangingUdpThreadIsWaitedForWithinTheBoundsAndLogged)
{
    ProgramDirScope home("main_hang");
    // The thread that leaves gets the whole wait (2 s) to be scheduled, so
    // only the hanging one is counted however loaded the machine is.
    ShortThreadWait bounds({400, 5ms, 50ms});
    CapturedLog log;
    RecordingPrompts prompts;
    auto w = std::make_unique<TestMain>(prompts);
    w->Init();
    auto ending = std::make_unique<StandInUdpThread>(w->GetDiscovery(), false);
    auto hanging = std::make_unique<StandInUdpThread>(w->GetDiscovery(), true);
    const auto start = std::chrono::steady_clock::now();
    w.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 2050ms);  // 400 x 5 ms and the further 50 ms
    EXPECT_LT(took, 10000ms); // bounded, whatever the thread does
    EXPECT_NE(log.Find("~Orvilla3: ERROR not all treads stopped 1"), -1);
    EXPECT_EQ(g_ThreadsStillRunning.load(), 1);
    hanging.reset();
    ending.reset();
    g_ThreadsStillRunning = 0;
}

TEST(Orvilla3, UdpThreadsThatLeaveTheirLoopAreNotReported)
{
    ProgramDirScope home("main_udp");
    ShortThreadWait bounds({20, 50ms, 50ms});
    CapturedLog log;
    RecordingPrompts prompts;
    auto w = std::make_unique<TestMain>(prompts);
    w->Init();
    EXPECT_EQ(w->GetDiscovery().udpRun.load(), 1);
    StandInUdpThread a(w->GetDiscovery(), false), b(w->GetDiscovery(), false);
    w.reset();
    EXPECT_EQ(log.Find("not all treads stopped"), -1);
    EXPECT_EQ(g_ThreadsStillRunning.load(), 0);
}

TEST(Orvilla3, AJobQueuedAtCloseFinishesBeforeTheMembersItUsesAreGone)
{
    ProgramDirScope home("main_job");
    CapturedLog log;
    RecordingPrompts prompts;
    auto w = std::make_unique<TestMain>(prompts);
    std::atomic<bool> started{false}, done{false};
    TestMain* raw = w.get();
    w->GetWorker().Do([&, raw] {
        started = true;
        std::this_thread::sleep_for(200ms);
        raw->Settings().systemSlots.push_back("written by a late job"); // a member of the window
        log.Add("job done");
        done = true;
    });
    while (!started)
        std::this_thread::yield();
    w.reset();
    EXPECT_TRUE(done);
    // The job ended before the devices were closed.
    const int job = log.Find("job done");
    const int close = log.Find("Orvilla3::GUI_DeviceClose");
    ASSERT_NE(job, -1);
    ASSERT_NE(close, -1);
    EXPECT_LT(job, close);
}

TEST(Orvilla3, AccessQueriesFollowTheLoginFromAnyThread)
{
    ProgramDirScope home("main_access");
    RecordingPrompts prompts;
    TestMain w(prompts);
    g_MainWindow = &w;
    auto all = [] {
        return std::vector<bool>{Orvilla3::IsManufacturerMode(), Orvilla3::IsDebugMode(),
                                 Orvilla3::IsDebugAndManufacturer(), Orvilla3::IsSuperUserType("Vorn24"),
                                 Orvilla3::IsSuperUserDevice(1)};
    };
    ASSERT_EQ(g_LoginDlg.load(), nullptr);
    EXPECT_EQ(all(), std::vector<bool>(5, false));

    PasswordDlg2C login;
    g_LoginDlg = &login;
    struct Case {
        std::uint32_t flags;
        std::vector<bool> expected;
    } cases[] = {
        {0, {false, false, false, false, false}},
        {PasswordDlg2C::MANUFACTURER_ACTIVE, {true, false, false, false, false}},
        {PasswordDlg2C::DEBUG_ACTIVE, {false, true, false, false, false}},
        {PasswordDlg2C::DEBUG_ACTIVE | PasswordDlg2C::MANUFACTURER_ACTIVE, {true, true, true, false, false}},
        // Requests are not levels; the SuperUser level finds no type while the set is empty.
        {PasswordDlg2C::MANUFACTURER_REQUESTED | PasswordDlg2C::DEBUG_REQUESTED, {false, false, false, false, false}},
        {PasswordDlg2C::SUPERUSER_ACTIVE, {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        login.flags = c.flags;
        EXPECT_EQ(all(), c.expected) << c.flags;
        EXPECT_EQ(std::async(std::launch::async, all).get(), c.expected) << c.flags;
    }
    // With a SuperUser type set, the type query answers; no device exists for the device query.
    login.flags = PasswordDlg2C::SUPERUSER_ACTIVE;
    w.superUserTypes.push_back("Vorn24");
    EXPECT_TRUE(Orvilla3::IsSuperUserType("Vorn24"));
    EXPECT_FALSE(Orvilla3::IsSuperUserType("Vorn44"));
    EXPECT_FALSE(Orvilla3::IsSuperUserDevice(1));
    login.flags = 0;
    EXPECT_FALSE(Orvilla3::IsSuperUserType("Vorn24"));
    // The product flag does not depend on the level; no table is loaded here.
    EXPECT_FALSE(Orvilla3::GetProductSuperUser("Vorn24"));

    g_LoginDlg = nullptr;
    EXPECT_EQ(all(), std::vector<bool>(5, false));
    g_MainWindow = nullptr;
}

TEST(Orvilla3, ToolbarImagesComeFromTheProgramFolderOrItsGraphicsFolder)
{
    ProgramDirScope home("main_images");
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(2, 2, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    fs::create_directories(home.dir / "Grafik");
    ASSERT_TRUE(red.save(QString::fromStdString((home.dir / "both.png").string())));
    ASSERT_TRUE(blue.save(QString::fromStdString((home.dir / "Grafik" / "both.png").string())));
    ASSERT_TRUE(blue.save(QString::fromStdString((home.dir / "Grafik" / "sub.png").string())));
    const fs::path outside = FreshTestDir("main_images_outside");
    ASSERT_TRUE(red.save(QString::fromStdString((outside / "secret.png").string())));

    RecordingPrompts prompts;
    TestMain w(prompts);
    EXPECT_EQ(w.Toolbar().LoadToolbarImage("both.png").size(), QSize(4, 4));
    EXPECT_EQ(w.Toolbar().LoadToolbarImage("sub.png").size(), QSize(2, 2));
    EXPECT_TRUE(w.Toolbar().LoadToolbarImage("missing.png").isNull());
    // A name from an installed file never leaves the folder.
    EXPECT_EQ(w.Toolbar().LoadToolbarImage("../main_images_outside/both.png").size(), QSize(4, 4));
    EXPECT_TRUE(w.Toolbar().LoadToolbarImage("../" + outside.filename().string() + "/secret.png").isNull());
    EXPECT_TRUE(w.Toolbar().LoadToolbarImage("..").isNull());
    EXPECT_TRUE(w.Toolbar().LoadToolbarImage("").isNull());
}

TEST(Orvilla3, FileCipherRoundTripsAndRefusesAShortKey)
{
    const std::string plain = "<gui name=\"x\"/>";
    std::string enciphered, back;
    ASSERT_EQ(Orvilla3::CryptData(enciphered, plain, "VEXMORNSample"), 0);
    EXPECT_NE(enciphered, plain);
    EXPECT_EQ(enciphered.size(), plain.size());
    ASSERT_EQ(Orvilla3::CryptData(back, enciphered, "VEXMORNSample"), 0);
    EXPECT_EQ(back, plain);
    EXPECT_EQ(Orvilla3::CryptData(back, plain, "short"), -1);
    EXPECT_TRUE(back.empty());
}
