#include "app/AppMain.h"
#include "app/Orvilla3.h"
#include "app/core/IdentityFiles.h"
#include "app/core/ManufacturerIdentity.h"
#include "app/core/PasswordDlg2C.h"
#include "foundation/SecretSettings.h"
#include "model/ValueRegistry.h"

#include "AppTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

using namespace std::chrono_literals;

namespace {

const char* const StartupError = "Error on loading SystemFiles. Killing Application";

// A login that answers as told and notes when it goes (where the real one
// writes its state).
class TestLogin : public PasswordDlg2C {
public:
    TestLogin(int result, CapturedLog& log) : result_(result), log_(log) {}
    ~TestLogin() override { log_.Add("login written"); }
    int Run() override
    {
        log_.Add("login run");
        return result_;
    }

private:
    int result_;
    CapturedLog& log_;
};

// A main window whose system is not empty, so the store question is asked.
class SystemMain : public Orvilla3 {
public:
    using Orvilla3::Orvilla3;
    bool IsSystemEmpty() const override { return false; }
};

// The text of the visible progress window, or empty.
std::string VisibleProgressText()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible())
            return d->labelText().toStdString();
    return {};
}

class GuiMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteIdentityFiles(home.dir, Identity(), SecretSettings::Current()->FileKey(), nullptr));
        env.prompts = &prompts;
        env.pause = [](std::chrono::milliseconds) { QApplication::processEvents(); };
        env.exitProcess = [this](int code) {
            log.Add("exit " + std::to_string(code));
            exitCalls++;
        };
        env.makeLogin = [this] { return std::make_unique<TestLogin>(loginResult, log); };
        env.makeMainWindow = [this](AppPrompts& p) {
            mainWindows++;
            return std::make_unique<SystemMain>(p);
        };
        // The user closes the window as soon as it shows.
        env.runEventLoop = [this](Orvilla3& w) {
            QObject::connect(&w, &Orvilla3::shown, &w, [&w] { QTimer::singleShot(0, &w, [&w] { w.close(); }); });
            log.Add(std::string("registry owner ") +
                    (ValueRegistry::Get().GetOwnerAs<Orvilla3>() == &w ? "set" : "unset"));
            w.RunMainLoop();
            log.Add("loop returned");
        };
    }
    void TearDown() override
    {
        g_AppClosing = false;
        g_ManufacturerTable.Clear();
        g_ThreadsStillRunning = 0;
    }

    static IdentityDescription Identity()
    {
        IdentityDescription d;
        d.installationKey = "K";
        d.table.Add("K", {7, "Seven", "pw"});
        return d;
    }

    ProgramDirScope home{"guimain"};
    CapturedLog log;
    RecordingPrompts prompts;
    StartupEnv env;
    int loginResult = 1;
    int mainWindows = 0;
    int exitCalls = 0;
};

} // namespace

TEST_F(GuiMainTest, AFailedIdentificationShowsTwoBoxesAndStartsNothing)
{
    struct Case {
        const char* removed;
        const char* firstBox;
    } cases[] = {{"idents.dat$", "idents.dat$ not found"}, {"ident.dat", "Could not identify the manufacturer"}};
    for (const auto& c : cases) {
        SetUp();
        std::filesystem::remove(home.dir / c.removed);
        const auto before = home.Files();
        prompts.shown.clear();
        EXPECT_EQ(GuiMainFn_(env), 0);
        EXPECT_EQ(prompts.shown, (std::vector<std::string>{c.firstBox, StartupError}));
        EXPECT_EQ(log.Find("login run"), -1);
        EXPECT_EQ(log.Find("login written"), -1);
        EXPECT_EQ(mainWindows, 0);
        EXPECT_EQ(home.Files(), before); // nothing written
    }
}

TEST_F(GuiMainTest, ARefusedLoginOpensNoMainWindowAndStillEndsTheLogin)
{
    loginResult = 0;
    EXPECT_EQ(GuiMainFn_(env), 0);
    EXPECT_EQ(mainWindows, 0);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_NE(log.Find("login written"), -1);
    EXPECT_EQ(g_LoginDlg.load(), nullptr);
    EXPECT_EQ(exitCalls, 0);
    // The password served the login only.
    EXPECT_TRUE(g_ManufacturerPassword.empty());
    EXPECT_EQ(g_ManufacturerId.load(), 7);
}

TEST_F(GuiMainTest, ClosingAsksWhileTheWindowIsUpThenShowsProgressStopsDiscoveryAndDestroysInOrder)
{
    // The store question comes as the window closes, while it still shows
    // the system and discovery still runs; the closing sequence follows.
    std::string progressAtQuestion = "<not asked>";
    int udpRunAtQuestion = -1;
    bool windowUpAtQuestion = false;
    prompts.onAsk = [&] {
        progressAtQuestion = VisibleProgressText();
        udpRunAtQuestion = g_MainWindow.load()->GetDiscovery().udpRun.load();
        windowUpAtQuestion = g_MainWindow.load()->isVisible();
        log.Add("store question");
    };
    EXPECT_EQ(GuiMainFn_(env), 0);

    EXPECT_EQ(mainWindows, 1);
    EXPECT_EQ(prompts.asked, std::vector<std::string>{"Do you want to store the system?"});
    EXPECT_EQ(progressAtQuestion, "");
    EXPECT_NE(udpRunAtQuestion, 0);
    EXPECT_TRUE(windowUpAtQuestion);
    EXPECT_TRUE(g_AppClosing.load());
    EXPECT_EQ(g_MainWindow.load(), nullptr);
    EXPECT_EQ(g_LoginDlg.load(), nullptr);
    EXPECT_EQ(ValueRegistry::Get().GetOwnerAs<Orvilla3>(), nullptr);
    EXPECT_EQ(exitCalls, 0);

    const std::vector<std::string> order = {"login run",     "registry owner set",   "store question",
                                            "loop returned", "Orvilla3::EarlyClose", "Orvilla3::GUI_DeviceClose",
                                            "login written"};
    int last = -1;
    for (const auto& step : order) {
        const int at = log.Find(step);
        EXPECT_GT(at, last) << step;
        last = at;
    }
    // Initialisation finished: the settings and the dock layouts (the window's
    // and the device view editor's) are stored, and the login state.
    EXPECT_EQ(home.Files(), (std::vector<std::string>{"config.bin", "docklayout.dat", "docklayout2.dat", "ident.dat",
                                                      "idents.dat$", "login.bin"}));
}

TEST_F(GuiMainTest, ThreadsStillRunningAtTheEndEndTheProcessOnlyAfterTheLoginIsWritten)
{
    Orvilla3::ThreadWaitBounds old = Orvilla3::GetThreadWaitBounds();
    Orvilla3::SetThreadWaitBounds({2, 5ms, 5ms});
    std::mutex lock;
    std::condition_variable cv;
    bool release = false;
    std::thread hanging;
    const auto inner = env.runEventLoop;
    env.runEventLoop = [&](Orvilla3& w) {
        // A UDP thread that never leaves its loop.
        w.GetDiscovery().UdpThreadStarted();
        hanging = std::thread([&] {
            std::unique_lock<std::mutex> l(lock);
            cv.wait(l, [&] { return release; });
        });
        inner(w);
    };
    EXPECT_EQ(GuiMainFn_(env), 0);
    Orvilla3::SetThreadWaitBounds(old);

    EXPECT_EQ(exitCalls, 1);
    const int written = log.Find("login written");
    const int told = log.Find("1 thread(s) still running");
    const int exited = log.Find("exit 0");
    ASSERT_NE(written, -1);
    ASSERT_NE(told, -1);
    EXPECT_LT(written, told);
    EXPECT_LT(told, exited);
    {
        std::lock_guard<std::mutex> g(lock);
        release = true;
    }
    cv.notify_all();
    hanging.join();
}
