// The device menu of a device without a tile: its entries reach the system
// instead of a tile, and a removal waits for the event loop.

#include "GroupFixture.h"

TEST_F(GroupSystemTest, AnOfflineDevicesMenuEntriesReachTheSystem)
{
    panes.makeTiles = false;
    const int d = AddVirtual(114, "Offline");
    ASSERT_GT(d, 0);
    CDeviceHandler* h = sys.FindDevice(d);
    ASSERT_EQ(h->GetTile(), nullptr);
    const int g = AddGroup("Front");
    ASSERT_EQ(sys.AddDeviceToGroup(d, Record(g), 0), 0);
    SetInts(g, 62003, 10, {-40});
    ASSERT_EQ(Ints(d, 100, 11), std::vector<int>{-40});

    // "Clear Group Param" resets what the groups wrote into the device.
    sys.RemoveDeviceFromGroup(d, Record(g), 0);
    SetInts(d, 100, 11, {-40});
    h->ClearGroupParamFromMenu();
    EXPECT_EQ(Ints(d, 100, 11), std::vector<int>{0});

    LogCapture log;
    h->ShowInfoFromMenu(); // a window of the main window's: none here
    EXPECT_TRUE(log.Has("Orvilla3::RunTileAction: no action Show Info for device " + std::to_string(d)));

    // "Remove Device" runs inside the handler it removes: it comes later.
    h->RemoveFromMenu();
    EXPECT_NE(sys.FindDevice(d), nullptr);
    pump.RunPending();
    EXPECT_EQ(sys.FindDevice(d), nullptr);
}
