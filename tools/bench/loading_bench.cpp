// The start-up loading job on the sample installation, from its start to the
// close of the version window, beside reading the same files' bytes alone.
// Run from the repository or pass the installation folder:
//   QT_QPA_PLATFORM=offscreen build/bin/loading_bench [data]
// With VELTANO_SHOTS=<folder> it also saves the version window during the
// loading and the about box as pictures there.

#include "app/MainInstalled.h"
#include "app/Orvilla3.h"
#include "app/VersionDlgC.h"
#include "app/core/AppPrompts.h"
#include "app/core/ManufacturerIdentity.h"
#include "foundation/AtomicFile.h"
#include "foundation/NetworkGuard.h"
#include "foundation/SecretSettings.h"
#include "foundation/ui/QtGuiThread.h"
#include "platform/ProgramDir.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace loading_bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

class CountingPrompts : public AppPrompts {
public:
    void Information(const std::string&) override { ++shown; }
    bool AskYesNo(const std::string&) override { return false; }
    int shown = 0;
};

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// One run of the job on a fresh main window; the time until the window closed.
double RunJob(int pauseMs, int& notices, int& screens)
{
    VersionDlgC::SetStepPauseMs(pauseMs);
    CountingPrompts prompts;
    Orvilla3 w(prompts);
    g_MainWindow = &w;
    std::atomic<bool> done{false};
    const auto t0 = Clock::now();
    std::thread job([&] {
        w.Installed().LoadingXMLFiles();
        done = true;
    });
    const QString shots = qEnvironmentVariable("VELTANO_SHOTS");
    bool shot = false;
    while (!done) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        VersionDlgC* d = w.GetVersionDlg();
        // With VELTANO_SHOTS set to a folder: the window as it shows a middle step.
        if (!shots.isEmpty() && !shot && d->isVisible() && d->progress->value() >= 3) {
            d->grab().save(shots + "/version_loading.png");
            shot = true;
        }
    }
    job.join();
    const double ms = Ms(Clock::now() - t0);
    if (!shots.isEmpty() && pauseMs > 0) {
        VersionDlgC* d = w.GetVersionDlg();
        QImage about = w.Toolbar().LoadToolbarImage("logo.png");
        d->Fill(about);
        QTimer::singleShot(300, d, [d, shots] {
            d->grab().save(shots + "/version_about.png");
            d->ok->click();
        });
        d->ShowAbout();
    }
    notices = prompts.shown;
    screens = w.Installed().GetDspTypeName(112).empty() ? -1 : 0;
    g_MainWindow = nullptr;
    return ms;
}

} // namespace

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    NetworkGuard::ForceLoopbackOnly();
    QApplication app(argc, argv);
    const fs::path src = argc > 1 ? fs::path(argv[1]) : fs::path("data");
    const fs::path home = fs::temp_directory_path() / ("loading_bench_" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::copy(src, home, fs::copy_options::recursive);
    SetProgramDirOverride(home);
    SecretSettings::Reload();
    g_FileKey = SecretSettings::Current()->FileKey();
    g_GuiFileKey = SecretSettings::Current()->RuntimeFileKey("Veltano Sample");
    QtGuiThread gui;

    // The bytes alone: every file the job reads at the user level.
    std::size_t bytes = 0;
    int files = 0;
    const auto r0 = Clock::now();
    for (int round = 0; round < 5; ++round) {
        std::vector<fs::path> paths = {home / "virtobj.xml$", home / "Veltano_NoDante.xml", home / "groupobj.xml$",
                                       home / "productname2.xml$"};
        for (const auto& e : fs::directory_iterator(home / "#GUI"))
            paths.push_back(e.path());
        for (const auto& p : paths) {
            std::string data;
            if (LoadFileBounded(p, data, 64u << 20)) {
                bytes += round == 0 ? data.size() : 0;
                files += round == 0;
            }
        }
    }
    const double readMs = Ms(Clock::now() - r0) / 5;

    int notices = 0, ok = 0;
    const double withPause = RunJob(200, notices, ok);
    double noPause = 0;
    for (int i = 0; i < 3; ++i)
        noPause += RunJob(0, notices, ok) / 3;

    std::printf("loading_bench: %d files, %zu bytes in the sample installation\n", files, bytes);
    std::printf("  reading the bytes alone:                 %8.2f ms\n", readMs);
    std::printf("  loading job, start to window closed:     %8.2f ms (7 steps shown, 200 ms pause each)\n", withPause);
    std::printf("  loading job without the step pauses:     %8.2f ms (mean of 3)\n", noPause);
    std::printf("  notices shown: %d, object lists read: %s\n", notices, ok == 0 ? "yes" : "no");
    fs::remove_all(home);
    return ok == 0 && notices == 0 ? 0 : 1;
}

} // namespace loading_bench
