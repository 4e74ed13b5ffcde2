#pragma once
// The flashing tool's link to one DSP module: forwards every operation to its
// link and turns the link's six callbacks into six virtual handlers. The
// handlers run on the link's worker threads, never on the GUI thread.

#include "devices/DeviceLink.h"
#include "foundation/IOCPPool.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAspClass {
public:
    // Over the transport, with a completion-port pool of its own (4 workers).
    CAspClass();
    // Over the given link (tests).
    explicit CAspClass(std::unique_ptr<DeviceLink> link);
    virtual ~CAspClass();
    CAspClass(const CAspClass&) = delete;
    CAspClass& operator=(const CAspClass&) = delete;

    // kind 0 (TCP) only; the link's result (0 success, negative failure).
    int Connect(int kind, const std::string& host, int port);
    void Disconnect(bool now);
    bool IsConnected() const;
    // Each returns the link's code: 0 queued, negative when nothing was queued.
    int Request(int cls, int obj);
    int Send(int cls, int obj, const std::vector<int>& values);
    // Sends the queued entries now rather than after the batching delay.
    void Flush();

    virtual void OnMsg(int cls, int obj, const std::vector<int>& values);
    virtual void OnMsgFloat(int cls, int obj, const std::vector<float>& values);
    virtual void OnMsgString(int cls, int obj, const std::vector<char>& values);
    virtual void OnError_CB(int cls, int obj, int code);
    virtual void OnWriteOk(int cls, int obj);
    // 1 connected, 2 connection lost.
    virtual void OnConChange(int change) = 0;

protected:
    // Silences the callbacks and ends the link; a derived class calls it first
    // in its destructor, so no handler reaches a half-destroyed object.
    void CloseLink();

private:
    void Bind();
    // The pool goes after the link it serves.
    std::unique_ptr<IOCPPool> pool_;
    std::unique_ptr<DeviceLink> link_;
};
