#include "dspemu/ChainTopology.h"

#include "dspemu/EmuDevice.h"

#include <chrono>
#include <cstdlib>
#include <vector>

namespace dspemu {

namespace {

std::vector<std::uint8_t> WordBytes(const std::vector<std::int32_t>& values)
{
    std::vector<std::uint8_t> b;
    for (auto v : values)
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
    return b;
}

std::int32_t FirstWord(const std::uint8_t* data)
{
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= std::uint32_t(data[k]) << (8 * k);
    return static_cast<std::int32_t>(v);
}

bool ParseInt(const std::string& s, int& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < -2147483647L || v > 2147483647L)
        return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

void AddChainLink(EmuDevice& device, const ChainLink& link)
{
    auto& o = device.Objects();
    o.Define({7, 22, 0x18, 1, WordBytes({0})});
    o.Define({7, 23, 0x18, 6, WordBytes({0, link.ownLink, link.upstreamLink, 0, 0, 0})});
    EmuDevice::WriteHook previous = device.GetWriteHook();
    device.SetWriteHook([&device, &o, link, previous](int cls, int obj, const std::uint8_t* data, int length) {
        if (cls == 7 && obj == 22 && length >= 4) {
            const std::int32_t token = FirstWord(data);
            o.Write(7, 22, data, 4);
            if (!link.echo)
                return true;
            auto echo = [&o, token, link] { o.SetInts(7, 23, {token, link.ownLink, link.upstreamLink, 0, 0, 0}); };
            if (link.echoDelayMs <= 0)
                echo();
            else
                device.At(std::chrono::steady_clock::now() + std::chrono::milliseconds(link.echoDelayMs), echo);
            return true;
        }
        return previous ? previous(cls, obj, data, length) : false;
    });
}

bool ParseChainLinkOption(const std::string& text, std::string& address, ChainLink& link, std::string& error)
{
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = "chain link needs ADDR=OWN,UP: " + text;
        return false;
    }
    address = text.substr(0, eq);
    std::vector<std::string> parts;
    for (size_t start = eq + 1;;) {
        const auto comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    link = ChainLink{};
    if (parts.size() < 2 || parts.size() > 3 || !ParseInt(parts[0], link.ownLink) ||
        !ParseInt(parts[1], link.upstreamLink)) {
        error = "chain link needs two link numbers: " + text;
        return false;
    }
    if (parts.size() == 3) {
        const std::string& extra = parts[2];
        if (extra == "silent") {
            link.echo = false;
        } else if (extra.rfind("late:", 0) == 0 && ParseInt(extra.substr(5), link.echoDelayMs) &&
                   link.echoDelayMs >= 0) {
        } else {
            error = "chain link ends with silent or late:MS: " + text;
            return false;
        }
    }
    return true;
}

} // namespace dspemu
