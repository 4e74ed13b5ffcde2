#pragma once
// The discovery protocol's texts: one message per datagram, ASCII, no
// terminator. The first character names the dialect ('#' or '*'); fields are
// separated by '_', ';' or '=' depending on the message, empty fields are
// dropped before they are counted, and numbers are read as atoi reads them.
//
// Two parsers read the device reports "#DEVINF2"/"#DEVINF3" differently (where
// the state number and the manufacturer id stand): the main window's and the
// network view's. Both are here so that they cannot drift apart elsewhere.

#include <string>
#include <string_view>
#include <vector>

// One device that answered a discovery request.
struct PingListEntry {
    int port = 0;       // UDP source port of the reply (host order)
    std::string key;    // the device's MAC address as 12 hexadecimal digits
    std::string ip;     // sender's address, dotted
    std::string type;   // device type text
    int ttl = 0;        // remaining lifetime in ms
    int role = 0;       // 0 Single, 1 Leader, 2 Follower
    int leaderId = 0;   // state number of a Leader, else 0
    int followerId = 0; // state number of a Follower, else 0
    bool isFollower = false;
};

enum class UdpKind {
    None,      // ignored: unknown, too short, "*PING"/"#PING"
    DevInfo,   // "*DEVINFO", "#DEVINFO"
    DevInf2,   // "#DEVINF2"
    DevInf3,   // "#DEVINF3"
    Debug,     // "*DEBUG", "#DEBUG"
    NotifyMac, // "#NOTIFY_MAC"
};

enum class UdpParser {
    MainWindow,
    NetworkView,
};

// One received text, classified and split. fields[0] is the keyword.
struct UdpMessage {
    UdpKind kind = UdpKind::None;
    std::vector<std::string> fields;
};

// The most bytes of a datagram that are read; longer ones are not processed.
constexpr int UDP_MAX_LENGTH = 256;
// Longest device type text accepted from the network.
constexpr std::size_t UDP_MAX_TYPE_LENGTH = 32;
// The type whose "#DEVINF2"/"#DEVINF3" reports the main window reads its own way.
constexpr const char* UDP_FARSK_TYPE = "FARSK-DSP";

// A number read as the C library's atoi reads it (leading blanks, optional
// sign, digits up to the first other character, 0 without digits), except
// that it never overflows: out-of-range values are clamped.
int UdpAtoi(std::string_view text);

// Splits at sep, dropping empty fields.
std::vector<std::string> SplitUdpFields(std::string_view text, char sep);

// Classifies and splits one text; kind None when it is to be ignored
// (including a message with fewer fields than its kind needs).
UdpMessage ParseUdpText(std::string_view text);

// The module fields of a state number (0: Single, below 100: Leader, else Follower).
void SetModuleFields(PingListEntry& entry, int state);

// Where a "#DEVINF2"/"#DEVINF3" report holds its state number and manufacturer id.
struct DevInfReading {
    bool hasState = false;
    int state = 0;
    int manufacturerId = 0;
};
DevInfReading ReadDevInf(UdpParser parser, const UdpMessage& m);

// Builds the entry of an accepted device report ("*DEVINFO", "#DEVINFO",
// "#DEVINF2", "#DEVINF3") by the parser's reading. False when the message is
// no device report, or a "#DEVINF2"/"#DEVINF3" whose manufacturer id is
// neither installationId nor 0. ip and port are the sender's.
bool BuildPingListEntry(UdpParser parser, const UdpMessage& m, const std::string& ip, int port, int installationId,
                        PingListEntry& out);

// Exactly 12 hexadecimal digits.
bool IsValidDeviceKey(std::string_view key);
// Not empty, at most UDP_MAX_TYPE_LENGTH characters, printable ASCII only.
bool IsValidDeviceType(std::string_view type);

// "*CHANGEIP=%.3d.%.3d.%.3d.%.3d:%s" with the four octets and the key, cut to
// 99 characters. Empty when address does not hold four octets.
std::string MakeChangeIpText(const std::vector<int>& address, std::string_view key);
// "*NOTIFY=%s", cut to 99 characters.
std::string MakeNotifyText(std::string_view key);
// The text with its first character set for the client's dialect: '#' for 1,
// '*' for any other.
std::string WithDialect(std::string text, int dialect);
// The discovery request of a dialect: "*GETDEVINFO" for 2, "#GET_DEVINFO" else.
const char* DiscoveryRequestText(int dialect);
