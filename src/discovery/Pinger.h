#pragma once
// What the network view's sweep asks of one host: an echo with its round-trip
// time, the MAC address from the neighbour table, and the reverse name. The
// sweep builds one pinger per address job (IcmpHelper on a real system; tests
// inject their own answers).

#include "platform/StopSignal.h"

#include <functional>
#include <memory>
#include <string>

class Pinger {
public:
    // Ping's answer for a host that may not be pinged at all (the network
    // guard refused it): nothing was sent, and asking again changes nothing.
    static constexpr int REFUSED = -2;
    // Ping's answer when the caller's stop was raised before an echo came
    // back: the host may well be there, nothing is known about it.
    static constexpr int STOPPED = -3;

    virtual ~Pinger() = default;
    // Round-trip time in ms of one echo, -1 when none came back in time,
    // REFUSED, or STOPPED (stop was raised while waiting, or before).
    virtual int Ping(const std::string& host, const platform::StopSignal& stop) = 0;
    int Ping(const std::string& host) { return Ping(host, platform::StopSignal::Never()); }
    // Twelve upper-case hex digits, or empty when the neighbour table has none.
    virtual std::string GetMac(const std::string& ip) = 0;
    // The reverse name, or "---" when there is none.
    virtual std::string GetHostName(const std::string& ip) = 0;
};

using PingerFactory = std::function<std::unique_ptr<Pinger>()>;
