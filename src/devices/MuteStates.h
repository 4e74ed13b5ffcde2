#pragma once
// A device's mutes as the program holds them, taken before a mute of the
// program's own (standby, the hierarchy scan) and given back after it, so
// the mutes the user had set survive.

#include <cstdint>
#include <utility>
#include <vector>

class CDeviceHandler;

// Key and values of each of the family's mute objects (GetMuteKeys).
using MuteStates = std::vector<std::pair<uint32_t, std::vector<int>>>;

// The values held for the family's mute objects; a key whose value was
// never read is left out.
MuteStates ReadMuteStates(const CDeviceHandler& h);

// Sets the values locally and writes them to the device.
void RestoreMuteStates(CDeviceHandler& h, const MuteStates& states);
