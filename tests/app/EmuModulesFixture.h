#pragma once
// The main window with emulated modules on loopback found and added as a
// scan adds them; EmuModulesTest also shows the window (so its device tree
// exists).

#include "EmuModules.h"
#include "ScanLinks.h"
#include "dspemu/Emulator.h"
#include "system/ui/DevicePanesWidget.h"

#include "SystemOpsFixture.h"

// The window knows the emulated product; the modules are closed and stopped
// after each test.
class EmuLinksTest : public SystemOpsTest {
protected:
    static constexpr int kMaker = emumodules::kMaker;
    static constexpr int kType = emumodules::kType;

    EmuLinksTest()
    {
        main.transportPool.SetThreadCount(2);
        main.System().SetScanLinkProvider(&scan);
        main.System().SetManufacturerId(kMaker);
        PRODUCTNAME p;
        p.ProductName = emumodules::kProductName;
        p.Type = kType;
        p.Enable = true;
        main.productNames.Add(p);
    }
    ~EmuLinksTest() override
    {
        main.GetWorker().Finish();
        main.System().ClearGroups();
        emumodules::CloseAll(main.System(), scan, emu);
        if (shown)
            main.hide();
    }

    dspemu::EmuDevice* Emulate(const std::string& address) { return emumodules::Emulate(emu, address); }
    // Found by a scan and added; its id once online, or -1.
    int Connect(dspemu::EmuDevice& d, const std::string& name = {})
    {
        DeviceInfo info;
        info.UserName = name;
        return emumodules::Connect(main.System(), main.transportPool, scan, d, info);
    }
    // One module at 127.0.0.1 started, found, added and online; its id, or -1.
    int ConnectOne(dspemu::EmuDevice** device = nullptr)
    {
        dspemu::EmuDevice* d = Emulate("127.0.0.1");
        if (device)
            *device = d;
        if (!d || !emu.Start())
            return -1;
        return Connect(*d);
    }

    ScanLinks scan;
    dspemu::Emulator emu;
    bool shown = false;
};

class EmuModulesTest : public EmuLinksTest {
protected:
    EmuModulesTest()
    {
        main.resize(420, 360);
        main.show();
        shown = true;
        // The start-up load of a shown window runs first.
        EXPECT_TRUE(WaitUntil([this] { return main.GetWorker().Unfinished() == 0; }, kTestWaitLong))
            << "the start-up load did not end";
    }
};
