#include "foundation/LocalAdapters.h"

#include "foundation/Log.h"
#include "foundation/NetworkGuard.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <set>

namespace {

std::mutex g_adaptersLock;
AdapterTableSource g_source;

std::string Dotted(std::uint32_t v)
{
    char buf[20];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", v >> 24, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
    return buf;
}

enum class Select { All, SkipSpecial, LoopbackOnly };

std::vector<std::string> Lines(Select select)
{
    AdapterTableSource source;
    {
        std::lock_guard<std::mutex> l(g_adaptersLock);
        source = g_source;
    }
    std::vector<AdapterRow> rows;
    const bool ok = source ? source(rows) : ReadSystemAdapterTable(rows);
    std::vector<std::string> out;
    if (!ok)
        return out;
    for (const auto& r : rows) {
        if (r.index < 0)
            continue;
        if (select == Select::SkipSpecial && (r.addr == 0x7f000001u || r.addr == 0 || r.addr == 0xffffffffu))
            continue;
        if (select == Select::LoopbackOnly && (r.addr >> 24) != 127u)
            continue;
        out.push_back(FormatAdapterLine(r));
    }
    return out;
}

} // namespace

void SetAdapterTableSource(AdapterTableSource source)
{
    std::lock_guard<std::mutex> l(g_adaptersLock);
    g_source = std::move(source);
}

bool ReadSystemAdapterTable(std::vector<AdapterRow>& rows)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        if (errno == ENOMEM)
            LogAt(LOG_WARNING, "Memory allocation failed for GetIpAddrTable");
        return false;
    }
    std::set<std::string> seen; // interfaces that already have their primary address
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET)
            continue;
        AdapterRow row;
        row.index = static_cast<std::int32_t>(if_nametoindex(a->ifa_name));
        row.addr = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
        if (a->ifa_netmask)
            row.mask = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
        if (seen.insert(a->ifa_name).second)
            row.type |= 1;
        if (!(a->ifa_flags & IFF_RUNNING))
            row.type |= 8;
        rows.push_back(row);
    }
    freeifaddrs(list);
    return true;
}

std::string AdapterTypeText(std::uint32_t type)
{
    switch (type) {
    case 1:
        return "primary IP";
    case 4:
        return "dynamic IP";
    case 5:
        return "dynamic primary IP";
    case 8:
        return "disconnected IF";
    case 64:
        return "address deleted";
    case 128:
        return "transcient address";
    default:
        break;
    }
    std::string s = "unkown(" + std::to_string(type) + ")";
    if (type & 1)
        s += " Primary IP";
    if (type & 8)
        s += " Disconnected";
    return s;
}

std::string FormatAdapterLine(const AdapterRow& row)
{
    return std::to_string(row.index) + "," + Dotted(row.addr) + "," + Dotted(row.mask) + "," +
           AdapterTypeText(row.type);
}

std::vector<std::string> GetLocalIPAddresses()
{
    return Lines(Select::SkipSpecial);
}

std::vector<std::string> GetReachableIPAddresses()
{
    return Lines(NetworkGuard::IsLoopbackOnly() ? Select::LoopbackOnly : Select::SkipSpecial);
}

std::vector<std::string> GetLocalIPAddressInfo()
{
    return Lines(Select::All);
}
