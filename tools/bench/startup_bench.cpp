// Start-up time of Veltano: from the start of main to the main window shown
// (offscreen), beside a program that shows an empty QMainWindow, each started
// as its own process several times in the same run; how long the process
// takes to end when its window is closed right after it appeared, beside the
// time to show it. Then, on the whole sample installation with no device:
// the peak memory of the started program, and the heap after it loaded the
// installed files beside the heap after each of three loadings again on the
// same window. Prints the figures.
//
//   startup_bench [runs]
//
// The program runs on copies of data/ in a temporary folder (the identity
// files and the settings alone, then the whole installation), since it writes its login state
// beside itself.

#include "app/AppMain.h"
#include "app/Orvilla3.h"
#include "foundation/NumberText.h"
#include "foundation/ui/QtGuiThread.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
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
    std::printf("%s\n", NumberText::Fixed(shownAt, 2).c_str());
    return shownAt < 0 ? 1 : 0;
}

// Bytes of heap in use: small blocks and mapped ones.
double HeapMb()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024 * 1024);
}

double PeakRssMb()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Serves the window's events until the worker jobs are done.
void ServeUntilIdle(Orvilla3& w)
{
    while (w.GetWorker().Unfinished() > 0)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
}

// The program on the sample installation: shown, the installed files loaded,
// then loaded again three times on the same window. Prints the peak resident
// memory up to the end of the first loading, then the heap after each loading.
int ChildSample(int argc, char** argv)
{
    QApplication app(argc, argv);
    QtGuiThread guiThread;
    SilentPrompts prompts;
    std::vector<double> heaps;
    double peak = -1;
    StartupEnv env;
    env.prompts = &prompts;
    env.pause = [](std::chrono::milliseconds) {};
    env.runEventLoop = [&](Orvilla3& w) {
        QObject::connect(&w, &Orvilla3::shown, &w, [&] {
            if (peak >= 0)
                return;
            ServeUntilIdle(w);
            peak = PeakRssMb();
            heaps.push_back(HeapMb());
            for (int i = 0; i < 3; ++i) {
                bool done = false;
                std::thread job([&] {
                    w.LoadingXMLFiles();
                    done = true;
                });
                while (!done)
                    QApplication::processEvents(QEventLoop::AllEvents, 5);
                job.join();
                QApplication::processEvents();
                malloc_trim(0);
                heaps.push_back(HeapMb());
            }
            QTimer::singleShot(0, &w, [&w] { w.close(); });
        });
        w.RunMainLoop();
    };
    GuiMainFn_(std::move(env));
    // The toolkit has set the user's locale by now: the figures go to the
    // parent with the dot whatever it is.
    std::printf("%s", NumberText::Fixed(peak, 1).c_str());
    for (double h : heaps)
        std::printf(" %s", NumberText::Fixed(h, 1).c_str());
    std::printf("\n");
    return peak < 0 ? 1 : 0;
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
    std::printf("%s\n", NumberText::Fixed(probe.shownAt, 2).c_str());
    return probe.shownAt < 0 ? 1 : 0;
}

// Runs a child and reads the numbers it prints; wallMs: from its start to its end.
std::vector<double> RunChild(const char* self, const char* kind, double* wallMs = nullptr)
{
    const std::string cmd = std::string("'") + self + "' --child " + kind;
    const auto t0 = Clock::now();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return {};
    std::string said;
    char chunk[256];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, p)) > 0;)
        said.append(chunk, n);
    pclose(p);
    std::vector<double> out;
    for (std::size_t i = 0; i < said.size();) {
        const auto number = NumberText::ScanPrefix(std::string_view(said).substr(i));
        if (!number)
            break;
        out.push_back(number->value);
        i += number->used;
        while (i < said.size() && std::isspace(static_cast<unsigned char>(said[i])))
            ++i;
    }
    if (wallMs)
        *wallMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    return out;
}

double First(const std::vector<double>& v)
{
    return v.empty() ? -1 : v.front();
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
        if (kind == "sample")
            return ChildSample(qtArgc, argv);
        return kind == "veltano" ? ChildVeltano(qtArgc, argv) : ChildEmpty(qtArgc, argv);
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    namespace fs = std::filesystem;
    const fs::path home = fs::temp_directory_path() / "veltano_startup_bench";
    fs::remove_all(home);
    fs::create_directories(home);
    // veltano.ini carries the network guard: a bench sends nothing beyond
    // the loopback network.
    for (const char* f : {"ident.dat", "idents.dat$", "veltano.ini"})
        fs::copy_file(fs::path(VELTANO_DATA_DIR) / f, home / f);
    setenv("VELTANO_HOME", home.c_str(), 1);
    std::printf("startup_bench: main() to the shown main window, offscreen, each run its own process\n");
    std::printf("installation: %s\n", getenv("VELTANO_HOME"));
    std::vector<double> veltano, empty, exits;
    for (int i = 0; i < runs; ++i) {
        // Interleaved, so a busy moment of the machine hits both alike.
        double wall = 0;
        const double shown = First(RunChild(argv[0], "veltano", &wall));
        veltano.push_back(shown);
        exits.push_back(shown < 0 ? -1 : wall - shown);
        empty.push_back(First(RunChild(argv[0], "empty")));
    }
    Report("Veltano (identify, login, window)", veltano);
    Report("empty QMainWindow", empty);
    std::printf("(the login polls the Ctrl key for one second before the window opens)\n");
    Report("closed when shown: shown to exit", exits);
    fs::remove_all(home);

    // The whole sample installation, no device.
    const fs::path sample = fs::temp_directory_path() / "veltano_startup_bench_sample";
    fs::remove_all(sample);
    fs::copy(fs::path(VELTANO_DATA_DIR), sample, fs::copy_options::recursive);
    setenv("VELTANO_HOME", sample.c_str(), 1);
    std::printf("installation: %s (the sample installation, no device)\n", sample.c_str());
    const std::vector<double> mem = RunChild(argv[0], "sample");
    if (mem.size() == 5) {
        std::printf("peak resident memory up to the end of the loading: %7.1f MB\n", mem[0]);
        std::printf("heap after the loading: %7.1f MB; after loading again: %.1f, %.1f, %.1f MB\n", mem[1], mem[2],
                    mem[3], mem[4]);
    } else {
        std::printf("the run on the sample installation failed\n");
    }
    fs::remove_all(sample);
    return 0;
}
