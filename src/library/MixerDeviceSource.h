#pragma once
// What the library mixer needs of the device system to read a real device's
// library: the devices in the order of the system's device list, each device
// looked up again by its id when the user picks it (the list may have changed
// since the mixer opened), and the read itself. The main window implements it
// over its device registry and the handlers' library reads. GUI thread only.

#include "foundation/DeviceInfo.h"
#include "model/DeviceObjectMap.h"

#include <vector>

// One device of the system as the mixer's device lists need it.
struct MixerDeviceEntry {
    int devId = -1;
    bool real = false;
    bool speakerSupport = false;
    DeviceInfo info;
};

class MixerDeviceSource {
public:
    virtual ~MixerDeviceSource() = default;

    // Every device of the system, in the order of its device list.
    virtual std::vector<MixerDeviceEntry> MixerDevices() const = 0;
    // The device with that id now; false when the system no longer has it.
    virtual bool FindMixerDevice(int devId, MixerDeviceEntry& out) const = 0;
    // Reads the device's preset or speaker library into `library`: the
    // handler's read result (0 read), -2 when the device is gone. Serves the
    // GUI thread's events while the transfer runs, so the caller may be
    // re-entered meanwhile.
    virtual int ReadMixerLibrary(int devId, bool speaker, DeviceObjectMap& library) = 0;
};
