#pragma once
// The connection of a TCP client socket.

#include "foundation/Connection.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <vector>

class SocketConnector;

class SocketConnection : public Connection {
public:
    static constexpr int READ_SIZE = 1500;
    // Most bytes (each write counted with its record) that may wait to be
    // written on one link. A peer that keeps the link open but reads nothing
    // would otherwise make every write wait in memory for ever; past this the
    // link is ended and reported lost like a dead peer.
    static constexpr std::size_t MAX_PENDING_BYTES = std::size_t(2) << 20;
    static constexpr std::size_t RECORD_COST = 256;

    SocketConnection(SocketConnector& connector, IOCPPool& pool);
    ~SocketConnection() override;

    // Sends everything written so far: at once when no write of this link is
    // on its way, else joined to what waits for it and sent as one write
    // when it completes, so the link's bytes leave in order. A write that cannot
    // even be started, or that would put more than MAX_PENDING_BYTES in wait,
    // ends the link (delivered as a disconnect), so the bytes are never lost
    // without a report.
    void Flush() override;
    std::string Dump() const override;
    // One overlapped read of READ_SIZE bytes. 0 started, -1 failed; a read
    // that fails to start on a live socket is delivered as a disconnect.
    int StartRead(int unused = 0) override;

    int GetSocket() const;
    // Writes started and not yet completed.
    int WritesPending() const { return writes_.load(); }
    // Bytes of the writes started and not yet completed, records included.
    std::size_t BytesPending() const { return pendingBytes_.load(); }

private:
    friend class SocketConnector;
    // Posts a disconnect event for this connection.
    void PostDisconnect(int socket);
    // Closes the link of a peer that has stopped reading, with a reset.
    void EndUnreadLink();
    // Writes leave one at a time, each with what was flushed while the one
    // before was on its way (its "flight"). Send starts one write of the
    // flight, or ends the flight when it cannot; SendHeld runs when one
    // completes and starts the bytes held behind it, if any.
    void Send(std::vector<std::uint8_t> data, std::uint64_t flight);
    void SendHeld(std::uint64_t flight, bool wrote);
    void EndFlight(std::uint64_t flight);
    // A new socket: what was held for the old one is dropped, and the
    // completions of its writes no longer touch the flights of the new one.
    void NewFlight();
    // Under heldLock_.
    void DropHeld();

    SocketConnector& sconnector_;
    // Guards the socket handle: no operation starts on a handle being closed.
    // Held shared to start a read or a write, exclusively to set or close it.
    mutable std::shared_mutex sockLock_;
    int socket_ = -1;
    std::atomic<int> writes_{0};
    std::mutex heldLock_;
    bool inFlight_ = false;
    std::uint64_t flight_ = 1;       // the current flight's number (never 0)
    std::vector<std::uint8_t> held_; // flushed while the flight's write was on its way
    std::atomic<std::size_t> pendingBytes_{0};
};
