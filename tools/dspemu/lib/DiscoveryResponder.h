#pragma once
// The emulated devices' side of the UDP discovery protocol. Each device added
// here listens for the requests of its dialect on the broadcast address at its
// dialect's port and answers by broadcast from its own loopback address, with
// that port as source port, as a device on a network does. It records the
// commands addressed to its key ("*NOTIFY", "#NOTIFY", "*CHANGEIP",
// "#CHANGEIP") and, when asked, sends unsolicited texts: "#NOTIFY_MAC",
// "#DEBUG", "*PING", malformed or oversize datagrams; it can fall silent.
//
// Key, type text and manufacturer id are the device's own: (6,6) (two values,
// the six MAC bytes; made up from the device's address when the device has
// none), (9,7) and (1,5). One thread serves every device.

#include "dspemu/EmuDevice.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dspemu {

struct UdpDiscoveryConfig {
    int dialect = 1;                 // 1: '#' requests ("#GET_DEVINFO"), 2: '*' ("*GETDEVINFO")
    std::string report = "#DEVINFO"; // "*DEVINFO", "#DEVINFO", "#DEVINF2" or "#DEVINF3"
    int state = 0;                   // module state number; 0 (Single) sends none
    int port = 0;                    // 0: the dialect's port from the device's manufacturer id
    std::string broadcast = "127.255.255.255";
};

class DiscoveryResponder {
public:
    DiscoveryResponder();
    ~DiscoveryResponder();
    DiscoveryResponder(const DiscoveryResponder&) = delete;
    DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;

    // Adds a device (before or after Start). false when the configuration is
    // not valid or a socket cannot be bound; Error() says why.
    bool Add(EmuDevice& dev, const UdpDiscoveryConfig& cfg);
    bool Start();
    void Stop();
    std::string Error() const;

    // The device's key (12 upper-case hex digits) and the report it sends.
    std::string KeyOf(EmuDevice& dev) const;
    std::string ReportOf(EmuDevice& dev) const;
    int PortOf(EmuDevice& dev) const;
    // A silent device reads and records, but answers no request.
    void SetSilent(EmuDevice& dev, bool on);
    // Requests of its dialect the device has seen.
    int RequestCount(EmuDevice& dev) const;
    // The commands addressed to the device's key, as received.
    std::vector<std::string> Commands(EmuDevice& dev) const;
    // Sends "#NOTIFY_MAC=<key>".
    bool SendNotifyMac(EmuDevice& dev);
    // Sends any bytes from the device's address and port (debug texts, pings,
    // malformed and oversize datagrams).
    bool SendText(EmuDevice& dev, const std::string& bytes);

    static bool IsReportKind(const std::string& report);

    // --- address changes ------------------------------------------------------
    // "#CHANGEIP=a.b.c.d:<key>" ('*' in the second dialect) received on the
    // device's port, in its dialect and with its own key, moves the device to
    // a.b.c.d when that lies in 127.0.0.0/8 (neither 127.0.0.0 nor
    // 127.255.255.255): its discovery answers leave from there, and
    // WhenAddressChanged (set before Start; called on the responder's thread,
    // outside the lock) may move the rest of the device. Every other change
    // command is only recorded.
    std::function<void(EmuDevice&, const std::string&)> WhenAddressChanged;
    // A device that ignores change commands altogether (still records them).
    void SetIgnoreChangeIp(EmuDevice& dev, bool on);
    // The address the device's discovery answers leave from.
    std::string AddressOf(EmuDevice& dev) const;
    // Address changes the device has applied.
    int ChangeCount(EmuDevice& dev) const;
    // The address of a change command's text, or empty when the text is not a
    // change command to a loopback host address.
    static std::string LoopbackChangeTarget(const std::string& text);

private:
    struct Dev;
    Dev* Find(EmuDevice& dev) const;
    void Run();
    void Serve(int port, const std::string& text);
    // Under lock_: applies a change command; the new address, or empty.
    std::string ApplyChangeLocked(Dev& d, const std::string& text);

    mutable std::mutex lock_;
    std::vector<std::unique_ptr<Dev>> devs_;
    std::map<int, int> listeners_; // port -> socket on the broadcast address
    std::string error_;
    int wake_[2] = {-1, -1};
    bool running_ = false;
    std::thread thread_;
};

} // namespace dspemu
