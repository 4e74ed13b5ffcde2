#pragma once
// The library mixer's view of the device system: the registry's devices in
// order, each looked up again by id, and the handlers' library reads. A read
// holds the system's removals until it ends, so the handler it runs on stays
// alive while the GUI thread serves events during the transfer. GUI thread
// only.

#include "library/MixerDeviceSource.h"

class DeviceSystem;

class MixerDeviceAccess : public MixerDeviceSource {
public:
    explicit MixerDeviceAccess(DeviceSystem& system) : system_(system) {}

    std::vector<MixerDeviceEntry> MixerDevices() const override;
    bool FindMixerDevice(int devId, MixerDeviceEntry& out) const override;
    int ReadMixerLibrary(int devId, bool speaker, DeviceObjectMap& library) override;

private:
    DeviceSystem& system_;
};
