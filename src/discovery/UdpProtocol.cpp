#include "discovery/UdpProtocol.h"

#include <climits>
#include <cstdio>

namespace {

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The keyword tests, in the order in which they decide.
struct KindRow {
    const char* prefix;
    UdpKind kind;
    char separator;
    std::size_t fieldsNeeded;
};

constexpr KindRow kStarRows[] = {
    {"*DEVINFO", UdpKind::DevInfo, '_', 3},
    {"*DEBUG", UdpKind::Debug, '_', 0},
};
constexpr KindRow kHashRows[] = {
    {"#DEVINFO", UdpKind::DevInfo, '_', 3},      {"#DEVINF2", UdpKind::DevInf2, '_', 4},
    {"#DEVINF3", UdpKind::DevInf3, ';', 4},      {"#DEBUG", UdpKind::Debug, '_', 0},
    {"#NOTIFY_MAC", UdpKind::NotifyMac, '=', 2},
};

template <std::size_t N> UdpMessage Classify(std::string_view text, const KindRow (&rows)[N])
{
    UdpMessage m;
    for (const KindRow& row : rows) {
        if (!StartsWith(text, row.prefix))
            continue;
        m.fields = SplitUdpFields(text, row.separator);
        if (m.fields.size() >= row.fieldsNeeded)
            m.kind = row.kind;
        else
            m.fields.clear();
        return m;
    }
    return m;
}

} // namespace

int UdpAtoi(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

std::vector<std::string> SplitUdpFields(std::string_view text, char sep)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(sep, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

UdpMessage ParseUdpText(std::string_view text)
{
    if (text.size() < 2)
        return {};
    if (text[0] == '*')
        return text == "*PING" ? UdpMessage{} : Classify(text, kStarRows);
    if (text[0] == '#')
        return text == "#PING" ? UdpMessage{} : Classify(text, kHashRows);
    return {};
}

void SetModuleFields(PingListEntry& entry, int state)
{
    entry.role = 0;
    entry.leaderId = entry.followerId = 0;
    entry.isFollower = false;
    if (state == 0)
        return;
    if (state < 100) {
        entry.role = 1;
        entry.leaderId = state;
    } else {
        entry.role = 2;
        entry.followerId = state;
        entry.isFollower = true;
    }
}

DevInfReading ReadDevInf(UdpParser parser, const UdpMessage& m)
{
    DevInfReading r;
    const std::size_t n = m.fields.size();
    if (n < 4)
        return r;
    if (parser == UdpParser::NetworkView) {
        if (n >= 5) {
            r.hasState = true;
            r.state = UdpAtoi(m.fields[3]);
            r.manufacturerId = UdpAtoi(m.fields[4]);
        } else {
            r.manufacturerId = UdpAtoi(m.fields[3]);
        }
        return r;
    }
    const std::string type = m.kind == UdpKind::DevInf3 ? Upper(m.fields[1]) : m.fields[1];
    if (type == UDP_FARSK_TYPE) {
        if (n == 5) {
            r.hasState = true;
            r.state = UdpAtoi(m.fields[3]);
            r.manufacturerId = UdpAtoi(m.fields[4]);
        }
    } else {
        r.manufacturerId = UdpAtoi(m.fields[3]);
    }
    return r;
}

bool BuildPingListEntry(UdpParser parser, const UdpMessage& m, const std::string& ip, int port, int installationId,
                        PingListEntry& out)
{
    int state = 0;
    switch (m.kind) {
    case UdpKind::DevInfo:
        if (m.fields.size() >= 4)
            state = UdpAtoi(m.fields[3]);
        break;
    case UdpKind::DevInf2:
    case UdpKind::DevInf3: {
        const DevInfReading r = ReadDevInf(parser, m);
        if (r.manufacturerId != installationId && r.manufacturerId != 0)
            return false;
        state = r.hasState ? r.state : 0;
        break;
    }
    default:
        return false;
    }
    PingListEntry e;
    e.port = port;
    e.key = m.fields[2];
    e.ip = ip;
    e.type = m.kind == UdpKind::DevInf3 ? Upper(m.fields[1]) : m.fields[1];
    e.ttl = 10000;
    SetModuleFields(e, state);
    out = std::move(e);
    return true;
}

bool IsValidDeviceKey(std::string_view key)
{
    if (key.size() != 12)
        return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

bool IsValidDeviceType(std::string_view type)
{
    if (type.empty() || type.size() > UDP_MAX_TYPE_LENGTH)
        return false;
    for (char c : type)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

std::string MakeChangeIpText(const std::vector<int>& address, std::string_view key)
{
    if (address.size() != 4)
        return {};
    char buf[100];
    std::snprintf(buf, sizeof buf, "*CHANGEIP=%.3d.%.3d.%.3d.%.3d:%.*s", address[0], address[1], address[2], address[3],
                  static_cast<int>(key.size()), key.data());
    return buf;
}

std::string MakeNotifyText(std::string_view key)
{
    char buf[100];
    std::snprintf(buf, sizeof buf, "*NOTIFY=%.*s", static_cast<int>(key.size()), key.data());
    return buf;
}

std::string WithDialect(std::string text, int dialect)
{
    if (!text.empty())
        text[0] = dialect == 1 ? '#' : '*';
    return text;
}

const char* DiscoveryRequestText(int dialect)
{
    return dialect == 2 ? "*GETDEVINFO" : "#GET_DEVINFO";
}
