#pragma once
// What the fuzz targets of the Qt readers share: one application on the
// offscreen platform for the whole run, with the program's GUI thread
// service on it, and the events of an input run before the next input.

#include "foundation/Log.h"
#include "foundation/ui/QtGuiThread.h"

#include <QApplication>

#include <cstdlib>
#include <memory>

inline void StartFuzzApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    LogLevel = LOG_CRITICAL;
    static QApplication app(argc, argv);
    static QtGuiThread gui;
}

inline void RunFuzzEvents()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, 0);
}
