#include "foundation/ProgressReporter.h"
#include "foundation/Log.h"
#include "foundation/ManualGuiPump.h"
#include "TestGuiPump.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

// Records what reached the window, checking it is always the GUI thread.
class RecordingSink : public ProgressSink {
public:
    void Open() override { Add("open"); }
    void Close() override { Add("close"); }
    void SetText(const std::string& t) override { Add("text " + t); }
    void SetTotal(int t) override { Add("total " + std::to_string(t)); }
    void SetPos(int p) override { Add("pos " + std::to_string(p)); }
    void Step() override { Add("step"); }

    std::vector<std::string> calls;
    bool offGui = false;

private:
    void Add(std::string s)
    {
        offGui |= !IsGuiThread();
        calls.push_back(std::move(s));
    }
};

using Calls = std::vector<std::string>;

} // namespace

TEST(ProgressReporter, OnTheGuiThreadItActsAtOnce)
{
    TestGuiPump pump;
    auto sink = std::make_shared<RecordingSink>();
    ProgressReporter p(sink);
    p.ShowProgressPercent("Loading");
    EXPECT_TRUE(p.IsProgressOpen());
    p.SetProgress(5, 10, "");
    p.StepProgress("next");
    p.CloseProgress();
    EXPECT_FALSE(p.IsProgressOpen());
    EXPECT_EQ(sink->calls,
              (Calls{"pos 0", "total 99", "text Loading", "open", "pos 5", "total 10", "text next", "step", "close"}));
}

TEST(ProgressReporter, WorkerReportsArriveInOrderWithTheCloseLastAndDelayed)
{
    TestGuiPump pump;
    auto sink = std::make_shared<RecordingSink>();
    ProgressReporter p(sink);
    std::thread worker([&] {
        p.ShowProgress(3, "Copy");
        for (int i = 0; i < 3; ++i)
            p.StepProgress("file " + std::to_string(i));
        p.CloseProgress();
    });
    worker.join();
    EXPECT_TRUE(sink->calls.empty()); // nothing ran on the worker
    pump.RunPending();
    const Calls before = {"pos 0", "total 3",     "text Copy", "open",        "text file 0",
                          "step",  "text file 1", "step",      "text file 2", "step"};
    EXPECT_EQ(sink->calls, before);
    pump.AdvanceTime(ProgressReporter::CLOSE_DELAY_MS - 1);
    EXPECT_EQ(sink->calls, before);
    pump.AdvanceTime(1);
    EXPECT_EQ(sink->calls.back(), "close");
    EXPECT_EQ(sink->calls.size(), before.size() + 1);
    EXPECT_FALSE(sink->offGui);
}

TEST(ProgressReporter, ReportsAfterTheWindowIsGoneAreDropped)
{
    TestGuiPump pump;
    auto sink = std::make_shared<RecordingSink>();
    ProgressReporter p(sink);
    std::thread([&] { p.StepProgress("late"); }).join();
    sink.reset();
    EXPECT_EQ(pump.RunPending(), 1); // runs without touching a destroyed window
}

TEST(CheckMainThread, LogsOnlyOffTheGuiThread)
{
    TestGuiPump pump;
    std::vector<std::string> lines;
    std::mutex m;
    SetLogSink([&](std::string_view l) {
        std::lock_guard<std::mutex> g(m);
        lines.emplace_back(l);
    });
    CheckMainThread("OnGui");
    std::thread([] { CheckMainThread("Orvilla3::Refresh"); }).join();
    SetLogSink(nullptr);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"CheckMainThread: ERROR not main Thread in Function=Orvilla3::Refresh"}));
}
