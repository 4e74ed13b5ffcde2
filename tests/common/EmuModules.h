#pragma once
// Emulated modules on loopback as a scan would find them: the module loaded
// with the objects of an installed device type, and a found module linked
// and added to a device system, waiting until it is online.

#include "ScanLinks.h"
#include "TestWait.h"
#include "devices/CDeviceHandler.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ComClass.h"
#include "foundation/DeviceInfo.h"
#include "foundation/SharedRoutines.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace emumodules {

inline constexpr int kMaker = 7;
inline constexpr int kType = 114;
inline constexpr const char* kProductName = "Vorn24-SP";

// A module at address holding the objects of the installed type; null when
// it could not be added (the test has already failed then).
inline dspemu::EmuDevice* Emulate(dspemu::Emulator& emu, const std::string& address, int type = kType)
{
    dspemu::DeviceTypeData data;
    std::string error;
    EXPECT_TRUE(dspemu::LoadDeviceType(VELTANO_DATA_DIR, type, data, error)) << error;
    dspemu::EmuDevice* d = emu.AddDevice(address, 0);
    EXPECT_NE(d, nullptr) << emu.Error();
    if (d)
        d->Objects().Load(data.objects);
    return d;
}

// Linked as a scan links it, then added to sys; the device's id once it is
// online, or -1. info brings what the identification would have read beyond
// the name, maker and address (user name, serial).
template <class System>
int Connect(System& sys, IOCPPool& pool, ScanLinks& scan, dspemu::EmuDevice& d, DeviceInfo info = {})
{
    auto link = std::make_unique<ComClass>(pool);
    if (link->Connect(0, d.Address(), d.Port()) != 0)
        return -1;
    ComClass* l = link.get();
    if (!WaitUntil([l] { return l->GetState() == ComClass::ST_CONNECTED; }))
        return -1;
    const std::string text = "ETHER:" + d.Address();
    scan.links[text] = std::move(link);
    info.DevName = kProductName;
    info.Kennung = kMaker;
    std::vector<int> ip;
    ParseIP(d.Address(), ip);
    info.Con.SetEthernet(ip);
    sys.AddPhysicalDevice(info);
    CDeviceHandler* h = sys.FindDeviceByAddress(text);
    if (!h || !WaitUntil([h] { return (h->GetFlags() & CDeviceHandler::FLAG_ONLINE) != 0; }))
        return -1;
    return h->GetDevId();
}

// Closes every device of sys (waiting up to kTestWait for each link), drops the
// scan's links and stops the modules.
template <class System>
void CloseAll(System& sys, ScanLinks& scan, dspemu::Emulator& emu)
{
    sys.SetCloseDelayMs(kTestWait);
    sys.GUI_DeviceClose();
    scan.links.clear();
    emu.Stop();
}

} // namespace emumodules
