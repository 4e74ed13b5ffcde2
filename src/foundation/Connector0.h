#pragma once
// The opening and closing side of one transport link.
//
// The owner binds the connect and disconnect notifications (both arrive on a
// completion worker), connects with a connection text, and writes and reads
// through the connection the connect notification hands over.

#include "foundation/IOCPLogMask.h"
#include "foundation/IOCPPool.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

class Connection;

class Connector0 {
public:
    explicit Connector0(IOCPPool& pool);
    virtual ~Connector0();
    Connector0(const Connector0&) = delete;
    Connector0& operator=(const Connector0&) = delete;

    virtual void Shutdown() {}
    virtual int Connect(const std::string& text) = 0;
    virtual bool IsConnected() const = 0;
    virtual int Disconnect() = 0;
    virtual bool IsStopped() { return !IsConnected(); }
    virtual Connection* GetConnection() { return nullptr; }
    // Disconnects if needed and connects again with the last connection text.
    virtual int Reconnect();
    std::string GetConnString() const;

    // Starts an overlapped read or write of the record on its socket: the
    // bytes done at once (the completion still follows, unless a write done
    // at once was asked to return: then the caller runs it, see
    // IOCPPool::RunCompletion), 0 pending, -1 failed (no completion follows).
    int InitiateRead(IOCPOV& ov);
    int InitiateWrite(IOCPOV& ov, platform::WriteDone whenDone = platform::WriteDone::Queue);

    std::function<void(Connection&)> WhenConnect;
    std::function<void(Connection&)> WhenDisconnect;

    IOCPPool& GetPool() { return pool_; }
    static std::atomic<int> Count;
    IOCPLogMask logMask{0};

protected:
    friend class Connection;
    // Completions may still arrive while the owner lets go of the connector:
    // the notifications are read under a lock and called outside it.
    void NotifyConnect(Connection& c);
    void NotifyDisconnect(Connection& c);
    // No notification starts after this returns.
    void ReleaseNotifications();
    void SetConnString(const std::string& text);

    IOCPPool& pool_;

private:
    std::mutex notifyLock_;
    mutable std::mutex textLock_;
    std::string connText_;
};
