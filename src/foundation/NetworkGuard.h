#pragma once
// The installation's network guard. With the setting `LoopbackOnly=1` (read
// through SecretSettings), every UDP send, TCP connect and ping to an address
// outside 127.0.0.0/8 is refused with a log line, so that a test run or a demo
// installation can never reach a real device or network by mistake. A real
// installation leaves the setting off and nothing is refused.

#include <cstdint>
#include <string_view>

namespace NetworkGuard {

// The setting of the current installation, or the latch below.
bool IsLoopbackOnly();

// Turns the guard on for the rest of the process, whatever settings are
// installed or reloaded later: test programs call it first thing, so that no
// test that swaps the settings can let a send leave loopback.
void ForceLoopbackOnly();

// address: IPv4 in network byte order, as it stands in a sockaddr_in.
bool IsLoopbackAddress(std::uint32_t address);

// true when a send/connect/ping to address may go out; else logs
// "NetworkGuard: <what> to <a.b.c.d> refused (LoopbackOnly)" and returns false.
bool Allow(std::uint32_t address, std::string_view what);

} // namespace NetworkGuard
