#pragma once
// Listening side of the discovery protocol: one UDP port, one datagram at a
// time, by default never waiting longer than 10 ms so that one thread can
// serve two ports and age its table (a thread that polls both sockets itself
// reads what arrived without waiting). A server belongs to one thread.

#include <netinet/in.h>

#include <string>

// One received datagram with its sender. Copies are independent.
struct UdpRequest {
    sockaddr_in from{}; // the sender (port and address in network order)
    int fromLen = 0;
    std::string text;

    // The sender's address, dotted ("127.0.0.2").
    std::string GetAddressText() const;
    // The sender's port in host order.
    int GetPort() const;
};

class UDPServer {
public:
    static constexpr int RECEIVE_WAIT_MS = 10;

    UDPServer() = default;
    ~UDPServer();
    UDPServer(const UDPServer&) = delete;
    UDPServer& operator=(const UDPServer&) = delete;

    // Binds to port on the dotted address, or on every local address when it
    // is empty. SO_REUSEADDR is set first, so other sockets of the process may
    // bind the same port (SO_REUSEPORT is not: it would spread datagrams
    // across the sockets instead of giving each its copy of a broadcast).
    bool Bind(int port, const std::string& address = {});
    // Waits up to RECEIVE_WAIT_MS for one datagram and reads it into req.
    // false when nothing arrived, on an error, for an empty datagram and for
    // one longer than maxLength bytes (which the system would cut silently).
    bool Receive(UdpRequest& req) { return Receive(req, RECEIVE_WAIT_MS); }
    // The same, waiting up to waitMs (0: only what has arrived already).
    bool Receive(UdpRequest& req, int waitMs);
    void Close();
    // The bound port (host order), 0 when not bound.
    int GetBoundPort() const;

    int sock = -1;
    int maxLength = 256;
};
