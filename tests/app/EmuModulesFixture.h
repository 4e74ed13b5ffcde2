#pragma once
// The main window, shown (so its device tree exists), with emulated modules
// on loopback addresses found and added as a scan adds them.

#include "ScanLinks.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ComClass.h"
#include "foundation/SharedRoutines.h"
#include "system/ui/DevicePanesWidget.h"

#include "SystemOpsFixture.h"

class EmuModulesTest : public SystemOpsTest {
protected:
    static constexpr int kWait = 15000; // generous: the machine is shared
    static constexpr int kMaker = 7;
    static constexpr int kType = 114;

    EmuModulesTest()
    {
        main.transportPool.SetThreadCount(2);
        main.SetScanLinkProvider(&scan);
        main.SetManufacturerId(kMaker);
        PRODUCTNAME p;
        p.ProductName = "Vorn24-SP";
        p.Type = kType;
        p.Enable = true;
        main.productNames.Add(p);
        main.resize(420, 360);
        main.show();
        // The start-up load of a shown window runs first.
        RunEventsUntil([this] { return main.GetWorker().Unfinished() == 0; }, 60000);
    }
    ~EmuModulesTest() override
    {
        main.GetWorker().Finish();
        main.ClearGroups();
        main.SetCloseDelayMs(kWait);
        main.GUI_DeviceClose();
        scan.links.clear();
        emu.Stop();
        main.hide();
    }

    dspemu::EmuDevice* Emulate(const std::string& address)
    {
        dspemu::DeviceTypeData data;
        std::string error;
        EXPECT_TRUE(dspemu::LoadDeviceType(VELTANO_DATA_DIR, kType, data, error)) << error;
        dspemu::EmuDevice* d = emu.AddDevice(address, 0);
        EXPECT_NE(d, nullptr) << emu.Error();
        if (d)
            d->Objects().Load(data.objects);
        return d;
    }
    // Found by a scan and added; its id once online, or -1.
    int Connect(dspemu::EmuDevice& d, const std::string& name)
    {
        auto link = std::make_unique<ComClass>(main.transportPool);
        if (link->Connect(0, d.Address(), d.Port()) != 0)
            return -1;
        ComClass* l = link.get();
        if (!RunEventsUntil([l] { return l->GetState() == ComClass::ST_CONNECTED; }, kWait))
            return -1;
        const std::string text = "ETHER:" + d.Address();
        scan.links[text] = std::move(link);
        DeviceInfo info;
        info.DevName = "Vorn24-SP";
        info.UserName = name;
        info.Kennung = kMaker;
        std::vector<int> ip;
        ParseIP(d.Address(), ip);
        info.Con.SetEthernet(ip);
        main.AddPhysicalDevice(info);
        CDeviceHandler* h = main.FindDeviceByAddress(text);
        if (!h || !RunEventsUntil([h] { return (h->GetFlags() & CDeviceHandler::FLAG_ONLINE) != 0; }, kWait))
            return -1;
        return h->GetDevId();
    }

    ScanLinks scan;
    dspemu::Emulator emu;
};
