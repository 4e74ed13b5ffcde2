#pragma once
// The program's main function: identifies the manufacturer, logs the user in,
// builds and runs the main window, and takes the program down in a fixed
// order. Everything runs on the GUI thread; nothing else starts or ends the
// main window.
//
// What a test replaces is gathered in StartupEnv: the message boxes, the
// login object, the main window and its event loop, the waits, and the end of
// the process.

#include "app/core/AppPrompts.h"

#include <chrono>
#include <functional>
#include <memory>

class Orvilla3;
class PasswordDlg2C;

struct StartupEnv {
    // Required: the message boxes.
    AppPrompts* prompts = nullptr;
    // Defaults: a PasswordDlg2C, an Orvilla3 on prompts, Orvilla3::RunMainLoop.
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
};

// 0 in every case that returns; the process's exit code.
int GuiMainFn_(StartupEnv env);
