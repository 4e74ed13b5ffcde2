#pragma once
// A link whose device is a script: every write and read is recorded, and the
// script decides the answer, which arrives on a thread of the link's own as a
// real link's callbacks do.

#include "TestWait.h"
#include "devices/DeviceLink.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

struct Sent {
    bool read = false;
    int cls = 0, obj = 0;
    std::vector<int> values;
};

class ScriptedFwLink : public DeviceLink {
public:
    enum Kind { ACK, ERROR, SILENT, DROP, VALUE };
    struct Answer {
        Kind kind = ACK;
        int code = 0;
    };
    // Decides the answer to a write; the default acknowledges everything.
    std::function<Answer(const Sent&)> OnWrite = [](const Sent&) { return Answer{}; };
    // Values answered to reads; other reads get an error entry.
    std::map<std::pair<int, int>, int> Values;
    // Writes from this index on cannot be queued.
    int FailWritesFrom = -1;
    bool RefuseConnect = false;

    ScriptedFwLink() : worker_([this] { Run(); }) {}
    ~ScriptedFwLink() override
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            stop_ = true;
        }
        cv_.notify_all();
        worker_.join();
    }

    void Bind(Callbacks callbacks) override
    {
        std::lock_guard<std::mutex> g(lock_);
        cb_ = std::move(callbacks);
    }
    int GetState() const override
    {
        std::lock_guard<std::mutex> g(lock_);
        return connected_ ? CONNECTED : lost_ ? LOST : IDLE;
    }
    int Connect(int, const std::string& host, int port) override
    {
        if (RefuseConnect)
            return -3;
        {
            std::lock_guard<std::mutex> g(lock_);
            host_ = host;
            port_ = port;
            connected_ = true;
            lost_ = false;
        }
        Post([this] {
            if (cb_.conChange)
                cb_.conChange(CON_CONNECTED);
        });
        return 0;
    }
    int Stop(bool now) override
    {
        std::unique_lock<std::mutex> g(lock_);
        connected_ = false;
        if (!now)
            return 0;
        silenced_ = true;
        // As the real link, a silencing stop returns only once no callback is
        // running: its owner may be on its way out right after it.
        if (std::this_thread::get_id() != worker_.get_id())
            cv_.wait(g, [&] { return !busy_; });
        return 0;
    }
    void Kill() override { Stop(true); }
    int Reconnect() override { return -1; }
    void MoveTo(const std::string&) override {}
    int Flush() override
    {
        std::lock_guard<std::mutex> g(lock_);
        return connected_ ? 0 : -1;
    }
    // The sequence writes ints only; other writes are refused.
    int WriteFloats(int, int, const std::vector<float>&, bool) override { return -1; }
    int WriteString(int, int, const std::vector<char>&, bool) override { return -1; }
    int Read(int cls, int obj, bool) override
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!connected_)
            return -1;
        sent_.push_back({true, cls, obj, {}});
        auto it = Values.find({cls, obj});
        if (it != Values.end())
            PostLocked([this, cls, obj, v = it->second] {
                if (cb_.i32)
                    cb_.i32(cls, obj, {v});
            });
        else
            PostLocked([this, cls, obj] {
                if (cb_.error)
                    cb_.error(cls, obj, 1);
            });
        return 0;
    }
    int WriteInts(int cls, int obj, const std::vector<int>& values, bool) override
    {
        std::unique_lock<std::mutex> g(lock_);
        if (!connected_ || (FailWritesFrom >= 0 && writes_ >= FailWritesFrom))
            return -1;
        writes_++;
        Sent s{false, cls, obj, values};
        sent_.push_back(s);
        g.unlock();
        const Answer a = OnWrite(s);
        g.lock();
        switch (a.kind) {
        case ACK:
            PostLocked([this, cls, obj] {
                if (cb_.ack)
                    cb_.ack(cls, obj);
            });
            break;
        case ERROR:
            PostLocked([this, cls, obj, code = a.code] {
                if (cb_.error)
                    cb_.error(cls, obj, code);
            });
            break;
        case VALUE:
            PostLocked([this, cls, obj, values] {
                if (cb_.i32)
                    cb_.i32(cls, obj, values);
            });
            break;
        case DROP:
            connected_ = false;
            lost_ = true;
            PostLocked([this] {
                if (cb_.conChange)
                    cb_.conChange(CON_LOST);
            });
            break;
        case SILENT:
            break;
        }
        return 0;
    }
    std::string Host() const override
    {
        std::lock_guard<std::mutex> g(lock_);
        return host_;
    }

    std::vector<Sent> SentEntries() const
    {
        std::lock_guard<std::mutex> g(lock_);
        return sent_;
    }
    std::vector<Sent> Writes() const
    {
        std::vector<Sent> w;
        for (const Sent& s : SentEntries())
            if (!s.read)
                w.push_back(s);
        return w;
    }
    int Port() const
    {
        std::lock_guard<std::mutex> g(lock_);
        return port_;
    }
    // Waits until every answer posted so far has been delivered; false when
    // the bound passed first.
    bool Drain()
    {
        std::unique_lock<std::mutex> g(lock_);
        return WaitNotified(cv_, g, [&] { return queue_.empty() && !busy_; });
    }

private:
    void Post(std::function<void()> fn)
    {
        std::lock_guard<std::mutex> g(lock_);
        PostLocked(std::move(fn));
    }
    void PostLocked(std::function<void()> fn)
    {
        queue_.push_back(std::move(fn));
        cv_.notify_all();
    }
    void Run()
    {
        std::unique_lock<std::mutex> g(lock_);
        for (;;) {
            cv_.wait(g, [&] { return stop_ || !queue_.empty(); });
            if (stop_)
                return;
            auto fn = std::move(queue_.front());
            queue_.pop_front();
            const bool silenced = silenced_;
            busy_ = true;
            g.unlock();
            if (!silenced)
                fn();
            g.lock();
            busy_ = false;
            cv_.notify_all();
        }
    }

    mutable std::mutex lock_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    std::vector<Sent> sent_;
    std::string host_;
    int port_ = 0;
    int writes_ = 0;
    Callbacks cb_;
    bool connected_ = false;
    bool lost_ = false;
    bool silenced_ = false;
    bool stop_ = false;
    bool busy_ = false;
    std::thread worker_;
};
