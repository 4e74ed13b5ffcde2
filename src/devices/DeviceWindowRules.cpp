#include "devices/DeviceWindowRules.h"

#include "foundation/SharedRoutines.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

const char* const kBadAddressMessage =
    "Please check the address. An Ethernet address is four numbers 0..255 separated by '.'";

namespace {
// The longest name a device keeps.
constexpr int kNameLimit = 16;
} // namespace

ConnectionView ShowConnection(const ConnString& con)
{
    ConnectionView v;
    if (con.kind == ConnString::SERIAL) {
        v.conType = CONTYPE_COM;
        v.port = static_cast<int>(con.word2);
        v.address = std::to_string(static_cast<std::int32_t>(con.ip));
        v.portVisible = true;
    } else if (con.kind == ConnString::ETHERNET) {
        v.conType = CONTYPE_ETHERNET;
        v.port = 1;
        v.address = con.FormatIP();
    } else {
        v.address = "----";
    }
    return v;
}

ConnectionView ChooseConnectionKind(int conType)
{
    ConnectionView v;
    v.conType = conType;
    if (conType == CONTYPE_COM) {
        v.portVisible = true;
        v.address = "1";
    } else if (conType == CONTYPE_ETHERNET) {
        v.address = "192.168.1.0";
    }
    return v;
}

std::string CheckedEditName(const std::string& typed)
{
    return CheckDeviceName(typed, kNameLimit);
}

bool IsConnectionEntryValid(int conType, const std::string& address)
{
    if (conType != CONTYPE_ETHERNET)
        return true;
    std::vector<int> ip;
    return ParseIP(address, ip);
}

bool ApplyConnectionEntry(int conType, int port, const std::string& address, ConnString& con)
{
    if (conType == CONTYPE_COM) {
        const int bus = std::atoi(address.c_str());
        con.Com(port, bus);
        // The bus address lives in the address word, which the dialog shows
        // when it opens again.
        con.ip = static_cast<std::uint32_t>(bus);
        return true;
    }
    if (conType == CONTYPE_ETHERNET) {
        std::vector<int> ip;
        ConnString c = con;
        if (!ParseIP(address, ip) || c.SetEthernet(ip) != 0)
            return false;
        con = c;
        return true;
    }
    return false;
}

std::string InfoNumber(int value)
{
    return value == INT_MIN ? std::string() : std::to_string(value);
}

std::string InfoDate(int date)
{
    const auto w = static_cast<std::uint32_t>(date);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d.%d.%d", int(w >> 24), int((w >> 16) & 0xFF), int(w & 0xFFFF));
    return buf;
}

std::string InfoHwVersion(int version)
{
    const auto v = static_cast<std::uint32_t>(version);
    return std::to_string(v & 0xFFFF) + "." + std::to_string(v >> 16);
}

std::vector<std::pair<std::string, std::string>> DeviceInfoFields(const DeviceInfo& info)
{
    const int address = static_cast<std::int32_t>(info.Con.ip);
    // The software version pairs the two whole words as they are kept.
    std::string sw = InfoNumber(info.HwVersion) + "." + InfoNumber(info.SwVersion);
    return {
        {"zyrname", info.Name},
        {"username", info.UserName},
        {"devtypename", info.DevName},
        {"libname", info.LibName},
        {"kennung", InfoNumber(info.Kennung)},
        {"serial", InfoNumber(info.Serial)},
        {"date", InfoDate(info.Date)},
        {"hwversion", InfoHwVersion(info.HwVersion)},
        {"swversion", sw},
        {"type", InfoNumber(info.Type)},
        {"devid", InfoNumber(info.DevId)},
        {"conname", info.Con.GetText()},
        {"address", InfoNumber(address)},
        {"spklib", ""},
        {"errors", ""},
        {"actgrouplevel", ""},
        {"maxgrouplevel", ""},
    };
}

std::vector<std::pair<int, std::string>> AssociatedDeviceEntries(const std::vector<int>& ids, const DeviceLookup& find)
{
    std::vector<std::pair<int, std::string>> out;
    for (std::size_t j = 0; j < ids.size(); ++j) {
        std::string name, connection;
        if (find && find(ids[j], name, connection))
            out.emplace_back(static_cast<int>(j), name + ": " + connection);
    }
    return out;
}
