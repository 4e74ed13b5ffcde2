#include "foundation/ui/ProgressWindow.h"
#include "TestEvents.h"
#include "foundation/GuiThread.h"
#include "foundation/ui/QtGuiThread.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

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
    // The close is due about half a second after it arrives.
    EXPECT_TRUE(WaitUntil([&] {
        shown |= window->Dialog()->isVisible();
        return shown && !window->Dialog()->isVisible();
    }));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(window->Dialog()->isVisible());
    EXPECT_EQ(window->Dialog()->maximum(), 4);
    EXPECT_EQ(window->Dialog()->value(), 2);
    EXPECT_EQ(window->Dialog()->labelText(), "Copy 2");
}

TEST(ProgressWindow, ModalWhileOpenAndReportsDoNotRunLaterReportsInsideThem)
{
    QtGuiThread gui;
    auto window = std::make_shared<ProgressWindow>();
    // Nothing shows the window before an operation opens it.
    LetTimePass(200);
    EXPECT_FALSE(window->Dialog()->isVisible());

    window->Open();
    EXPECT_TRUE(window->Dialog()->isVisible());
    EXPECT_EQ(window->Dialog()->windowModality(), Qt::ApplicationModal);

    // Each report runs to its end before the next one starts, even while the
    // window is modal.
    std::vector<int> order;
    PostToGui([&] {
        window->SetPos(1);
        window->Step();
        order.push_back(1);
    });
    PostToGui([&] { order.push_back(2); });
    EXPECT_TRUE(WaitUntil([&] { return order.size() >= 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(window->Dialog()->value(), 2);
    window->Close();
    EXPECT_FALSE(window->Dialog()->isVisible());
}
