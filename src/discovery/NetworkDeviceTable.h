#pragma once
// The network view's two tables without any toolkit: the devices that answer
// on the local networks (the maker's own, reported by discovery, and other
// makers' hosts, found by the ping sweep) and the PC's own adapters, which
// choose the swept networks and judge whether a device's address is usable.
//
// Rows are keyed by a stable row id that never changes and is never reused;
// an index is only a position in the current order. Rows are only appended
// or removed, never reordered, so a view can follow them by id.
//
// Threads: the writers (row writes, ageing, removals, selections, the adapter
// table) run on the GUI thread; the lookups (IsIPListed, GetIPMakerKind,
// GetSweepPrefixes, the snapshots) may run on any thread. One lock guards both
// tables; nothing is called back while it is held.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// One row as it travels from the thread that found it to the GUI thread.
struct NetworkDeviceRow {
    std::string ip;    // dotted address
    std::string type;  // device type text, or the reverse name of another maker's host
    std::string maker; // "Corvanta" for the maker's devices, "Non-Corvanta" for ping-found hosts
    std::string mac;
    int time = 0; // ping reply time in ms; 0 for discovery rows
    int port = 0; // discovery port of the reply; 0 for ping rows
    int role = 0; // 0 Single, 1 Leader, 2 Follower
    int slaveId = 0;
};

struct RowColour {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const RowColour&) const = default;
};

// One device row as the view shows it (the column each field fills in brackets).
struct DeviceListRow {
    int id = 0;            // "#"
    std::string ip;        // "IP"
    std::string validity;  // "IP Validity": empty, "Valid" or "Invalid"
    std::string name;      // "Name"
    std::string maker;     // "Device"
    std::string mac;       // "Mac"
    int port = 0;          // "Port"
    int time = 0;          // "Time"
    int maxTime = 0;       // "Max Time"
    int minTime = 0;       // "Min Time"
    int timeout = 0;       // "Timeout"
    bool makerRow = false; // the maker's row: it has Select, Signal, Recv, Module and SlaveID cells
    bool selected = false; // "Select"
    bool selectEnabled = true;
    std::string status; // "IP Change Status"
    std::string module; // "Module"
    int slaveId = 0;    // "SlaveID"
    RowColour colour{89, 89, 89};
    bool hidden = false; // another maker's row while they are filtered out
};

// One line of the adapter table.
struct AdapterListRow {
    int line = 0;        // "#": from 1
    std::string index;   // "Index"
    std::string address; // "Adaptor IP"
    std::string mask;    // "NetMask"
    std::string type;    // "Type"
    std::string octet1;  // first octet and "."
    std::string octet2;  // "Set": second octet and ".", unless setEditor
    std::string octet3;  // "Range": third octet and ".", unless rangeEditor
    bool setEditor = false;
    bool rangeEditor = false;
    int setValue = 0;
    int rangeValue = 0;
    std::string scanRange; // "Scan Range": "a.b.c.1 : 255"
    bool selected = false; // "Select"
};

class NetworkDeviceTable {
public:
    static constexpr const char* MAKER = "Corvanta";
    static constexpr const char* OTHER_MAKER = "Non-Corvanta";
    static constexpr int NEW_ROW_TIMEOUT = 5;
    static constexpr int SEEN_ROW_TIMEOUT = 15;
    // A flood of forged reports or a huge swept network cannot grow the table
    // without bound.
    static constexpr std::size_t MAX_ROWS = 4096;
    // Longest text from the network kept in a cell.
    static constexpr std::size_t MAX_TEXT = 64;
    static constexpr int FIXED_COLOURS = 14;
    static constexpr int RANDOM_COLOURS = 30;
    // One colour pass gives a turn to each row that shares its address; turns
    // past the last colour start again at the first.
    static constexpr int COLOUR_TURNS = 60;
    static constexpr RowColour UNIQUE_COLOUR{89, 89, 89};
    static constexpr RowColour VALID_COLOUR{0, 128, 0};
    static constexpr RowColour INVALID_COLOUR{128, 0, 0};

    // random: the source of the random colours (the C library's rand when empty).
    explicit NetworkDeviceTable(std::function<int()> random = {});
    NetworkDeviceTable(const NetworkDeviceTable&) = delete;
    NetworkDeviceTable& operator=(const NetworkDeviceTable&) = delete;

    // Six hex digits: ping-found hosts whose MAC begins with them are the
    // maker's devices, listed from their discovery replies only.
    void SetMakerMacPrefix(std::string prefix);
    // Called after every validity check with the invalid count (the Auto
    // button's look), outside the lock.
    std::function<void(int)> WhenValidityChecked;

    // --- GUI thread ------------------------------------------------------------
    // Inserts or updates the row by MAC, then refreshes; false when the row is
    // dropped (MAC shorter than 5 characters, another maker's row with the
    // maker's MAC prefix, a full table).
    bool MT_WriteToTable(const NetworkDeviceRow& row);
    // The same for several rows, with one check of colours and validity
    // for all of them; true when any was written.
    bool MT_WriteRows(const std::vector<NetworkDeviceRow>& rows);
    // The sweep's results: each row written, then the rows outside the swept
    // networks removed, then one refresh.
    void WriteTable(const std::vector<NetworkDeviceRow>& rows);
    // Colours, validity, select options and the other-makers filter.
    void RefreshRows();
    // Removes exactly the rows with these ids, then refreshes.
    void RemoveRows(const std::vector<int>& ids);
    // Counts every row's timeout down by one: the ids of the rows below 1.
    std::vector<int> CollectExpiredRows();
    // One ageing pass: the expired rows removed. Returns how many went.
    int AgeRows();
    std::vector<int> CollectRowsOutsideSweep() const;
    void RemoveRowsOutsideSweep();
    // Every maker's row's Select option, Followers included.
    void SelectAll(bool on);
    // One row's Select option; false when the row is gone or has no option.
    bool SetSelected(int id, bool on);
    void SetIncludeOtherMakers(bool on);
    bool IncludeOtherMakers() const;
    void ApplyOtherMakersFilter();
    void UpdateSelectOptions();
    void CheckIPValidity();
    // The "IP Change Status" cell; false when the row is gone.
    bool SetStatus(int id, const std::string& text);

    // --- any thread ---------------------------------------------------------------
    int FindRowByMac(const std::string& mac) const;
    int CountRowsWithIP(const std::string& ip) const;
    // The other rows with the address of the row at index, then that row;
    // empty when no other row has it.
    std::vector<int> FindRowsWithSameIP(int index) const;
    // The index of the first row with exactly this address, or -1.
    int IsIPListed(const std::string& ip) const;
    // 0: the first row with the address is the maker's; 1: another maker's;
    // -1: no row has it.
    int GetIPMakerKind(const std::string& ip) const;
    bool GetRow(int id, DeviceListRow& out) const;
    int IndexOfId(int id) const;
    std::vector<DeviceListRow> Rows() const;
    std::size_t RowCount() const;
    // Rows whose ids are in order, for views that follow the table by id.
    std::vector<int> RowIds() const;
    int InvalidIpCount() const { return invalidIpCount.load(); }

    // --- the adapter table ---------------------------------------------------------
    // The local IPv4 addresses as "<index>,<address>,<mask>,<type>", without
    // 127.0.0.1, 0.0.0.0 and 255.255.255.255; under the network guard the
    // loopback addresses alone (GetReachableIPAddresses).
    static std::vector<std::string> FillAdapters();
    // Replaces the adapter table with these lines; a /24 "dynamic primary IP"
    // is selected, else the first line.
    void FillAdapterTable(const std::vector<std::string>& lines);
    std::vector<AdapterListRow> Adapters() const;
    // The adapter line's "Select"; the rows outside the swept networks go at once.
    bool SetAdapterSelected(int line, bool on);
    // An octet editor changed: column 6 ("Set") or 7 ("Range"); the value is
    // kept within 0..255. False when the line has no such editor.
    bool OnScanRangeEdited(int line, int column, int value);
    // "a.b.c." of every selected adapter's scan range, in table order.
    std::vector<std::string> GetSweepPrefixes() const;
    // Inside the network (by its mask) of an adapter that is selected or
    // "dynamic primary IP", and neither that network's own address nor its
    // broadcast address.
    bool IsInAdapterNetwork(const std::string& ip) const;

    // --- colours -------------------------------------------------------------------
    RowColour TurnColour(int turn) const;
    const std::vector<RowColour>& FixedColours() const { return fixedColours_; }
    const std::vector<RowColour>& RandomColours() const { return randomColours_; }

    static std::string ModuleRoleText(int role);
    static bool IsMakerText(std::string_view maker);
    static bool IsOtherMakerText(std::string_view maker);
    // Printable text only, at most MAX_TEXT characters.
    static std::string CleanText(std::string_view text);

    // The maker's rows marked "Invalid" by the last validity check.
    std::atomic<int> invalidIpCount{0};

private:
    bool WriteLocked(const NetworkDeviceRow& row);
    void RefreshLocked();
    int CheckValidityLocked();
    int CheckValidityLocked(const std::unordered_map<std::string, int>& rowsPerAddress);
    // (address, mask) of the adapters whose networks count for validity.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> AdapterNetworksLocked() const;
    static bool InNetworks(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& nets, std::uint32_t ip);
    void RemoveIdsLocked(const std::vector<int>& ids);
    std::vector<int> OutsideSweepLocked() const;
    std::vector<std::string> PrefixesLocked() const;
    bool InAdapterNetworkLocked(std::uint32_t ip) const;
    int IndexOfIdLocked(int id) const;
    void AfterValidity(int invalid);

    mutable std::mutex lock_;
    std::vector<DeviceListRow> rows_;
    std::vector<AdapterListRow> adapters_;
    std::string makerMacPrefix_;
    bool includeOtherMakers_ = true;
    bool fullLogged_ = false;
    std::vector<RowColour> fixedColours_;
    std::vector<RowColour> randomColours_;
};

// The process-wide row id counter: starts at 1, one per inserted row.
int NextNetworkRowId();
