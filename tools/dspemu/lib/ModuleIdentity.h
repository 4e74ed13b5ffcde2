#pragma once
// The identity a DSP module keeps for the configuration tool: a fresh module
// reports the mode word -1 until it is personalised. The personalisation
// writes ((2,1) OEM key, (2,2) and (2,3) as the pair -1, value) are stored and
// then reported by the identity objects the tools read: (1,5) identifier,
// (1,3) serial number, (1,6) mode word.

#include <cstdint>

namespace dspemu {

class EmuDevice;

struct ModuleIdentityValues {
    std::int32_t identifier = 1;      // (1,2)
    std::int32_t mode = -1;           // (1,6): -1 = not personalised yet
    std::int32_t date = (1 << 24) | (2 << 16) | 2024; // (1,13): day, month, year
};

// Defines the module identity objects on the device (keeping any that already
// exist) and chains a write hook in front of the device's current one; the
// owner of that earlier hook (a firmware loader) must stay until the emulator
// has stopped.
void AddModuleIdentity(EmuDevice& device, const ModuleIdentityValues& values = {});

} // namespace dspemu
