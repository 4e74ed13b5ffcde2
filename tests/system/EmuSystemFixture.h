#pragma once
// A group-capable system that knows the emulated product, with emulated
// modules on loopback found and added as a scan adds them.

#include "EmuModules.h"
#include "GroupFixture.h"
#include "ScanLinks.h"
#include "dspemu/Emulator.h"

class EmuSystemTest : public GroupSystemTest {
protected:
    void SetUp() override
    {
        GroupSystemTest::SetUp();
        sys.SetScanLinkProvider(&scan);
        sys.SetManufacturerId(emumodules::kMaker);
        products.products[emumodules::kProductName] = {emumodules::kType, {}};
    }
    void TearDown() override
    {
        sys.ClearGroups();
        emumodules::CloseAll(sys, scan, emu);
        GroupSystemTest::TearDown();
    }

    dspemu::EmuDevice* Emulate(const std::string& address) { return emumodules::Emulate(emu, address); }
    // Found by a scan and added; its id once the device is online, or -1.
    int Connect(dspemu::EmuDevice& d) { return emumodules::Connect(sys, pool, scan, d); }
    // Two modules on 127.0.0.1 and 127.0.0.2, both added and online:
    // `ASSERT_NO_FATAL_FAILURE(ConnectTwo(t))`.
    struct Two {
        dspemu::EmuDevice* d1 = nullptr;
        dspemu::EmuDevice* d2 = nullptr;
        int a = -1, b = -1;
    };
    void ConnectTwo(Two& t)
    {
        t.d1 = Emulate("127.0.0.1");
        t.d2 = Emulate("127.0.0.2");
        ASSERT_TRUE(emu.Start());
        t.a = Connect(*t.d1);
        t.b = Connect(*t.d2);
        ASSERT_GT(t.a, 0);
        ASSERT_GT(t.b, 0);
    }

    ScanLinks scan;
    dspemu::Emulator emu;
};
