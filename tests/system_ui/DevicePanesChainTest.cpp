// The device tree arranged into chains: nodes moved under their head keep
// their tiles, flattening brings them back, and a head that goes hands its
// followers back to the top level with their tiles alive.

#include "../system/SystemFixture.h"
#include "TestGuiPump.h"
#include "devices/ui/DeviceCtrl.h"
#include "system/ui/DevicePanesWidget.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTreeWidget>

namespace {

class DevicePanesChainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys.SetIOCPPool(&pool);
        sys.SetValueRegistry(&registry);
        sys.SetProductTable(&products);
        const ObjectList* list = TemplateLists().Find(112u);
        ASSERT_NE(list, nullptr);
        {
            auto lock = sys.GetDispatcher().Lock();
            sys.GetDispatcher().templates.Add(112u, std::make_unique<ObjectList>(*list));
        }
        panes = std::make_unique<DevicePanesWidget>(sys, nullptr, nullptr);
        panes->resize(600, 400);
        sys.DeviceInit();
        for (int i = 1; i <= 4; ++i) {
            DeviceInfo info;
            info.Type = 112;
            info.UserName = "D" + std::to_string(i);
            info.Con.SetEthernet({127, 0, 0, i});
            ASSERT_EQ(sys.GUI_AddDevice(info, false), 0);
            ids.push_back(info.DevId);
        }
    }
    void TearDown() override
    {
        panes.reset();
        sys.DeleteAllDevices();
    }
    // Serves deferred deletions, as the event loop would.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // Every device still has a live tile, shown in the tree.
    void ExpectTilesAlive(const char* what)
    {
        for (int id : ids) {
            DeviceCtrl* tile = panes->TileOf(id);
            ASSERT_NE(tile, nullptr) << what << " " << id;
            EXPECT_NE(tile->parentWidget(), nullptr) << what << ": the tile sits in the tree";
        }
    }

    TestGuiPump pump;
    IOCPPool pool{2};
    ValueRegistry registry;
    FakeProducts products;
    TestSystem sys;
    std::unique_ptr<DevicePanesWidget> panes;
    std::vector<int> ids;
};

} // namespace

TEST_F(DevicePanesChainTest, MovesFlattensAndDropsKeepEveryTile)
{
    std::vector<QPointer<DeviceCtrl>> tiles;
    for (int id : ids)
        tiles.emplace_back(panes->TileOf(id));

    struct Move {
        int node, head; // indexes into ids
        bool ok;
    } moves[] = {{1, 0, true}, {2, 0, true}, {0, 0, false}, {0, 1, false} /* a head under its follower */};
    for (const Move& m : moves)
        EXPECT_EQ(panes->MoveNodeUnder(ids[m.node], ids[m.head]), m.ok) << m.node << " under " << m.head;
    EXPECT_FALSE(panes->MoveNodeUnder(ids[0], 999999));
    Settle();
    EXPECT_EQ(panes->ChildIds(ids[0]), (std::vector<int>{ids[1], ids[2]}));
    EXPECT_EQ(panes->TopLevelIds(), (std::vector<int>{ids[0], ids[3]}));
    EXPECT_TRUE(panes->DeviceTree()->topLevelItem(0)->isExpanded());
    EXPECT_GT(panes->DeviceTree()->indentation(), 0) << "followers are shown shifted under their head";
    ExpectTilesAlive("after the moves");

    panes->FlattenTree();
    Settle();
    EXPECT_EQ(panes->TopLevelIds(), (std::vector<int>{ids[0], ids[3], ids[1], ids[2]}));
    EXPECT_TRUE(panes->ChildIds(ids[0]).empty());
    EXPECT_EQ(panes->DeviceTree()->indentation(), 0) << "a plain list again";
    ExpectTilesAlive("after flattening");

    // The head's node goes: its followers come back to the top level.
    ASSERT_TRUE(panes->MoveNodeUnder(ids[1], ids[3]));
    panes->RemoveTreeNode(ids[3]);
    Settle();
    EXPECT_EQ(panes->TopLevelIds(), (std::vector<int>{ids[0], ids[2], ids[1]}));
    for (size_t i = 0; i < tiles.size(); ++i)
        EXPECT_FALSE(tiles[i].isNull()) << "no tile is deleted with a moved row: " << i;
}
