#pragma once
// The tests' GUI-thread pump: a ManualGuiPump that the waits of its thread
// (TestWait.h) serve while it lives, so a test waits for a condition as any
// other test does and the pump's posted work runs meanwhile. Its own waits
// for a condition take the run's wait factor; virtual time is left as it is.

#include "foundation/ManualGuiPump.h"

#include "TestWait.h"

#include <functional>

class TestGuiPump : public ManualGuiPump {
public:
    template <class... A> explicit TestGuiPump(A&&... a) : ManualGuiPump(std::forward<A>(a)...)
    {
        previous_ = TestWaitThreadServer();
        TestWaitThreadServer() = &serve_;
    }
    ~TestGuiPump() override
    {
        if (TestWaitThreadServer() == &serve_)
            TestWaitThreadServer() = previous_;
    }
    TestGuiPump(const TestGuiPump&) = delete;
    TestGuiPump& operator=(const TestGuiPump&) = delete;

    // WaitAndRun is left unscaled: tests hand it to the program as the loop of
    // its own pauses (PauseKeepingGuiAlive), whose length is the program's and
    // no bound. Scaled, a 50 ms pacing pause lasted up to 64 times longer under
    // a sanitizer on a loaded machine, and a merge's pauses several minutes.
    // Runs posted work one piece at a time, looking at the condition before
    // each: it stops exactly where the condition first holds.
    bool RunEachUntil(const std::function<bool()>& pred, int timeoutMs = kTestWait)
    {
        return ManualGuiPump::RunEachUntil(pred, TestWaitInt(timeoutMs));
    }

private:
    std::function<void()> serve_ = [this] {
        RunPending();
        ManualGuiPump::WaitAndRun(1);
    };
    std::function<void()>* previous_ = nullptr;
};
