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

    ScanLinks scan;
    dspemu::Emulator emu;
};
