#pragma once
// Serving the Qt event loop in a test until a condition holds, within the
// test's bound scaled for the run (TestWait.h).

#include "TestWait.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <functional>

inline bool RunEventsUntil(const std::function<bool()>& pred, int ms = 30000)
{
    const auto end = TestDeadline(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

// A bound for Qt's own waits (QTest::qWaitFor, QTRY_*), which take int ms.
inline int TestWaitInt(int ms)
{
    return static_cast<int>(TestWaitMs(ms).count());
}
