#include "app/MixerDeviceAccess.h"

#include "devices/CDeviceHandler.h"
#include "foundation/Log.h"
#include "system/DeviceSystem.h"

namespace {

MixerDeviceEntry EntryOf(const CDeviceHandler& h)
{
    MixerDeviceEntry e;
    e.devId = h.GetDevId();
    e.real = h.IsRealDevice();
    e.speakerSupport = h.HasSpeakerSupport();
    e.info = h.GetInfo();
    return e;
}

} // namespace

std::vector<MixerDeviceEntry> MixerDeviceAccess::MixerDevices() const
{
    std::vector<MixerDeviceEntry> out;
    const DeviceSystem& system = system_;
    for (int id : system.GetDeviceIds())
        if (const CDeviceHandler* h = system.FindDevice(id))
            out.push_back(EntryOf(*h));
    return out;
}

bool MixerDeviceAccess::FindMixerDevice(int devId, MixerDeviceEntry& out) const
{
    const DeviceSystem& system = system_;
    const CDeviceHandler* h = system.FindDevice(devId);
    if (!h)
        return false;
    out = EntryOf(*h);
    return true;
}

int MixerDeviceAccess::ReadMixerLibrary(int devId, bool speaker, DeviceObjectMap& library)
{
    CDeviceHandler* h = system_.FindDevice(devId);
    if (!h)
        return -2;
    system_.HoldRemovals();
    const int r = speaker ? h->ReadSpeakerLibraryFromDevice(library) : h->ReadPresetLibraryFromDevice(library);
    system_.ReleaseRemovals();
    return r;
}
