#include "library/AspLink.h"

#include "foundation/ASPPacket.h"

AspLink::AspLink(IOCPPool& pool) : pool_(pool) {}

AspLink::~AspLink() { Drop(); }

std::string AspLink::Host() const
{
    std::lock_guard<std::mutex> g(lock_);
    return host_;
}

int AspLink::Connect(const std::string& host, int port)
{
    std::unique_lock<std::mutex> g(lock_);
    if (connector_ && connected_)
        return -4;
    if (connector_) {
        // What is left of a link that was stopped or lost goes first.
        g.unlock();
        Drop();
        g.lock();
    }
    host_ = host;
    connector_ = std::make_unique<SocketConnector>(pool_);
    connector_->WhenConnect = [this](Connection& c) { OnConnect(c); };
    connector_->WhenDisconnect = [this](Connection&) { OnDisconnect(); };
    SocketConnector* c = connector_.get();
    live_ = true;
    g.unlock();
    // Blocks for at most the connector's connect time-out; the lock is not
    // held, so a quick connect notification can take it.
    if (c->Connect(SocketConnector::MakeConnString(host, port)) != 0) {
        Drop();
        return -3;
    }
    return 0;
}

void AspLink::OnConnect(Connection& c)
{
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!live_)
            return;
        builder_ = std::make_unique<Builder>(c);
        builder_->WhenPacket = [this](Builder&, const ASPPacket& e) { OnEntry(e); };
        parsed_ = 0;
        c.SetDestination(std::make_unique<BufferStream>());
        c.WhenRead = [this](Connection& conn, BufferStream& in, int) { OnRead(conn, in); };
        builder_->SetKeepAlive(true);
    }
    c.StartRead();
    connected_ = true;
    if (live_ && WhenConChange)
        WhenConChange(CON_CONNECTED);
}

void AspLink::OnRead(Connection& conn, BufferStream& in)
{
    Builder* b;
    {
        std::lock_guard<std::mutex> g(lock_);
        b = builder_.get();
    }
    if (!b || !live_)
        return;
    // Whole frames are consumed; an incomplete one waits for the next read.
    const std::size_t append = in.GetPos();
    in.SetSize(append);
    in.Seek(parsed_);
    in.SetLoading();
    b->Parse(in);
    parsed_ = in.GetPos();
    in.SetStoring();
    in.Seek(append);
    if (parsed_ == append && append > 8192) {
        in.Seek(0);
        in.SetSize(0);
        parsed_ = 0;
    }
    conn.StartRead();
}

void AspLink::OnDisconnect()
{
    const bool was = connected_.exchange(false);
    if (was && live_ && WhenConChange)
        WhenConChange(CON_LOST);
}

void AspLink::OnEntry(const ASPPacket& e)
{
    if (!live_)
        return;
    const int cls = e.GetClass(), obj = e.GetObject(), n = e.GetCount();
    if (cls == 0 && obj == 0 && n == 0) {
        // The builder's sign of a silent link, or the device ending it.
        OnDisconnect();
        return;
    }
    switch (e.GetCommand()) {
    case ASP_CMD_WRITE:
    case ASP_CMD_VALUE:
        if (e.GetType() == ASP_TYPE_INT && WhenI32) {
            std::vector<int> v(std::size_t(n > 0 ? n : 0));
            for (int i = 0; i < n; ++i)
                v[std::size_t(i)] = e.GetInt(i);
            WhenI32(cls, obj, v);
        } else if (e.GetType() == ASP_TYPE_FLOAT && WhenFloat) {
            std::vector<float> v(std::size_t(n > 0 ? n : 0));
            for (int i = 0; i < n; ++i)
                v[std::size_t(i)] = e.GetFloat(i);
            WhenFloat(cls, obj, v);
        } else if (e.GetType() == ASP_TYPE_BYTE && WhenChar) {
            WhenChar(cls, obj, std::vector<char>(e.GetData(), e.GetData() + e.GetLength()));
        }
        break;
    case ASP_CMD_ACK:
        if (WhenAck)
            WhenAck(cls, obj);
        break;
    case ASP_CMD_ERROR:
    case ASP_CMD_ERROR2:
        if (e.GetLength() >= 4 && WhenError)
            WhenError(cls, obj, e.GetInt(0));
        break;
    default:
        break;
    }
}

int AspLink::Add(int head, int cls, int obj, const void* data, int length)
{
    std::lock_guard<std::mutex> g(lock_);
    if (!connected_ || !builder_)
        return -1;
    return builder_->AddEntry(head, cls, obj, data, length, false) == 0 ? 0 : -1;
}

int AspLink::Read(int cls, int obj) { return Add(ASP_HEAD_READ, cls, obj, nullptr, 0); }

int AspLink::WriteInts(int cls, int obj, const std::vector<int>& values)
{
    std::vector<std::uint8_t> payload(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); ++i)
        ASPPutU32(payload.data() + 4 * i, std::uint32_t(values[i]));
    return Add(ASP_HEAD_WRITE_INTS, cls, obj, payload.data(), int(payload.size()));
}

void AspLink::Flush()
{
    std::lock_guard<std::mutex> g(lock_);
    if (connected_ && builder_)
        builder_->Flush();
}

void AspLink::Stop(bool now)
{
    if (now) {
        Drop();
        return;
    }
    SocketConnector* c;
    {
        std::lock_guard<std::mutex> g(lock_);
        c = connector_.get();
    }
    if (c)
        c->Disconnect();
}

void AspLink::Drop()
{
    live_ = false;
    std::unique_ptr<SocketConnector> connector;
    std::unique_ptr<Builder> builder;
    {
        std::lock_guard<std::mutex> g(lock_);
        connector = std::move(connector_);
        builder = std::move(builder_);
        connected_ = false;
    }
    if (!connector)
        return;
    connector->Abort();
    connector->Shutdown();
    builder.reset();
    connector.reset();
}
