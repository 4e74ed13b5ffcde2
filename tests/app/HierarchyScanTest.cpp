// The hierarchy scan against four emulated modules on 127.0.0.1-127.0.0.4:
// the token they receive, the device tree with each chain under its head,
// the heads' follower lists, and a window that keeps painting meanwhile.

#include "TestEvents.h"
#include "dspemu/ChainTopology.h"
#include "foundation/ASPPacket.h"

#include "EmuModulesFixture.h"

#include <QPaintEvent>
#include <QTreeWidget>

#include <atomic>
#include <cstdlib>

namespace {

constexpr std::uint32_t kDraw = 16777214u * 3u + 41u; // gives the token 42
constexpr int kToken = 42;

bool HasWrite(dspemu::EmuDevice& d, int cls, int obj)
{
    for (const auto& e : d.Record().Snapshot())
        if (e.Command() == ASP_CMD_WRITE && e.cls == cls && e.obj == obj)
            return true;
    return false;
}

class HierarchyScanTest : public EmuModulesTest {
protected:
    HierarchyScanTest()
    {
        main.Hierarchy().SetHierarchyWait(std::chrono::milliseconds(300));
        main.Hierarchy().SetHierarchyReadWait(std::chrono::milliseconds(kTestWait));
        main.Hierarchy().SetHierarchyRandom([this] {
            ++draws;
            return kDraw;
        });
    }
    // Four modules, connected in address order; false when one failed.
    bool ConnectFour()
    {
        for (int i = 0; i < 4; ++i) {
            const std::string address = "127.0.0.";
            dspemu::EmuDevice* d = Emulate(address + std::to_string(i + 1));
            if (!d)
                return false;
            devs.push_back(d);
        }
        if (!emu.Start())
            return false;
        for (int i = 0; i < 4; ++i) {
            const int id = Connect(*devs[i], "M" + std::to_string(i + 1));
            if (id <= 0)
                return false;
            ids.push_back(id);
        }
        return true;
    }
    // Runs the scan with the answer given and waits until its job has ended.
    void Scan(bool yes)
    {
        prompts.answer = yes;
        main.Hierarchy().ScanHierarchy();
        ASSERT_TRUE(WaitUntil([this] { return main.GetWorker().Unfinished() == 0; }, kTestWaitLong));
        WaitUntil([] { return false; }, 50); // the posted progress steps
    }
    // Device ids as module names ("M1".."M4"), for readable comparisons.
    std::vector<std::string> Names(const std::vector<int>& devIds)
    {
        std::vector<std::string> out;
        for (int id : devIds)
            for (size_t i = 0; i < ids.size(); ++i)
                if (ids[i] == id)
                    out.push_back("M" + std::to_string(i + 1));
        return out;
    }

    std::vector<dspemu::EmuDevice*> devs;
    std::vector<int> ids;
    std::atomic<int> draws{0};
};

using NameList = std::vector<std::string>;

} // namespace

TEST_F(HierarchyScanTest, ChainsComeOutUnderTheirHeadsAsTheModulesAreWired)
{
    ASSERT_TRUE(ConnectFour());
    DevicePanesWidget* panes = main.GetDevicePanes();
    ASSERT_NE(panes, nullptr);

    // "No" at the question: nothing is written.
    Scan(false);
    EXPECT_EQ(prompts.asked.back(),
              "While this test is running, devices are muted. Are you sure you want to proceed ?");
    EXPECT_EQ(draws.load(), 0);
    for (dspemu::EmuDevice* d : devs)
        EXPECT_FALSE(HasWrite(*d, 7, 22));

    struct Case {
        const char* what;
        dspemu::ChainLink links[4];
        NameList top;                // the tree's top level
        std::vector<NameList> below; // children of each module's node
        std::vector<NameList> aux;   // each module's follower list
    } cases[] = {
        {"a chain of three under its head; a module that never echoes stays alone",
         {{1, 0}, {2, 1}, {3, 2}, {4, 3, false}},
         {"M1", "M4"},
         {{"M2", "M3"}, {}, {}, {}},
         {{"M2", "M3"}, {}, {}, {}}},
        {"the old tree is flattened; a late echo within the wait joins, one long after it does not",
         {{7, 0}, {8, 7, true, 20}, {9, 8, true, 600000}, {20, 0}},
         // Flattening keeps the top level's order and appends the followers after it.
         {"M1", "M4", "M3"},
         {{"M2"}, {}, {}, {}},
         {{"M2"}, {}, {}, {}}},
        {"the head need not come first in handler order; a loop stays at the top level",
         {{31, 30}, {30, 0}, {40, 41}, {41, 40}},
         {"M4", "M3", "M2"},
         {{}, {"M1"}, {}, {}},
         {{}, {"M1"}, {}, {}}},
    };
    main.Hierarchy().SetHierarchyWait(std::chrono::milliseconds(1500));
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) {
            dspemu::AddChainLink(*devs[static_cast<size_t>(i)], c.links[i]);
            devs[static_cast<size_t>(i)]->Record().Clear();
        }
        const int before = draws.load();
        Scan(true);
        EXPECT_EQ(draws.load(), before + 1) << c.what << ": one token per scan";
        for (dspemu::EmuDevice* d : devs)
            EXPECT_EQ(d->Objects().GetInts(7, 22), std::vector<std::int32_t>{kToken}) << c.what;
        EXPECT_EQ(Names(panes->TopLevelIds()), c.top) << c.what;
        for (size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(Names(panes->ChildIds(ids[i])), c.below[i]) << c.what << " M" << i + 1;
            EXPECT_EQ(Names(main.System().FindDevice(ids[i])->CollectItems()), c.aux[i]) << c.what << " M" << i + 1;
            EXPECT_NE(panes->TileOf(ids[i]), nullptr) << c.what << ": every tile stays with its node";
        }
        EXPECT_FALSE(main.IsMouseIgnored()) << c.what;
        if (const char* dir = std::getenv("VELTANO_SHOT_DIR"); dir && &c == &cases[0]) {
            ReadyForShot(panes->DeviceTree()->window());
            panes->DeviceTree()->window()->grab().save(QString::fromUtf8(dir) + "/hierarchy-chain-tree.png");
            panes->DeviceTree()->grab().save(QString::fromUtf8(dir) + "/hierarchy-chain-tree-pane.png");
        }
        const std::vector<std::string> progress = main.Progress();
        ASSERT_GE(progress.size(), 2u);
        EXPECT_EQ(progress[progress.size() - 2], "show 4 Start Scanning") << c.what;
        EXPECT_EQ(progress.back(), "close") << c.what;
    }
}

TEST_F(HierarchyScanTest, WithoutRealDevicesNothingIsDrawnAndTheMouseComesBack)
{
    ASSERT_GT(AddShown("virtual"), 0);
    Scan(true);
    EXPECT_EQ(draws.load(), 0);
    EXPECT_TRUE(main.Progress().empty());
    EXPECT_FALSE(main.IsMouseIgnored());
}

TEST_F(HierarchyScanTest, TheWindowKeepsPaintingWhileTheDevicesAreScanned)
{
    ASSERT_TRUE(ConnectFour());
    for (int i = 0; i < 4; ++i)
        dspemu::AddChainLink(*devs[static_cast<size_t>(i)], {i + 1, i});
    // Paint events of the window counted from the token's draw to the rebuilt tree.
    struct Painted : QObject {
        std::atomic<int>* draws;
        bool done = false;
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && draws->load() > 0 && !done)
                ++paints;
            return false;
        }
    } painted;
    painted.draws = &draws;
    main.installEventFilter(&painted);
    main.Hierarchy().SetHierarchyWait(std::chrono::milliseconds(2000));
    prompts.answer = true;
    main.Hierarchy().ScanHierarchy();
    DevicePanesWidget* panes = main.GetDevicePanes();
    ASSERT_TRUE(WaitUntil(
        [&] {
            main.update();
            return panes->ChildIds(ids[0]).size() == 3;
        },
        kTestWaitLong));
    painted.done = true;
    main.removeEventFilter(&painted);
    EXPECT_GT(painted.paints, 0) << "the GUI thread served paint events during the scan";
    EXPECT_TRUE(WaitUntil([this] { return main.GetWorker().Unfinished() == 0; })) << "the scan ended";
}
