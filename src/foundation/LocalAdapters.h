#pragma once
// The local IPv4 adapter table as text lines, one per local address:
// "<interface index>,<address>,<mask>,<type text>" (address and mask dotted,
// first octet first). The discovery dialogs split the lines at "," again.
//
// Type word: 1 "primary IP" (the first IPv4 address of an interface), 8 added
// when the interface is not running ("disconnected IF"); the texts of the
// other words (4 dynamic, 5 dynamic primary, 64 deleted, 128 transient) are
// kept for table sources that report them.
//
// Tests and the discovery code may replace the source of the table
// (SetAdapterTableSource) so that nothing depends on the machine's adapters.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct AdapterRow {
    std::int32_t index = 0; // interface index; negative rows give no line
    std::uint32_t addr = 0; // first octet in bits 24-31
    std::uint32_t mask = 0; // first octet in bits 24-31
    std::uint32_t type = 0; // address type word
};

using AdapterTableSource = std::function<bool(std::vector<AdapterRow>&)>;

// nullptr restores the system's table (getifaddrs).
void SetAdapterTableSource(AdapterTableSource source);
// The system's table; false when it cannot be read.
bool ReadSystemAdapterTable(std::vector<AdapterRow>& rows);

std::string AdapterTypeText(std::uint32_t type);
std::string FormatAdapterLine(const AdapterRow& row);

// Every local address except 127.0.0.1, 0.0.0.0 and 255.255.255.255.
std::vector<std::string> GetLocalIPAddresses();
// The adapters through which devices can be reached, as the scan dialogs and
// the network view list them: GetLocalIPAddresses, but under the network
// guard the loopback addresses (127.0.0.0/8) alone, 127.0.0.1 included, since
// the guard lets nothing reach any other network.
std::vector<std::string> GetReachableIPAddresses();
// Every local address.
std::vector<std::string> GetLocalIPAddressInfo();
