#pragma once
// The program's main function: identifies the manufacturer, logs the user in,
// builds and runs the main window, and takes the program down in a fixed
// order. Everything runs on the GUI thread; nothing else starts or ends the
// main window.
//
// What a test replaces is gathered in StartupEnv: the message boxes and the
// other answers of the user, the login object, the event loop (a test runs its
// own steps in its place), the waits, and the end of the process.

#include "app/core/AppPrompts.h"
#include "app/ProgramRoot.h"

#include <chrono>
#include <functional>
#include <memory>

class Orvilla3;
class PasswordDlg2C;

struct StartupEnv {
    // Required: the message boxes.
    AppPrompts* prompts = nullptr;
    // The user's answers to the main window's other dialogs (null: Qt's).
    const ProgramAnswers* answers = nullptr;
    // Defaults: a PasswordDlg2C, the composed main window (ComposeMainWindow),
    // Orvilla3::RunMainLoop. A test of the whole program keeps makeMainWindow.
    std::function<std::unique_ptr<PasswordDlg2C>()> makeLogin;
    std::function<std::unique_ptr<Orvilla3>(AppPrompts&)> makeMainWindow;
    std::function<void(Orvilla3&)> runEventLoop;
    // The fixed pauses of the closing sequence; the default keeps the windows
    // painted while it waits.
    std::function<void(std::chrono::milliseconds)> pause;
    // Ends the process at once (threads still running at the end); the default
    // is std::_Exit after the log is flushed.
    std::function<void(int code)> exitProcess;
    // Identification; the default reads the program directory.
    std::function<bool(AppPrompts&)> identify;
    // Set where the process ends as soon as GuiMainFn_ returns (main): the
    // main window is closed as its destruction would close it (everything
    // stored, every link closed, every thread of it stopped) and handed
    // here instead of being freed, to be kept until the process ends. The
    // system takes back its memory (handlers, screens, templates) at once.
    // Unset, the window is freed.
    std::function<void(std::unique_ptr<Orvilla3>)> keepUntilProcessEnd;
};

// The closing sequence's pauses as the program runs them: the windows keep
// being served for ms, and the thread sleeps while nothing is to be served.
void PauseWithEvents(std::chrono::milliseconds ms);

// 0 in every case that returns; the process's exit code.
int GuiMainFn_(StartupEnv env);

// Ends the process with code once the log is flushed, without running the
// destructors of what is left: GuiMainFn_ has stored everything the program
// keeps and closed every link by the time it returns, and the system takes
// the windows' and the devices' memory back far sooner than freeing it one
// block at a time would (tens of milliseconds with a few hundred devices).
[[noreturn]] void EndProcess(int code);
