// The receive-configuration window: its look, the start of a merge through
// its start timer, the steps, and the close handler's order of work.

#include "app/ReceiveConfigC.h"
#include "foundation/ui/QtGuiThread.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class FakeOwner : public ReceiveConfigOwner {
public:
    QWidget window;
    bool mergerOpen = false;
    bool accept = true;
    std::vector<std::string> calls;
    std::vector<std::pair<std::vector<DeviceInfo>, std::vector<DeviceInfo>>> lists;
    MergeProgress* progress = nullptr;

    QWidget* Window() override { return &window; }
    bool StartMergeJob(std::optional<std::pair<std::vector<DeviceInfo>, std::vector<DeviceInfo>>> l,
                       MergeProgress& p) override
    {
        calls.push_back(l ? "start lists" : "start collect");
        if (l)
            lists.push_back(*l);
        progress = &p;
        return accept;
    }
    bool IsMergerOpen() const override { return mergerOpen; }
    void MergerCloseIfOpen() override { calls.push_back("merger close"); }
    void TakeMouseAgain() override { calls.push_back("mouse"); }
};

DeviceInfo Named(const std::string& name)
{
    DeviceInfo d;
    d.UserName = name;
    return d;
}

class ReceiveConfigCTest : public ::testing::Test {
protected:
    void Serve()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    QtGuiThread gui;
    FakeOwner owner;
};

} // namespace

TEST_F(ReceiveConfigCTest, TheWindowStartsWithItsHeadingAndNoCloseBox)
{
    ReceiveConfigC w;
    EXPECT_EQ(w.windowTitle(), "Device Configuration") << "a title the user reads, not the class name";
    // The given size is the least; the window grows where its result needs a third line.
    EXPECT_EQ(w.size().width(), 380);
    EXPECT_GE(w.size().height(), 200);
    EXPECT_EQ(w.size(), w.size().expandedTo(w.sizeHint()));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(w.title->text(), "Scanning devices and rebuilding groups");
    EXPECT_TRUE(w.title->font().bold());
    EXPECT_EQ(w.ok->text(), "Close");
    EXPECT_EQ(w.GetOwner(), nullptr);
    EXPECT_EQ(w.GetStepTotal(), 1);
    EXPECT_EQ(w.GetStepCounter(), 0);
}

TEST_F(ReceiveConfigCTest, MergeStartsFromTheTimerWithCopiedListsAndACounterFromZero)
{
    ReceiveConfigC w;
    std::vector<DeviceInfo> real{Named("R1"), Named("R2")}, virtuals{Named("V1")};
    for (int round = 0; round < 2; ++round) {
        w.MergeSystem(&owner, real, virtuals);
        real.push_back(Named("later"));
        EXPECT_EQ(w.title->text(), "Merging virtual system with real devices");
        EXPECT_TRUE(w.ok->isHidden());
        EXPECT_EQ(w.GetStepCounter(), 0) << round;
        EXPECT_EQ(w.progress->value(), 0);
        EXPECT_EQ(w.progress->maximum(), 10);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.parentWidget(), &owner.window);
        EXPECT_TRUE(w.IsMouseIgnored());
        // The job starts once the window is open, not inside the call.
        EXPECT_TRUE(owner.calls.empty());
        EXPECT_TRUE(w.IsStartPending());
        Serve();
        ASSERT_EQ(owner.calls, std::vector<std::string>{"start lists"});
        EXPECT_EQ(owner.progress, &w);
        ASSERT_EQ(owner.lists.back().first.size(), static_cast<size_t>(2 + round)) << "copied at the call";
        EXPECT_EQ(owner.lists.back().second[0].UserName, "V1");
        w.SetProgress(0, 4);
        w.StepProgress("one");
        w.StepProgress("two");
        EXPECT_EQ(w.info->text(), "two");
        EXPECT_EQ(w.GetStepCounter(), 2);
        EXPECT_EQ(w.progress->value(), 2);
        EXPECT_EQ(w.progress->maximum(), 4);
        owner.calls.clear();
        w.ShowClose(true);
        EXPECT_FALSE(w.IsMouseIgnored());
        EXPECT_FALSE(w.ok->isHidden());
        EXPECT_EQ(owner.calls, std::vector<std::string>{"mouse"}) << "the merge's end gives the mouse back";
        owner.calls.clear();
        w.CloseHandler();
        Serve();
        owner.calls.clear();
    }
    // Without lists the job collects the devices itself; the owner stays.
    w.MergeSystem(nullptr);
    Serve();
    EXPECT_EQ(owner.calls, std::vector<std::string>{"start collect"});
    EXPECT_EQ(w.GetOwner(), &owner);
}

TEST_F(ReceiveConfigCTest, TheMouseIsIgnoredWhileTheMergeRuns)
{
    ReceiveConfigC w;
    owner.window.show();
    w.MergeSystem(&owner);
    Serve();
    int clicks = 0;
    QObject::connect(w.ok, &QPushButton::clicked, [&] { ++clicks; });
    w.ok->show();
    QTest::mouseClick(w.ok, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    // Refused to close while it runs.
    w.close();
    EXPECT_TRUE(w.isVisible());
    w.ShowClose(true);
    QTest::mouseClick(w.ok, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(ReceiveConfigCTest, CloseHandlerClosesTheMergeDialogFirstThenGivesTheMouseBack)
{
    struct Case {
        bool mergerOpen;
        std::vector<std::string> calls;
    } cases[] = {{true, {"merger close", "mouse"}}, {false, {"mouse"}}};
    for (const Case& c : cases) {
        ReceiveConfigC w;
        w.MergeSystem(&owner);
        Serve();
        w.ShowClose(true);
        owner.calls.clear();
        owner.mergerOpen = c.mergerOpen;
        w.CloseHandler();
        EXPECT_FALSE(w.isVisible());
        // Posted: the owner acts after the window has gone.
        EXPECT_TRUE(owner.calls.empty());
        Serve();
        EXPECT_EQ(owner.calls, c.calls);
    }
}

TEST_F(ReceiveConfigCTest, DestructionStopsThePendingStart)
{
    {
        ReceiveConfigC w;
        w.MergeSystem(&owner);
        ASSERT_TRUE(w.IsStartPending());
    }
    Serve();
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(ReceiveConfigCTest, ARefusedStartLetsTheWindowClose)
{
    owner.accept = false;
    ReceiveConfigC w;
    w.MergeSystem(&owner);
    Serve();
    EXPECT_FALSE(w.IsMouseIgnored());
    EXPECT_FALSE(w.ok->isHidden());
}
