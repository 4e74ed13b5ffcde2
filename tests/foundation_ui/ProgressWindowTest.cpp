#include "foundation/ui/ProgressWindow.h"
#include "foundation/ui/QtGuiThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <thread>

TEST(ProgressWindow, WorkerReportsReachTheDialogAndTheCloseComesLast)
{
    QtGuiThread gui;
    auto window = std::make_shared<ProgressWindow>();
    ProgressReporter progress(window);
    bool shown = false;
    std::thread worker([&] {
        progress.ShowProgress(4, "Copy");
        progress.StepProgress("");
        progress.StepProgress("Copy 2");
        progress.CloseProgress();
    });
    worker.join();
    QElapsedTimer t;
    t.start();
    // Generous bound: the close is due about half a second after it arrives.
    while (t.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        shown |= window->Dialog()->isVisible();
        if (shown && !window->Dialog()->isVisible())
            break;
    }
    EXPECT_TRUE(shown);
    EXPECT_FALSE(window->Dialog()->isVisible());
    EXPECT_EQ(window->Dialog()->maximum(), 4);
    EXPECT_EQ(window->Dialog()->value(), 2);
    EXPECT_EQ(window->Dialog()->labelText(), "Copy 2");
}
