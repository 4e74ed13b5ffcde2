#pragma once
// What the benchmarks that run the whole program share: the answers to its
// message boxes (no user sits there: every question is answered "no", and
// what a box says goes to the error stream, where a failed run shows why)
// and a wait until its start-up jobs are done.

#include "app/Orvilla3.h"
#include "app/core/AppPrompts.h"

#include <QApplication>

#include <cstdio>
#include <string>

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

} // namespace bench
