#pragma once
// What the benchmarks that run the whole program share: the answers to its
// message boxes (no user sits there: every question is answered "no", and
// what a box says goes to the error stream, where a failed run shows why),
// a wait until its start-up jobs are done, and the program run as main runs
// it with the bench's work once its window shows; the user's "Scan Network",
// "Auto Scan", "Add All", and what a device's page shows.

#include "app/AppMain.h"
#include "app/MainInstalled.h"
#include "app/Orvilla3.h"
#include "app/SystemOpsServices.h"
#include "app/core/AppPrompts.h"
#include "foundation/ui/QtGuiThread.h"
#include "guiobjects/CBase.h"
#include "guiobjects/CFactory.h"
#include "system/ui/DevicePanesWidget.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace bench {

class SilentPrompts : public AppPrompts {
public:
    void Information(const std::string& text) override { std::fprintf(stderr, "box: %s\n", text.c_str()); }
    bool AskYesNo(const std::string&) override { return false; }
};

// The same answers for the device system's questions too: a file chooser
// is cancelled.
class SilentAnswers : public SilentPrompts, public SystemPrompts {
public:
    Answer AskYesNoCancel(const std::string&) override { return No; }
    std::filesystem::path SelectSystemFile(const std::string&, bool) override { return {}; }
};

// Runs the event loop (it sleeps while nothing is due, as the program's own
// loop does) until pred holds, looking every lookMs; false after ms.
inline bool RunEventsUntil(const std::function<bool()>& pred, int ms, int lookMs = 10)
{
    if (pred())
        return true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    QEventLoop loop;
    bool held = false;
    QTimer look;
    look.setInterval(lookMs);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (pred())
            held = true;
        if (held || std::chrono::steady_clock::now() > end)
            loop.quit();
    });
    look.start();
    loop.exec();
    return held;
}

// The screen shown in the device's tab, as the user gets it there; null
// when the device has no page or the page no screen.
inline CFactory* PageScreen(Orvilla3& w, int devId)
{
    DevicePanesWidget* panes = w.GetDevicePanes();
    const int i = panes ? panes->TabIndex(devId) : -1;
    auto* page = i >= 0 ? qobject_cast<QScrollArea*>(panes->DeviceTabs()->widget(i)) : nullptr;
    return page ? dynamic_cast<CFactory*>(page->widget()) : nullptr;
}

// The controls of a screen bound to the device (and to it alone): a page
// holds its populated screen once there are some.
inline int BoundControls(const CFactory* screen, int devId)
{
    if (!screen)
        return 0;
    int bound = 0;
    for (const auto& [key, o] : screen->objects) {
        if (o->init.id == 0 || o->GetSubscriptions().empty())
            continue;
        bool mine = true;
        for (const auto& s : o->GetSubscriptions())
            mine = mine && s.devId == static_cast<uint32_t>(devId);
        bound += mine ? 1 : 0;
    }
    return bound;
}

// The text a screen's "model" field shows: the model the device reported.
inline std::string ModelShown(const CFactory* screen)
{
    if (!screen)
        return {};
    for (const auto& [key, o] : screen->objects)
        if (o->init.name == "model")
            if (auto* label = qobject_cast<QLabel*>(o->GetCtrl()))
                return label->text().toStdString();
    return {};
}

// The user's one action: the device list's "Scan Network", then "Auto Scan"
// and "Add All" in the scan dialog, each step waited for up to waitMs;
// clicked (when given) is set just before "Add All" is clicked. False when a
// step could not be taken. atClick (when given) runs just before the click too.
inline bool ScanAndAddAll(Orvilla3& w, int waitMs, std::chrono::steady_clock::time_point* clicked = nullptr,
                          const std::function<void()>& atClick = {})
{
    QTreeWidget* list = w.GetDevicePanes() ? w.GetDevicePanes()->DeviceTree() : nullptr;
    if (!list)
        return false;
    bool added = false;
    QTimer dialogPoll;
    dialogPoll.setInterval(5);
    QObject::connect(&dialogPoll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* autoScan = dialog ? dialog->findChild<QPushButton*>("udpscan") : nullptr;
        auto* addAll = dialog ? dialog->findChild<QPushButton*>("addAllBt") : nullptr;
        if (!autoScan || !addAll)
            return;
        dialogPoll.stop();
        autoScan->click();
        if (RunEventsUntil([&] { return addAll->isVisible() && dialog->isEnabled(); }, waitMs)) {
            if (clicked)
                *clicked = std::chrono::steady_clock::now();
            if (atClick)
                atClick();
            addAll->click();
            added = true;
        }
        if (dialog->isVisible())
            dialog->reject();
    });
    dialogPoll.start();
    bool picked = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions()) {
            // The entries carry Alt-letter markers ("&&" a literal ampersand).
            QString text = a->text();
            text.replace("&&", QString(QChar(1))).remove('&').replace(QChar(1), '&');
            if (text == "Scan Network" && !picked) {
                picked = true;
                menu->close();
                a->trigger();
                return;
            }
        }
        menu->close();
    });
    Q_EMIT list->customContextMenuRequested(QPoint(5, 5));
    QCoreApplication::sendPostedEvents();
    RunEventsUntil([&] { return !picked || added || !dialogPoll.isActive(); }, waitMs);
    dialogPoll.stop();
    return picked && added;
}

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
        w.Installed().LoadingXMLFiles();
        done = true;
    });
    while (!done)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    job.join();
}

// Runs the program in this process as main runs it (identification, login,
// the composed main window, the closing sequence); onShown runs once, when
// the main window first shows. pause: what the closing sequence's pauses run
// (empty: the program's own). GuiMainFn_'s result.
inline int RunProgram(std::function<void(std::chrono::milliseconds)> pause,
                      const std::function<void(Orvilla3&)>& onShown)
{
    int argc = 1;
    char name[] = "veltano";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QtGuiThread guiThread;
    SilentPrompts prompts;
    StartupEnv env;
    env.prompts = &prompts;
    env.pause = std::move(pause);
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

// pauses: the closing sequence waits as it does for a user, else its pauses
// are left out.
inline int RunProgram(bool pauses, const std::function<void(Orvilla3&)>& onShown)
{
    if (pauses)
        return RunProgram(std::function<void(std::chrono::milliseconds)>(), onShown);
    return RunProgram(std::function<void(std::chrono::milliseconds)>([](std::chrono::milliseconds) {}), onShown);
}

} // namespace bench
