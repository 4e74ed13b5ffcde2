#pragma once
// Opens and closes one TCP client link of the completion-port transport.
//
// Connection text: "SOCK$TCP,<host>,<port>". Connect runs on the caller's
// thread and is bounded: it gives up 1500 ms after it began (name resolution
// included), so an address where nothing answers cannot hold the caller for
// longer. The connect notification always arrives on a completion worker,
// after Connect has returned.
//
// Disconnect is orderly: writes already started are given a bounded time to
// leave, then the socket is closed with FIN so the bytes in flight still reach
// the device. On the GUI thread that wait runs on a thread of its own, so the
// window keeps painting; elsewhere the caller waits. Abort closes with a reset and
// drops them.

#include "foundation/Connector0.h"
#include "foundation/SocketConnection.h"

#include <atomic>
#include <memory>
#include <thread>
#include <string>

class SocketConnector : public Connector0 {
public:
    static constexpr int CONNECT_TIMEOUT_MS = 1500;
    static constexpr int SEND_BUFFER = 4000;
    static constexpr int DRAIN_TIMEOUT_MS = 1000;

    explicit SocketConnector(IOCPPool& pool);
    ~SocketConnector() override;

    void Shutdown() override;
    int Connect(const std::string& text) override;
    bool IsConnected() const override;
    int Disconnect() override;
    // Closes with a reset; pending writes are dropped.
    int Abort();
    bool IsStopped() override;
    Connection* GetConnection() override { return conn_.get(); }
    SocketConnection* GetSocketConnection() { return conn_.get(); }

    std::string GetError() const;

    static std::string MakeConnString(const std::string& host, int port);
    static bool ParseConnString(const std::string& text, std::string& host, int& port);

private:
    int Close(bool reset);
    // Close the socket now (FIN, or reset), whatever is still waiting; under connectLock_.
    int CloseNow();
    int CloseReset();
    int CloseSocket(bool reset);
    void SetError(const std::string& e);

    std::unique_ptr<SocketConnection> conn_;
    std::mutex connectLock_; // one Connect or Disconnect at a time
    mutable std::mutex errorLock_;
    std::string error_;
    // The drain of an orderly close asked for on the GUI thread: it runs on
    // this thread, and the flag is taken by whoever closes first.
    std::thread drainer_;
    std::atomic<bool> draining_{false};
};
