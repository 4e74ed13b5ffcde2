#pragma once
// The rules of the two windows of one device, kept apart from their widgets so
// that the device tile and the main window apply the same ones: how the edit
// dialog shows a connection and turns the typed connection back into one, and
// the texts of the information window.

#include "foundation/ConnString.h"
#include "foundation/DeviceInfo.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Keys of the connection-kind list of the edit dialog.
enum EditConType { CONTYPE_NONE = -1, CONTYPE_COM = 0, CONTYPE_ETHERNET = 1 };

// What the connection fields of the edit dialog show.
struct ConnectionView {
    int conType = CONTYPE_NONE; // CONTYPE_NONE: no entry selected
    int port = -1;              // -1: the port list keeps its choice
    std::string address;
    bool portVisible = false;
};

// The fields for the device's own connection.
ConnectionView ShowConnection(const ConnString& con);
// The fields after the user chose another kind: the port list keeps its choice.
ConnectionView ChooseConnectionKind(int conType);

// The name the device keeps: the typed text cut to 16 characters, or empty
// when it holds a character the devices refuse.
std::string CheckedEditName(const std::string& typed);

// False for an Ethernet entry whose address is not four numbers 0..255; the
// dialog then stays open and nothing is changed.
bool IsConnectionEntryValid(int conType, const std::string& address);
// The message shown for such an address.
extern const char* const kBadAddressMessage;

// Applies the typed connection to con: a serial port with the leading number
// of address as bus address, or an Ethernet address. False (con untouched)
// for no connection kind or an address that does not parse.
bool ApplyConnectionEntry(int conType, int port, const std::string& address, ConnString& con);

// A number as the information window writes it: decimal, empty for the null integer.
std::string InfoNumber(int value);
// Day, month, year of the date word: "%d.%d.%d" from bits 31-24, 23-16, 15-0.
std::string InfoDate(int date);
// The hardware version: low half, ".", high half.
std::string InfoHwVersion(int version);

// The value fields of the information window by their control names, in the
// window's order; the fields the device does not fill are empty.
std::vector<std::pair<std::string, std::string>> DeviceInfoFields(const DeviceInfo& info);

// Finds a device of the system: its name and connection text; false when
// there is none.
using DeviceLookup = std::function<bool(int devId, std::string& name, std::string& connection)>;

// The entries of the associated-device list: (index in ids, "name: connection");
// an id without a device is skipped, so keys may leave gaps.
std::vector<std::pair<int, std::string>> AssociatedDeviceEntries(const std::vector<int>& ids, const DeviceLookup& find);
