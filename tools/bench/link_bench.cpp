// A bulk "load everything" over loopback: the program reads 10,000 objects
// from the emulator, once through the transport and packet builder alone and
// once the whole way into the model (connection wrapper, typed callbacks,
// dispatcher store as a handler does); the same request bytes sent from a
// plain socket and the same answer bytes read raw, by one thread that never
// blocks and hands nothing over, give the ceiling; the
// dispatcher's store of the same values, without a socket, shows the model's
// share. Prints each path's best and median time against the raw read's;
// asserts nothing.
#include "dspemu/Emulator.h"
#include "foundation/ASPFrameParser.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"
#include "foundation/PacketBuilder.h"
#include "foundation/SocketConnector.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"
#include "model/ObjectT.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <fcntl.h>
#include <cerrno>
#include <sys/socket.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace link_bench {

namespace {

constexpr int kObjects = 10000;
constexpr int kElements = 4; // int32 values per object
constexpr int kClass = 200;
constexpr int kRounds = 41;

using Clock = std::chrono::steady_clock;

// Reads every object through a connector and packet builder, parsing each
// received read as the connection wrapper does.
struct ProgramLink {
    IOCPPool& pool;
    SocketConnector connector{pool};
    std::unique_ptr<PacketBuilder<ASPPacket>> pb;
    std::mutex m;
    std::condition_variable cv;
    bool up = false;
    // Counted without the lock: the bench's bookkeeping is no part of the
    // read, and the waiter is woken under the lock once, at the last entry.
    std::atomic<long long> values{0}, entries{0};
    std::size_t parsed = 0;

    explicit ProgramLink(IOCPPool& p) : pool(p)
    {
        connector.WhenConnect = [this](Connection& c) {
            auto b = std::make_unique<PacketBuilder<ASPPacket>>(c);
            b->WhenPacket = [this](PacketBuilder<ASPPacket>&, const ASPPacket& e) {
                if (e.GetCommand() != ASP_CMD_VALUE)
                    return;
                values += e.GetCount();
                if (++entries == kObjects) {
                    std::lock_guard<std::mutex> g(m);
                    cv.notify_all();
                }
            };
            PacketBuilder<ASPPacket>* raw = b.get();
            c.SetDestination(std::make_unique<BufferStream>());
            c.WhenRead = [this, raw](Connection& conn, BufferStream& in, int) {
                const std::size_t append = in.GetPos();
                in.SetSize(append);
                in.Seek(parsed);
                in.SetLoading();
                raw->Parse(in);
                parsed = in.GetPos();
                in.SetStoring();
                in.Seek(append);
                if (parsed == append && append > 8192) {
                    in.Seek(0);
                    in.SetSize(0);
                    parsed = 0;
                }
                conn.StartRead();
            };
            c.StartRead();
            std::lock_guard<std::mutex> g(m);
            pb = std::move(b);
            up = true;
            cv.notify_all();
        };
    }
    ~ProgramLink()
    {
        connector.Abort();
        connector.Shutdown();
        pb.reset();
    }
};

// Seconds for the program path; fills the number of values received.
double ProgramRun(IOCPPool& pool, int port, long long& values)
{
    ProgramLink link(pool);
    if (link.connector.Connect(SocketConnector::MakeConnString("127.0.0.1", port)) != 0)
        return -1;
    {
        std::unique_lock<std::mutex> g(link.m);
        link.cv.wait(g, [&] { return link.up; });
    }
    const auto t0 = Clock::now();
    for (int i = 0; i < kObjects; i++)
        link.pb->AddEntry(ASP_HEAD_READ, kClass + i / 1000, i % 1000, nullptr, 0, false);
    link.pb->Flush();
    std::unique_lock<std::mutex> g(link.m);
    link.cv.wait(g, [&] { return link.entries == kObjects; });
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    values = link.values;
    return s;
}

constexpr uint32_t kDev = 7;

// The model's list of the read objects.
std::unique_ptr<ObjectList> BulkList()
{
    auto list = std::make_unique<ObjectList>();
    for (int i = 0; i < kObjects; i++) {
        const auto cls = std::uint16_t(kClass + i / 1000), obj = std::uint16_t(i % 1000);
        auto o = std::make_unique<ObjectT<int>>(cls, obj);
        o->flags = OF_READABLE;
        o->SetMax(1 << 30);
        o->SetMin(-(1 << 30));
        o->data.assign(kElements, 0);
        list->AddObject(ObjectKey::Make(cls, obj), std::move(o));
    }
    return list;
}

// Seconds for the whole way into the model: the connection wrapper's reads,
// its typed callback, and the store a handler makes of a received value.
double ModelRun(IOCPPool& pool, int port, CDispatchBase& model, long long& values)
{
    std::mutex m;
    std::condition_variable cv;
    // As in ProgramLink: counted without the lock.
    std::atomic<long long> entries{0}, got{0};
    bool up = false;
    ComClass c(pool);
    c.WhenConChange = [&](ComClass::_CON_CHANGE change) {
        std::lock_guard<std::mutex> g(m);
        up = change == ComClass::CON_CONNECTED;
        cv.notify_all();
    };
    c.WhenI32 = [&](int cls, int obj, const std::vector<int>& v) {
        const uint32_t key = ObjectKey::Make(std::uint16_t(cls), std::uint16_t(obj));
        model.SetValue<int>(kDev, &key, v, DF_SKIP_OBJECT | DF_RECEIVED, nullptr);
        got += static_cast<long long>(v.size());
        if (++entries == kObjects) {
            std::lock_guard<std::mutex> g(m);
            cv.notify_all();
        }
    };
    if (c.Connect(0, "127.0.0.1", port) != 0)
        return -1;
    {
        std::unique_lock<std::mutex> g(m);
        if (!cv.wait_for(g, std::chrono::seconds(5), [&] { return up; }))
            return -1;
    }
    const auto t0 = Clock::now();
    for (int i = 0; i < kObjects; i++)
        c.Read(kClass + i / 1000, i % 1000, false);
    c.Flush();
    std::unique_lock<std::mutex> g(m);
    const bool all = cv.wait_for(g, std::chrono::seconds(10), [&] { return entries == kObjects; });
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    g.unlock();
    c.Kill();
    values = got;
    return all ? s : -1;
}

// The same requests from a plain socket, the answers read raw until all
// arrived: one answer frame per request frame, one value entry per read.
double RawRun(int port, long long& bytes)
{
    std::vector<std::uint8_t> requests;
    ASPFrameWriter w;
    int open = ASP_FRAME_HEAD;
    for (int i = 0; i < kObjects; i++) {
        w.Add(ASP_HEAD_READ, kClass + i / 1000, i % 1000);
        open += ASP_ENTRY_HEAD;
        // The builder sends a frame as soon as it holds more than 1400 bytes.
        if (open > 1400) {
            auto f = w.Finish();
            requests.insert(requests.end(), f.begin(), f.end());
            open = ASP_FRAME_HEAD;
        }
    }
    auto f = w.Finish();
    requests.insert(requests.end(), f.begin(), f.end());
    long long frames = 0;
    ASPFrameParser p;
    p.Parse(requests.data(), requests.size(), [&](const std::uint8_t*, int) { frames++; });
    bytes = frames * ASP_MIN_FRAME + static_cast<long long>(kObjects) * (ASP_ENTRY_HEAD + 4 * kElements);

    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The program's socket options (its send buffer), so both ways meet the
    // same pacing of the requests.
    int sndbuf = SocketConnector::SEND_BUFFER;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(std::uint16_t(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
        return -1;
    // One thread sends and reads, never blocking, as fast as the socket
    // lets it: no hand-off to another thread (a sender thread woken on a
    // loaded machine made this bound slower than the paths it bounds), the
    // requests going out while the answers come in, read in large portions.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::vector<std::uint8_t> buf(1 << 16);
    const auto t0 = Clock::now();
    std::size_t sent = 0;
    long long got = 0;
    bool failed = false;
    while (got < bytes && !failed) {
        pollfd p{fd, static_cast<short>(POLLIN | (sent < requests.size() ? POLLOUT : 0)), 0};
        if (poll(&p, 1, 10000) <= 0)
            break;
        if ((p.revents & POLLOUT) && sent < requests.size()) {
            const ssize_t n = send(fd, requests.data() + sent, requests.size() - sent, MSG_NOSIGNAL);
            if (n > 0)
                sent += std::size_t(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                failed = true;
        }
        if (p.revents & (POLLIN | POLLHUP | POLLERR))
            for (;;) {
                const ssize_t n = recv(fd, buf.data(), buf.size(), 0);
                if (n > 0) {
                    got += n;
                    continue;
                }
                failed = n == 0 || (errno != EAGAIN && errno != EINTR);
                break;
            }
    }
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    close(fd);
    return got == bytes ? s : -1;
}

// Seconds for the store alone: every object's values handed to the
// dispatcher in the order a bulk read answers them, as the typed callback
// hands them over.
double StoreRun(CDispatchBase& model, int round)
{
    std::vector<int> v(kElements);
    const auto t0 = Clock::now();
    for (int i = 0; i < kObjects; i++) {
        const uint32_t key = ObjectKey::Make(std::uint16_t(kClass + i / 1000), std::uint16_t(i % 1000));
        v[0] = round + i;
        model.SetValue<int>(kDev, &key, v, DF_SKIP_OBJECT | DF_RECEIVED, nullptr);
    }
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct Spread {
    std::size_t n = 0;
    double best = 0, median = 0;
};

Spread SpreadOf(std::vector<double> v)
{
    Spread s;
    s.n = v.size();
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    s.best = v.front();
    s.median = v[v.size() / 2];
    return s;
}

} // namespace

int Main(int, char**)
{
    dspemu::Emulator emu;
    dspemu::EmuDevice* dev = emu.AddDevice("127.0.0.1", 0);
    if (!dev || !emu.Start()) {
        std::printf("link_bench: cannot start the emulator: %s\n", emu.Error().c_str());
        return 1;
    }
    for (int i = 0; i < kObjects; i++)
        dev->Objects().Define({kClass + i / 1000, i % 1000, 0x18, kElements, {}});

    IOCPPool pool(4);
    CDispatchBase model;
    model.SetObjectList(kDev, BulkList());
    std::vector<double> program, intoModel, store, raw;
    // Each round's time against the raw read of the same round: rounds
    // follow one another closely, so a pair shares the machine's state, and
    // the median of the pairs is the figure least moved by the machine.
    std::vector<double> programPairs, modelPairs, storePairs;
    long long bytes = 0, values = 0, modelValues = 0;
    // Interleaved, so the paths see the same load, and each run begins with
    // the emulator's record empty, so none pays for the record of another.
    // The best run is the one least disturbed by the machine's other work;
    // the median is the typical one. Loopback runs on this scale spread
    // widely, so both are printed.
    for (int rep = 0; rep < kRounds; rep++) {
        dev->Record().Clear();
        const double s = ProgramRun(pool, dev->Port(), values);
        dev->Record().Clear();
        const double m = ModelRun(pool, dev->Port(), model, modelValues);
        const double st = StoreRun(model, rep);
        dev->Record().Clear();
        const double r = RawRun(dev->Port(), bytes);
        for (auto [t, all, pairs] : {std::tuple{s, &program, &programPairs}, std::tuple{m, &intoModel, &modelPairs},
                                     std::tuple{st, &store, &storePairs}})
            if (t > 0) {
                all->push_back(t);
                if (r > 0)
                    pairs->push_back(t / r);
            }
        if (r > 0)
            raw.push_back(r);
    }
    const Spread p = SpreadOf(program), m = SpreadOf(intoModel), st = SpreadOf(store), r = SpreadOf(raw);
    if (p.n == 0 || m.n == 0 || r.n == 0) {
        std::printf("link_bench: runs failed (program %zu, model %zu, raw %zu of %d)\n", p.n, m.n, r.n, kRounds);
        return 1;
    }
    std::printf("link_bench: %d objects of %d int32 values, %lld answer bytes over loopback, %d rounds\n", kObjects,
                kElements, bytes, kRounds);
    std::printf("  %-21s %9s %9s %14s  %s\n", "", "best", "median", "objects/s",
                "against the raw read: best to best, median of the rounds");
    const auto row = [&](const char* name, const Spread& x, const std::vector<double>& pairs, const char* what) {
        std::printf("  %-21s %6.2f ms %6.2f ms %14.0f  %5.2fx %5.2fx  %s\n", name, x.best * 1e3, x.median * 1e3,
                    kObjects / x.median, x.best / r.best, SpreadOf(pairs).median, what);
    };
    row("connector + builder", p, programPairs, "");
    row("into the model", m, modelPairs, "(wrapper, typed callback, dispatcher store)");
    row("the store alone", st, storePairs, "(dispatcher store of the same values, no socket)");
    row("raw socket read", r, std::vector<double>(r.n, 1.0), "(same bytes, no parsing)");
    std::printf("  values per read: %lld into the builder, %lld into the model\n", values, modelValues);
    std::printf("  bulk read into the model %.2fx the raw read, paired median of the rounds (goal: at most 1.5x)\n",
                SpreadOf(modelPairs).median);
    return 0;
}

} // namespace link_bench
