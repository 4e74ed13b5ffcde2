// The device side of the hierarchy scan against emulated modules: the token
// written, the records read back side by side, and removals held meanwhile.

#include "EmuSystemFixture.h"
#include "dspemu/ChainTopology.h"
#include "system/HierarchyScan.h"

#include <chrono>
#include <future>

namespace {

using emumodules::kType;

class HierarchyScanEmuTest : public EmuSystemTest {
};

} // namespace

TEST_F(HierarchyScanEmuTest, RecordsComeBackPerDeviceInHandlerOrder)
{
    struct Module {
        const char* address;
        dspemu::ChainLink link;
        bool present;
        int echo;
    } modules[] = {
        {"127.0.0.1", {5, 0}, true, 77},
        {"127.0.0.2", {6, 5, false}, true, 0},
        {"127.0.0.3", {7, 6}, true, 77},
    };
    std::vector<dspemu::EmuDevice*> devs;
    for (const Module& m : modules) {
        devs.push_back(Emulate(m.address));
        ASSERT_NE(devs.back(), nullptr);
        dspemu::AddChainLink(*devs.back(), m.link);
    }
    ASSERT_TRUE(emu.Start());
    std::vector<CDeviceHandler*> handlers;
    for (dspemu::EmuDevice* d : devs) {
        const int id = Connect(*d);
        ASSERT_GT(id, 0);
        handlers.push_back(sys.FindDevice(id));
    }
    // The third module's link goes away before the scan: its record is not read.
    handlers[2]->ChangeDeviceState(CDS_DISCONNECT, 0);
    ASSERT_TRUE(WaitUntil([&] { return !handlers[2]->IsConnected(); }));

    sys.HoldRemovals();
    sys.GUI_RemoveDevice(handlers[0]->GetDevId(), true);
    auto scan = std::async(std::launch::async, [&] {
        return ScanModeRecords(handlers, 77, std::chrono::milliseconds(50), std::chrono::milliseconds(kTestWait));
    });
    ASSERT_TRUE(
        WaitUntil([&] { return scan.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, kTestWaitLong));
    const std::vector<HierarchyRecord> records = scan.get();
    ASSERT_EQ(records.size(), 3u);
    const bool present[] = {true, true, false};
    const int echo[] = {77, 0, 0};
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].devId, handlers[i]->GetDevId()) << i;
        EXPECT_EQ(records[i].present, present[i]) << i;
        EXPECT_EQ(records[i].tokenEcho, echo[i]) << i;
        if (present[i]) {
            EXPECT_EQ(records[i].ownLink, modules[i].link.ownLink) << i;
            EXPECT_EQ(records[i].upstreamLink, modules[i].link.upstreamLink) << i;
        }
    }
    EXPECT_EQ(devs[2]->Objects().GetInts(7, 22), std::vector<std::int32_t>{0}) << "a disconnected device gets nothing";
    EXPECT_EQ(devs[1]->Objects().GetInts(7, 22), std::vector<std::int32_t>{77});

    // The removal asked for during the scan waited; it runs once the hold ends.
    const int removed = handlers[0]->GetDevId();
    EXPECT_NE(sys.FindDevice(removed), nullptr);
    sys.ReleaseRemovals();
    EXPECT_TRUE(WaitUntil([&] { return sys.FindDevice(removed) == nullptr; }));
}

TEST(HierarchyTokenTest, StaysWithinOneTo16777214)
{
    const std::pair<std::uint32_t, int> cases[] = {
        {0u, 1}, {16777213u, 16777214}, {16777214u, 1}, {4294967295u, static_cast<int>(4294967295u % 16777214u) + 1}};
    for (const auto& [draw, token] : cases)
        EXPECT_EQ(HierarchyToken(draw), token) << draw;
}
