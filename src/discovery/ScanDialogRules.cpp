#include "discovery/ScanDialogRules.h"

#include "foundation/SharedRoutines.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace scandialog {

namespace {

std::uint32_t ToNumber(const std::vector<int>& o)
{
    return (std::uint32_t(o[0]) << 24) | (std::uint32_t(o[1]) << 16) | (std::uint32_t(o[2]) << 8) | std::uint32_t(o[3]);
}

std::string Dotted(std::uint32_t v)
{
    return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 255) + "." + std::to_string((v >> 8) & 255) +
           "." + std::to_string(v & 255);
}

// Device texts come from the network: printable and bounded.
std::string Printable(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (out.size() >= 64)
            break;
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            out += c;
    }
    return out;
}

bool ValidOctets(const std::vector<int>& o)
{
    return o.size() == 4 && std::all_of(o.begin(), o.end(), [](int v) { return v >= 0 && v <= 255; });
}

} // namespace

std::vector<std::string> EnumerateRange(const std::vector<int>& from, const std::vector<int>& to)
{
    std::vector<std::string> out;
    if (!ValidOctets(from) || !ValidOctets(to))
        return out;
    std::uint32_t lo = ToNumber(from), hi = ToNumber(to);
    if (lo > hi)
        std::swap(lo, hi);
    for (std::uint64_t v = lo; v <= hi && int(out.size()) < MAX_RANGE; ++v) {
        if ((v & 255) == 255)
            continue;
        out.push_back(Dotted(std::uint32_t(v)));
    }
    return out;
}

IpValue CheckIPText(const std::string& text)
{
    IpValue r;
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        r.error = "Invalid IP address format";
        return r;
    }
    const std::vector<std::string> parts = SplitNonEmpty(text.substr(colon + 1), '.');
    if (parts.size() != 4) {
        r.error = "Invalid IP address format";
        return r;
    }
    std::uint32_t value = 0;
    for (const std::string& p : parts) {
        std::size_t i = 0;
        while (i < p.size() && p[i] == ' ')
            ++i;
        bool negative = false;
        if (i < p.size() && (p[i] == '+' || p[i] == '-'))
            negative = p[i++] == '-';
        long n = 0;
        bool digits = false;
        for (; i < p.size() && std::isdigit(static_cast<unsigned char>(p[i])) && n <= 255; ++i) {
            n = n * 10 + (p[i] - '0');
            digits = true;
        }
        if (!digits || (negative && n != 0) || n > 255) {
            r.error = "Invalid IP segment value";
            return r;
        }
        value = (value << 8) | std::uint32_t(n);
    }
    r.ok = true;
    r.value = value;
    return r;
}

bool IsHiddenUnit(const DeviceInfo& info)
{
    return info.ChainPos > 1 && info.Kennung == CHAIN_MAKER;
}

ScanRow MakeScanRow(const DeviceInfo& info, int n, int index)
{
    ScanRow row;
    row.number = std::to_string(n + 1);
    row.connection = info.Con.GetText();
    row.name = Printable(info.UserName);
    row.type = Printable(info.DevName);
    row.serial = std::to_string(info.Serial);
    if (info.Con.bytes.size() == 6) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x", info.Con.bytes[0], info.Con.bytes[1],
                      info.Con.bytes[2], info.Con.bytes[3], info.Con.bytes[4], info.Con.bytes[5]);
        row.mac = buf;
    }
    row.id = info.Kennung;
    row.hidden = IsHiddenUnit(info);
    row.foundIndex = index;
    return row;
}

Selection SelectForAdd(const std::vector<DeviceInfo>& found, const std::vector<bool>& selected)
{
    Selection s;
    auto isSelected = [&](std::size_t i) { return i < selected.size() && selected[i]; };
    bool any = false;
    for (std::size_t i = 0; i < found.size(); ++i)
        any = any || isSelected(i);
    if (!any) {
        s.noneSelected = true;
        return s;
    }
    std::string leader;
    std::vector<int> stay;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (found[i].ChainPos > 1) {
            stay.push_back(int(i));
        } else if (isSelected(i)) {
            stay.push_back(int(i));
            if (found[i].Followers > 0)
                leader = found[i].Con.GetText();
        }
    }
    const IpValue lead = leader.empty() ? IpValue{} : CheckIPText(leader);
    for (int i : stay) {
        const DeviceInfo& d = found[std::size_t(i)];
        if (d.ChainPos <= 1) {
            s.keep.push_back(i);
            continue;
        }
        // A follower without a leader, or whose address does not convert,
        // is not handed over.
        if (!lead.ok)
            continue;
        const IpValue own = CheckIPText(d.Con.GetText());
        if (!own.ok)
            continue;
        const std::int64_t diff = std::int64_t(own.value) - std::int64_t(lead.value);
        if (diff >= 1 && diff <= d.ChainPos - 1)
            s.keep.push_back(i);
    }
    return s;
}

std::vector<Adapter> ParseAdapters(const std::vector<std::string>& texts)
{
    std::vector<Adapter> out;
    for (const std::string& t : texts) {
        const std::vector<std::string> p = SplitNonEmpty(t, ',');
        Adapter a;
        if (p.size() >= 4)
            a = {p[0], p[1], p[2], p[3]};
        out.push_back(a);
    }
    return out;
}

std::vector<std::string> AdapterAddresses(const std::vector<Adapter>& adapters,
                                          const std::function<int(const std::string&)>& makerKind, bool& stopped)
{
    std::vector<std::string> out;
    stopped = false;
    for (const Adapter& a : adapters) {
        const std::vector<std::string> parts = SplitNonEmpty(a.ip, '.');
        if (parts.size() != 4)
            continue;
        const std::string own = parts[3];
        const std::string base = parts[0] + "." + parts[1] + "." + parts[2] + ".";
        for (int host = 0; host <= 254; ++host) {
            if (std::to_string(host) == own)
                continue;
            const std::string address = base + std::to_string(host);
            if (makerKind && makerKind(address) == 1)
                continue;
            out.push_back(address);
            if (int(out.size()) > MAX_ADAPTER_ADDRESSES) {
                stopped = true;
                return out;
            }
        }
    }
    return out;
}

bool NeedsUpdate(const std::vector<DeviceInfo>& devices, VersionCheck& check)
{
    bool needs = false;
    for (const DeviceInfo& d : devices) {
        int states[3] = {0, 0, 0};
        check.CheckVersion(d, states);
        needs = needs || states[0] == 2 || states[1] == 2 || states[2] == 2;
    }
    return needs;
}

} // namespace scandialog
