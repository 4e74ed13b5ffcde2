#include "foundation/SocketConnector.h"

#include "foundation/GuiThread.h"
#include "foundation/NetworkGuard.h"
#include "platform/CompletionPort.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Rounded up: a wait of the whole milliseconds left would end short of the
// limit, and the connect would give up before its time.
int MsLeft(Clock::time_point end)
{
    auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

} // namespace

SocketConnector::SocketConnector(IOCPPool& pool)
    : Connector0(pool), conn_(std::make_unique<SocketConnection>(*this, pool))
{
}

SocketConnector::~SocketConnector()
{
    // The owner is letting go: it hears nothing more from this link.
    ReleaseNotifications();
    // A drain still running gives up; it closes nothing after this.
    draining_ = false;
    if (drainer_.joinable())
        drainer_.join();
    Close(true);
    Shutdown();
    conn_.reset();
}

void SocketConnector::Shutdown()
{
    // Whoever shuts the link down waits for its operations: a drain still
    // running (bounded) ends first and closes the socket.
    if (drainer_.joinable())
        drainer_.join();
    if (conn_)
        conn_->Shutdown();
}

std::string SocketConnector::MakeConnString(const std::string& host, int port)
{
    return "SOCK$TCP," + host + "," + std::to_string(port);
}

bool SocketConnector::ParseConnString(const std::string& text, std::string& host, int& port)
{
    const std::string prefix = "SOCK$";
    if (text.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::vector<std::string> fields;
    std::size_t at = prefix.size();
    for (;;) {
        std::size_t comma = text.find(',', at);
        fields.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    if (fields.size() < 3 || fields[0] != "TCP" || fields[1].empty() || fields[2].empty())
        return false;
    long p = 0;
    for (char c : fields[2]) {
        if (c < '0' || c > '9' || p > 65535)
            return false;
        p = p * 10 + (c - '0');
    }
    if (p > 65535)
        return false;
    host = fields[1];
    port = int(p);
    return true;
}

std::string SocketConnector::GetError() const
{
    std::lock_guard<std::mutex> g(errorLock_);
    return error_;
}

void SocketConnector::SetError(const std::string& e)
{
    std::lock_guard<std::mutex> g(errorLock_);
    error_ = e;
}

bool SocketConnector::IsConnected() const
{
    return conn_ && conn_->GetSocket() >= 0;
}

bool SocketConnector::IsStopped()
{
    return !conn_ || !conn_->HasPendingIO();
}

int SocketConnector::Connect(const std::string& text)
{
    std::lock_guard<std::mutex> guard(connectLock_);
    std::string host;
    int port = 0;
    if (IsConnected() || !ParseConnString(text, host, port))
        return -1;
    const auto end = Clock::now() + std::chrono::milliseconds(CONNECT_TIMEOUT_MS);
    const std::string where = host + ":" + std::to_string(port);

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0 || !res) {
        SetError(where + ": cannot resolve host");
        return -1;
    }
    sockaddr_storage addr{};
    std::memcpy(&addr, res->ai_addr, res->ai_addrlen);
    socklen_t addrLen = res->ai_addrlen;
    freeaddrinfo(res);
    if (!NetworkGuard::Allow(reinterpret_cast<const sockaddr_in&>(addr).sin_addr.s_addr, "TCP connect")) {
        SetError(where + ": refused by the network guard");
        return -1;
    }

    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        SetError(where + ": " + std::strerror(errno));
        return -1;
    }
    int sndbuf = SEND_BUFFER;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
    // Non-blocking connect, waited for with a bound: the caller is never held
    // longer than the time limit, and other links are never held at all.
    int rc = connect(fd, reinterpret_cast<sockaddr*>(&addr), addrLen);
    int err = rc == 0 ? 0 : errno;
    if (err == EINPROGRESS) {
        for (;;) {
            pollfd p{fd, POLLOUT, 0};
            int n = poll(&p, 1, MsLeft(end));
            if (n > 0) {
                socklen_t len = sizeof err;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                break;
            }
            if (n == 0 || MsLeft(end) == 0) {
                err = ETIMEDOUT;
                break;
            }
            if (errno != EINTR) {
                err = errno;
                break;
            }
        }
    }
    if (err != 0) {
        SetError(err == ETIMEDOUT ? where + ": connecting to host timed out" : where + ": " + std::strerror(err));
        close(fd);
        return -1;
    }
    if (pool_.RegisterHandle(fd) != 0) {
        logMask.Error("SocketConnector::Connect", "Could not register handle  to IOCPPool");
        close(fd);
        return -1;
    }
    conn_->NewFlight();
    {
        std::unique_lock<std::shared_mutex> g(conn_->sockLock_);
        conn_->socket_ = fd;
    }
    SetConnString(text);
    IOCPOV* ov = conn_->TakeOV(fd);
    ov->operation = IOCPOV::CONNECTED;
    if (pool_.PostQueue(*ov) != 0) {
        pool_.ReleaseOV(*ov);
        Close(true);
        return -1;
    }
    return 0;
}

int SocketConnector::Close(bool reset)
{
    if (!conn_)
        return 0;
    if (reset) {
        draining_ = false;
    } else if (conn_->WritesPending() > 0 && IsGuiThread()) {
        // Let the writes already started leave before the socket goes, without
        // holding the GUI thread: a thread of its own waits (bounded) and closes.
        if (draining_.exchange(true))
            return 0;
        // A previous drain has given up its flag, so it is closing or gone.
        if (drainer_.joinable())
            drainer_.join();
        drainer_ = std::thread([this] {
            const auto end = Clock::now() + std::chrono::milliseconds(DRAIN_TIMEOUT_MS);
            while (draining_ && conn_->WritesPending() > 0 && MsLeft(end) > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (draining_.exchange(false))
                CloseSocket(false);
        });
        return 0;
    } else {
        const auto end = Clock::now() + std::chrono::milliseconds(DRAIN_TIMEOUT_MS);
        while (conn_->WritesPending() > 0 && MsLeft(end) > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return reset ? CloseReset() : CloseNow();
}

int SocketConnector::CloseNow()
{
    return CloseSocket(false);
}

int SocketConnector::CloseReset()
{
    return CloseSocket(true);
}

int SocketConnector::CloseSocket(bool reset)
{
    if (!conn_)
        return 0;
    int fd;
    {
        std::unique_lock<std::shared_mutex> g(conn_->sockLock_);
        fd = conn_->socket_;
        if (fd < 0)
            return 0;
        conn_->socket_ = -1;
        if (reset) {
            linger l{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        } else {
            shutdown(fd, SHUT_WR);
        }
        // Pending reads and writes now complete as failed: disconnects.
        platform::CloseSocket(fd);
    }
    conn_->PostDisconnect(fd);
    return 0;
}

int SocketConnector::Disconnect()
{
    std::lock_guard<std::mutex> guard(connectLock_);
    return Close(false);
}

int SocketConnector::Abort()
{
    std::lock_guard<std::mutex> guard(connectLock_);
    return Close(true);
}
