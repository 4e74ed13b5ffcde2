#pragma once
// Serves the event loop until a condition holds. The bound is generous: the
// emulated devices and the windows share a loaded machine, and a test that
// passes only ends sooner.

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include "TestWait.h"

#include <functional>

inline bool ProcessUntil(const std::function<bool()>& pred, int timeoutMs = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > TestWaitMs(timeoutMs).count())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QTest::qWait(2);
    }
    return true;
}
