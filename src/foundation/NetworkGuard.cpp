#include "foundation/NetworkGuard.h"

#include "foundation/Log.h"
#include "foundation/SecretSettings.h"

#include <arpa/inet.h>

#include <atomic>
#include <string>

namespace NetworkGuard {

namespace {
std::atomic<bool> g_forced{false};
}

bool IsLoopbackOnly()
{
    return g_forced.load() || SecretSettings::Current()->LoopbackOnly();
}

void ForceLoopbackOnly()
{
    g_forced = true;
}

bool IsLoopbackAddress(std::uint32_t address)
{
    return (ntohl(address) >> 24) == 127;
}

bool Allow(std::uint32_t address, std::string_view what)
{
    if (IsLoopbackAddress(address) || !IsLoopbackOnly())
        return true;
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = address;
    inet_ntop(AF_INET, &a, text, sizeof text);
    LogAlways("NetworkGuard: " + std::string(what) + " to " + text + " refused (LoopbackOnly)");
    return false;
}

} // namespace NetworkGuard
