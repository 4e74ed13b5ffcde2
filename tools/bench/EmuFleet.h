#pragma once
// Set-up shared by the benchmarks that drive many emulated devices, each on
// its own loopback address: the scan's open links handed to the device
// system, a product table of one product, and the waits for the links to
// connect and the devices to come online.

#include "devices/CDeviceHandler.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"
#include "foundation/ManualGuiPump.h"
#include "system/DeviceSystem.h"
#include "system/DeviceSystemServices.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct ScanLinks : ScanLinkProvider {
    std::map<std::string, std::unique_ptr<ComClass>> links;
    ComClass* FindScanLink(const std::string& text) override
    {
        auto it = links.find(text);
        return it == links.end() ? nullptr : it->second.get();
    }
};

// Knows one product only.
class OneProduct : public ProductTable {
public:
    OneProduct(std::string name, int type) : name_(std::move(name)), type_(type) {}
    bool FindProduct(const std::string& name, ProductEntry& out) const override
    {
        if (name != name_)
            return false;
        out.Type = type_;
        return true;
    }

private:
    std::string name_;
    int type_;
};

// Loads what the emulator needs of one device type from the installation;
// false, having said why, when it cannot.
inline bool LoadEmuType(const std::string& data, int type, dspemu::DeviceTypeData& out)
{
    std::string error;
    if (dspemu::LoadDeviceType(data, type, out, error))
        return true;
    std::printf("cannot load device type %d: %s\n", type, error.c_str());
    return false;
}

// Emulates count devices, device i at address(i) holding the objects of the
// given type and then set up further by prepare (when given), and starts the
// emulator; false, having said why, when that fails.
inline bool StartEmulated(dspemu::Emulator& emu, const dspemu::DeviceTypeData& type, int count,
                          const std::function<std::string(int)>& address, std::vector<dspemu::EmuDevice*>& devs,
                          const std::function<void(dspemu::EmuDevice&, int)>& prepare = {})
{
    for (int i = 0; i < count; ++i) {
        dspemu::EmuDevice* d = emu.AddDevice(address(i), 0);
        if (!d) {
            std::printf("cannot emulate %s: %s\n", address(i).c_str(), emu.Error().c_str());
            return false;
        }
        d->Objects().Load(type.objects);
        if (prepare)
            prepare(*d, i);
        devs.push_back(d);
    }
    if (!emu.Start()) {
        std::printf("emulator did not start\n");
        return false;
    }
    return true;
}

// Opens one scan link ("ETHER:<address>") to each emulated device and waits
// up to 30 s for all of them; false when some did not connect.
inline bool ConnectScanLinks(ScanLinks& scan, IOCPPool& pool, ManualGuiPump& pump,
                             const std::vector<dspemu::EmuDevice*>& devs,
                             const std::function<std::string(int)>& address)
{
    for (size_t i = 0; i < devs.size(); ++i) {
        const std::string a = address(static_cast<int>(i));
        auto link = std::make_unique<ComClass>(pool);
        link->Connect(0, a, devs[i]->Port());
        scan.links["ETHER:" + a] = std::move(link);
    }
    return pump.RunUntil(
        [&] {
            for (auto& [text, l] : scan.links)
                if (l->GetState() != ComClass::ST_CONNECTED)
                    return false;
            return true;
        },
        30000);
}

inline int CountOnline(const std::vector<CDeviceHandler*>& handlers)
{
    return static_cast<int>(std::count_if(handlers.begin(), handlers.end(), [](CDeviceHandler* h) {
        return (h->GetFlags() & CDeviceHandler::FLAG_ONLINE) != 0;
    }));
}

// Lets sys reach devices through the pool, know the one product and copy
// the object list of its type from the given list.
inline void PrepareSystem(DeviceSystem& sys, IOCPPool& pool, const ProductTable& products, int type,
                          const ObjectList& list)
{
    sys.SetIOCPPool(&pool);
    sys.SetProductTable(&products);
    auto lock = sys.GetDispatcher().Lock();
    sys.GetDispatcher().templates.Add(type, std::make_unique<ObjectList>(list));
}

// Adds count found devices named name, device i at 127.0.<subnet>.<1 + i>,
// to sys through the scan's links and waits up to 60 s for all of them to
// come online; handlers gets every handler the system made.
inline bool AddOnlineDevices(DeviceSystem& sys, ScanLinks& scan, ManualGuiPump& pump, int count, int subnet,
                             const std::string& name, std::vector<CDeviceHandler*>& handlers)
{
    for (int i = 0; i < count; ++i) {
        DeviceInfo info;
        info.DevName = name;
        std::vector<int> ip{127, 0, subnet, 1 + i};
        info.Con.SetEthernet(ip);
        sys.AddPhysicalDevice(info, &scan);
    }
    for (int i = 0; i < sys.GetDeviceCount(); ++i)
        handlers.push_back(&sys.GetDevice(i));
    const size_t expected = static_cast<size_t>(count);
    return pump.RunUntil([&] { return handlers.size() == expected && CountOnline(handlers) == count; }, 60000);
}

} // namespace bench
