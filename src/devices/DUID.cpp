#include "devices/DUID.h"

#include "foundation/Log.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// The identifier is made on the GUI thread, but group handlers may be created
// by restoring jobs too: one lock keeps the sources, the host cache and the
// last issued identifier consistent.
struct DuidState {
    std::mutex lock;
    DuidSources sources;
    std::uint32_t hostCache = 0;
    DUID lastIssued;
    bool issued = false;
};

DuidState& State()
{
    static DuidState* state = new DuidState; // used from destructors at exit
    return *state;
}

std::uint32_t SystemTicks()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::int64_t SystemUtcSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void SystemSleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::uint32_t HostValueFrom(const std::vector<std::string>& macs)
{
    for (const std::string& mac : macs) {
        std::vector<std::string_view> parts;
        std::string_view rest = mac;
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const std::string_view part = rest.substr(0, colon);
            if (!part.empty())
                parts.push_back(part);
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
        if (parts.size() < 6)
            continue;
        std::uint32_t value = 0;
        bool ok = true;
        for (int i = 2; i <= 5; ++i) {
            unsigned byte = 0;
            const auto r = std::from_chars(parts[i].data(), parts[i].data() + parts[i].size(), byte, 16);
            if (r.ec != std::errc() || r.ptr != parts[i].data() + parts[i].size() || byte > 255) {
                ok = false;
                break;
            }
            value = (value << 8) | byte;
        }
        if (ok && value != 0)
            return value;
    }
    return 0;
}

std::uint32_t HostValueLocked(const DuidSources& s)
{
    return HostValueFrom(s.adapterMacs ? s.adapterMacs() : SystemAdapterMacs());
}

void BuildLocked(DuidState& st, DUID& id, std::string_view prefix)
{
    const DuidSources& s = st.sources;
    id.bytes.fill(0);
    id.bytes[0] = 0x00;
    id.bytes[1] = 0x01;
    const std::uint32_t ticks = s.ticks ? s.ticks() : SystemTicks();
    id.bytes[2] = static_cast<std::uint8_t>(ticks & 0xFF);
    id.bytes[3] = static_cast<std::uint8_t>((ticks >> 8) & 0xFF);
    const std::size_t n = std::min<std::size_t>(prefix.size(), 4);
    for (std::size_t i = 0; i < n; ++i)
        id.bytes[4 + i] = static_cast<std::uint8_t>(prefix[i]);

    const DuidUtcTime t = DuidUtcFromSeconds(s.utcSeconds ? s.utcSeconds() : SystemUtcSeconds());
    const std::uint32_t second = static_cast<std::uint32_t>(std::clamp(t.second, 0, 59));
    const std::uint32_t minute = static_cast<std::uint32_t>(std::clamp(t.minute, 0, 59));
    const std::uint32_t hour = static_cast<std::uint32_t>(std::clamp(t.hour, 0, 23));
    const std::uint32_t day = static_cast<std::uint32_t>(std::clamp(t.day, 1, 31));
    const std::uint32_t month = static_cast<std::uint32_t>(std::clamp(t.month, 1, 12));
    const std::uint32_t time = second | (minute << 6) | (hour << 12) | (day << 17) | (month << 23);
    id.SetWord(2, static_cast<std::int32_t>(time));
    // (year - 1) mod 32, non-negative also for years before 1 (never seen, but
    // a bad clock must not put bits above bit 4).
    const int year = ((t.year - 1) % 32 + 32) % 32;
    id.SetWord(3, year);

    if (st.hostCache == 0)
        st.hostCache = HostValueLocked(s); // 0 is tried again at the next build
    id.SetWord(4, static_cast<std::int32_t>(st.hostCache));
}

} // namespace

DUID::DUID()
{
    SetWord(0, -1);
}

std::int32_t DUID::Word(int i) const
{
    if (i < 0 || i > 4)
        return 0;
    const std::uint32_t v = std::uint32_t(bytes[4 * i]) | (std::uint32_t(bytes[4 * i + 1]) << 8) |
                            (std::uint32_t(bytes[4 * i + 2]) << 16) | (std::uint32_t(bytes[4 * i + 3]) << 24);
    return static_cast<std::int32_t>(v);
}

void DUID::SetWord(int i, std::int32_t value)
{
    if (i < 0 || i > 4)
        return;
    const auto v = static_cast<std::uint32_t>(value);
    for (int b = 0; b < 4; ++b)
        bytes[4 * i + b] = static_cast<std::uint8_t>((v >> (8 * b)) & 0xFF);
}

bool DUID::SameGroup(const DUID& other) const
{
    return std::memcmp(bytes.data(), other.bytes.data(), 16) == 0;
}

void DUID::Build(std::string_view prefix)
{
    DuidState& st = State();
    std::lock_guard<std::mutex> guard(st.lock);
    BuildLocked(st, *this, prefix);
}

int DUID::Make(DUID* id, const char* prefix)
{
    if (!id || !prefix)
        return -1;
    DuidState& st = State();
    std::lock_guard<std::mutex> guard(st.lock);
    DUID made;
    BuildLocked(st, made, prefix);
    // Ticks and seconds both move on within a few milliseconds; a clock that
    // stands still for ten seconds is broken, and a caller is better served by
    // a failure than by a hang.
    // The time part alone must differ from the last one's: compared with
    // the prefix, a "G1CH" made after a "G4CH" within the same tick would
    // repeat the "G1CH" made just before (a duplicate group identifier).
    auto sameTime = [&st](const DUID& id) {
        return std::equal(id.bytes.begin(), id.bytes.begin() + 4, st.lastIssued.bytes.begin()) &&
               std::equal(id.bytes.begin() + 8, id.bytes.begin() + 16, st.lastIssued.bytes.begin() + 8);
    };
    for (int waits = 0; st.issued && sameTime(made); ++waits) {
        if (waits >= 10000) {
            LogAt(LOG_WARNING, "DUID::Make: ERROR clock does not advance, no identifier made");
            return -1;
        }
        if (st.sources.sleep)
            st.sources.sleep(1);
        else
            SystemSleep(1);
        BuildLocked(st, made, prefix);
    }
    st.lastIssued = made;
    st.issued = true;
    *id = made;
    return 0;
}

std::uint32_t DUID::HostValue()
{
    DuidState& st = State();
    std::lock_guard<std::mutex> guard(st.lock);
    return HostValueLocked(st.sources);
}

void DUID::AppendTo(std::vector<int>& out) const
{
    for (int i = 0; i < 4; ++i)
        out.push_back(Word(i));
}

std::string DUID::ToText() const
{
    std::string text = "[";
    for (int i = 0; i < 4; ++i) {
        if (i)
            text += ", ";
        text += std::to_string(Word(i));
    }
    text += "]";
    return text;
}

bool DUID::FromText(std::string_view text)
{
    if (text.size() >= 2) {
        if (text.front() == '[')
            text.remove_prefix(1);
        if (!text.empty() && text.back() == ']')
            text.remove_suffix(1);
    }
    std::vector<std::string_view> parts;
    while (true) {
        const auto comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        if (!part.empty())
            parts.push_back(part);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    if (parts.size() != 4)
        return false;
    std::int32_t words[4];
    for (int i = 0; i < 4; ++i) {
        std::string_view p = parts[i];
        while (!p.empty() && (p.front() == ' ' || p.front() == '\t'))
            p.remove_prefix(1);
        while (!p.empty() && (p.back() == ' ' || p.back() == '\t' || p.back() == '\r' || p.back() == '\n'))
            p.remove_suffix(1);
        if (!p.empty() && p.front() == '+')
            p.remove_prefix(1);
        long long v = 0;
        const auto r = std::from_chars(p.data(), p.data() + p.size(), v, 10);
        // Words are written signed; an unsigned form of the same bits is read too.
        if (p.empty() || r.ec != std::errc() || r.ptr != p.data() + p.size() || v < INT32_MIN || v > UINT32_MAX)
            return false;
        words[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    }
    for (int i = 0; i < 4; ++i)
        SetWord(i, words[i]);
    return true;
}

void SetDuidSources(DuidSources sources)
{
    DuidState& st = State();
    std::lock_guard<std::mutex> guard(st.lock);
    st.sources = std::move(sources);
    st.hostCache = 0;
    st.issued = false;
    st.lastIssued = DUID();
}

DuidUtcTime DuidUtcFromSeconds(std::int64_t seconds)
{
    DuidUtcTime out;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!gmtime_r(&t, &tm))
        return out; // out of the conversion's range: the epoch's fields
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    return out;
}

std::vector<std::string> SystemAdapterMacs()
{
    std::vector<std::pair<unsigned, std::string>> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        if (ll->sll_halen != 6)
            continue;
        char text[18];
        std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", ll->sll_addr[0], ll->sll_addr[1],
                      ll->sll_addr[2], ll->sll_addr[3], ll->sll_addr[4], ll->sll_addr[5]);
        found.emplace_back(static_cast<unsigned>(ll->sll_ifindex), text);
    }
    freeifaddrs(list);
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> macs;
    for (auto& f : found)
        macs.push_back(std::move(f.second));
    return macs;
}
