#pragma once
// What the benchmarks that run the whole program share: the answers to its
// message boxes (no user sits there: every question is answered "no", and
// what a box says goes to the error stream, where a failed run shows why),
// a wait until its start-up jobs are done, and the program run as main runs
// it with the bench's work once its window shows.

#include "app/AppMain.h"
#include "app/Orvilla3.h"
#include "app/core/AppPrompts.h"
#include "foundation/ui/QtGuiThread.h"

#include <QApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace bench {

class SilentPrompts : public AppPrompts {
public:
    void Information(const std::string& text) override { std::fprintf(stderr, "box: %s\n", text.c_str()); }
    bool AskYesNo(const std::string&) override { return false; }
};

// Serves the window's events until the worker jobs (the installation's
// loading among them) are done.
inline void ServeUntilIdle(Orvilla3& w)
{
    while (w.GetWorker().Unfinished() > 0)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
}

// The installation's loading job run once more, on a thread of its own as
// the program runs it, while this thread serves the window's events.
inline void LoadInstallation(Orvilla3& w)
{
    std::atomic<bool> done{false};
    std::thread job([&] {
        w.LoadingXMLFiles();
        done = true;
    });
    while (!done)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    job.join();
}

// Runs the program in this process as main runs it (identification, login,
// the composed main window, the closing sequence); onShown runs once, when
// the main window first shows. pauses: the closing sequence waits as it does
// for a user, else its pauses are left out. GuiMainFn_'s result.
inline int RunProgram(bool pauses, const std::function<void(Orvilla3&)>& onShown)
{
    int argc = 1;
    char name[] = "veltano";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QtGuiThread guiThread;
    SilentPrompts prompts;
    StartupEnv env;
    env.prompts = &prompts;
    if (!pauses)
        env.pause = [](std::chrono::milliseconds) {};
    bool shown = false;
    env.runEventLoop = [&](Orvilla3& w) {
        QObject::connect(&w, &Orvilla3::shown, &w, [&] {
            if (shown)
                return;
            shown = true;
            onShown(w);
        });
        w.RunMainLoop();
    };
    return GuiMainFn_(std::move(env));
}

} // namespace bench
