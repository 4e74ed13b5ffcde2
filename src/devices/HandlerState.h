#pragma once
// The state bits a device handler reports in GetFlags, named once: the
// handler sets them, and the device tile, which knows the handler only
// through its own narrow view, reads the same bits.

#include <cstdint>

namespace HandlerState {

// The device answers on its link.
inline constexpr std::uint32_t ONLINE = 0x1;
// The device is in step with the program, as its family reports it
// (SetStateFlag 2); the tile marks it.
inline constexpr std::uint32_t IN_SYNC = 0x2;
// No device stands behind the handler (planned, or added offline).
inline constexpr std::uint32_t VIRTUAL = 0x4;
// The handler stands for a device of the plan: set for a planned device,
// cleared when a real device takes its place.
inline constexpr std::uint32_t SYSTEM_MEMBER = 0x8;

} // namespace HandlerState
