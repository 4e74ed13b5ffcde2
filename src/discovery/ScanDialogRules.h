#pragma once
// The rules of the two "Scan Network" dialogs that need no window: the
// address range, the rows of the result list, which found devices "Add
// Selected" hands over, the fast scan's adapter ranges, and the interfaces
// through which the dialogs keep their range texts and ask about updates.

#include "foundation/DeviceInfo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace scandialog {

// A range scan never takes more addresses than this.
constexpr int MAX_RANGE = 256;
// Units of this maker numbered 2 or more follow a leader and get hidden rows.
constexpr int CHAIN_MAKER = 22;
// The fast scan of adapters stops adding ranges above this many addresses.
constexpr int MAX_ADAPTER_ADDRESSES = 1000;

// The addresses from the lower to the upper one, compared as numbers (the
// order of the two does not matter); hosts ending in .255 are skipped and at
// most MAX_RANGE are taken. from and to are four octets each.
std::vector<std::string> EnumerateRange(const std::vector<int>& from, const std::vector<int>& to);

struct IpValue {
    bool ok = false;
    std::uint32_t value = 0; // first number in the high byte
    std::string error;       // "Invalid IP address format" or "Invalid IP segment value"
};
// The address after the last ":" of a connection text, as a number.
IpValue CheckIPText(const std::string& text);

// One row of the result list; foundIndex is the entry of `found` it shows,
// so selection never depends on the serial text (devices may have none or
// share one).
struct ScanRow {
    std::string number;
    std::string connection;
    std::string name;
    std::string type;
    std::string serial;
    std::string mac;
    int id = 0;
    bool hidden = false;
    int foundIndex = -1;
};
// Row n (from 0) of the result list for the found entry at index; device
// texts are made printable and bounded.
ScanRow MakeScanRow(const DeviceInfo& info, int n, int index);
// A follower unit of a chain: listed, hidden, created by "Add All".
bool IsHiddenUnit(const DeviceInfo& info);

struct Selection {
    bool noneSelected = false; // "No device was selected."
    std::vector<int> keep;     // indices into found, in order
};
// "Add Selected": selected[i] says whether the row of found[i] is selected.
// Follower units stay only behind a kept leader (the last selected device
// with linked units), 1 to unit number - 1 addresses above it.
Selection SelectForAdd(const std::vector<DeviceInfo>& found, const std::vector<bool>& selected);

// One local adapter as the adapter table lists it.
struct Adapter {
    std::string index;
    std::string ip;
    std::string netmask;
    std::string type;
};
// The adapter texts ("index,address,mask,type"); entries with fewer than
// four parts keep only empty fields.
std::vector<Adapter> ParseAdapters(const std::vector<std::string>& texts);

// The fast scan's addresses for the chosen adapters: each adapter's /24
// (hosts 0..254) without its own address and without addresses that another
// maker's device holds (makerKind returns 1 for those); building stops as
// soon as the list holds more than MAX_ADAPTER_ADDRESSES (stopped is then set).
std::vector<std::string> AdapterAddresses(const std::vector<Adapter>& adapters,
                                          const std::function<int(const std::string&)>& makerKind, bool& stopped);

// Where the range texts are kept between runs (the user settings).
class ScanRangeSettings {
public:
    virtual ~ScanRangeSettings() = default;
    virtual std::string FromText() const = 0;
    virtual std::string ToText() const = 0;
    virtual void SetRange(const std::string& from, const std::string& to) = 0;
};

// The update states of one device: preset library, speaker library and
// firmware; 2 means an update is needed.
class VersionCheck {
public:
    virtual ~VersionCheck() = default;
    virtual void CheckVersion(const DeviceInfo& info, int states[3]) = 0;
};
// True when any state of any device is 2; every device is examined.
bool NeedsUpdate(const std::vector<DeviceInfo>& devices, VersionCheck& check);

} // namespace scandialog
