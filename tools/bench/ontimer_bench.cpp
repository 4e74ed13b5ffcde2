// The main window's 100 ms timer while the start-up loading job runs on the
// sample installation, beside an idle QTimer of 100 ms in the same event loop.
// Lateness is the time between two ticks minus the 100 ms period.
//   QT_QPA_PLATFORM=offscreen build/bin/ontimer_bench [data] [seconds]
// (default: data and 10 s; the loading job is queued again whenever it ends,
// so it runs for the whole measurement).

#include "ProgramBench.h"
#include "app/MainInstalled.h"
#include "app/Orvilla3.h"
#include "app/VersionDlgC.h"
#include "app/core/AppPrompts.h"
#include "app/core/ManufacturerIdentity.h"
#include "foundation/NetworkGuard.h"
#include "foundation/SecretSettings.h"
#include "foundation/ui/QtGuiThread.h"
#include "platform/ProgramDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace ontimer_bench {

namespace fs = std::filesystem;

namespace {

// The process's GUI thread service with the main timer's ticks stamped: every
// time callback of the main window's id records when it ran.
class StampingService : public GuiThreadService {
public:
    StampingService(GuiThreadService& inner, const void* id, QElapsedTimer& clock)
        : inner_(inner), id_(id), clock_(clock)
    {
    }
    bool IsGuiThread() const override { return inner_.IsGuiThread(); }
    void Post(std::function<void()> fn) override { inner_.Post(std::move(fn)); }
    void SetTimeCallback(int ms, std::function<void()> fn, const void* id) override
    {
        if (id == id_)
            fn = [this, fn = std::move(fn)] {
                ticks.push_back(clock_.nsecsElapsed());
                fn();
            };
        inner_.SetTimeCallback(ms, std::move(fn), id);
    }
    void KillTimeCallback(const void* id) override { inner_.KillTimeCallback(id); }
    void KillAllTimeCallbacks() override { inner_.KillAllTimeCallbacks(); }

    std::vector<qint64> ticks;

private:
    GuiThreadService& inner_;
    const void* id_;
    QElapsedTimer& clock_;
};

void Print(const char* what, const std::vector<qint64>& ticks)
{
    std::vector<double> late;
    for (size_t i = 1; i < ticks.size(); ++i)
        late.push_back((ticks[i] - ticks[i - 1]) / 1e6 - 100.0);
    if (late.empty()) {
        std::printf("%-34s no ticks\n", what);
        return;
    }
    std::sort(late.begin(), late.end());
    const double median = late[late.size() / 2];
    const double p99 = late[std::min(late.size() - 1, static_cast<size_t>(late.size() * 0.99))];
    std::printf("%-34s ticks %4zu  lateness median %7.2f ms  p99 %7.2f ms  max %7.2f ms\n", what, late.size(), median,
                p99, late.back());
}

} // namespace

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    NetworkGuard::ForceLoopbackOnly();
    QApplication app(argc, argv);
    const fs::path src = argc > 1 ? fs::path(argv[1]) : fs::path("data");
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const fs::path home = fs::temp_directory_path() / ("ontimer_bench_" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::copy(src, home, fs::copy_options::recursive);
    SetProgramDirOverride(home);
    SecretSettings::Reload();
    g_FileKey = SecretSettings::Current()->FileKey();
    g_GuiFileKey = SecretSettings::Current()->RuntimeFileKey("Veltano Sample");
    VersionDlgC::SetStepPauseMs(1);
    int loads = 0;
    {
        QtGuiThread gui;
        bench::SilentPrompts prompts;
        auto w = std::make_unique<Orvilla3>(prompts);
        g_MainWindow = w.get();
        QElapsedTimer clock;
        clock.start();
        StampingService stamping(gui, w->MainTimerId(), clock);
        InstallGuiThreadService(&stamping);

        std::vector<qint64> idle;
        QTimer idleTimer;
        idleTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&idleTimer, &QTimer::timeout, [&] { idle.push_back(clock.nsecsElapsed()); });
        idleTimer.start(100);

        w->resize(1280, 800);
        w->DockInit(); // queues the loading job and arms the timer
        loads = 1;
        QTimer reload;
        QObject::connect(&reload, &QTimer::timeout, [&] {
            if (w->GetWorker().Unfinished() == 0) {
                w->GetWorker().Do([&w] { w->Installed().LoadingXMLFiles(); });
                ++loads;
            }
        });
        reload.start(20);
        QTimer::singleShot(seconds * 1000, &app, [&] { QApplication::quit(); });
        app.exec();
        reload.stop();
        idleTimer.stop();
        KillTimeCallback(w->MainTimerId());
        while (w->GetWorker().Unfinished() != 0)
            QApplication::processEvents(QEventLoop::AllEvents, 10);

        std::printf("ontimer_bench: %d s, loading job run %d time(s) meanwhile\n", seconds, loads);
        Print("Orvilla3::OnTimer (re-armed 100 ms)", stamping.ticks);
        Print("idle QTimer 100 ms", idle);
        InstallGuiThreadService(&gui);
        g_MainWindow = nullptr;
        w.reset();
    }
    fs::remove_all(home);
    return 0;
}

} // namespace ontimer_bench
