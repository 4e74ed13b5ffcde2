// Start-up time of Veltano: from the start of main to the main window shown
// (offscreen), beside a program that shows an empty QMainWindow, each started
// as its own process several times in the same run. Prints the figures.
//
//   startup_bench [runs]
//
// The program runs on a copy of the identity files of data/ in a temporary
// folder, since it writes its login state beside itself.

#include "app/AppMain.h"
#include "app/Orvilla3.h"
#include "foundation/ui/QtGuiThread.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point g_start;

double MsSinceStart()
{
    return std::chrono::duration<double, std::milli>(Clock::now() - g_start).count();
}

class SilentPrompts : public AppPrompts {
public:
    void Information(const std::string& text) override { std::fprintf(stderr, "box: %s\n", text.c_str()); }
    bool AskYesNo(const std::string&) override { return false; }
};

int ChildVeltano(int argc, char** argv)
{
    QApplication app(argc, argv);
    QtGuiThread guiThread;
    SilentPrompts prompts;
    double shownAt = -1;
    StartupEnv env;
    env.prompts = &prompts;
    env.pause = [](std::chrono::milliseconds) {};
    env.runEventLoop = [&](Orvilla3& w) {
        QObject::connect(&w, &Orvilla3::shown, &w, [&] {
            if (shownAt < 0)
                shownAt = MsSinceStart();
            QTimer::singleShot(0, &w, [&w] { w.close(); });
        });
        w.RunMainLoop();
    };
    GuiMainFn_(std::move(env));
    std::printf("%.2f\n", shownAt);
    return shownAt < 0 ? 1 : 0;
}

class ShowProbe : public QObject {
public:
    double shownAt = -1;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && shownAt < 0) {
            shownAt = MsSinceStart();
            QTimer::singleShot(0, static_cast<QWidget*>(o), &QWidget::close);
        }
        return false;
    }
};

int ChildEmpty(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    ShowProbe probe;
    w.installEventFilter(&probe);
    w.showMaximized();
    app.exec();
    std::printf("%.2f\n", probe.shownAt);
    return probe.shownAt < 0 ? 1 : 0;
}

double RunChild(const char* self, const char* kind)
{
    const std::string cmd = std::string("'") + self + "' --child " + kind;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return -1;
    double ms = -1;
    if (std::fscanf(p, "%lf", &ms) != 1)
        ms = -1;
    pclose(p);
    return ms;
}

void Report(const char* what, std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    if (v.empty() || v.front() < 0) {
        std::printf("%-34s failed\n", what);
        return;
    }
    std::printf("%-34s median %7.1f ms   min %7.1f ms   max %7.1f ms   (%zu runs)\n", what, v[v.size() / 2], v.front(),
                v.back(), v.size());
}

} // namespace

int main(int argc, char** argv)
{
    g_start = Clock::now();
    if (argc == 3 && std::string(argv[1]) == "--child") {
        const std::string kind = argv[2];
        int qtArgc = 1;
        return kind == "veltano" ? ChildVeltano(qtArgc, argv) : ChildEmpty(qtArgc, argv);
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    namespace fs = std::filesystem;
    const fs::path home = fs::temp_directory_path() / "veltano_startup_bench";
    fs::remove_all(home);
    fs::create_directories(home);
    for (const char* f : {"ident.dat", "idents.dat$"})
        fs::copy_file(fs::path(VELTANO_DATA_DIR) / f, home / f);
    setenv("VELTANO_HOME", home.c_str(), 1);
    std::printf("startup_bench: main() to the shown main window, offscreen, each run its own process\n");
    std::printf("installation: %s\n", getenv("VELTANO_HOME"));
    std::vector<double> veltano, empty;
    for (int i = 0; i < runs; ++i) {
        // Interleaved, so a busy moment of the machine hits both alike.
        veltano.push_back(RunChild(argv[0], "veltano"));
        empty.push_back(RunChild(argv[0], "empty"));
    }
    Report("Veltano (identify, login, window)", veltano);
    Report("empty QMainWindow", empty);
    std::printf("(the login polls the Ctrl key for one second before the window opens)\n");
    fs::remove_all(home);
    return 0;
}
