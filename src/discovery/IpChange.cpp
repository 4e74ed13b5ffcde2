#include "discovery/IpChange.h"

#include "foundation/Log.h"
#include "foundation/SecretSettings.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <thread>

namespace ipchange {

bool ParseStrictIP(std::string_view text, std::uint32_t& ip)
{
    std::uint32_t v = 0;
    std::size_t i = 0;
    for (int part = 0; part < 4; ++part) {
        int n = 0, digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            if (++digits > 3)
                return false;
            n = n * 10 + (text[i] - '0');
            ++i;
        }
        if (digits == 0 || n > 255)
            return false;
        v = (v << 8) | std::uint32_t(n);
        if (part < 3) {
            if (i >= text.size() || text[i] != '.')
                return false;
            ++i;
        }
    }
    if (i != text.size())
        return false;
    ip = v;
    return true;
}

std::string FormatIP(std::uint32_t ip)
{
    char buf[20];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 255u, (ip >> 8) & 255u, ip & 255u);
    return buf;
}

std::vector<int> Octets(std::uint32_t ip)
{
    return {int(ip >> 24), int((ip >> 16) & 255u), int((ip >> 8) & 255u), int(ip & 255u)};
}

Networks AdapterNetworks(const std::vector<AdapterListRow>& adapters)
{
    Networks nets;
    for (const AdapterListRow& a : adapters) {
        std::uint32_t ip = 0, mask = 0;
        if (ParseStrictIP(a.address, ip) && ParseStrictIP(a.mask, mask))
            nets.emplace_back(ip, mask);
    }
    return nets;
}

bool IsAcceptableNewIP(std::string_view text, const Networks& networks, bool loopbackScope)
{
    std::uint32_t ip = 0;
    if (!ParseStrictIP(text, ip))
        return false;
    if (ip == 0 || ip == 0xFFFFFFFFu || (ip >> 28) >= 14)
        return false;
    if ((ip >> 24) == 127 && !loopbackScope)
        return false;
    // 127.0.0.0/8 is a network of its own even where no adapter lists it.
    Networks all = networks;
    all.emplace_back(0x7F000000u, 0xFF000000u);
    for (const auto& [addr, mask] : all) {
        if (mask == 0xFFFFFFFFu || mask == 0xFFFFFFFEu)
            continue;
        if ((ip & mask) != (addr & mask))
            continue;
        if ((ip & ~mask) == 0 || (ip & ~mask) == ~mask)
            return false;
    }
    return true;
}

bool MayChangeIp(int manufacturerId, bool manufacturerLevel)
{
    return manufacturerLevel || manufacturerId != SecretSettings::Current()->IpChangeManufacturerId();
}

AddressInUse MakeAddressInUse(const std::vector<AdapterListRow>& adapters, PingerFactory pingers)
{
    auto reserved = std::make_shared<std::set<std::uint32_t>>();
    for (const auto& [addr, mask] : AdapterNetworks(adapters)) {
        reserved->insert(addr);
        if (mask != 0xFFFFFFFFu && mask != 0xFFFFFFFEu) {
            reserved->insert(addr & mask);
            reserved->insert((addr & mask) | ~mask);
        }
    }
    if (!pingers)
        return [reserved](const std::string& candidate) {
            std::uint32_t ip = 0;
            return !ParseStrictIP(candidate, ip) || reserved->count(ip) > 0;
        };
    // A host without a discovery row may still hold the address (another
    // maker's device, a PC): it answers an echo or the neighbour table knows
    // it. Free candidates cost a whole echo time-out each, so they are probed
    // PROBE_BATCH at a time, in parallel, and remembered.
    auto answered = std::make_shared<std::map<std::uint32_t, bool>>();
    return [reserved, pingers, answered](const std::string& candidate) {
        std::uint32_t ip = 0;
        if (!ParseStrictIP(candidate, ip) || reserved->count(ip))
            return true;
        if (auto it = answered->find(ip); it != answered->end())
            return it->second;
        std::vector<std::uint32_t> batch;
        for (std::uint32_t next = ip; batch.size() < PROBE_BATCH && (next & 255u) < 255u && (next >> 8) == (ip >> 8);
             ++next)
            if (!answered->count(next))
                batch.push_back(next);
        std::vector<char> busy(batch.size(), 0);
        std::vector<std::thread> probes;
        for (std::size_t i = 0; i < batch.size(); ++i)
            probes.emplace_back([&, i] {
                // A probe that fails outright leaves the address alone.
                try {
                    std::unique_ptr<Pinger> p = pingers();
                    const std::string host = FormatIP(batch[i]);
                    busy[i] = p && (p->Ping(host) >= 0 || !p->GetMac(host).empty());
                } catch (...) {
                    busy[i] = 1;
                }
            });
        for (std::thread& t : probes)
            t.join();
        for (std::size_t i = 0; i < batch.size(); ++i)
            (*answered)[batch[i]] = busy[i] != 0;
        return (*answered)[ip];
    };
}

int FindFreeIP(const NetworkDeviceTable& table, const std::vector<int>& rowIds, std::vector<std::string>& out,
               const std::string& prefix, int first, const AddressInUse& inUse)
{
    int found = 0;
    int h = std::max(first, 1);
    for (int id : rowIds) {
        const int index = table.IndexOfId(id);
        bool given = false;
        while (h < 255) {
            const std::string candidate = prefix + std::to_string(h);
            const int c = table.CountRowsWithIP(candidate);
            const bool free = c == 0 || (c == 1 && index >= 0 && table.IsIPListed(candidate) == index);
            if (free && !(inUse && inUse(candidate))) {
                out.push_back(candidate);
                ++found;
                given = true;
                break;
            }
            ++h;
        }
        if (!given)
            out.push_back(NO_VALID_IP);
        else
            ++h;
    }
    return found;
}

std::string RangePrefix(const std::string& text)
{
    std::vector<std::string> parts;
    std::string cur;
    const std::string head = text.substr(0, text.find(' '));
    for (char c : head + ".") {
        if (c == '.') {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (parts.size() < 3)
        return {};
    return parts[0] + "." + parts[1] + "." + parts[2] + ".";
}

std::string ChooseAutoRange(const std::vector<AdapterListRow>& adapters)
{
    std::string best, any;
    for (const AdapterListRow& a : adapters) {
        if (!a.selected)
            continue;
        any = a.scanRange;
        if (a.mask == MASK_24 && a.type == DYNAMIC_PRIMARY)
            best = a.scanRange;
    }
    return best.empty() ? any : best;
}

GroupRows CollectInvalidRows(const NetworkDeviceTable& table)
{
    GroupRows g;
    for (const DeviceListRow& r : table.Rows()) {
        if (!NetworkDeviceTable::IsMakerText(r.maker) || r.validity != "Invalid")
            continue;
        if (r.module == "Follower")
            ++g.followers;
        else
            g.ids.push_back(r.id);
    }
    return g;
}

GroupRows CollectSelectedRows(const NetworkDeviceTable& table)
{
    GroupRows g;
    for (const DeviceListRow& r : table.Rows())
        if (NetworkDeviceTable::IsMakerText(r.maker) && r.selected)
            g.ids.push_back(r.id);
    return g;
}

Report GroupIPChangeText(int total, int followers, int changed, const std::string& mode)
{
    Report r;
    r.title = "Group IP Change";
    if (total > 0) {
        if (changed > 0)
            r.text += "IP is changed on " + std::to_string(changed) + " devices successfuly. \n";
        if (const int failed = total - changed; failed > 0)
            r.text += "IP change was unsuccessful on " + std::to_string(failed) +
                      " devices due to limited available valid IP.";
        return r;
    }
    r.information = false;
    if (mode == "Expert") {
        r.text = "No device is selected";
        return r;
    }
    r.text = "There is No device (Leader or Single) with invalid IP.";
    if (followers > 0)
        r.text += " There is " + std::to_string(followers) +
                  " Follower device with invalid IP, try changing single IP for Leader device";
    return r;
}

// --- ExpertAdapters --------------------------------------------------------------

void ExpertAdapters::Fill(const std::vector<std::string>& lines)
{
    // The view's adapter table builds its rows the same way and ticks the same ones.
    NetworkDeviceTable scratch;
    scratch.FillAdapterTable(lines);
    rows_ = scratch.Adapters();
    startIP_ = NO_ADAPTOR;
    for (const AdapterListRow& a : rows_)
        if (a.selected && !RangePrefix(a.address).empty())
            startIP_ = RangePrefix(a.address);
}

void ExpertAdapters::Clear()
{
    rows_.clear();
    startIP_ = NO_ADAPTOR;
}

void ExpertAdapters::Select(int index, bool on)
{
    if (index < 0 || index >= int(rows_.size()))
        return;
    for (int i = 0; i < int(rows_.size()); ++i)
        rows_[std::size_t(i)].selected = i == index ? on : false;
    std::string text;
    if (on) {
        text = rows_[std::size_t(index)].scanRange;
    } else {
        for (auto it = rows_.rbegin(); it != rows_.rend(); ++it)
            if (it->type == DYNAMIC_PRIMARY) {
                it->selected = true;
                text = it->scanRange;
                break;
            }
    }
    const std::string prefix = RangePrefix(text);
    startIP_ = prefix.empty() ? NO_ADAPTOR : prefix;
}

bool ExpertAdapters::Edit(int index, int column, int value)
{
    if (index < 0 || index >= int(rows_.size()))
        return false;
    AdapterListRow& a = rows_[std::size_t(index)];
    value = std::clamp(value, 0, 255);
    if (column == 6 && a.setEditor)
        a.setValue = value;
    else if (column == 7 && a.rangeEditor)
        a.rangeValue = value;
    else
        return false;
    std::uint32_t ip = 0;
    if (!ParseStrictIP(a.address, ip))
        return false;
    const std::vector<int> o = Octets(ip);
    a.scanRange = std::to_string(o[0]) + "." + std::to_string(a.setEditor ? a.setValue : o[1]) + "." +
                  std::to_string(a.rangeEditor ? a.rangeValue : o[2]) + ".1 : 255";
    if (a.selected)
        Select(index, true);
    return true;
}

// --- Confirmations ----------------------------------------------------------------

int Confirmations::Expect(const std::string& key, const std::string& ip)
{
    std::lock_guard<std::mutex> g(lock_);
    const int token = ++next_;
    entries_[token] = {key, ip, false};
    return token;
}

void Confirmations::Forget(int token)
{
    std::lock_guard<std::mutex> g(lock_);
    entries_.erase(token);
}

void Confirmations::Feed(const std::string& key, const std::string& ip)
{
    bool any = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        for (auto& [token, e] : entries_)
            if (!e.confirmed && e.ip == ip && e.key.size() == key.size() &&
                std::equal(key.begin(), key.end(), e.key.begin(), [](char a, char b) {
                    return std::toupper((unsigned char)a) == std::toupper((unsigned char)b);
                })) {
                e.confirmed = true;
                any = true;
            }
    }
    if (any)
        cv_.notify_all();
}

bool Confirmations::IsConfirmed(int token) const
{
    std::lock_guard<std::mutex> g(lock_);
    auto it = entries_.find(token);
    return it != entries_.end() && it->second.confirmed;
}

bool Confirmations::AllLocked(const std::vector<int>& tokens) const
{
    for (int t : tokens) {
        auto it = entries_.find(t);
        if (it == entries_.end() || !it->second.confirmed)
            return false;
    }
    return true;
}

void Confirmations::WaitAll(const std::vector<int>& tokens, std::chrono::steady_clock::time_point deadline,
                            const std::atomic<bool>* cancel)
{
    std::unique_lock<std::mutex> g(lock_);
    cv_.wait_until(g, deadline, [&] { return AllLocked(tokens) || (cancel && cancel->load()); });
}

void Confirmations::Wake()
{
    {
        std::lock_guard<std::mutex> g(lock_);
    }
    cv_.notify_all();
}

// --- Sender -------------------------------------------------------------------------

Sender::Sender(Confirmations& confirmations, SendFn send, std::function<void()> askDiscovery)
    : confirmations_(confirmations), send_(std::move(send)), askDiscovery_(std::move(askDiscovery))
{
}

std::vector<bool> Sender::Run(const std::vector<Request>& group, const Timing& timing, const std::atomic<bool>* cancel)
{
    using Clock = std::chrono::steady_clock;
    std::vector<bool> result(group.size(), false);
    if (allowed && !allowed()) {
        LogAlways("IP change refused: manufacturer level needed");
        return result;
    }
    std::vector<int> tokens(group.size(), 0);
    std::vector<int> sent;
    for (std::size_t i = 0; i < group.size(); ++i) {
        std::uint32_t ip = 0;
        if (!ParseStrictIP(group[i].ip, ip))
            continue;
        // Registered before the send: an answer may come back at once.
        tokens[i] = confirmations_.Expect(group[i].key, group[i].ip);
        sent.push_back(tokens[i]);
        send_(Octets(ip), group[i].key, group[i].port);
    }
    if (!sent.empty()) {
        const Clock::time_point pauseEnd =
            Clock::now() + std::chrono::milliseconds(std::max(0, timing.pauseMs + timing.extraMs));
        // The pause is not cut short even when every device has answered: the
        // devices are still settling on their new addresses.
        std::atomic<bool> never{false};
        const std::atomic<bool>* stop = cancel ? cancel : &never;
        while (Clock::now() < pauseEnd && !stop->load())
            confirmations_.WaitAll({-1}, pauseEnd, stop);
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timing.confirmMs));
        while (!stop->load() && Clock::now() < deadline) {
            if (askDiscovery_)
                askDiscovery_();
            const auto step =
                std::min(deadline, Clock::now() + std::chrono::milliseconds(std::max(1, timing.requestMs)));
            confirmations_.WaitAll(sent, step, stop);
            bool all = true;
            for (int t : sent)
                all = all && confirmations_.IsConfirmed(t);
            if (all)
                break;
        }
    }
    for (std::size_t i = 0; i < group.size(); ++i)
        if (tokens[i]) {
            result[i] = confirmations_.IsConfirmed(tokens[i]);
            confirmations_.Forget(tokens[i]);
        }
    return result;
}

} // namespace ipchange
