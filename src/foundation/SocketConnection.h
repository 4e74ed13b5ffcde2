#pragma once
// The connection of a TCP client socket.

#include "foundation/Connection.h"

#include <atomic>
#include <mutex>

class SocketConnector;

class SocketConnection : public Connection {
public:
    static constexpr int READ_SIZE = 1500;

    SocketConnection(SocketConnector& connector, IOCPPool& pool);
    ~SocketConnection() override;

    // One overlapped write of everything written so far. A write that cannot
    // even be started ends the link (delivered as a disconnect), so the bytes
    // are never lost without a report.
    void Flush() override;
    std::string Dump() const override;
    // One overlapped read of READ_SIZE bytes. 0 started, -1 failed; a read
    // that fails to start on a live socket is delivered as a disconnect.
    int StartRead(int unused = 0) override;

    int GetSocket() const;
    // Writes started and not yet completed.
    int WritesPending() const { return writes_.load(); }

private:
    friend class SocketConnector;
    // Posts a disconnect event for this connection.
    void PostDisconnect(int socket);

    SocketConnector& sconnector_;
    // Guards the socket handle: no operation starts on a handle being closed.
    mutable std::mutex sockLock_;
    int socket_ = -1;
    std::atomic<int> writes_{0};
};
