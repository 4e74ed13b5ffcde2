#include "app/AppMain.h"

#include "app/ModeDlg3C.h"
#include "app/Orvilla3.h"
#include "app/core/ManufacturerIdentity.h"
#include "app/core/PasswordDlg2C.h"
#include "foundation/GuiThread.h"
#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/SecretSettings.h"
#include "platform/ProgramDir.h"
#include "foundation/ui/ProgressWindow.h"
#include "foundation/ui/QtGuiThread.h"
#include "foundation/ui/WindowCentring.h"
#include "devices/GuiLocalLoop.h"
#include "devices/ui/QtGuiLocalLoop.h"
#include "model/ValueRegistry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

void PauseWithEvents(std::chrono::milliseconds ms)
{
    // The thread sleeps until an event arrives or the timer wakes it at the
    // pause's end: polling for events would spend the whole pause on the
    // CPU, as there is seldom anything to serve while the program closes.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (const QDeadlineTimer end(ms.count(), Qt::PreciseTimer); !end.hasExpired();) {
        if (!wake.isActive())
            wake.start(static_cast<int>(std::max<qint64>(1, end.remainingTime())));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void EndProcess(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}

namespace {

std::string UnstoredMessage(const std::vector<std::string>& errors)
{
    std::string text = "Settings of this session could not be stored; the next start uses those stored before.";
    for (const std::string& e : errors)
        text += "\n" + e;
    return text;
}

void FillDefaults(StartupEnv& env)
{
    if (!env.makeLogin)
        env.makeLogin = [] { return std::make_unique<PasswordDlg2C>(std::make_shared<QtLoginDialogs>()); };
    if (!env.makeMainWindow)
        env.makeMainWindow = [answers = env.answers](AppPrompts& p) { return ComposeMainWindow(p, answers); };
    if (!env.runEventLoop)
        env.runEventLoop = [](Orvilla3& w) { w.RunMainLoop(); };
    if (!env.pause)
        env.pause = PauseWithEvents;
    if (!env.exitProcess)
        env.exitProcess = EndProcess;
    if (!env.identify)
        env.identify = [](AppPrompts& p) { return IdentifyManufacturer(p); };
}

} // namespace

int GuiMainFn_(StartupEnv env)
{
    using namespace std::chrono_literals;
    FillDefaults(env);
    AppPrompts& prompts = *env.prompts;
    // Posted work and time callbacks run on this thread's Qt event loop for
    // the whole run, unless the caller brought a service of its own.
    std::optional<QtGuiThread> guiThread;
    if (!GetGuiThreadService())
        guiThread.emplace();
    // The waits the handlers and the main window run on the GUI thread keep
    // serving its events, so the window paints and the jobs waiting for a
    // step on this thread are answered (the main window's end waits for them).
    InstallQtGuiLocalLoop();
    struct LocalLoopEnd {
        ~LocalLoopEnd() { SetGuiLocalLoop(nullptr); }
    } localLoopEnd;

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    for (int i = 0; i < 3; ++i)
        (void)std::rand();

    // A damaged settings file would turn the network guard off and change
    // keys and ids unseen: the start stops and says where the file is wrong.
    if (const std::string problem = SecretSettings::CheckFile(GetProgramDir() / SecretSettings::FileName);
        !problem.empty()) {
        LogAt(LOG_CRITICAL, "GuiMainFn_: " + problem);
        prompts.Warning(problem);
        return 0;
    }

    // What stores of an earlier run left when it was killed mid-way.
    RemoveStaleStoreFiles(GetProgramDir());

    if (!env.identify(prompts)) {
        prompts.Information("Error on loading SystemFiles. Killing Application");
        return 0;
    }

    std::unique_ptr<PasswordDlg2C> login = env.makeLogin();
    g_LoginDlg = login.get();
    // The stores at the end fail together (a full disk): the user is told
    // once, with every file that was not written.
    std::vector<std::string> unstored;
    const auto keepUnstored = [&unstored](const std::string& error) { unstored.push_back(error); };
    login->ReportStoreFailureTo(keepUnstored);
    const int loggedIn = login->Run();
    // The password text served the login; only a salted hash stays, for a
    // later change of level.
    SealManufacturerPassword();

    auto progress = std::make_unique<ProgressWindow>();

    if (loggedIn == 1) {
        g_AppClosing = false;
        std::unique_ptr<Orvilla3> main = env.makeMainWindow(prompts);
        g_MainWindow = main.get();
        // Dialogs and tool windows open over the main window, not at the
        // screen's corner over the device list.
        WindowCentring centring(*main);
        ValueRegistry::Get().SetOwner(main.get());
        main->ReportStoreFailureTo(keepUnstored);
        main->Init();
        env.runEventLoop(*main);

        g_AppClosing = true;
        KillTimeCallback(main->MainTimerId());
        // No one sees the meters any more: their refresh would only keep the
        // GUI thread busy through the closing pauses.
        main->System().RefreshLiveDataMode(false);
        progress->SetText("closing...");
        progress->SetTotal(4);
        progress->Open();
        for (int i = 0; i < 2; ++i) {
            progress->Step();
            env.pause(100ms);
        }
        main->EarlyClose();
        progress->Step();
        env.pause(100ms);
        main->AskStoreSystem();
        progress->Step();
        env.pause(100ms);
        ValueRegistry::Get().SetOwner(nullptr);
        if (env.keepUntilProcessEnd) {
            main->Close(DeviceSystem::HandlerEnd::StopOnly);
            // The screens left in place keep what they had armed (a running
            // diagram's tick): nothing of the program is to run again, so
            // none of it comes round through the last pause.
            KillAllTimeCallbacks();
            env.keepUntilProcessEnd(std::move(main));
        } else {
            main.reset();
        }
    }

    env.pause(500ms);
    // The login object writes the login state when it goes: it goes before
    // any decision to end the process, so that state is never lost.
    progress.reset();
    g_LoginDlg = nullptr;
    login.reset();
    if (!unstored.empty())
        prompts.Warning(UnstoredMessage(unstored));

    const int running = g_ThreadsStillRunning.load();
    if (running != 0) {
        LogAlways("GuiMainFn_: " + std::to_string(running) + " thread(s) still running; ending the process");
        env.exitProcess(0);
    }
    return 0;
}
