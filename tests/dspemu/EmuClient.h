#pragma once
// A plain blocking loopback client for the emulator's tests: sends frames and
// reads the answers back through the frame parser.

#include "foundation/ASPFrameParser.h"
#include "TestWait.h"
#include "foundation/ASPPacket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

struct EmuEntry {
    int head, cls, obj;
    std::vector<std::uint8_t> payload;
    std::int32_t Int(std::size_t i = 0) const
    {
        return payload.size() >= 4 * (i + 1) ? std::int32_t(ASPGetU32(payload.data() + 4 * i)) : 0;
    }
    bool operator==(const EmuEntry&) const = default;
};

class EmuClient {
public:
    explicit EmuClient(int port, const char* address = "127.0.0.1")
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(std::uint16_t(port));
        inet_pton(AF_INET, address, &sa.sin_addr);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    ~EmuClient()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool Connected() const { return connected_; }

    void Send(const std::vector<std::uint8_t>& bytes) { send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // Reads until `count` entries arrived or the time-out passed.
    std::vector<EmuEntry> ReadEntries(std::size_t count, int timeoutMs)
    {
        auto end = TestDeadline(timeoutMs);
        while (entries_.size() < count) {
            int left = int(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            if (left <= 0 || !ReadOnce(left))
                break;
        }
        std::vector<EmuEntry> out;
        out.swap(entries_);
        return out;
    }

    // Waits for the end of the link: 0 orderly close, an errno for a reset,
    // -1 when the link is still open at the time-out.
    int WaitClosed(int timeoutMs)
    {
        auto end = TestDeadline(timeoutMs);
        for (;;) {
            int left = int(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            if (left <= 0)
                return -1;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, left) <= 0)
                continue;
            std::uint8_t buf[4096];
            ssize_t n = recv(fd_, buf, sizeof buf, 0);
            if (n == 0)
                return 0;
            if (n < 0)
                return errno;
        }
    }

    ASPFrameParser parser;
    std::vector<std::vector<std::uint8_t>> frames; // raw frames as received
    int reads = 0;

private:
    bool ReadOnce(int timeoutMs)
    {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
        std::uint8_t buf[8192];
        ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        reads++;
        buffer_.insert(buffer_.end(), buf, buf + n);
        std::size_t used = parser.Parse(buffer_.data(), buffer_.size(), [&](const std::uint8_t* f, int len) {
            frames.emplace_back(f, f + len);
            ASPFrameParser::ForEachEntry(f, len, [&](const ASPPacket& e) {
                entries_.push_back({e.GetHead(), e.GetClass(), e.GetObject(),
                                    std::vector<std::uint8_t>(e.GetData(), e.GetData() + e.GetLength())});
            });
        });
        buffer_.erase(buffer_.begin(), buffer_.begin() + long(used));
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
    std::vector<std::uint8_t> buffer_;
    std::vector<EmuEntry> entries_;
};
