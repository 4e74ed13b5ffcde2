#include "cfgtool/Asp.h"

#include "cfgtool/ConBase.h"
#include "foundation/Log.h"
#include "foundation/NetworkGuard.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cfgtool {

std::uint16_t PacketChecksum(const std::uint8_t* bytes, std::size_t count)
{
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum = static_cast<std::uint16_t>(sum + bytes[i]);
    return static_cast<std::uint16_t>(0u - sum);
}

} // namespace cfgtool

namespace {

void Put16(std::string& s, std::size_t at, unsigned v)
{
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

unsigned Get16(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8);
}

const std::uint8_t* Bytes(const std::string& s)
{
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

} // namespace

Asp::Asp(ConBase* owner) : owner_(owner) {}

Asp::~Asp()
{
    std::lock_guard<std::mutex> g(sockLock_);
    CloseLocked();
}

int Asp::Open(const std::string& address, int port)
{
    in_addr a{};
    if (port <= 0 || port > 65535 || inet_pton(AF_INET, address.c_str(), &a) != 1) {
        LogAt(LOG_WARNING, "Asp::Open: invalid address or port");
        return -1;
    }
    peer_ = a.s_addr;
    peerText_ = address;
    port_ = port;
    return Connect();
}

int Asp::Connect()
{
    if (!NetworkGuard::Allow(peer_, "TCP connect"))
        return -1;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port_));
    sa.sin_addr.s_addr = peer_;
    int r = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (r != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        do
            r = ::poll(&p, 1, kConnectTimeoutMs);
        while (r < 0 && errno == EINTR);
        int err = 0;
        socklen_t len = sizeof err;
        if (r == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
            r = 0;
        else
            r = -1;
    }
    if (r != 0) {
        ::close(fd);
        LogAt(LOG_NOTE, "Asp::Open: connect to " + peerText_ + ":" + std::to_string(port_) + " failed");
        return -1;
    }
    {
        std::lock_guard<std::mutex> g(sockLock_);
        fd_ = fd;
        // A new connection starts a new byte stream: nothing of the old one may
        // be taken as the start of a frame or sent half.
        parserState_ = 0;
        received_.clear();
        frame_.clear();
    }
    idle_ = kIdleTicks;
    keepAlive_ = kKeepAliveTicks;
    return 0;
}

int Asp::Reconnect()
{
    if (IsOpen() || port_ == 0)
        return -1;
    return Connect();
}

void Asp::CloseLocked()
{
    if (fd_ >= 0) {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        fd_ = -1;
    }
}

int Asp::Close()
{
    std::lock_guard<std::mutex> g(sockLock_);
    if (fd_ < 0)
        return -2;
    CloseLocked();
    return 0;
}

bool Asp::IsOpen() const
{
    std::lock_guard<std::mutex> g(sockLock_);
    return fd_ >= 0;
}

int Asp::Socket() const
{
    std::lock_guard<std::mutex> g(sockLock_);
    return fd_;
}

void Asp::GetName(std::string& name) const
{
    name = peerText_;
}

int Asp::QueuedBytes() const
{
    std::lock_guard<std::mutex> g(lock_);
    return queuedBytes_;
}

bool Asp::EncodeEntry(int head, int cls, int obj, const std::uint8_t* payload, int length, std::string& e)
{
    if (length < 0 || length > kMaxPayload - kEntryHead || (length > 0 && payload == nullptr)) {
        // An entry must fit a frame whole; the module would never see the rest.
        LogAt(LOG_WARNING, "Asp::Encode: entry of " + std::to_string(length) + " payload bytes refused");
        return false;
    }
    e.assign(kEntryHead, '\0');
    e[0] = static_cast<char>(head);
    e[1] = static_cast<char>(length & 0xFF);
    e[2] = static_cast<char>((length >> 8) & 0xFF);
    e[3] = static_cast<char>((length >> 16) & 0xFF);
    Put16(e, 8, static_cast<unsigned>(cls) & 0xFFFF);
    Put16(e, 10, static_cast<unsigned>(obj) & 0xFFFF);
    if (length > 0)
        e.append(reinterpret_cast<const char*>(payload), static_cast<std::size_t>(length));
    return true;
}

int Asp::Encode(int head, int cls, int obj, const std::uint8_t* payload, int length)
{
    std::string e;
    if (!EncodeEntry(head, cls, obj, payload, length, e))
        return -1;
    return Queue(Bytes(e), static_cast<int>(e.size()));
}

int Asp::RequestI32All(const std::vector<std::pair<int, int>>& pairs)
{
    std::vector<std::string> entries(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (!EncodeEntry(0x18, pairs[i].first, pairs[i].second, nullptr, 0, entries[i]))
            return -1;
    // One lock for all: the I/O thread builds its frame either before the
    // first or after the last.
    std::lock_guard<std::mutex> g(lock_);
    int total = 0;
    for (std::string& e : entries) {
        total += static_cast<int>(e.size());
        queuedBytes_ += static_cast<int>(e.size());
        sendQueue_.push_back(std::move(e));
    }
    return total;
}

int Asp::Queue(const std::uint8_t* bytes, int length)
{
    std::lock_guard<std::mutex> g(lock_);
    sendQueue_.emplace_back(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    queuedBytes_ += length;
    return length;
}

int Asp::RequestI32(int cls, int obj)
{
    return Encode(0x18, cls, obj, nullptr, 0);
}
int Asp::RequestI8(int cls, int obj)
{
    return Encode(0x08, cls, obj, nullptr, 0);
}
int Asp::RequestF32(int cls, int obj)
{
    return Encode(0x20, cls, obj, nullptr, 0);
}

int Asp::WriteBytes(int cls, int obj, const std::uint8_t* bytes, int count)
{
    return Encode(0x89, cls, obj, bytes, count);
}

int Asp::WriteInts(int cls, int obj, const std::int32_t* words, int count)
{
    if (count < 0 || count > (kMaxPayload - kEntryHead) / 4)
        return Encode(0x99, cls, obj, nullptr, count < 0 ? -1 : count * 4);
    std::string p(static_cast<std::size_t>(count) * 4, '\0');
    for (int i = 0; i < count; ++i) {
        auto v = static_cast<std::uint32_t>(words[i]);
        for (int b = 0; b < 4; ++b)
            p[static_cast<std::size_t>(i) * 4 + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
    }
    return Encode(0x99, cls, obj, Bytes(p), count * 4);
}

int Asp::WriteFloats(int cls, int obj, const float* words, int count)
{
    if (count < 0 || count > (kMaxPayload - kEntryHead) / 4)
        return Encode(0xA1, cls, obj, nullptr, count < 0 ? -1 : count * 4);
    std::string p(static_cast<std::size_t>(count) * 4, '\0');
    for (int i = 0; i < count; ++i) {
        std::uint32_t v;
        std::memcpy(&v, &words[i], 4);
        for (int b = 0; b < 4; ++b)
            p[static_cast<std::size_t>(i) * 4 + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
    }
    return Encode(0xA1, cls, obj, Bytes(p), count * 4);
}

int Asp::WriteRaw(int head, int cls, int obj, const std::uint8_t* bytes, int count)
{
    return Encode(head & 0xFF, cls, obj, bytes, count);
}

bool Asp::PrepareSend()
{
    // The frame buffer belongs to the connection: a reconnect must not meet a half-built frame.
    std::lock_guard<std::mutex> g(sockLock_);
    if (!frame_.empty()) {
        keepAlive_ = kKeepAliveTicks;
        return true;
    }
    if (QueuedBytes() != 0) {
        BuildFrame(false);
        keepAlive_ = kKeepAliveTicks;
        return true;
    }
    if (keepAlive_ <= 0) {
        RequestI32(0, 1);
        BuildFrame(false);
        keepAlive_ = kKeepAliveTicks;
        return true;
    }
    return false;
}

int Asp::BuildFrame(bool force)
{
    std::string payload;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!force && sendQueue_.empty())
            return 0;
        while (!sendQueue_.empty() && payload.size() + sendQueue_.front().size() <= kMaxPayload) {
            payload += sendQueue_.front();
            queuedBytes_ -= static_cast<int>(sendQueue_.front().size());
            sendQueue_.pop_front();
        }
    }
    const std::size_t total = payload.size() + 12;
    frame_.assign(8, '\0');
    frame_[0] = static_cast<char>(0xDA);
    frame_[1] = static_cast<char>(0xFE);
    Put16(frame_, 2, static_cast<unsigned>(total));
    Put16(frame_, 6, cfgtool::PacketChecksum(Bytes(frame_) + 2, 4));
    frame_ += payload;
    frame_.append(4, '\0');
    Put16(frame_, total - 4, cfgtool::PacketChecksum(Bytes(payload), payload.size()));
    frame_[total - 2] = static_cast<char>(0xFE);
    frame_[total - 1] = static_cast<char>(0xDA);
    return static_cast<int>(total);
}

int Asp::SendFrame()
{
    std::lock_guard<std::mutex> g(sockLock_);
    if (fd_ < 0)
        return kNothing;
    std::size_t sent = 0;
    while (sent < frame_.size()) {
        ssize_t n = ::send(fd_, frame_.data() + sent, frame_.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break; // the rest goes out in a later round
        return -1;
    }
    frame_.erase(0, sent);
    return static_cast<int>(sent);
}

int Asp::Receive()
{
    std::lock_guard<std::mutex> g(sockLock_);
    if (fd_ < 0)
        return kNothing;
    std::uint8_t buf[kReadChunk];
    ssize_t n;
    do
        n = ::recv(fd_, buf, sizeof buf, 0);
    while (n < 0 && errno == EINTR);
    if (n == 0)
        return 0;
    if (n < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? kNothing : -1;
    idle_ = kIdleTicks;
    Feed(buf, static_cast<std::size_t>(n));
    return static_cast<int>(n);
}

void Asp::Feed(const std::uint8_t* bytes, std::size_t count)
{
    received_.append(reinterpret_cast<const char*>(bytes), count);
    ParseFrames();
}

void Asp::ParseFrames()
{
    for (;;) {
        if (parserState_ == 0) {
            const std::size_t p = received_.find("\xDA\xFE");
            if (p == std::string::npos) {
                // Keep a lone DA at the end: it may be the first half of a start mark.
                const bool keep = !received_.empty() && static_cast<std::uint8_t>(received_.back()) == 0xDA;
                received_.erase(0, received_.size() - (keep ? 1 : 0));
                return;
            }
            received_.erase(0, p);
            parserState_ = 1;
        }
        if (parserState_ == 1)
            parserState_ = 2;
        if (received_.size() < 4)
            return;
        const std::uint8_t* b = Bytes(received_);
        const std::size_t len = Get16(b + 2);
        if (len < kMinFrame || len > kMaxFrame) {
            LogAt(LOG_NOTE, "Asp::ParseFrames: frame length " + std::to_string(len) + " refused");
            received_.erase(0, 2);
            parserState_ = 0;
            continue;
        }
        if (received_.size() < len)
            return;
        if (b[len - 2] != 0xFE || b[len - 1] != 0xDA) {
            LogAt(LOG_NOTE, "Asp::ParseFrames: bad end mark");
            received_.erase(0, 2);
            parserState_ = 0;
            continue;
        }
        // Delivering may reach the receiver; work on a copy of the frame so the
        // buffer is consistent whatever happens there.
        const std::string frame = received_.substr(0, len);
        received_.erase(0, len);
        parserState_ = 0;
        ParseMessages(Bytes(frame) + 8, len - 12);
    }
}

void Asp::ParseMessages(const std::uint8_t* body, std::size_t n)
{
    // The entries must tile the body exactly; otherwise the peer's lengths
    // would make us read past the frame or deliver a torn entry.
    std::size_t pos = 0;
    while (pos < n) {
        if (n - pos < kEntryHead)
            break;
        const std::size_t t = body[pos + 1] | (body[pos + 2] << 8) | (body[pos + 3] << 16);
        if (t > n - pos - kEntryHead)
            break;
        pos += kEntryHead + t;
    }
    if (pos != n) {
        LogAt(LOG_NOTE, "Asp::ParseMessages: entries do not fit the frame, frame dropped");
        return;
    }
    for (pos = 0; pos < n;) {
        const std::size_t t = body[pos + 1] | (body[pos + 2] << 8) | (body[pos + 3] << 16);
        DeliverMessage(body[pos], static_cast<std::uint16_t>(Get16(body + pos + 8)),
                       static_cast<std::uint16_t>(Get16(body + pos + 10)), body + pos + kEntryHead,
                       static_cast<int>(t));
        pos += kEntryHead + t;
    }
}

int Asp::DeliverMessage(int head, std::uint16_t cls, std::uint16_t obj, const std::uint8_t* payload, int length)
{
    ConEvent ev;
    switch (head & 7) {
    case 0:
        ev.kind = CE_READ;
        break;
    case 1:
        ev.kind = CE_WRITE;
        break;
    case 2:
        ev.kind = CE_VALUE;
        break;
    case 3:
        ev.kind = CE_ACK;
        break;
    case 4:
    case 5:
        ev.kind = CE_ERROR;
        break;
    default:
        return -1;
    }
    switch (head & 0x38) {
    case 0x00:
        ev.type = CT_NONE;
        ev.count = 0;
        break;
    case 0x08:
        ev.type = CT_I8;
        ev.count = length;
        break;
    case 0x10:
        ev.type = CT_I16;
        ev.count = length / 2;
        break;
    case 0x18:
        ev.type = CT_I32;
        ev.count = length / 4;
        break;
    case 0x20:
        ev.type = CT_F32;
        ev.count = length / 4;
        break;
    default:
        return -2;
    }
    ev.device = id;
    ev.cls = cls;
    ev.obj = obj;
    ev.length = length;
    ev.payload.assign(payload, payload + length);
    if (owner_)
        owner_->PostEvent(id, std::move(ev));
    return length;
}

int Asp::OnTick()
{
    if (keepAlive_ > 0)
        --keepAlive_;
    if (idle_ > 0 && --idle_ == 0) {
        LogAt(LOG_NOTE, "Asp::OnTick: idle time-out, closing " + peerText_);
        // Only the call that closed the link reports it, so the receiver sees one closed event.
        return Close() == 0 ? -1 : 0;
    }
    return 0;
}
