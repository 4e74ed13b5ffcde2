#pragma once
// Bits above the low byte of an object's flag word that the handlers act on.

#include <cstdint>

namespace ObjectWordBits {

// A signal-processing parameter: left out of a device's settings.
constexpr uint32_t DSP_PROC = 0x100;
// A setting the manufacturer keeps out of merges unless told otherwise.
constexpr uint32_t SPECIAL = 0x200;
// Belongs to the speaker data a speaker file and library entry hold.
constexpr uint32_t SPK_LIB = 0x400;
// Kept by the device's grouping: left out of its settings.
constexpr uint32_t GROUPING = 0x2000;

} // namespace ObjectWordBits
