#pragma once
// The tests' GUI-thread pump: a ManualGuiPump whose real-time waits take the
// run's wait factor (TestWait.h), so a bound that holds on an idle machine
// holds under a sanitizer and load too. Virtual time is left as it is.

#include "foundation/ManualGuiPump.h"

#include "TestWait.h"

class TestGuiPump : public ManualGuiPump {
public:
    using ManualGuiPump::ManualGuiPump;

    int WaitAndRun(int timeoutMs) { return ManualGuiPump::WaitAndRun(Scaled(timeoutMs)); }
    bool RunUntil(const std::function<bool()>& pred, int timeoutMs)
    {
        return ManualGuiPump::RunUntil(pred, Scaled(timeoutMs));
    }
    bool RunEachUntil(const std::function<bool()>& pred, int timeoutMs)
    {
        return ManualGuiPump::RunEachUntil(pred, Scaled(timeoutMs));
    }

private:
    static int Scaled(int ms) { return static_cast<int>(TestWaitMs(ms).count()); }
};
