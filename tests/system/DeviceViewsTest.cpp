// The views of a device and the selection, on fake panes: the device tabs,
// the meter bridge, the device tree with the tiles, and the add lists.

#include "SystemFixture.h"

TEST_F(SystemTest, TheDeviceTabsStartWithThePlaceholderPage)
{
    ASSERT_EQ(panes.pages.size(), 1u);
    EXPECT_EQ(panes.pages[0], (std::pair<int, std::string>{0, " "}));
    EXPECT_EQ(sys.GetSelectedDevice(), -1);
}

TEST_F(SystemTest, AnAddedDeviceIsSelectedWithItsPageInFront)
{
    LogCapture log;
    const int a = AddReal(112, 40, "Stage-L");
    ASSERT_GT(a, 0);
    EXPECT_EQ(sys.GetSelectedDevice(), a);
    EXPECT_EQ(panes.GetCurrentPage(), a);
    EXPECT_EQ(panes.pages.back(), (std::pair<int, std::string>{a, "Stage-L"}));
    EXPECT_EQ(panes.meters, std::vector<int>{a});
    // No screen templates yet: empty views and both lines.
    EXPECT_TRUE(log.Has("Orvilla3::CreateDevGUI: Could not find the DeviceView for device type 112"));
    EXPECT_TRUE(log.Has("Orvilla3::SetMon: Could not find the DeviceView for device type 112"));

    // The real device's tile: a node of its own, selected, with the product's icon.
    ASSERT_EQ(panes.nodes.size(), 1u);
    EXPECT_EQ(panes.nodes[0].devId, a);
    EXPECT_TRUE(panes.nodes[0].icon.empty());
    EXPECT_TRUE(panes.tiles.at(a)->selected);
    EXPECT_EQ(sys.FindDevice(a)->GetTile(), panes.tiles.at(a));
    EXPECT_EQ(sys.FindDevice(a)->GetFlags() & CDeviceHandler::FLAG_SYSTEM_MEMBER, 0u);

    products.products["Vorn44-SP"] = {120, "/icons/vorn44.png"};
    DeviceInfo info;
    info.Type = 120;
    info.DevName = "Vorn44-SP";
    info.Con.SetEthernet({127, 0, 0, 41});
    ASSERT_EQ(sys.GUI_AddDevice(info, false), 0);
    const int b = info.DevId;
    EXPECT_EQ(panes.nodes.back().icon, std::filesystem::path("/icons/vorn44.png"));
    EXPECT_EQ(panes.GetCurrentPage(), b);
    EXPECT_FALSE(panes.tiles.at(a)->selected);
    EXPECT_TRUE(panes.tiles.at(b)->selected);
    EXPECT_EQ(panes.meters, (std::vector<int>{a, b}));
}

// A planned device shows in the device list like any other, and stays a
// member of the plan.
TEST_F(SystemTest, AVirtualDeviceHasAPageAMeterColumnAndATreeNode)
{
    const int v = AddVirtual(112);
    EXPECT_GE(panes.PageIndex(v), 0);
    EXPECT_EQ(panes.meters, std::vector<int>{v});
    EXPECT_TRUE(panes.HasNode(v));
    EXPECT_NE(sys.FindDevice(v)->GetTile(), nullptr);
    EXPECT_NE(sys.FindDevice(v)->GetFlags() & CDeviceHandler::FLAG_SYSTEM_MEMBER, 0u);
    EXPECT_FALSE(sys.FindDevice(v)->IsRealDevice());
}

TEST_F(SystemTest, SelectionFollowsTabsTilesAndUnknownIds)
{
    const int a = AddReal(112, 50);
    const int b = AddReal(112, 51);
    ASSERT_EQ(panes.GetCurrentPage(), b);

    // The user chose a's page: the tabs are not set again.
    panes.current = a;
    const int calls = panes.setCurrentCalls;
    sys.GUI_SelectDevice(a, true);
    EXPECT_EQ(panes.setCurrentCalls, calls);
    EXPECT_EQ(sys.GetSelectedDevice(), a);
    EXPECT_TRUE(panes.tiles.at(a)->selected);
    EXPECT_FALSE(panes.tiles.at(b)->selected);

    // A click on b's tile brings b's page forward.
    panes.nodes[1].click();
    EXPECT_EQ(sys.GetSelectedDevice(), b);
    EXPECT_EQ(panes.GetCurrentPage(), b);
    EXPECT_TRUE(panes.tiles.at(b)->selected);
    // The device view editor follows each selection.
    ASSERT_FALSE(viewItems.updates.empty());
    EXPECT_EQ(viewItems.updates.back(), std::vector<int>{b});

    // An id no device has: stored, and no tile is selected.
    sys.GUI_SelectDevice(987654, false);
    EXPECT_EQ(sys.GetSelectedDevice(), 987654);
    EXPECT_FALSE(panes.tiles.at(a)->selected);
    EXPECT_FALSE(panes.tiles.at(b)->selected);
    EXPECT_EQ(panes.GetCurrentPage(), b);
}

TEST_F(SystemTest, ShowDevicePaneActsForTheTwoPanesOnly)
{
    const int a = AddReal(112, 60);
    const int b = AddReal(112, 61);
    sys.ShowDevicePane(a, 3);
    sys.ShowDevicePane(a, 0);
    EXPECT_TRUE(panes.shownPanes.empty());
    EXPECT_EQ(sys.GetSelectedDevice(), b);

    sys.ShowDevicePane(a, 1);
    EXPECT_EQ(panes.shownPanes, std::vector<int>{1});
    EXPECT_EQ(sys.GetSelectedDevice(), a);
    EXPECT_EQ(panes.GetCurrentPage(), a);
    sys.ShowDevicePane(b, 2);
    EXPECT_EQ(panes.shownPanes, (std::vector<int>{1, 2}));
    EXPECT_EQ(sys.GetSelectedDevice(), b);
}

TEST_F(SystemTest, AnEntryOfTheAddListsGetsTheNewIdAndName)
{
    NewBar_Group entry;
    entry.typeId = 120;
    entry.typeName = "Vorn44-SP";
    sys.AddDeviceByMenu(entry);
    ASSERT_GT(entry.devId, 0);
    EXPECT_EQ(entry.name, "DEVICE0");
    const CDeviceHandler* h = sys.FindDevice(entry.devId);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(h->IsRealDevice());
    EXPECT_EQ(h->GetInfo().DevName, "Vorn44-SP");
    EXPECT_EQ(h->GetInfo().Serial, -1);

    NewBar_Group refused;
    refused.typeId = 113;
    refused.name = "kept";
    sys.AddDeviceByMenu(refused);
    EXPECT_EQ(refused.devId, -1);
    EXPECT_EQ(refused.name, "kept");
}

TEST_F(SystemTest, RemovingADeviceTakesItsViewsAlong)
{
    const int a = AddReal(112, 70);
    const int v = AddVirtual(120);
    viewItems.items = {a, v};
    sys.GUI_RemoveDevice(a, true);
    EXPECT_EQ(panes.PageIndex(a), -1);
    EXPECT_FALSE(panes.HasNode(a));
    EXPECT_EQ(panes.meters, std::vector<int>{v});
    EXPECT_EQ(viewItems.items, std::set<int>{v});
    EXPECT_NE(std::find(screens.removed.begin(), screens.removed.end(), a), screens.removed.end());

    LogCapture log;
    sys.GUI_RemoveDevice(a, true);
    EXPECT_TRUE(log.Has("Orvilla3::RemoveDevice:ERROR no Device.Devid=" + std::to_string(a)));
}

TEST_F(SystemTest, ThePanesAreToldWhenTheSystemGoes)
{
    FakePanes other;
    {
        TestSystem gone;
        gone.SetPanes(&other);
    }
    EXPECT_TRUE(other.detached);
}
