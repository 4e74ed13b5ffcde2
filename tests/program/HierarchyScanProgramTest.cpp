// The hierarchy scan from the device list's pop-up, on the program as main
// composes it against emulated modules: it mutes the devices its question
// warns about, gives them their own mutes back afterwards, and tells the user
// what it found, "nothing found" too.
#include "MenuDriving.h"
#include "ProgramFixture.h"

#include "dspemu/ChainTopology.h"
#include "foundation/ASPPacket.h"
#include "model/ObjectKey.h"
#include "system/ui/DevicePanesWidget.h"

#include <QTreeWidget>

namespace program {
namespace {

constexpr const char* kScanQuestion =
    "While this test is running, devices are muted. Are you sure you want to proceed ?";

using HierarchyScanProgramTest = ProgramTest;

// The values written to (cls, obj), in the order the device received them.
std::vector<int> Writes(dspemu::EmuDevice& d, int cls, int obj)
{
    std::vector<int> out;
    for (const auto& e : d.Record().Snapshot())
        if (e.Command() == ASP_CMD_WRITE && e.cls == cls && e.obj == obj && e.payload.size() >= 4)
            out.push_back(e.Int(0));
    return out;
}

// The receive position of the first write to (cls, obj), or -1.
long FirstWrite(dspemu::EmuDevice& d, int cls, int obj)
{
    const auto entries = d.Record().Snapshot();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Command() == ASP_CMD_WRITE && entries[i].cls == cls && entries[i].obj == obj)
            return static_cast<long>(i);
    return -1;
}

TEST_F(HierarchyScanProgramTest, TheHierarchyScanMutesTheDevicesGivesTheirMutesBackAndSaysWhatItFound)
{
    const std::string net = "127.0.93.";
    // A two-input module and a four-input module hanging from it.
    ASSERT_TRUE(StartDevices({{net + "2", 112}, {net + "3", 120}}));
    dspemu::EmuDevice& head = *devices[0];
    dspemu::EmuDevice& follower = *devices[1];
    dspemu::AddChainLink(head, {5, 0});
    dspemu::AddChainLink(follower, {6, 5});

    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        w.Hierarchy().SetHierarchyWait(std::chrono::milliseconds(300));
        QTreeWidget* tree = w.GetDevicePanes() ? w.GetDevicePanes()->DeviceTree() : nullptr;
        ASSERT_NE(tree, nullptr);
        const CDeviceHandler* h = DeviceAt(w, net + "2");
        const CDeviceHandler* f = DeviceAt(w, net + "3");
        ASSERT_TRUE(h && f);
        // The user has muted the first module's second input (the value
        // held and written, as its mute button does).
        CDeviceHandler* muting = w.System().FindDevice(h->GetDevId());
        muting->SetLocalValueI32(ObjectKey::Key(22, 11), 1, 0, false);
        muting->SendWriteI32(22, 11, 1);
        ASSERT_TRUE(WaitUntil([&] { return head.Objects().GetInts(22, 11) == std::vector<std::int32_t>{1}; }));

        // Runs the scan from the pop-up and waits for its result and for the
        // writes that give the mutes back (`restored` per device).
        auto scan = [&](const std::vector<std::pair<dspemu::EmuDevice*, size_t>>& restored) {
            head.Record().Clear();
            follower.Record().Clear();
            prompts.shown.clear();
            prompts.answers[kScanQuestion] = true;
            ChooseFromPopup([tree] { Q_EMIT tree->customContextMenuRequested(QPoint(5, 5)); },
                            EntryNamed("Scan Hierarchy"));
            EXPECT_TRUE(WaitUntil([&] { return !prompts.shown.empty() && w.GetWorker().Unfinished() == 0; }))
                << "the scan showed no result";
            for (const auto& [d, inputs] : restored)
                EXPECT_TRUE(WaitUntil([&, d = d, inputs = inputs] {
                    for (size_t i = 0; i < inputs; ++i)
                        if (Writes(*d, 22, 10 + static_cast<int>(i)).size() < 2)
                            return false;
                    return true;
                })) << "the mutes were given back";
        };
        auto name = [](const CDeviceHandler* d) {
            return d->GetInfo().UserName.empty() ? d->GetInfo().DevName : d->GetInfo().UserName;
        };

        scan({{&head, 2}, {&follower, 4}});
        EXPECT_EQ(prompts.shown, std::vector<std::string>{name(h) + ": " + name(f)});
        // Each input muted before the token went out, then given back as it was.
        EXPECT_EQ(Writes(head, 22, 10), (std::vector<int>{1, 0}));
        EXPECT_EQ(Writes(head, 22, 11), (std::vector<int>{1, 1})) << "the user's mute stays";
        for (int obj = 10; obj < 14; ++obj)
            EXPECT_EQ(Writes(follower, 22, obj), (std::vector<int>{1, 0})) << "input " << obj - 9;
        for (dspemu::EmuDevice* d : {&head, &follower}) {
            ASSERT_GE(FirstWrite(*d, 7, 22), 0) << "the token was written";
            EXPECT_LT(FirstWrite(*d, 22, 10), FirstWrite(*d, 7, 22)) << "muted before the token";
        }
        EXPECT_EQ(head.Objects().GetInts(22, 10), std::vector<std::int32_t>{0});
        EXPECT_EQ(head.Objects().GetInts(22, 11), std::vector<std::int32_t>{1});

        // Modules that do not echo the token: the scan says it found nothing.
        dspemu::AddChainLink(head, {5, 0, false});
        dspemu::AddChainLink(follower, {6, 5, false});
        scan({{&head, 2}});
        EXPECT_EQ(prompts.shown, std::vector<std::string>{"nothing found"});
        EXPECT_EQ(Writes(head, 22, 11), (std::vector<int>{1, 1}));
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace program
