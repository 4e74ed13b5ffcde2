#include "ModulePeer.h"

#include "TestWait.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

std::int32_t ModulePeer::Entry::Int(int i) const
{
    std::uint32_t v = 0;
    for (int b = 0; b < 4; ++b)
        v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(payload.at(i * 4 + b))) << (8 * b);
    return static_cast<std::int32_t>(v);
}

ModulePeer::ModulePeer()
{
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::listen(listen_, 4);
    socklen_t len = sizeof sa;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
    thread_ = std::thread([this] { Run(); });
}

ModulePeer::~ModulePeer()
{
    stop_ = true;
    thread_.join();
    if (client_ >= 0)
        ::close(client_);
    ::close(listen_);
}

std::string ModulePeer::IntsPayload(const std::vector<std::int32_t>& words)
{
    std::string p;
    for (auto w : words)
        for (int b = 0; b < 4; ++b)
            p += static_cast<char>((static_cast<std::uint32_t>(w) >> (8 * b)) & 0xFF);
    return p;
}

std::string ModulePeer::EntryBytes(int head, int cls, int obj, const std::string& payload)
{
    const auto t = payload.size();
    std::string e{static_cast<char>(head),
                  static_cast<char>(t & 0xFF),
                  static_cast<char>((t >> 8) & 0xFF),
                  static_cast<char>((t >> 16) & 0xFF),
                  0,
                  0,
                  0,
                  0,
                  static_cast<char>(cls & 0xFF),
                  static_cast<char>(cls >> 8),
                  static_cast<char>(obj & 0xFF),
                  static_cast<char>(obj >> 8)};
    return e + payload;
}

std::string ModulePeer::Frame(const std::string& entries)
{
    const auto total = entries.size() + 12;
    std::string f{static_cast<char>(0xDA),
                  static_cast<char>(0xFE),
                  static_cast<char>(total & 0xFF),
                  static_cast<char>(total >> 8),
                  0,
                  0};
    unsigned sum = (total & 0xFF) + (total >> 8);
    const unsigned hc = (0x10000 - sum) & 0xFFFF;
    f += static_cast<char>(hc & 0xFF);
    f += static_cast<char>(hc >> 8);
    f += entries;
    sum = 0;
    for (unsigned char c : entries)
        sum += c;
    const unsigned bc = (0x10000 - (sum & 0xFFFF)) & 0xFFFF;
    f += static_cast<char>(bc & 0xFF);
    f += static_cast<char>(bc >> 8);
    f += static_cast<char>(0xFE);
    f += static_cast<char>(0xDA);
    return f;
}

void ModulePeer::SetInts(int cls, int obj, std::vector<std::int32_t> words)
{
    std::lock_guard<std::mutex> g(lock_);
    objects_[{cls, obj}] = IntsPayload(words);
}

void ModulePeer::SetName(int cls, int obj, const std::string& name)
{
    std::string p = name.substr(0, 16);
    p.resize(16, '\0');
    std::lock_guard<std::mutex> g(lock_);
    objects_[{cls, obj}] = p;
}

std::vector<std::int32_t> ModulePeer::Ints(int cls, int obj) const
{
    std::lock_guard<std::mutex> g(lock_);
    std::vector<std::int32_t> out;
    auto it = objects_.find({cls, obj});
    if (it == objects_.end())
        return out;
    Entry e;
    e.payload = it->second;
    for (std::size_t i = 0; i + 4 <= e.payload.size(); i += 4)
        out.push_back(e.Int(static_cast<int>(i / 4)));
    return out;
}

std::string ModulePeer::Bytes(int cls, int obj) const
{
    std::lock_guard<std::mutex> g(lock_);
    auto it = objects_.find({cls, obj});
    return it == objects_.end() ? std::string() : it->second;
}

void ModulePeer::Send(const std::string& bytes)
{
    std::lock_guard<std::mutex> g(lock_);
    outbox_ += bytes;
}

void ModulePeer::DropClient()
{
    std::lock_guard<std::mutex> g(lock_);
    drop_ = true;
}

bool ModulePeer::ClientConnected() const
{
    std::lock_guard<std::mutex> g(lock_);
    return client_ >= 0;
}

std::vector<std::string> ModulePeer::Frames() const
{
    std::lock_guard<std::mutex> g(lock_);
    return frames_;
}

std::vector<ModulePeer::Entry> ModulePeer::Entries() const
{
    std::lock_guard<std::mutex> g(lock_);
    return entries_;
}

bool ModulePeer::WaitFor(const std::function<bool()>& pred, int timeoutMs) const
{
    return WaitUntil(pred, timeoutMs);
}

void ModulePeer::Answer(const Entry& e, std::string& out)
{
    const int cmd = e.head & 7;
    const auto key = std::make_pair(e.cls, e.obj);
    if (cmd == 0) {
        auto it = objects_.find(key);
        if (it == objects_.end())
            out += EntryBytes(0x1C, e.cls, e.obj, IntsPayload({-1}));
        else if (it->second.size() % 4 == 0)
            out += EntryBytes(0x1A, e.cls, e.obj, it->second);
        else
            out += EntryBytes(0x0A, e.cls, e.obj, it->second);
    } else if (cmd == 1) {
        objects_[key] = e.payload;
        out += EntryBytes(0x03, e.cls, e.obj, "");
    }
}

void ModulePeer::Parse()
{
    std::string answers;
    ParseFrames(answers);
    if (!answers.empty())
        outbox_ += Frame(answers);
}

void ModulePeer::ParseFrames(std::string& answers)
{
    for (;;) {
        const auto p = inbox_.find("\xDA\xFE");
        if (p == std::string::npos)
            return;
        if (p > 0) {
            ++badFrames_;
            inbox_.erase(0, p);
        }
        if (inbox_.size() < 4)
            return;
        const std::size_t len = static_cast<std::uint8_t>(inbox_[2]) | (static_cast<std::uint8_t>(inbox_[3]) << 8);
        if (inbox_.size() < len)
            return;
        const std::string f = inbox_.substr(0, len);
        inbox_.erase(0, len);
        if (len < 12 || static_cast<std::uint8_t>(f[len - 2]) != 0xFE ||
            static_cast<std::uint8_t>(f[len - 1]) != 0xDA) {
            ++badFrames_;
            continue;
        }
        frames_.push_back(f);
        for (std::size_t pos = 8; pos + 12 <= len - 4;) {
            Entry e;
            e.head = static_cast<std::uint8_t>(f[pos]);
            const std::size_t t = static_cast<std::uint8_t>(f[pos + 1]) | (static_cast<std::uint8_t>(f[pos + 2]) << 8) |
                                  (static_cast<std::uint8_t>(f[pos + 3]) << 16);
            e.cls = static_cast<std::uint8_t>(f[pos + 8]) | (static_cast<std::uint8_t>(f[pos + 9]) << 8);
            e.obj = static_cast<std::uint8_t>(f[pos + 10]) | (static_cast<std::uint8_t>(f[pos + 11]) << 8);
            if (pos + 12 + t > len - 4) {
                ++badFrames_;
                break;
            }
            e.payload = f.substr(pos + 12, t);
            entries_.push_back(e);
            if (!silent_)
                Answer(e, answers);
            pos += 12 + t;
        }
    }
}

void ModulePeer::Run()
{
    while (!stop_) {
        pollfd fds[2] = {{listen_, POLLIN, 0}, {-1, 0, 0}};
        {
            std::lock_guard<std::mutex> g(lock_);
            if (drop_ && client_ >= 0) {
                ::close(client_);
                client_ = -1;
            }
            drop_ = false;
            if (client_ >= 0) {
                fds[1].fd = client_;
                fds[1].events = POLLIN | (outbox_.empty() ? 0 : POLLOUT);
            }
        }
        if (::poll(fds, 2, 5) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                std::lock_guard<std::mutex> g(lock_);
                if (client_ >= 0)
                    ::close(client_);
                client_ = c;
                inbox_.clear();
                outbox_.clear();
                ++connections_;
            }
            continue;
        }
        std::lock_guard<std::mutex> g(lock_);
        if (client_ < 0)
            continue;
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[4096];
            const ssize_t n = ::recv(client_, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0) {
                ::close(client_);
                client_ = -1;
                continue;
            }
            inbox_.append(buf, static_cast<std::size_t>(n));
            Parse();
        }
        if ((fds[1].revents & POLLOUT) && !outbox_.empty()) {
            const ssize_t n = ::send(client_, outbox_.data(), outbox_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                outbox_.erase(0, static_cast<std::size_t>(n));
        }
    }
}
