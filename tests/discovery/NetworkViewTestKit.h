#pragma once
// Helpers of the network view's tests: a captured log and a pinger whose
// answers the test sets, which records how many pings run at once.

#include "discovery/Pinger.h"
#include "foundation/Log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Every log line, from any thread, while it lives.
class CapturedLines {
public:
    CapturedLines()
    {
        SetLogSink([this](std::string_view l) {
            std::lock_guard<std::mutex> g(lock_);
            lines_.emplace_back(l);
        });
    }
    ~CapturedLines() { SetLogSink(nullptr); }
    int Count(const std::string& text) const
    {
        std::lock_guard<std::mutex> g(lock_);
        return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                              [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> g(lock_);
        return lines_;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

// The hosts that answer, shared by every pinger the factory builds.
struct FakeHosts {
    struct Host {
        int time = 1;
        std::string mac;
        std::string name = "---";
    };
    std::map<std::string, Host> hosts;
    int pingMs = 0; // how long each ping takes
    std::atomic<int> pings{0};
    std::atomic<int> nameLookups{0};

    PingerFactory Factory()
    {
        return [this] { return std::make_unique<FakePinger>(*this); };
    }

    class FakePinger : public Pinger {
    public:
        explicit FakePinger(FakeHosts& h) : h_(h) {}
        using Pinger::Ping;
        // A host's answer takes pingMs, as a network's would, and a raised
        // stop cuts the wait as the system's helper does.
        int Ping(const std::string& host, const platform::StopSignal& stop) override
        {
            ++h_.pings;
            if (h_.pingMs > 0 && stop.WaitFor(std::chrono::milliseconds(h_.pingMs)))
                return STOPPED;
            if (stop.IsRaised())
                return STOPPED;
            auto it = h_.hosts.find(host);
            return it == h_.hosts.end() ? -1 : it->second.time;
        }
        // As the system's tables: nothing known of a host that is not there.
        std::string GetMac(const std::string& ip) override
        {
            auto it = h_.hosts.find(ip);
            return it == h_.hosts.end() ? std::string() : it->second.mac;
        }
        std::string GetHostName(const std::string& ip) override
        {
            ++h_.nameLookups;
            auto it = h_.hosts.find(ip);
            return it == h_.hosts.end() ? std::string("---") : it->second.name;
        }

    private:
        FakeHosts& h_;
    };
};
