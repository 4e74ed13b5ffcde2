// Value changes through the dispatcher and from the device into the model.
//
// 1. Changes per second stored and delivered to 1, 10 and 100 subscribers of
//    one object.
// 2. Latency from a value entry handed to the emulator until the model holds
//    it (the emulator's posted send, loopback, connection wrapper, typed
//    callback, store as a handler does), one value in flight at a time;
//    beside it, measured in the same run, the same one-way trip over a plain
//    socket: the frame's bytes handed to a sending thread, sent over loopback
//    and read whole by a waiting thread, with the clock started and stopped
//    at the same points. The two ways take turns sample by sample.
// Prints its figures; asserts nothing.
#include "dspemu/Emulator.h"
#include "foundation/ASPPacket.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"
#include "model/CDispatchBase.h"
#include "model/CDispatchObject.h"
#include "model/ObjectKey.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace dispatch_bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t DEV = 5;
constexpr int kSamples = 3000;

class Counter : public CDispatchObject0, public CDispatchObject<int> {
public:
    Counter() : CDispatchObject<int>(this) {}
    ~Counter() override { StopDispatch(); }
    void OnDispatch(uint32_t, ObjectT<int>& o, uint32_t) override { sum += o.data.empty() ? 0 : o.data[0]; }
    long long sum = 0;
};

std::unique_ptr<ObjectList> OneObject(uint16_t cls, uint16_t obj)
{
    auto list = std::make_unique<ObjectList>();
    auto o = std::make_unique<ObjectT<int>>(cls, obj);
    o->flags = OF_READABLE | OF_WRITEABLE;
    o->SetMax(1 << 30);
    o->SetMin(-(1 << 30));
    o->data = {0};
    list->AddObject(ObjectKey::Make(cls, obj), std::move(o));
    return list;
}

void Throughput(int subscribers)
{
    CDispatchBase d;
    d.SetObjectList(DEV, OneObject(2, 1));
    std::vector<std::unique_ptr<Counter>> subs;
    for (int i = 0; i < subscribers; i++) {
        subs.push_back(std::make_unique<Counter>());
        subs.back()->SetDispatcher(&d);
        subs.back()->Subscribe(DEV, 2, 1);
    }
    const uint32_t key = ObjectKey::Make(2, 1);
    long long changes = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::milliseconds(700);
    while (Clock::now() < end) {
        for (int i = 0; i < 256; i++) {
            uint32_t k = key;
            d.SetValue<int>(DEV, &k, {int(changes & 0xFFFF) + 1}, 0, nullptr);
            changes++;
        }
    }
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    long long delivered = 0;
    for (auto& c : subs)
        delivered += c->sum > 0;
    std::printf("dispatch: %3d subscriber%s  %10.0f changes/s  %11.0f deliveries/s  (%lld of %d subscribers heard)\n",
                subscribers, subscribers == 1 ? " " : "s", changes / s, changes * double(subscribers) / s, delivered,
                subscribers);
    for (auto& c : subs)
        c->SetDispatcher(nullptr);
}

struct Stats {
    double median = 0, p99 = 0;
};

Stats Summarize(std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    Stats s;
    if (us.empty())
        return s;
    s.median = us[us.size() / 2];
    s.p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    return s;
}

// A device value pushed by the emulator until the model holds it.
class DeviceToModel {
public:
    explicit DeviceToModel(dspemu::EmuDevice& dev) : dev_(dev), c_(pool_)
    {
        d_.SetObjectList(DEV, OneObject(3, 1));
        c_.WhenConChange = [this](ComClass::_CON_CHANGE) { cv_.notify_all(); };
        c_.WhenI32 = [this](int cls, int obj, const std::vector<int>& v) {
            if (cls != 3 || obj != 1 || v.empty())
                return;
            // As a handler stores a received value: the model and the device-wide
            // subscribers, the controls later from the GUI thread.
            uint32_t key = ObjectKey::Make(3, 1);
            d_.SetValue<int>(DEV, &key, v, DF_SKIP_OBJECT | DF_RECEIVED, nullptr);
            std::vector<int> now;
            d_.GetValues<int>(DEV, key, now);
            const auto t = Clock::now();
            std::lock_guard<std::mutex> g(m_);
            held_ = now.empty() ? -1 : now[0];
            heldAt_ = t;
            cv_.notify_all();
        };
        if (c_.Connect(0, "127.0.0.1", dev.Port()) != 0) {
            std::printf("latency: cannot connect to the emulator\n");
            return;
        }
        {
            std::unique_lock<std::mutex> g(m_);
            cv_.wait_for(g, std::chrono::seconds(5), [&] { return c_.GetState() == ComClass::ST_CONNECTED; });
        }
        // The program's side may be up before the emulator took the connection;
        // a value sent before then reaches nobody.
        if (!dev.WaitForConnections(1, 5000)) {
            std::printf("latency: the emulator did not take the connection\n");
            return;
        }
        up_ = true;
    }
    ~DeviceToModel() { c_.Kill(); }

    // Sample i: microseconds from the entry handed to the emulator until the
    // model holds it; false when it did not arrive.
    bool Sample(int i, double& us)
    {
        if (!up_)
            return false;
        ASPFrameWriter w;
        std::uint8_t payload[4];
        ASPPutU32(payload, std::uint32_t(i));
        w.Add(ASP_CMD_VALUE | ASP_TYPE_INT, 3, 1, payload, 4);
        auto frame = w.Finish();
        const auto sent = Clock::now();
        dev_.SendRaw(std::move(frame));
        std::unique_lock<std::mutex> g(m_);
        if (!cv_.wait_for(g, std::chrono::seconds(5), [&] { return held_ == i; }))
            return false;
        us = std::chrono::duration<double, std::micro>(heldAt_ - sent).count();
        return true;
    }

private:
    dspemu::EmuDevice& dev_;
    IOCPPool pool_{4};
    CDispatchBase d_;
    std::mutex m_;
    std::condition_variable cv_;
    int held_ = -1;
    Clock::time_point heldAt_;
    ComClass c_;
    bool up_ = false;
};

// The same trip over a plain loopback socket: the caller hands the frame's
// bytes to a sending thread (as the emulator's send is posted to its
// thread), which sends them; a reader thread waiting in recv takes them
// whole and stamps the time, as the pool worker does for the model.
class RawOneWay {
public:
    explicit RawOneWay(int bytes)
    {
        lfd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        bind(lfd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        listen(lfd_, 1);
        getsockname(lfd_, reinterpret_cast<sockaddr*>(&sa), &len);
        cfd_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(cfd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        connect(cfd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        sfd_ = accept(lfd_, nullptr, nullptr);
        sender_ = std::thread([this, bytes] {
            std::vector<char> out(static_cast<std::size_t>(bytes), 'x');
            for (int done = -1;;) {
                {
                    std::unique_lock<std::mutex> g(m_);
                    cv_.wait(g, [&] { return stop_ || toSend_ != done; });
                    if (stop_)
                        return;
                    done = toSend_;
                }
                send(cfd_, out.data(), out.size(), MSG_NOSIGNAL);
            }
        });
        reader_ = std::thread([this, bytes] {
            std::vector<char> in(static_cast<std::size_t>(bytes));
            for (int i = 0;; ++i) {
                std::size_t got = 0;
                while (got < in.size()) {
                    const ssize_t n = recv(sfd_, in.data() + got, in.size() - got, 0);
                    if (n <= 0)
                        return;
                    got += std::size_t(n);
                }
                const auto t = Clock::now();
                std::lock_guard<std::mutex> g(m_);
                arrived_ = i;
                arrivedAt_ = t;
                cv_.notify_all();
            }
        });
    }
    ~RawOneWay()
    {
        {
            std::lock_guard<std::mutex> g(m_);
            stop_ = true;
            cv_.notify_all();
        }
        sender_.join();
        shutdown(sfd_, SHUT_RDWR);
        reader_.join();
        close(cfd_);
        close(sfd_);
        close(lfd_);
    }

    // Sample i (counted from 0, one after the other): as DeviceToModel::Sample.
    bool Sample(int i, double& us)
    {
        std::unique_lock<std::mutex> g(m_);
        const auto sent = Clock::now();
        toSend_ = i;
        cv_.notify_all();
        if (!cv_.wait_for(g, std::chrono::seconds(5), [&] { return arrived_ == i; }))
            return false;
        us = std::chrono::duration<double, std::micro>(arrivedAt_ - sent).count();
        return true;
    }

private:
    int lfd_ = -1, cfd_ = -1, sfd_ = -1;
    std::mutex m_;
    std::condition_variable cv_;
    int toSend_ = -1, arrived_ = -1; // the sample handed over, the sample read whole
    bool stop_ = false;
    Clock::time_point arrivedAt_;
    std::thread sender_, reader_;
};

} // namespace

int Main(int, char**)
{
    for (int n : {1, 10, 100})
        Throughput(n);

    dspemu::Emulator emu;
    dspemu::EmuDevice* dev = emu.AddDevice("127.0.0.1", 0);
    if (!dev || !emu.Start()) {
        std::printf("emulator: %s\n", emu.Error().c_str());
        return 1;
    }
    const int frameBytes = ASP_MIN_FRAME + ASP_ENTRY_HEAD + 4;
    // The two ways take turns, sample by sample: both meet the same moments
    // of the machine's load, where one run after the other met different ones.
    std::vector<double> modelUs, rawUs;
    {
        DeviceToModel toModel(*dev);
        RawOneWay plain(frameBytes);
        bool modelOk = true, rawOk = true;
        for (int i = 0; i < kSamples && (modelOk || rawOk); i++) {
            double us = 0;
            if (modelOk && (modelOk = toModel.Sample(i, us)))
                modelUs.push_back(us);
            if (rawOk && (rawOk = plain.Sample(i, us)))
                rawUs.push_back(us);
        }
    }
    if (int(modelUs.size()) != kSamples)
        std::printf("latency: only %zu of %d values arrived\n", modelUs.size(), kSamples);
    if (int(rawUs.size()) != kSamples)
        std::printf("latency: only %zu of %d raw frames arrived\n", rawUs.size(), kSamples);
    const Stats model = Summarize(modelUs), raw = Summarize(rawUs);
    std::printf("latency: value entry from the emulator until the model holds it: median %.1f us, p99 %.1f us "
                "(%d samples)\n",
                model.median, model.p99, kSamples);
    std::printf("latency: the same %d bytes one way over a plain loopback socket, through the same hand-offs: "
                "median %.1f us, p99 %.1f us\n",
                frameBytes, raw.median, raw.p99);
    std::printf("latency: device to model %.2fx the plain trip's median (goal: at most 3x)\n",
                raw.median > 0 ? model.median / raw.median : 0.0);
    // What the value passes on its way, beside the plain trip.
    std::printf("latency: the two ways' samples interleaved, one of each in turn; both start when the bytes "
                "are handed to a sending thread and end when a thread "
                "waiting for them has them whole; the model's way adds the emulator's queue, the completion port, "
                "frame parse, typed callback and the store under the dispatcher lock\n");
    emu.Stop();
    return 0;
}

} // namespace dispatch_bench
