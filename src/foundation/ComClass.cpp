#include "foundation/ComClass.h"

#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/SocketConnector.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <thread>

namespace {

// The links whose owner is being called on this thread, with that owner,
// innermost last. A thread that waits for calls to end must not wait for its
// own.
struct Delivering {
    const void* link;
    const void* owner;
};
thread_local std::vector<Delivering> tl_delivering;

// The link whose read this thread is parsing, entered once for all the
// read's entries (ComClass::Link::OnRead); null outside one.
thread_local const void* tl_rxBatch = nullptr;

int CountHere(const void* link)
{
    return int(std::count_if(tl_delivering.begin(), tl_delivering.end(),
                             [link](const Delivering& d) { return d.link == link; }));
}

int CountOwnerHere(const void* owner)
{
    return int(std::count_if(tl_delivering.begin(), tl_delivering.end(),
                             [owner](const Delivering& d) { return d.owner == owner; }));
}

template <class F> void Guarded(const char* where, F&& f)
{
    // An owner's exception must not end a completion worker.
    try {
        f();
    } catch (const std::exception& e) {
        LogAt(LOG_WARNING, std::string(where) + ": ERROR callback threw: " + e.what());
    } catch (...) {
        LogAt(LOG_WARNING, std::string(where) + ": ERROR callback threw");
    }
}

} // namespace

// One live link: everything PickConnection moves from one wrapper to another.
struct ComClass::Link : std::enable_shared_from_this<ComClass::Link> {
    Link(IOCPPool& p, Timer& t, PacketBuilder<ASPPacket>::TickSource tk) : pool(p), timer(t), tick(std::move(tk)) {}
    ~Link();

    // --- the gate between the transport and the owner -----------------------
    // The owner, or nullptr once the link is being taken down. A call that
    // returns an owner must be followed by Leave.
    ComClass* Enter();
    void Leave();
    // Waits until no call is inside (other than this thread's own), and holds
    // new calls back until EndSwitch.
    void BeginSwitch();
    void EndSwitch(ComClass* newOwner);
    // No call reaches the owner any more once this returns.
    void Detach()
    {
        BeginSwitch();
        EndSwitch(nullptr);
    }
    bool DeliveringHere() const { return CountHere(this) > 0; }
    static Link* Current()
    {
        return tl_delivering.empty() ? nullptr : static_cast<Link*>(const_cast<void*>(tl_delivering.back().link));
    }

    // --- transport notifications ---------------------------------------------
    void OnConnected(Connection& c);
    void OnDisconnected(Connection& c);
    void OnRead(Connection& c, BufferStream& in);
    void ForwardPacket(PacketBuilder<ASPPacket>& pb, const ASPPacket& e);
    void EndLink(bool silent);
    // The link left the connected state: its batch is taken out unsent and
    // kept for the owner, who hears of it with the loss.
    void KeepUnsent();
    void PostCleanup();
    void CallConChange(_CON_CHANGE mode);

    bool HasBuilder() const { return builder.load() != nullptr; }
    bool HasPendingIO()
    {
        Connection* c = connector ? connector->GetConnection() : nullptr;
        return c && c->HasPendingIO();
    }

    // Serial of the link and the registry values that wait for it; touched on
    // the receiving thread only (one read at a time).
    void NoteSerial(ComClass& owner, std::uint32_t s);
    void FileSerialValue(ComClass& owner, int cls, int obj, const std::vector<int>& values);

    IOCPPool& pool;
    Timer& timer;
    PacketBuilder<ASPPacket>::TickSource tick;

    // One Reconnect of the link at a time. (Connect needs no such lock: the
    // link it connects is its own until it returns, and it holds a reference.)
    std::mutex connectLock;
    std::unique_ptr<SocketConnector> connector; // set before the link is shared, gone in the destructor

    // Made at the link's first connection and kept until the link goes; a
    // later connection restarts it. Set once, so writers find it without a
    // lock (the owner's lock keeps the link, and so the builder, alive).
    std::unique_ptr<PacketBuilder<ASPPacket>> ownBuilder;
    std::atomic<PacketBuilder<ASPPacket>*> builder{nullptr};

    // One receive at a time, and the builder and receive buffer are not
    // replaced while one runs.
    std::mutex rxLock;
    std::atomic<std::thread::id> rxOwner{}; // the thread that holds rxLock in OnRead
    std::size_t parsePos = 0;
    // The owner entered for all entries of the read being parsed; null when
    // the gate gave none. Touched by the receiving thread only.
    ComClass* batchOwner = nullptr;
    std::vector<int> rxInts;
    std::vector<float> rxFloats;
    std::vector<char> rxChars;

    std::atomic<int> state{ST_CONNECTING};
    // Set when the owner was told of a connection, cleared when it was told of
    // its loss: an orderly stop whose disconnect callback lost the race with
    // the clean-up still tells the owner the link is gone.
    std::atomic<bool> announced{false};
    std::atomic<int> nFloats{0}, nInts{0}, nBytes{0}, nAcks{0}, nErrors{0};
    std::atomic<bool> hasSerial{false};
    std::atomic<std::uint32_t> serial{0};
    struct PendingValue {
        int cls, obj;
        std::vector<std::uint32_t> values;
    };
    std::vector<PendingValue> pendingSerialValues;
    // The writes KeepUnsent took, until the loss is reported.
    std::mutex unsentLock;
    std::vector<ASPEntryCopy> unsent;

    std::mutex gateLock;
    std::condition_variable gateCv;
    ComClass* owner = nullptr;
    int active = 0;
    bool switching = false;
};

ComClass::Link::~Link()
{
    Detach();
    std::lock_guard<std::mutex> connecting(connectLock);
    if (connector) {
        // Orderly: writes already started may still leave.
        connector->Disconnect();
        // Every completion of the link has been handled after this, so
        // nothing reads from the builder or the receive buffer any more.
        connector->Shutdown();
    }
    // The builder writes into the connection: it goes first.
    builder = nullptr;
    ownBuilder.reset();
    connector.reset();
}

ComClass* ComClass::Link::Enter()
{
    std::unique_lock<std::mutex> g(gateLock);
    const int mine = CountHere(this);
    // A call nested in one of this thread's own calls is let through, or a
    // waiting switch would wait for this thread and this thread for it.
    gateCv.wait(g, [&] { return !switching || mine > 0; });
    if (!owner)
        return nullptr;
    active++;
    // Counted in the owner too: a link taken away from the owner (killed
    // from inside this very call) no longer tells the owner's destructor that
    // the call is still running in the owner's code.
    owner->inCalls_++;
    tl_delivering.push_back({this, owner});
    return owner;
}

void ComClass::Link::Leave()
{
    std::lock_guard<std::mutex> g(gateLock);
    active--;
    auto it = std::find_if(tl_delivering.rbegin(), tl_delivering.rend(),
                           [this](const Delivering& d) { return d.link == this; });
    if (it != tl_delivering.rend()) {
        ComClass* o = static_cast<ComClass*>(const_cast<void*>(it->owner));
        tl_delivering.erase(std::next(it).base());
        o->inCalls_--; // the last touch of the owner
    }
    gateCv.notify_all();
}

void ComClass::Link::BeginSwitch()
{
    std::unique_lock<std::mutex> g(gateLock);
    gateCv.wait(g, [&] { return !switching; });
    switching = true;
    const int mine = CountHere(this);
    gateCv.wait(g, [&] { return active <= mine; });
}

void ComClass::Link::EndSwitch(ComClass* newOwner)
{
    {
        std::lock_guard<std::mutex> g(gateLock);
        owner = newOwner;
        switching = false;
    }
    gateCv.notify_all();
}

void ComClass::Link::CallConChange(_CON_CHANGE mode)
{
    ComClass* o = Enter();
    if (!o)
        return;
    if (mode == CON_LOST) {
        std::vector<ASPEntryCopy> writes;
        {
            std::lock_guard<std::mutex> g(unsentLock);
            writes.swap(unsent);
        }
        if (!writes.empty() && !o->packetsReleased_ && o->WhenUnsent)
            Guarded("ComClass::WhenUnsent", [&] { o->WhenUnsent(writes); });
    }
    if (!o->conChangeReleased_ && o->WhenConChange)
        Guarded("ComClass::WhenConChange", [&] { o->WhenConChange(mode); });
    Leave();
}

void ComClass::Link::OnConnected(Connection& c)
{
    PacketBuilder<ASPPacket>* pb = builder.load();
    {
        std::lock_guard<std::mutex> rx(rxLock);
        if (pb) {
            // The link connected again: its builder starts over, and the
            // bytes it left unsent belong to a connection that no longer
            // exists.
            pb->Restart();
        } else {
            c.Seek(0);
            c.SetSize(0);
            ownBuilder = std::make_unique<PacketBuilder<ASPPacket>>(c, timer, tick);
            ownBuilder->WhenPacket = [this](PacketBuilder<ASPPacket>& b, const ASPPacket& e) { ForwardPacket(b, e); };
            pb = ownBuilder.get();
            builder.store(pb);
        }
        c.SetDestination(std::make_unique<BufferStream>());
        parsePos = 0;
        c.WhenRead = [this](Connection& conn, BufferStream& in, int) { OnRead(conn, in); };
    }
    c.StartRead();
    pb->SetKeepAlive(true);
    // A link stopped while it was connecting is not announced.
    int s = state.load();
    while (s == ST_CONNECTING || s == ST_LOST) {
        if (state.compare_exchange_weak(s, ST_CONNECTED)) {
            announced = true;
            CallConChange(CON_CONNECTED);
            return;
        }
    }
}

void ComClass::Link::OnDisconnected(Connection&)
{
    int s = ST_CONNECTED;
    if (state.compare_exchange_strong(s, ST_LOST)) {
        // Before the keep-alive is switched off, which would flush the batch
        // onto the broken socket.
        KeepUnsent();
        // Keep-alives on a broken socket would only report the loss again
        // every second and at last drop the link behind the owner's back;
        // the owner decides when to reconnect.
        if (PacketBuilder<ASPPacket>* pb = builder.load())
            pb->SetKeepAlive(false);
    }
    announced = false;
    CallConChange(CON_LOST);
}

void ComClass::Link::OnRead(Connection& c, BufferStream& in)
{
    std::lock_guard<std::mutex> rx(rxLock);
    rxOwner = std::this_thread::get_id();
    PacketBuilder<ASPPacket>* pb = builder.load(); // restarted only under rxLock
    if (pb) {
        // One pass through the gate for all entries of the read, not one per
        // entry: a bulk read brings hundreds of entries per read. A switch
        // asked for meanwhile by another thread waits for the read's end.
        batchOwner = Enter();
        const void* outer = tl_rxBatch;
        tl_rxBatch = this;
        const bool loading = in.IsLoading();
        pb->ParseReceived(in, parsePos, REWIND_AT);
        if (loading)
            in.SetLoading();
        tl_rxBatch = outer;
        if (batchOwner) {
            batchOwner = nullptr;
            Leave();
        }
    } else {
        in.SetSize(in.GetPos());
    }
    rxOwner = std::thread::id();
    c.StartRead();
}

void ComClass::Link::ForwardPacket(PacketBuilder<ASPPacket>& pb, const ASPPacket& e)
{
    if (state.load() != ST_CONNECTED)
        return;
    if (e.GetClass() == 0 && e.GetObject() == 0 && e.GetCount() == 0) {
        // The builder's signal of a silent link, or the device asking to end it.
        EndLink(pb.IsLost());
        return;
    }
    if (tl_rxBatch == this && batchOwner && owner == batchOwner) {
        // Inside the read's own pass through the gate. While it is inside,
        // only this thread can change the owner (a switch waits for the
        // calls inside, other than the switching thread's own), so the
        // owner is read without the gate's lock; once a callback handed the
        // link on or let it go, the entries take the gate one by one.
        if (!batchOwner->packetsReleased_ && batchOwner->PacketHandler)
            Guarded("ComClass::PacketHandler", [&] { batchOwner->PacketHandler(pb, e); });
        return;
    }
    ComClass* o = Enter();
    if (!o)
        return;
    if (!o->packetsReleased_ && o->PacketHandler)
        Guarded("ComClass::PacketHandler", [&] { o->PacketHandler(pb, e); });
    Leave();
}

void ComClass::Link::EndLink(bool silent)
{
    int s = state.load();
    do {
        if (s == ST_IDLE || s == ST_STOPPING)
            return;
    } while (!state.compare_exchange_weak(s, ST_STOPPING));
    if (s == ST_CONNECTED)
        KeepUnsent();
    // Nothing drains to a device that no longer answers: close at once. The
    // disconnect notification reports the loss to the owner.
    if (silent)
        connector->Abort();
    else
        connector->Disconnect();
    PostCleanup();
}

void ComClass::Link::KeepUnsent()
{
    PacketBuilder<ASPPacket>* pb = builder.load();
    if (!pb)
        return;
    // Reads are asked again when the link is back; only writes carry what
    // the owner wanted the device to hold.
    std::vector<ASPEntryCopy> taken = pb->Close();
    std::lock_guard<std::mutex> g(unsentLock);
    for (ASPEntryCopy& e : taken)
        if (e.Entry().GetCommand() == ASP_CMD_WRITE)
            unsent.push_back(std::move(e));
}

void ComClass::Link::PostCleanup()
{
    std::weak_ptr<Link> w = weak_from_this();
    PostToGui([w] { ComClass::Cleanup(w); });
}

void ComClass::Link::NoteSerial(ComClass& o, std::uint32_t s)
{
    serial = s;
    hasSerial = true;
    std::vector<PendingValue> waiting;
    waiting.swap(pendingSerialValues);
    for (PendingValue& p : waiting)
        if (o.WhenSerialValue)
            Guarded("ComClass::WhenSerialValue", [&] { o.WhenSerialValue(s, p.cls, p.obj, p.values); });
}

void ComClass::Link::FileSerialValue(ComClass& o, int cls, int obj, const std::vector<int>& values)
{
    std::vector<std::uint32_t> copy(values.begin(), values.end());
    if (!hasSerial) {
        // Filed under no serial or another device's, it would be found for
        // the wrong device; it waits for this device's own (at most one
        // record per object, the newest).
        for (PendingValue& p : pendingSerialValues)
            if (p.cls == cls && p.obj == obj) {
                p.values = std::move(copy);
                return;
            }
        pendingSerialValues.push_back({cls, obj, std::move(copy)});
        return;
    }
    if (o.WhenSerialValue)
        Guarded("ComClass::WhenSerialValue", [&] { o.WhenSerialValue(serial.load(), cls, obj, copy); });
}

// --- ComClass -------------------------------------------------------------------

ComClass::ComClass(IOCPPool& pool, Timer& timer, PacketBuilder<ASPPacket>::TickSource tick)
    : pool_(pool), timer_(timer), tick_(std::move(tick))
{
    PacketHandler = [this](PacketBuilder<ASPPacket>& pb, const ASPPacket& e) { OnPacket(pb, e); };
}

ComClass::~ComClass()
{
    Kill();
    // A call that killed this wrapper from inside itself may still be
    // running in it; its link is parked here once it returns.
    while (inCalls_.load() > CountOwnerHere(this))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    RetireParked();
    WhenConChange = nullptr;
    WhenI32 = nullptr;
    WhenFloat = nullptr;
    WhenChar = nullptr;
    WhenError = nullptr;
    WhenAck = nullptr;
    WhenUnsent = nullptr;
    WhenSerialValue = nullptr;
}

std::shared_ptr<ComClass::Link> ComClass::TakeLink()
{
    std::lock_guard<std::mutex> g(lock_);
    return std::move(link_);
}

void ComClass::Retire(std::shared_ptr<Link> link)
{
    if (!link)
        return;
    link->Detach();
    if (link->DeliveringHere()) {
        // The socket closes now, so the device sees the end at once.
        link->connector->Abort();
        std::lock_guard<std::mutex> g(lock_);
        parked_.push_back(std::move(link));
        return;
    }
    link.reset();
}

void ComClass::RetireParked()
{
    std::vector<std::shared_ptr<Link>> parked;
    {
        std::lock_guard<std::mutex> g(lock_);
        for (auto it = parked_.begin(); it != parked_.end();) {
            if ((*it)->DeliveringHere()) {
                ++it;
            } else {
                parked.push_back(std::move(*it));
                it = parked_.erase(it);
            }
        }
    }
    parked.clear();
}

int ComClass::Connect(int kind, const std::string& host, int port)
{
    RetireParked();
    std::shared_ptr<Link> old;
    std::shared_ptr<Link> link;
    {
        std::lock_guard<std::mutex> g(lock_);
        const int s = link_ ? link_->state.load() : ST_IDLE;
        if (s != ST_IDLE && s != ST_STOPPING)
            return ERR_STATE;
        try {
            link = std::make_shared<Link>(pool_, timer_, tick_);
            link->connector = std::make_unique<SocketConnector>(pool_);
        } catch (const std::exception&) {
            return ERR_NO_CONNECTOR;
        }
        port_ = port;
        host_ = host;
        if (kind != 0)
            return ERR_KIND;
        kind_ = 0;
        Link* l = link.get();
        l->connector->WhenConnect = [l](Connection& c) { l->OnConnected(c); };
        l->connector->WhenDisconnect = [l](Connection& c) { l->OnDisconnected(c); };
        l->owner = this;
        old = std::move(link_);
        link_ = link;
    }
    // A link still stopping is replaced: it goes now, not with its clean-up.
    Retire(std::move(old));
    if (link->connector->Connect(SocketConnector::MakeConnString(host, port)) != 0) {
        link->state = ST_IDLE;
        {
            std::lock_guard<std::mutex> g(lock_);
            if (link_ == link)
                link_.reset();
        }
        Retire(std::move(link));
        return ERR_CONNECT;
    }
    return 0;
}

int ComClass::AddEntry(int head, int cls, int obj, const void* payload, int length, bool flush)
{
    std::lock_guard<std::mutex> g(lock_);
    Link* l = link_.get();
    if (!l || l->state.load() != ST_CONNECTED)
        return -1;
    PacketBuilder<ASPPacket>* pb = l->builder.load();
    if (!pb)
        return -1;
    const int r = pb->AddEntry(head, cls, obj, payload, length, flush);
    return r < 0 ? r : 0;
}

int ComClass::Flush()
{
    std::lock_guard<std::mutex> g(lock_);
    Link* l = link_.get();
    if (!l || l->state.load() != ST_CONNECTED)
        return -1;
    PacketBuilder<ASPPacket>* pb = l->builder.load();
    if (!pb)
        return -1;
    pb->Flush();
    return 0;
}

int ComClass::Read(int cls, int obj, bool flush)
{
    return AddEntry(ASP_HEAD_READ, cls, obj, nullptr, 0, flush);
}

int ComClass::WriteInts(int cls, int obj, const std::vector<int>& values, bool flush)
{
    std::vector<std::uint8_t> bytes(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); i++)
        ASPPutU32(bytes.data() + 4 * i, std::uint32_t(values[i]));
    return AddEntry(ASP_HEAD_WRITE_INTS, cls, obj, bytes.data(), int(bytes.size()), flush);
}

int ComClass::WriteFloats(int cls, int obj, const std::vector<float>& values, bool flush)
{
    std::vector<std::uint8_t> bytes(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); i++) {
        std::uint32_t u;
        std::memcpy(&u, &values[i], 4);
        ASPPutU32(bytes.data() + 4 * i, u);
    }
    return AddEntry(ASP_HEAD_WRITE_FLOATS, cls, obj, bytes.data(), int(bytes.size()), flush);
}

int ComClass::WriteString(int cls, int obj, const std::vector<char>& text, bool flush)
{
    const auto end = std::find(text.begin(), text.end(), '\0');
    const int length = int(end - text.begin());
    return AddEntry(ASP_HEAD_WRITE_BYTES, cls, obj, text.data(), length, flush);
}

int ComClass::WriteI32(int cls, int obj, int value, bool flush)
{
    return WriteInts(cls, obj, std::vector<int>{value}, flush);
}

int ComClass::Stop(bool now)
{
    if (now) {
        Kill();
        return 0;
    }
    std::shared_ptr<Link> l;
    {
        std::lock_guard<std::mutex> g(lock_);
        l = link_;
    }
    if (!l)
        return 0;
    int s = l->state.load();
    do {
        if (s == ST_IDLE || s == ST_STOPPING)
            return 0;
    } while (!l->state.compare_exchange_weak(s, ST_STOPPING));
    if (!l->connector)
        return -1;
    // An orderly stop still delivers what waits in the current batch; only
    // a kill drops it.
    if (PacketBuilder<ASPPacket>* pb = l->builder.load())
        pb->Flush();
    l->connector->Disconnect();
    l->PostCleanup();
    return 1;
}

void ComClass::Kill()
{
    RetireParked();
    std::shared_ptr<Link> l = TakeLink();
    if (!l)
        return;
    // The owner hears nothing more, neither from this link nor from a later one.
    conChangeReleased_ = true;
    packetsReleased_ = true;
    Retire(std::move(l));
}

void ComClass::Cleanup(std::weak_ptr<Link> w)
{
    std::shared_ptr<Link> l = w.lock();
    if (!l || l->state.load() != ST_STOPPING)
        return;
    ComClass* o = l->Enter();
    if (!o)
        return; // already being taken down by its owner
    bool again = false;
    std::shared_ptr<Link> taken;
    {
        std::lock_guard<std::mutex> g(o->lock_);
        // A link on its way to another wrapper, or one whose disconnect is
        // still being delivered, is looked at again later.
        if (o->link_ != l || l->HasPendingIO())
            again = true;
        else
            taken = std::move(o->link_);
    }
    l->Leave();
    if (again) {
        PostToGui([w] { Cleanup(w); });
        return;
    }
    taken.reset();
    l->state = ST_IDLE;
    if (l->announced.exchange(false))
        l->CallConChange(CON_LOST);
    // The GUI thread is none of the link's callbacks: it goes here and now.
    l->Detach();
    l.reset();
}

int ComClass::Reconnect()
{
    std::shared_ptr<Link> l;
    int kind, port;
    std::string host;
    {
        std::lock_guard<std::mutex> g(lock_);
        l = link_;
        kind = kind_;
        port = port_;
        host = host_;
    }
    if (!l)
        return Connect(kind, host, port);
    if (l->state.load() != ST_LOST)
        return -1;
    if (l->DeliveringHere()) {
        // Reconnecting waits for every completion of the old link, this one included.
        LogAt(LOG_WARNING, "ComClass::Reconnect: ERROR called from the link's own callback");
        return -1;
    }
    std::lock_guard<std::mutex> connecting(l->connectLock);
    if (l->state.load() != ST_LOST)
        return -1;
    l->connector->Disconnect();
    // The old link's last completions (its lost notifications) are all
    // handled before the new link can be announced.
    l->connector->Shutdown();
    // The stored address, not the connector's: the device may have moved.
    return l->connector->Connect(SocketConnector::MakeConnString(host, port)) == 0 ? 0 : -1;
}

void ComClass::MoveTo(const std::string& host)
{
    std::lock_guard<std::mutex> g(lock_);
    host_ = host;
}

int ComClass::PickConnection(ComClass& other)
{
    if (&other == this)
        return 0;
    std::shared_ptr<Link> l;
    int kind, port;
    std::string host;
    {
        std::lock_guard<std::mutex> g(other.lock_);
        if (!other.link_ || !other.link_->HasBuilder()) {
            LogAt(LOG_WARNING, "ComClass::PickConnection: ERROR pb is NULL");
            return -1;
        }
        l = std::move(other.link_);
        kind = other.kind_;
        port = other.port_;
        host = other.host_;
    }
    // Calls already on their way to the other wrapper end first; those that
    // come meanwhile wait and then go to this one, in their order.
    l->BeginSwitch();
    std::shared_ptr<Link> old;
    {
        std::lock_guard<std::mutex> g(lock_);
        old = std::move(link_);
        link_ = l;
        kind_ = kind;
        port_ = port;
        host_ = host;
    }
    l->EndSwitch(this);
    Retire(std::move(old));
    return 0;
}

int ComClass::GetState() const
{
    std::lock_guard<std::mutex> g(lock_);
    return link_ ? link_->state.load() : ST_IDLE;
}

ComClass::Counters ComClass::GetCounters() const
{
    std::lock_guard<std::mutex> g(lock_);
    Counters c;
    if (link_) {
        c.floats = link_->nFloats;
        c.ints = link_->nInts;
        c.bytes = link_->nBytes;
        c.acks = link_->nAcks;
        c.errors = link_->nErrors;
    }
    return c;
}

std::uint32_t ComClass::GetSerial() const
{
    std::lock_guard<std::mutex> g(lock_);
    return link_ && link_->hasSerial ? link_->serial.load() : 0;
}

int ComClass::GetKind() const
{
    std::lock_guard<std::mutex> g(lock_);
    return kind_;
}

std::string ComClass::GetHost() const
{
    std::lock_guard<std::mutex> g(lock_);
    return host_;
}

int ComClass::GetPort() const
{
    std::lock_guard<std::mutex> g(lock_);
    return port_;
}

std::size_t ComClass::GetReceiveCapacity() const
{
    std::shared_ptr<Link> l;
    {
        std::lock_guard<std::mutex> g(lock_);
        l = link_;
    }
    if (!l || !l->connector)
        return 0;
    // From a value callback of the link, this thread already holds the receive lock.
    std::unique_lock<std::mutex> rx(l->rxLock, std::defer_lock);
    if (l->rxOwner.load() != std::this_thread::get_id())
        rx.lock();
    Connection* c = l->connector->GetConnection();
    BufferStream* in = c ? c->GetDestination() : nullptr;
    return in ? in->GetCapacity() : 0;
}

void ComClass::OnPacket(PacketBuilder<ASPPacket>&, const ASPPacket& e)
{
    Link* l = Link::Current();
    const int cls = e.GetClass();
    const int obj = e.GetObject();
    switch (e.GetCommand()) {
    case ASP_CMD_WRITE:
    case ASP_CMD_VALUE: {
        const int n = e.GetCount();
        switch (e.GetType()) {
        case ASP_TYPE_FLOAT: {
            if (l)
                l->nFloats++;
            std::vector<float> local;
            std::vector<float>& v = l ? l->rxFloats : local;
            v.resize(std::size_t(n));
            for (int i = 0; i < n; i++)
                v[std::size_t(i)] = e.GetFloat(i);
            if (WhenFloat)
                WhenFloat(cls, obj, v);
            break;
        }
        case ASP_TYPE_INT: {
            if (l)
                l->nInts++;
            std::vector<int> local;
            std::vector<int>& v = l ? l->rxInts : local;
            v.resize(std::size_t(n));
            for (int i = 0; i < n; i++)
                v[std::size_t(i)] = e.GetInt(i);
            if (WhenI32)
                WhenI32(cls, obj, v);
            if (!l || packetsReleased_)
                break; // no link, or the owner killed the wrapper from the callback
            if (cls == 1 && obj == 3 && n >= 1)
                l->NoteSerial(*this, std::uint32_t(v[0]));
            if (cls == 9 && (obj == 220 || obj == 221))
                l->FileSerialValue(*this, cls, obj, v);
            break;
        }
        case ASP_TYPE_BYTE: {
            if (l)
                l->nBytes++;
            std::vector<char> local;
            std::vector<char>& v = l ? l->rxChars : local;
            v.assign(reinterpret_cast<const char*>(e.GetData()), reinterpret_cast<const char*>(e.GetData()) + n);
            if (WhenChar)
                WhenChar(cls, obj, v);
            break;
        }
        default: // 16-bit words and unknown types: nobody takes them
            break;
        }
        break;
    }
    case ASP_CMD_ACK:
        if (l)
            l->nAcks++;
        if (WhenAck)
            WhenAck(cls, obj);
        break;
    case ASP_CMD_ERROR:
    case ASP_CMD_ERROR2:
        if (l)
            l->nErrors++;
        // The code is the first 32-bit word: a shorter payload has none.
        if (e.GetLength() >= 4 && WhenError)
            WhenError(cls, obj, e.GetInt(0));
        break;
    default:
        break;
    }
}
