#pragma once
// The rules of the network view's address changes, without any toolkit: the
// strict check of a new address, the access rule, the free-address search, the
// choice of the range, the group report, and the sending job that pauses once
// for the whole group and then waits for each device to answer discovery from
// its new address.
//
// A change counts as done only when such an answer arrives: the command itself
// is never acknowledged, and a device that ignores it (another firmware, a
// wrong key, a lost datagram) would otherwise be reported as moved.

#include "discovery/NetworkDeviceTable.h"
#include "discovery/Pinger.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ipchange {

inline constexpr const char* IP_CHANGED = "IP Changed";
inline constexpr const char* IP_NOT_CHANGED = "IP Not Changed";
inline constexpr const char* NO_VALID_IP = "No valid IP available";
inline constexpr const char* NO_ADAPTOR = "No Adaptor";
inline constexpr const char* DYNAMIC_PRIMARY = "dynamic primary IP";
inline constexpr const char* MASK_24 = "255.255.255.0";

// (address, mask) in host order.
using Networks = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Four parts of one to three decimal digits, each 0..255, and nothing else.
bool ParseStrictIP(std::string_view text, std::uint32_t& ip);
std::string FormatIP(std::uint32_t ip);
std::vector<int> Octets(std::uint32_t ip);

// Every adapter row's network (rows whose address or mask do not parse are left out).
Networks AdapterNetworks(const std::vector<AdapterListRow>& adapters);

// A new address a device may be given: strictly formed, not 0.0.0.0, the
// limited broadcast, multicast or reserved (224.0.0.0 and above), not in
// 127.0.0.0/8 unless loopbackScope, and neither the network nor the broadcast
// address of any of the networks.
bool IsAcceptableNewIP(std::string_view text, const Networks& networks, bool loopbackScope);

// Address changes need the manufacturer level when the installation's
// manufacturer id is the IpChangeManufacturerId setting.
bool MayChangeIp(int manufacturerId, bool manufacturerLevel);

// True when the address may not be handed out although no row holds it: an
// address of the PC itself, a network or broadcast address, a host that answers.
using AddressInUse = std::function<bool(const std::string&)>;

// The adapters' own addresses and their networks' network and broadcast
// addresses; then, when pingers is set, a candidate that answers an echo or
// has a neighbour entry. Not thread-safe: one search uses it at a time.
// Candidates probed at once (each on its own short-lived thread).
inline constexpr std::size_t PROBE_BATCH = 16;
AddressInUse MakeAddressInUse(const std::vector<AdapterListRow>& adapters, PingerFactory pingers);

// One entry per row id in out: the lowest free "<prefix><h>" from first up to
// 254, each handed out once, or NO_VALID_IP. A candidate is free when no row
// holds it, or only the row being given an address; and inUse (when set) does
// not claim it. Returns how many addresses were handed out.
int FindFreeIP(const NetworkDeviceTable& table, const std::vector<int>& rowIds, std::vector<std::string>& out,
               const std::string& prefix, int first, const AddressInUse& inUse);

// "a.b.c." from a range text "a.b.c.1 : 255" or an address; empty when there
// are fewer than three parts.
std::string RangePrefix(const std::string& text);

// The automatic change's range: the last selected /24 "dynamic primary IP"
// adapter's, else the last selected adapter's; empty when none is selected.
std::string ChooseAutoRange(const std::vector<AdapterListRow>& adapters);

// The maker's rows the automatic change moves (those marked "Invalid" that are
// not Followers, in table order), and how many invalid Followers it leaves.
struct GroupRows {
    std::vector<int> ids;
    int followers = 0;
};
GroupRows CollectInvalidRows(const NetworkDeviceTable& table);
// The maker's rows whose "Select" is set, Followers included.
GroupRows CollectSelectedRows(const NetworkDeviceTable& table);

// The expert change's own adapter table: one adapter selected at a time, the
// start prefix following the selection and the octet editors.
class ExpertAdapters {
public:
    // Fills from the local adapter lines ("<index>,<address>,<mask>,<type>"):
    // every /24 "dynamic primary IP" adapter is ticked, else the first one; the
    // start prefix is the last ticked adapter's.
    void Fill(const std::vector<std::string>& lines);
    void Clear();
    const std::vector<AdapterListRow>& Rows() const { return rows_; }
    // "a.b.c." or NO_ADAPTOR.
    const std::string& StartIP() const { return startIP_; }
    bool HasAdaptor() const { return startIP_ != NO_ADAPTOR; }
    // A "Select" option clicked: every other adapter is unticked; with none
    // left ticked, the last "dynamic primary IP" adapter is ticked instead.
    void Select(int index, bool on);
    // An octet editor of column 6 ("Set") or 7 ("Range") changed (0..255).
    bool Edit(int index, int column, int value);

private:
    std::vector<AdapterListRow> rows_;
    std::string startIP_ = NO_ADAPTOR;
};

struct Report {
    std::string title;
    std::string text;
    bool information = true; // else an exclamation
};
// The message at the end of a group change (mode "Auto" or "Expert").
Report GroupIPChangeText(int total, int followers, int changed, const std::string& mode);

// Discovery replies seen since an expectation was registered. Fed from the
// receive thread; waited on by the sending job.
class Confirmations {
public:
    int Expect(const std::string& key, const std::string& ip);
    void Forget(int token);
    // A device report: confirms every expectation with this key and address.
    void Feed(const std::string& key, const std::string& ip);
    bool IsConfirmed(int token) const;
    // Until every token is confirmed, the deadline passes or cancel is set.
    void WaitAll(const std::vector<int>& tokens, std::chrono::steady_clock::time_point deadline,
                 const std::atomic<bool>* cancel);
    void Wake();

private:
    bool AllLocked(const std::vector<int>& tokens) const;
    struct Entry {
        std::string key, ip;
        bool confirmed = false;
    };
    mutable std::mutex lock_;
    std::condition_variable cv_;
    std::map<int, Entry> entries_;
    int next_ = 0;
};

struct Request {
    int rowId = 0;
    std::string key;
    int port = 0;
    std::string ip;
    std::string from; // the address the device had when the change began
};

struct Timing {
    int pauseMs = 4000;   // the devices restart their network after the command
    int extraMs = 0;      // the expert change waits 1000 ms more
    int confirmMs = 6000; // then the answers from the new addresses are awaited this long
    int requestMs = 1000; // meanwhile discovery is asked again this often (when it can be)
};

// Sends a group of changes and waits for their confirmations on the calling
// thread (a worker job): every command goes out first, then one pause for the
// whole group, then one bounded wait. No thread is held per device.
class Sender {
public:
    // Sends one command (the view's UDP class; sends on one client never overlap).
    using SendFn = std::function<void(const std::vector<int>& octets, const std::string& key, int port)>;
    Sender(Confirmations& confirmations, SendFn send, std::function<void()> askDiscovery = {});

    // The access rule, checked before anything is sent.
    std::function<bool()> allowed;

    // One result per request: true when the device answered from its new
    // address. Requests whose address does not parse are not sent.
    std::vector<bool> Run(const std::vector<Request>& group, const Timing& timing,
                          const std::atomic<bool>* cancel = nullptr);

private:
    Confirmations& confirmations_;
    SendFn send_;
    std::function<void()> askDiscovery_;
};

} // namespace ipchange
