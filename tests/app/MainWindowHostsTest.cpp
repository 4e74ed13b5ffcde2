// The main window as host of its device handlers and tiles: every handler
// reaches the window's lookups and settings, and a tile's questions are
// answered from the system.

#include "app/MainWindowHosts.h"
#include "devices/CDeviceHandler.h"
#include "devices/HandlerUi.h"

#include "SystemOpsFixture.h"

namespace {

class MainWindowHostsTest : public SystemOpsTest {};

TEST_F(MainWindowHostsTest, HandlersAskTheWindowAndTilesAreAnsweredFromTheSystem)
{
    const int a = AddShown("Left");
    const int b = AddShown("Right");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);

    CDeviceHandler* left = main.System().FindDevice(a);
    HandlerUi* ui = left->GetUi();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->FindDevice(b), main.System().FindDevice(b));
    EXPECT_EQ(ui->FindDevice(9999), nullptr);
    EXPECT_EQ(ui->GetProgramFolder(), main.GetProgramFolder());
    main.Settings().userCanEditSpeakerLibrary = true;
    main.Settings().userCanEditPresetLibrary = false;
    EXPECT_TRUE(ui->UserCanEditSpeakerLibrary());
    EXPECT_FALSE(ui->UserCanEditPresetLibrary());

    MainTileHost* tiles = main.GetTileHost();
    ASSERT_NE(tiles, nullptr);
    std::string name, connection;
    EXPECT_TRUE(tiles->FindDevice(b, name, connection));
    EXPECT_EQ(name, "Right");
    EXPECT_FALSE(tiles->FindDevice(9999, name, connection));
    // A name is free when no other device bears it; a device's own name is free for it.
    EXPECT_TRUE(tiles->CheckDeviceName("Left", a));
    EXPECT_FALSE(tiles->CheckDeviceName("Left", b));
    EXPECT_FALSE(tiles->CheckDeviceName("", a));
    EXPECT_FALSE(tiles->IsDeviceInGroup(a));
    EXPECT_FALSE(tiles->HasSpeakerChanges(a));
}

} // namespace
