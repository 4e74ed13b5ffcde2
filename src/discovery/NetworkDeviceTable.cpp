#include "discovery/NetworkDeviceTable.h"

#include "foundation/LocalAdapters.h"
#include "foundation/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unordered_map>

namespace {

std::atomic<int> g_rowIdCounter{1};

std::vector<std::string> Split(std::string_view text, char sep)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(sep, start);
        out.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return out;
        start = at + 1;
    }
}

// Four decimal octets 0..255, first octet in the top byte.
bool ParseDottedParts(std::string_view text, std::uint32_t& out)
{
    const std::vector<std::string> parts = Split(text, '.');
    if (parts.size() != 4)
        return false;
    std::uint32_t v = 0;
    for (const std::string& p : parts) {
        if (p.empty() || p.size() > 3 || !std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        const int n = std::atoi(p.c_str());
        if (n > 255)
            return false;
        v = (v << 8) | static_cast<std::uint32_t>(n);
    }
    out = v;
    return true;
}

std::string ScanRangeText(const std::string& a, const std::string& b, const std::string& c)
{
    return a + "." + b + "." + c + ".1 : 255";
}

} // namespace

int NextNetworkRowId()
{
    return g_rowIdCounter.fetch_add(1);
}

NetworkDeviceTable::NetworkDeviceTable(std::function<int()> random)
{
    if (!random)
        random = [] { return std::rand(); };
    fixedColours_ = {{0, 0, 128},    {0, 128, 128}, {210, 105, 30}, {139, 69, 19},  {205, 92, 92},
                     {139, 0, 139},  {128, 128, 0}, {85, 107, 47},  {138, 43, 226}, {75, 0, 130},
                     {30, 144, 255}, {0, 0, 205},   {184, 134, 11}, {218, 165, 32}};
    // Light colours only: 170..255 in each component, so that the text stays
    // readable on the table's light background and no component wraps round
    // to a dark value.
    auto component = [&random] {
        const int r = random();
        return static_cast<std::uint8_t>(170 + (r < 0 ? -(r % 86) : r % 86));
    };
    for (int i = 0; i < RANDOM_COLOURS; ++i) {
        RowColour c;
        c.r = component();
        c.g = component();
        c.b = component();
        randomColours_.push_back(c);
    }
}

void NetworkDeviceTable::SetMakerMacPrefix(std::string prefix)
{
    std::lock_guard<std::mutex> g(lock_);
    makerMacPrefix_ = std::move(prefix);
}

std::string NetworkDeviceTable::ModuleRoleText(int role)
{
    switch (role) {
    case 0:
        return "Single";
    case 1:
        return "Leader";
    case 2:
        return "Follower";
    default:
        return {};
    }
}

bool NetworkDeviceTable::IsMakerText(std::string_view maker)
{
    return maker == "Zyr" || maker == MAKER;
}

bool NetworkDeviceTable::IsOtherMakerText(std::string_view maker)
{
    return maker == "Non-Zyr" || maker == OTHER_MAKER;
}

std::string NetworkDeviceTable::CleanText(std::string_view text)
{
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            continue;
        if (out.size() >= MAX_TEXT)
            break;
        out.push_back(c);
    }
    return out;
}

RowColour NetworkDeviceTable::TurnColour(int turn) const
{
    turn = ((turn % COLOUR_TURNS) + COLOUR_TURNS) % COLOUR_TURNS;
    if (turn < FIXED_COLOURS)
        return fixedColours_[static_cast<std::size_t>(turn)];
    if (turn < RANDOM_COLOURS)
        return randomColours_[static_cast<std::size_t>(turn)];
    return randomColours_[static_cast<std::size_t>(turn - RANDOM_COLOURS)];
}

// --- rows --------------------------------------------------------------------------

bool NetworkDeviceTable::WriteLocked(const NetworkDeviceRow& in)
{
    NetworkDeviceRow row = in;
    row.ip = CleanText(row.ip);
    row.type = CleanText(row.type);
    row.maker = CleanText(row.maker);
    row.mac = CleanText(row.mac);
    if (row.mac.size() < 5)
        return false;
    if (row.maker == OTHER_MAKER && !makerMacPrefix_.empty() && row.mac.size() >= makerMacPrefix_.size()) {
        // MAC texts from the neighbour table and from the devices differ in case.
        bool same = true;
        for (std::size_t i = 0; i < makerMacPrefix_.size() && same; ++i)
            same = std::toupper(static_cast<unsigned char>(row.mac[i])) ==
                   std::toupper(static_cast<unsigned char>(makerMacPrefix_[i]));
        if (same)
            return false;
    }
    const std::string shown = row.type == "FARSK-DSP" ? "Drevo-D series" : row.type;
    auto it = std::find_if(rows_.begin(), rows_.end(), [&](const DeviceListRow& r) { return r.mac == row.mac; });
    if (it == rows_.end()) {
        if (rows_.size() >= MAX_ROWS) {
            if (!fullLogged_)
                LogAlways("MT_WriteToTable: table full, new rows dropped");
            fullLogged_ = true;
            return false;
        }
        fullLogged_ = false;
        DeviceListRow r;
        r.id = NextNetworkRowId();
        r.ip = row.ip;
        r.name = shown;
        r.maker = row.maker;
        r.mac = row.mac;
        r.port = row.port;
        r.time = r.maxTime = r.minTime = row.time;
        r.timeout = NEW_ROW_TIMEOUT;
        r.makerRow = IsMakerText(row.maker);
        if (r.makerRow) {
            r.module = ModuleRoleText(row.role);
            r.slaveId = row.slaveId;
        }
        rows_.push_back(std::move(r));
        return true;
    }
    it->name = shown;
    it->time = row.time;
    it->timeout = SEEN_ROW_TIMEOUT;
    it->ip = row.ip;
    if (it->makerRow)
        it->module = ModuleRoleText(row.role);
    return true;
}

bool NetworkDeviceTable::MT_WriteToTable(const NetworkDeviceRow& row)
{
    int invalid = 0;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!WriteLocked(row))
            return false;
        RefreshLocked();
        invalid = invalidIpCount.load();
    }
    AfterValidity(invalid);
    return true;
}

bool NetworkDeviceTable::MT_WriteRows(const std::vector<NetworkDeviceRow>& rows)
{
    int invalid = 0;
    {
        std::lock_guard<std::mutex> g(lock_);
        bool any = false;
        for (const NetworkDeviceRow& r : rows)
            any = WriteLocked(r) || any;
        if (!any)
            return false;
        RefreshLocked();
        invalid = invalidIpCount.load();
    }
    AfterValidity(invalid);
    return true;
}

void NetworkDeviceTable::WriteTable(const std::vector<NetworkDeviceRow>& rows)
{
    int invalid = 0;
    {
        std::lock_guard<std::mutex> g(lock_);
        for (const NetworkDeviceRow& r : rows)
            WriteLocked(r);
        RemoveIdsLocked(OutsideSweepLocked());
        RefreshLocked();
        invalid = invalidIpCount.load();
    }
    AfterValidity(invalid);
}

void NetworkDeviceTable::RefreshRows()
{
    int invalid = 0;
    {
        std::lock_guard<std::mutex> g(lock_);
        RefreshLocked();
        invalid = invalidIpCount.load();
    }
    AfterValidity(invalid);
}

void NetworkDeviceTable::AfterValidity(int invalid)
{
    if (WhenValidityChecked)
        WhenValidityChecked(invalid);
}

void NetworkDeviceTable::RefreshLocked()
{
    // Colour pass. Every row of an address group takes one turn in table
    // order and the whole group is drawn in the colour of its last member's
    // turn; counting the groups first gives that in two linear walks instead
    // of comparing every pair of rows.
    std::unordered_map<std::string, int> count;
    count.reserve(rows_.size() * 2);
    for (const DeviceListRow& r : rows_)
        ++count[r.ip];
    std::unordered_map<std::string, int> lastTurn;
    int turn = 0;
    for (const DeviceListRow& r : rows_)
        if (count[r.ip] > 1)
            lastTurn[r.ip] = turn++;
    for (DeviceListRow& r : rows_) {
        auto it = lastTurn.find(r.ip);
        r.colour = it == lastTurn.end() ? UNIQUE_COLOUR : TurnColour(it->second);
    }
    CheckValidityLocked(count);
    for (DeviceListRow& r : rows_) {
        if (r.makerRow)
            r.selectEnabled = r.module != "Follower";
        if (IsOtherMakerText(r.maker))
            r.hidden = !includeOtherMakers_;
    }
}

int NetworkDeviceTable::CheckValidityLocked()
{
    std::unordered_map<std::string, int> count;
    count.reserve(rows_.size() * 2);
    for (const DeviceListRow& r : rows_)
        ++count[r.ip];
    return CheckValidityLocked(count);
}

int NetworkDeviceTable::CheckValidityLocked(const std::unordered_map<std::string, int>& count)
{
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> nets = AdapterNetworksLocked();
    int invalid = 0;
    for (DeviceListRow& r : rows_) {
        if (!IsMakerText(r.maker))
            continue;
        std::uint32_t ip = 0;
        auto it = count.find(r.ip);
        const bool valid = ParseDottedParts(r.ip, ip) && InNetworks(nets, ip) && (it == count.end() || it->second <= 1);
        r.validity = valid ? "Valid" : "Invalid";
        if (!valid)
            ++invalid;
    }
    invalidIpCount.store(invalid);
    return invalid;
}

void NetworkDeviceTable::CheckIPValidity()
{
    int invalid = 0;
    {
        std::lock_guard<std::mutex> g(lock_);
        invalid = CheckValidityLocked();
    }
    AfterValidity(invalid);
}

void NetworkDeviceTable::UpdateSelectOptions()
{
    std::lock_guard<std::mutex> g(lock_);
    for (DeviceListRow& r : rows_)
        if (r.makerRow)
            r.selectEnabled = r.module != "Follower";
}

void NetworkDeviceTable::ApplyOtherMakersFilter()
{
    std::lock_guard<std::mutex> g(lock_);
    for (DeviceListRow& r : rows_)
        if (IsOtherMakerText(r.maker))
            r.hidden = !includeOtherMakers_;
}

void NetworkDeviceTable::SetIncludeOtherMakers(bool on)
{
    {
        std::lock_guard<std::mutex> g(lock_);
        includeOtherMakers_ = on;
    }
    ApplyOtherMakersFilter();
}

bool NetworkDeviceTable::IncludeOtherMakers() const
{
    std::lock_guard<std::mutex> g(lock_);
    return includeOtherMakers_;
}

void NetworkDeviceTable::RemoveIdsLocked(const std::vector<int>& ids)
{
    if (ids.empty())
        return;
    rows_.erase(
        std::remove_if(rows_.begin(), rows_.end(),
                       [&](const DeviceListRow& r) { return std::find(ids.begin(), ids.end(), r.id) != ids.end(); }),
        rows_.end());
}

void NetworkDeviceTable::RemoveRows(const std::vector<int>& ids)
{
    int invalid = 0;
    {
        std::lock_guard<std::mutex> g(lock_);
        RemoveIdsLocked(ids);
        RefreshLocked();
        invalid = invalidIpCount.load();
    }
    AfterValidity(invalid);
}

std::vector<int> NetworkDeviceTable::CollectExpiredRows()
{
    std::lock_guard<std::mutex> g(lock_);
    std::vector<int> out;
    for (DeviceListRow& r : rows_) {
        --r.timeout;
        if (r.timeout < 1)
            out.push_back(r.id);
    }
    return out;
}

int NetworkDeviceTable::AgeRows()
{
    const std::vector<int> expired = CollectExpiredRows();
    if (!expired.empty())
        RemoveRows(expired);
    return static_cast<int>(expired.size());
}

std::vector<int> NetworkDeviceTable::OutsideSweepLocked() const
{
    const std::vector<std::string> prefixes = PrefixesLocked();
    std::vector<int> out;
    for (const DeviceListRow& r : rows_) {
        if (r.maker != OTHER_MAKER)
            continue;
        const bool inside = std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) {
            return r.ip.size() >= p.size() && r.ip.compare(0, p.size(), p) == 0;
        });
        if (!inside)
            out.push_back(r.id);
    }
    return out;
}

std::vector<int> NetworkDeviceTable::CollectRowsOutsideSweep() const
{
    std::lock_guard<std::mutex> g(lock_);
    return OutsideSweepLocked();
}

void NetworkDeviceTable::RemoveRowsOutsideSweep()
{
    int invalid = 0;
    {
        std::lock_guard<std::mutex> g(lock_);
        RemoveIdsLocked(OutsideSweepLocked());
        RefreshLocked();
        invalid = invalidIpCount.load();
    }
    AfterValidity(invalid);
}

void NetworkDeviceTable::SelectAll(bool on)
{
    std::lock_guard<std::mutex> g(lock_);
    for (DeviceListRow& r : rows_)
        if (r.makerRow)
            r.selected = on;
}

bool NetworkDeviceTable::SetSelected(int id, bool on)
{
    std::lock_guard<std::mutex> g(lock_);
    const int i = IndexOfIdLocked(id);
    if (i < 0 || !rows_[static_cast<std::size_t>(i)].makerRow || !rows_[static_cast<std::size_t>(i)].selectEnabled)
        return false;
    rows_[static_cast<std::size_t>(i)].selected = on;
    return true;
}

bool NetworkDeviceTable::SetStatus(int id, const std::string& text)
{
    std::lock_guard<std::mutex> g(lock_);
    const int i = IndexOfIdLocked(id);
    if (i < 0)
        return false;
    rows_[static_cast<std::size_t>(i)].status = text;
    return true;
}

// --- lookups ------------------------------------------------------------------------

int NetworkDeviceTable::IndexOfIdLocked(int id) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id)
            return static_cast<int>(i);
    return -1;
}

int NetworkDeviceTable::IndexOfId(int id) const
{
    std::lock_guard<std::mutex> g(lock_);
    return IndexOfIdLocked(id);
}

int NetworkDeviceTable::FindRowByMac(const std::string& mac) const
{
    std::lock_guard<std::mutex> g(lock_);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].mac == mac)
            return static_cast<int>(i);
    return -1;
}

int NetworkDeviceTable::CountRowsWithIP(const std::string& ip) const
{
    std::lock_guard<std::mutex> g(lock_);
    return static_cast<int>(
        std::count_if(rows_.begin(), rows_.end(), [&](const DeviceListRow& r) { return r.ip == ip; }));
}

std::vector<int> NetworkDeviceTable::FindRowsWithSameIP(int index) const
{
    std::lock_guard<std::mutex> g(lock_);
    std::vector<int> out;
    if (index < 0 || static_cast<std::size_t>(index) >= rows_.size())
        return out;
    const std::string& ip = rows_[static_cast<std::size_t>(index)].ip;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (static_cast<int>(i) != index && rows_[i].ip == ip)
            out.push_back(static_cast<int>(i));
    if (!out.empty())
        out.push_back(index);
    return out;
}

int NetworkDeviceTable::IsIPListed(const std::string& ip) const
{
    std::lock_guard<std::mutex> g(lock_);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].ip == ip)
            return static_cast<int>(i);
    return -1;
}

int NetworkDeviceTable::GetIPMakerKind(const std::string& ip) const
{
    std::lock_guard<std::mutex> g(lock_);
    for (const DeviceListRow& r : rows_)
        if (r.ip == ip)
            return IsMakerText(r.maker) ? 0 : 1;
    return -1;
}

bool NetworkDeviceTable::GetRow(int id, DeviceListRow& out) const
{
    std::lock_guard<std::mutex> g(lock_);
    const int i = IndexOfIdLocked(id);
    if (i < 0)
        return false;
    out = rows_[static_cast<std::size_t>(i)];
    return true;
}

std::vector<DeviceListRow> NetworkDeviceTable::Rows() const
{
    std::lock_guard<std::mutex> g(lock_);
    return rows_;
}

std::size_t NetworkDeviceTable::RowCount() const
{
    std::lock_guard<std::mutex> g(lock_);
    return rows_.size();
}

std::vector<int> NetworkDeviceTable::RowIds() const
{
    std::lock_guard<std::mutex> g(lock_);
    std::vector<int> ids;
    ids.reserve(rows_.size());
    for (const DeviceListRow& r : rows_)
        ids.push_back(r.id);
    return ids;
}

// --- adapters -----------------------------------------------------------------------

std::vector<std::string> NetworkDeviceTable::FillAdapters()
{
    return GetReachableIPAddresses();
}

void NetworkDeviceTable::FillAdapterTable(const std::vector<std::string>& lines)
{
    std::vector<AdapterListRow> table;
    bool any = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> parts = Split(lines[i], ',');
        AdapterListRow a;
        a.line = static_cast<int>(i) + 1;
        if (parts.size() >= 4) {
            a.index = CleanText(parts[0]);
            a.address = CleanText(parts[1]);
            a.mask = CleanText(parts[2]);
            a.type = CleanText(parts[3]);
        }
        a.selected = a.mask == "255.255.255.0" && a.type == "dynamic primary IP";
        any = any || a.selected;
        const std::vector<std::string> addr = Split(a.address, '.');
        const std::vector<std::string> mask = Split(a.mask, '.');
        if (addr.size() == 4) {
            a.octet1 = addr[0] + ".";
            a.octet2 = addr[1] + ".";
            a.octet3 = addr[2] + ".";
            a.setEditor = mask.size() == 4 && mask[1] == "0";
            a.rangeEditor = mask.size() == 4 && mask[2] == "0";
            if (a.setEditor)
                a.octet2.clear();
            if (a.rangeEditor)
                a.octet3.clear();
            a.scanRange = ScanRangeText(addr[0], addr[1], addr[2]);
        }
        table.push_back(std::move(a));
    }
    if (!any && !table.empty())
        table.front().selected = true;
    std::lock_guard<std::mutex> g(lock_);
    adapters_ = std::move(table);
}

std::vector<AdapterListRow> NetworkDeviceTable::Adapters() const
{
    std::lock_guard<std::mutex> g(lock_);
    return adapters_;
}

bool NetworkDeviceTable::SetAdapterSelected(int line, bool on)
{
    {
        std::lock_guard<std::mutex> g(lock_);
        if (line < 1 || static_cast<std::size_t>(line) > adapters_.size())
            return false;
        adapters_[static_cast<std::size_t>(line - 1)].selected = on;
    }
    RemoveRowsOutsideSweep();
    return true;
}

bool NetworkDeviceTable::OnScanRangeEdited(int line, int column, int value)
{
    std::lock_guard<std::mutex> g(lock_);
    if (line < 1 || static_cast<std::size_t>(line) > adapters_.size())
        return false;
    AdapterListRow& a = adapters_[static_cast<std::size_t>(line - 1)];
    value = std::clamp(value, 0, 255);
    if (column == 6 && a.setEditor)
        a.setValue = value;
    else if (column == 7 && a.rangeEditor)
        a.rangeValue = value;
    else
        return false;
    const std::vector<std::string> addr = Split(a.address, '.');
    if (addr.size() != 4)
        return false;
    a.scanRange = ScanRangeText(addr[0], a.setEditor ? std::to_string(a.setValue) : addr[1],
                                a.rangeEditor ? std::to_string(a.rangeValue) : addr[2]);
    return true;
}

std::vector<std::string> NetworkDeviceTable::PrefixesLocked() const
{
    std::vector<std::string> out;
    for (const AdapterListRow& a : adapters_) {
        if (!a.selected || a.scanRange.empty())
            continue;
        const std::vector<std::string> parts = Split(a.scanRange, '.');
        if (parts.size() >= 3)
            out.push_back(parts[0] + "." + parts[1] + "." + parts[2] + ".");
    }
    return out;
}

std::vector<std::string> NetworkDeviceTable::GetSweepPrefixes() const
{
    std::lock_guard<std::mutex> g(lock_);
    return PrefixesLocked();
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> NetworkDeviceTable::AdapterNetworksLocked() const
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> nets;
    for (const AdapterListRow& a : adapters_) {
        if (!a.selected && a.type != "dynamic primary IP")
            continue;
        std::uint32_t addr = 0, mask = 0;
        if (ParseDottedParts(a.address, addr) && ParseDottedParts(a.mask, mask) && mask != 0)
            nets.emplace_back(addr, mask);
    }
    return nets;
}

bool NetworkDeviceTable::InNetworks(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& nets, std::uint32_t ip)
{
    for (const auto& [addr, mask] : nets) {
        if ((ip & mask) != (addr & mask))
            continue;
        // /31 and /32 have no network or broadcast address of their own.
        const std::uint32_t host = ip & ~mask;
        if ((~mask) > 1u && (host == 0 || host == ~mask))
            continue;
        return true;
    }
    return false;
}

bool NetworkDeviceTable::InAdapterNetworkLocked(std::uint32_t ip) const
{
    return InNetworks(AdapterNetworksLocked(), ip);
}

bool NetworkDeviceTable::IsInAdapterNetwork(const std::string& ip) const
{
    std::uint32_t v = 0;
    if (!ParseDottedParts(ip, v))
        return false;
    std::lock_guard<std::mutex> g(lock_);
    return InAdapterNetworkLocked(v);
}
