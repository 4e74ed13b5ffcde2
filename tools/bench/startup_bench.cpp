// Start-up time of Veltano on the whole sample installation (no device): from
// the start of main to the main window shown (offscreen), beside a program
// that shows an empty QMainWindow, each started as its own process several
// times in the same run. Then the time from the closing of the window, once
// the installation is loaded, to the end of the process: with the closing
// sequence's prescribed pauses (what a user waits) and with them left out
// (what the program's own work takes), beside the empty window's. Then the
// peak memory of the started program, and the heap after it loaded the
// installed files beside the heap after each of three loadings again on the
// same window. Prints the figures.
//
//   startup_bench [runs]
//
// The program runs on a copy of data/ in a temporary folder, since it writes
// its login state beside itself.

#include "ProgramBench.h"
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
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace startup_bench {

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point g_start;

double MsSinceStart()
{
    return std::chrono::duration<double, std::milli>(Clock::now() - g_start).count();
}

// Tells the parent that the window is closing now: the parent's clock runs
// from this line to the end of the process.
void SayClosing(double shownAt)
{
    std::printf("%s\n", NumberText::Fixed(shownAt, 2).c_str());
    std::fflush(stdout);
}

// The program: shown, its installation loaded, then closed. pauses: the
// closing sequence waits as it does for a user, else its pauses are skipped.
int ChildVeltano(bool pauses)
{
    double shownAt = -1;
    bench::RunProgram(pauses, [&](Orvilla3& w) {
        shownAt = MsSinceStart();
        // A user closes a window that has finished loading.
        bench::ServeUntilIdle(w);
        QTimer::singleShot(0, &w, [&w, &shownAt] {
            SayClosing(shownAt);
            w.close();
        });
    });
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

// The program on the sample installation: shown, the installed files loaded,
// then loaded again three times on the same window. Prints the peak resident
// memory up to the end of the first loading, then the heap after each loading.
int ChildSample()
{
    std::vector<double> heaps;
    double peak = -1;
    bench::RunProgram(false, [&](Orvilla3& w) {
        bench::ServeUntilIdle(w);
        peak = PeakRssMb();
        heaps.push_back(HeapMb());
        for (int i = 0; i < 3; ++i) {
            bench::LoadInstallation(w);
            QApplication::processEvents();
            malloc_trim(0);
            heaps.push_back(HeapMb());
        }
        QTimer::singleShot(0, &w, [&w] { w.close(); });
    });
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
            QTimer::singleShot(0, static_cast<QWidget*>(o), [this, o] {
                SayClosing(shownAt);
                static_cast<QWidget*>(o)->close();
            });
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
    return probe.shownAt < 0 ? 1 : 0;
}

// Runs a child and reads the numbers it prints; exitMs: from the moment its
// last number arrived (a child that closes its window says so just before)
// to the end of the process.
std::vector<double> RunChild(const char* self, const char* kind, double* exitMs = nullptr)
{
    const std::string cmd = std::string("'") + self + "' --child " + kind;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return {};
    std::vector<double> out;
    auto said = Clock::now();
    // Read as it arrives, so the clock stops at the child's last number.
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
        std::string_view rest(line);
        bool any = false;
        while (true) {
            while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
                rest.remove_prefix(1);
            const auto number = NumberText::ScanPrefix(rest);
            if (!number)
                break;
            out.push_back(number->value);
            rest.remove_prefix(number->used);
            any = true;
        }
        if (any)
            said = Clock::now();
    }
    const int status = pclose(p);
    if (exitMs)
        *exitMs =
            status == 0 && !out.empty() ? std::chrono::duration<double, std::milli>(Clock::now() - said).count() : -1;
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

int Main(int argc, char** argv)
{
    g_start = Clock::now();
    if (argc == 3 && std::string(argv[1]) == "--child") {
        const std::string kind = argv[2];
        int qtArgc = 1;
        if (kind == "sample")
            return ChildSample();
        if (kind == "veltano" || kind == "veltano-nopause")
            return ChildVeltano(kind == "veltano");
        return ChildEmpty(qtArgc, argv);
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    namespace fs = std::filesystem;
    // The whole sample installation, no device; its veltano.ini carries the
    // network guard: a bench sends nothing beyond the loopback network.
    const fs::path home = fs::temp_directory_path() / "veltano_startup_bench";
    fs::remove_all(home);
    fs::copy(fs::path(VELTANO_DATA_DIR), home, fs::copy_options::recursive);
    setenv("VELTANO_HOME", home.c_str(), 1);
    std::printf("startup_bench: main() to the shown main window, offscreen, each run its own process\n");
    std::printf("installation: %s (the sample installation, no device)\n", home.c_str());
    std::vector<double> shown, shownNoPause, empty, exits, exitsNoPause, emptyExits;
    for (int i = 0; i < runs; ++i) {
        // Interleaved, so a busy moment of the machine hits all alike.
        double exit = 0;
        shown.push_back(First(RunChild(argv[0], "veltano", &exit)));
        exits.push_back(exit);
        shownNoPause.push_back(First(RunChild(argv[0], "veltano-nopause", &exit)));
        exitsNoPause.push_back(exit);
        empty.push_back(First(RunChild(argv[0], "empty", &exit)));
        emptyExits.push_back(exit);
    }
    std::vector<double> allShown = shown;
    allShown.insert(allShown.end(), shownNoPause.begin(), shownNoPause.end());
    Report("Veltano (identify, login, window)", allShown);
    Report("empty QMainWindow", empty);
    std::printf("(the login polls the Ctrl key for one second before the window opens)\n");
    std::printf("closing the window once loaded, to the end of the process:\n");
    Report("Veltano, as a user waits", exits);
    Report("Veltano, pauses left out", exitsNoPause);
    Report("empty QMainWindow", emptyExits);
    std::printf("(the closing sequence's prescribed pauses: 4 x 100 ms and 500 ms, serving events)\n");

    const std::vector<double> mem = RunChild(argv[0], "sample");
    if (mem.size() == 5) {
        std::printf("peak resident memory up to the end of the loading: %7.1f MB\n", mem[0]);
        std::printf("heap after the loading: %7.1f MB; after loading again: %.1f, %.1f, %.1f MB\n", mem[1], mem[2],
                    mem[3], mem[4]);
    } else {
        std::printf("the run on the sample installation failed\n");
    }
    fs::remove_all(home);
    return 0;
}

} // namespace startup_bench
