#pragma once
// The device side of the hierarchy scan, without the toolkit: the token
// written to every device, the wait while the devices pass it along their
// chains, and each device's mode record read back. Runs on a worker thread;
// the caller keeps the handlers alive meanwhile (DeviceSystem::HoldRemovals).

#include "system/HierarchyLinks.h"

#include <chrono>
#include <cstdint>
#include <vector>

class CDeviceHandler;

// The token of a random draw: 1 .. 16777214 (0 is what a device that never
// saw a token reports).
int HierarchyToken(std::uint32_t draw);

// Mutes the handlers' devices, writes token to every handler's mode object,
// waits `wait`, reads the records back (ReadModeRecords) and gives the
// devices their mutes back.
std::vector<HierarchyRecord> ScanModeRecords(const std::vector<CDeviceHandler*>& handlers, int token,
                                             std::chrono::milliseconds wait, std::chrono::milliseconds readWait);

// One record per handler, in order. All reads go out first, then each
// device's answer fence is awaited (at most readWait each): the devices
// answer in parallel, and in order, so the record has arrived once the fence
// has. A device that is not connected, does not answer or has no mode record
// gives a record that is not present.
std::vector<HierarchyRecord> ReadModeRecords(const std::vector<CDeviceHandler*>& handlers,
                                             std::chrono::milliseconds readWait);
