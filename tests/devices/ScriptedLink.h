#pragma once
// A device link whose far end is scripted by the test: it records what the
// handler sends, and delivers connection changes and device entries on a
// thread of its own, as the transport does. Fence reads (class 0, object
// 1000) are answered with an error entry after a configurable delay unless
// the test drops them.

#include "devices/DeviceLink.h"
#include "TestWait.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedLink : public DeviceLink {
public:
    struct Sent {
        std::string op; // "read", "ints", "floats", "string"
        int cls, obj;
        std::vector<int> ints;
        std::vector<char> chars;
    };

    ScriptedLink() : thread_([this] { Run(); }) {}
    ~ScriptedLink() override
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    // --- DeviceLink ---
    void Bind(Callbacks callbacks) override
    {
        std::lock_guard<std::mutex> g(lock_);
        cb_ = std::move(callbacks);
    }
    int GetState() const override { return state.load(); }
    int Connect(int, const std::string&, int) override { return -1; }
    int Read(int cls, int obj, bool) override
    {
        if (state != CONNECTED)
            return -1;
        Record({"read", cls, obj, {}, {}});
        if (cls == 0 && obj == 1000) {
            const int n = ++fenceReads;
            if (n != dropFence.load())
                Later(fenceDelayMs.load(), [this] { Deliver([](Callbacks& c) { c.error(0, 1000, 1); }); });
        }
        return 0;
    }
    int WriteInts(int cls, int obj, const std::vector<int>& values, bool) override
    {
        if (loseAtWrite.exchange(false))
            state = LOST;
        if (state != CONNECTED || failWrites)
            return -1;
        Record({"ints", cls, obj, values, {}});
        return 0;
    }
    int WriteFloats(int cls, int obj, const std::vector<float>&, bool) override
    {
        if (state != CONNECTED || failWrites)
            return -1;
        Record({"floats", cls, obj, {}, {}});
        return 0;
    }
    int WriteString(int cls, int obj, const std::vector<char>& text, bool) override
    {
        if (state != CONNECTED || failWrites)
            return -1;
        Record({"string", cls, obj, {}, text});
        return 0;
    }
    int Stop(bool) override
    {
        ++stops;
        return stopResult.load();
    }
    int Reconnect() override
    {
        ++reconnects;
        return reconnectResult.load();
    }
    void Kill() override { killed = true; }
    void MoveTo(const std::string& host) override { movedTo = host; }
    int Flush() override { return state != CONNECTED ? -1 : 0; }
    std::string Host() const override { return "127.0.0.1"; }

    // --- the scripted far end (deliveries run on the link's thread) ---
    void GoOnline()
    {
        state = CONNECTED;
        Later(0, [this] { Deliver([](Callbacks& c) { c.conChange(CON_CONNECTED); }); });
    }
    void Lose()
    {
        state = LOST;
        Later(0, [this] { Deliver([](Callbacks& c) { c.conChange(CON_LOST); }); });
    }
    // The writes the lost link never sent, handed back as the transport does.
    void HandBack(std::vector<ASPEntryCopy> writes)
    {
        Later(0, [this, writes] {
            Deliver([&](Callbacks& c) {
                if (c.unsent)
                    c.unsent(writes);
            });
        });
    }
    void ConChange(int mode)
    {
        Later(0, [this, mode] { Deliver([mode](Callbacks& c) { c.conChange(mode); }); });
    }
    void PushInts(int cls, int obj, std::vector<int> v)
    {
        Later(0, [this, cls, obj, v] { Deliver([&](Callbacks& c) { c.i32(cls, obj, v); }); });
    }
    void PushError(int cls, int obj, int code)
    {
        Later(0, [this, cls, obj, code] { Deliver([&](Callbacks& c) { c.error(cls, obj, code); }); });
    }
    // Calls the i32 callback directly on the caller's thread (for stress).
    void DeliverInts(int cls, int obj, const std::vector<int>& v)
    {
        Deliver([&](Callbacks& c) { c.i32(cls, obj, v); });
    }
    // True once every delivery queued so far has run.
    bool Idle()
    {
        std::lock_guard<std::mutex> g(lock_);
        return queue_.empty() && !busy_;
    }
    bool WaitIdle(int ms)
    {
        // The GUI thread's posted work stays queued: tests look at what the
        // transport did before it runs.
        return WaitUntil([this] { return Idle(); }, ms, WaitServing::Nothing);
    }

    std::vector<Sent> SentEntries()
    {
        std::lock_guard<std::mutex> g(lock_);
        return sent_;
    }
    std::vector<Sent> Writes()
    {
        std::vector<Sent> w;
        for (auto& s : SentEntries())
            if (s.op != "read")
                w.push_back(s);
        return w;
    }
    void ClearSent()
    {
        std::lock_guard<std::mutex> g(lock_);
        sent_.clear();
    }

    std::atomic<int> state{IDLE};
    std::atomic<bool> failWrites{false};
    // The link is lost right when the next number write reaches it, which it
    // then refuses (the loss comes between the handler's look and its write).
    std::atomic<bool> loseAtWrite{false};
    std::atomic<int> fenceDelayMs{5};
    std::atomic<int> dropFence{0}; // number of the fence read left unanswered (1-based), 0 none
    std::atomic<int> fenceReads{0};
    std::atomic<int> stopResult{0};
    std::atomic<int> reconnectResult{0};
    std::atomic<int> stops{0};
    std::atomic<int> reconnects{0};
    std::atomic<bool> killed{false};
    std::string movedTo; // the address of the last MoveTo (GUI thread only)

private:
    struct Job {
        std::chrono::steady_clock::time_point due;
        std::function<void()> fn;
    };

    void Record(Sent s)
    {
        std::lock_guard<std::mutex> g(lock_);
        sent_.push_back(std::move(s));
    }
    void Deliver(const std::function<void(Callbacks&)>& f)
    {
        Callbacks cb;
        {
            std::lock_guard<std::mutex> g(lock_);
            cb = cb_;
        }
        if (cb.conChange)
            f(cb);
    }
    void Later(int ms, std::function<void()> fn)
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            queue_.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), std::move(fn)});
        }
        wake_.notify_all();
    }
    void Run()
    {
        std::unique_lock<std::mutex> g(lock_);
        for (;;) {
            if (quit_)
                return;
            if (queue_.empty()) {
                wake_.wait(g);
                continue;
            }
            // Deliveries keep their order, as one link's entries do.
            auto due = queue_.front().due;
            if (std::chrono::steady_clock::now() < due) {
                wake_.wait_until(g, due);
                continue;
            }
            auto fn = std::move(queue_.front().fn);
            queue_.pop_front();
            busy_ = true;
            g.unlock();
            fn();
            g.lock();
            busy_ = false;
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool busy_ = false;
    bool quit_ = false;
    Callbacks cb_;
    std::vector<Sent> sent_;
    std::thread thread_;
};
