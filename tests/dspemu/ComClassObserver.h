#pragma once
// Binds every callback of a connection wrapper and records what it hears, in
// order, for the tests of the wrapper against the emulator.

#include "foundation/ComClass.h"
#include "TestWait.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct HeardCall {
    std::string what; // "con", "i32", "float", "char", "ack", "error"
    int cls = 0, obj = 0;
    std::vector<int> ints;
    std::vector<float> floats;
    std::string chars;
    int code = 0; // error code, or the connection-change mode
};

class ComClassObserver {
public:
    // shared: a recorder several wrappers report to (one stream of calls).
    void Attach(ComClass& c)
    {
        c.WhenConChange = [this](ComClass::_CON_CHANGE m) { Add({"con", 0, 0, {}, {}, {}, int(m)}); };
        c.WhenI32 = [this](int cls, int obj, const std::vector<int>& v) { Add({"i32", cls, obj, v, {}, {}, 0}); };
        c.WhenFloat = [this](int cls, int obj, const std::vector<float>& v) { Add({"float", cls, obj, {}, v, {}, 0}); };
        c.WhenChar = [this](int cls, int obj, const std::vector<char>& v) {
            Add({"char", cls, obj, {}, {}, std::string(v.begin(), v.end()), 0});
        };
        c.WhenAck = [this](int cls, int obj) { Add({"ack", cls, obj, {}, {}, {}, 0}); };
        c.WhenError = [this](int cls, int obj, int code) { Add({"error", cls, obj, {}, {}, {}, code}); };
    }

    void Add(HeardCall h)
    {
        std::function<void(const HeardCall&)> hook;
        {
            std::lock_guard<std::mutex> g(lock_);
            calls_.push_back(h);
            hook = onCall;
        }
        if (hook)
            hook(h);
        // After the hook: a waiter whose condition reads what the hook
        // changed must be woken after the change, or it sleeps out its time.
        {
            std::lock_guard<std::mutex> g(lock_);
        }
        changed_.notify_all();
    }
    std::vector<HeardCall> Calls()
    {
        std::lock_guard<std::mutex> g(lock_);
        return calls_;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> g(lock_);
        calls_.clear();
    }
    int Count(const std::string& what)
    {
        std::lock_guard<std::mutex> g(lock_);
        int n = 0;
        for (auto& c : calls_)
            n += c.what == what;
        return n;
    }
    bool WaitFor(const std::function<bool(const std::vector<HeardCall>&)>& pred, int timeoutMs)
    {
        std::unique_lock<std::mutex> g(lock_);
        return WaitNotified(
            changed_, g, [&] { return pred(calls_); }, timeoutMs);
    }
    // Waits until a call matching what/cls/obj has been heard.
    bool WaitHeard(const std::string& what, int cls, int obj, int timeoutMs)
    {
        return WaitFor(
            [&](const std::vector<HeardCall>& calls) {
                for (auto& c : calls)
                    if (c.what == what && c.cls == cls && c.obj == obj)
                        return true;
                return false;
            },
            timeoutMs);
    }
    bool WaitCon(int mode, int count, int timeoutMs)
    {
        return WaitFor(
            [&](const std::vector<HeardCall>& calls) {
                int n = 0;
                for (auto& c : calls)
                    n += c.what == "con" && c.code == mode;
                return n >= count;
            },
            timeoutMs);
    }

    // Called after each call is recorded, on the calling thread, without the
    // lock; waiters are woken after it returns.
    std::function<void(const HeardCall&)> onCall;

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<HeardCall> calls_;
};
