#pragma once
// Qt's part of the tests' waits (TestWait.h): in a program with a Qt
// application, a wait on the application's thread processes its events, so
// windows, queued calls and timers go on while the test waits.

#include "TestWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

inline bool TestWaitServeQt()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents();
    // processEvents returns at once when nothing is pending: a wait that only
    // looked again would keep a processor busy for as long as it waits, taking
    // it from the tests running beside it. Sleep until the next event comes,
    // or a millisecond has passed (what another thread changes posts none).
    QTimer tick;
    tick.setSingleShot(true);
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(1);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return true;
}

// Installed by every program that includes this header, before its tests run.
inline const bool kTestWaitServesQt = (TestWaitLoopServer() = &TestWaitServeQt, true);

// Windows shown by a test are exposed (and activated) by the platform in its
// own time: waited for as any other condition.
inline bool WaitExposed(QWidget* w)
{
    return WaitUntil([w] {
        QWindow* h = w->window()->windowHandle();
        return h && h->isExposed();
    });
}

inline bool WaitActive(QWidget* w)
{
    return WaitUntil([w] {
        QWindow* h = w->window()->windowHandle();
        return h && h->isExposed() && w->isActiveWindow();
    });
}

// A window ready for a picture: exposed, with the layout and paint work it
// has posted done.
inline bool ReadyForShot(QWidget* w)
{
    const bool exposed = WaitExposed(w);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return exposed;
}
