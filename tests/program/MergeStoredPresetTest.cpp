// A stored system sent to the network leaves every device on the preset it
// ran when the system was stored, or the one the user chose on the planned
// device's page since: the merge loads that preset onto a device that runs
// another one and never sets a device to preset 0.
#include "ProgramFixture.h"
#include "ScreenHelpers.h"

#include "dspemu/Recorder.h"
#include "foundation/ASPPacket.h"
#include "model/InternalObjects.h"
#include "model/ObjectKey.h"

#include <QToolBar>

namespace program {
namespace {

std::vector<int> ModelInts(Orvilla3& w, int devId, int cls, int obj)
{
    std::vector<int> v;
    w.System().GetDispatcher().GetValues<int>(
        static_cast<std::uint32_t>(devId),
        ObjectKey::Make(static_cast<std::uint16_t>(cls), static_cast<std::uint16_t>(obj)), v);
    return v;
}

// The first values the device was sent for (cls, obj) from entry `from` on.
std::vector<int> WrittenSince(dspemu::EmuDevice& d, std::size_t from, int cls, int obj)
{
    std::vector<int> out;
    const auto all = d.Record().Snapshot();
    for (std::size_t i = from; i < all.size(); ++i)
        if (all[i].Command() == ASP_CMD_WRITE && all[i].cls == cls && all[i].obj == obj)
            out.push_back(all[i].Int(0));
    return out;
}

int OfflineCount(Orvilla3& w)
{
    int n = 0;
    for (int id : w.System().GetDeviceIds())
        if (const CDeviceHandler* h = w.System().FindDevice(id); h && !h->IsRealDevice())
            ++n;
    return n;
}

class MergeStoredPresetTest : public ProgramTest {
protected:
    // "Send Config to Network" clicked until every planned device is merged;
    // then each device has loaded `preset`, was set to no other one and runs
    // it, and the program shows it as the current preset.
    void SendConfigAndExpectEveryDeviceRuns(Orvilla3& w, int preset)
    {
        std::vector<std::size_t> marks;
        for (dspemu::EmuDevice* d : devices)
            marks.push_back(d->Record().Snapshot().size());
        QWidget* send = ToolbarButton(w, "Send Config to Network");
        ASSERT_NE(send, nullptr);
        QTest::mouseClick(send, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return !w.System().IsMergeRunning() && OfflineCount(w) == 0; }))
            << OfflineCount(w) << " devices were not merged";

        for (std::size_t i = 0; i < devices.size(); ++i) {
            SCOPED_TRACE(addresses[i]);
            dspemu::EmuDevice& d = *devices[i];
            const std::vector<int> loads = WrittenSince(d, marks[i], 5, 9);
            const std::vector<int> current = WrittenSince(d, marks[i], 5, 10);
            EXPECT_FALSE(loads.empty()) << "the preset was not loaded";
            for (const std::vector<int>* sent : {&loads, &current})
                for (int v : *sent)
                    EXPECT_EQ(v, preset) << "the device was set to another preset";
            EXPECT_TRUE(WaitUntil([&] { return d.Objects().GetInts(5, 10) == std::vector<int>{preset}; }))
                << "the device does not run preset " << preset;
            const CDeviceHandler* h = DeviceAt(w, addresses[i]);
            ASSERT_NE(h, nullptr);
            EXPECT_TRUE(WaitUntil([&] { return ModelInts(w, h->GetDevId(), 5, 10) == std::vector<int>{preset}; }))
                << "the program shows another current preset";
        }
    }
};

TEST_F(MergeStoredPresetTest, EveryDeviceRunsTheStoredPresetAfterTheMerge)
{
    AnswerSystemFileQuestions("show.dsy");
    ASSERT_TRUE(StartDevices(OneOfEachFamily("127.1.86.")));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        // Preset 1 runs on every device when the system is stored.
        for (const std::string& a : addresses)
            ASSERT_EQ(ModelInts(w, DeviceAt(w, a)->GetDevId(), InternalObject::CLASS, InternalObject::PRESET),
                      std::vector<int>{1})
                << a;
        ASSERT_TRUE(ChooseMenuEntry(w, "File", "Export System"));
        ASSERT_TRUE(ChooseMenuEntry(w, "File", "Import System"));
        ASSERT_EQ(OfflineCount(w), int(addresses.size())) << "the file's devices did not come back";

        // Meanwhile someone switched every device to preset 3 on the device.
        for (std::size_t i = 0; i < devices.size(); ++i) {
            devices[i]->Objects().SetInts(5, 10, {3});
            devices[i]->Objects().SetInts(5, 11, {3});
            devices[i]->Push(5, 11);
            const CDeviceHandler* h = DeviceAt(w, addresses[i]);
            ASSERT_NE(h, nullptr);
            ASSERT_TRUE(WaitUntil([&] { return ModelInts(w, h->GetDevId(), 5, 11) == std::vector<int>{3}; }))
                << addresses[i] << " did not tell the program";
        }
        SendConfigAndExpectEveryDeviceRuns(w, 1);
    });
}

TEST_F(MergeStoredPresetTest, APresetChosenOnAPlannedDevicesPageIsTheOneTheMergeLoads)
{
    AnswerSystemFileQuestions("plan.dsy");
    ASSERT_TRUE(StartDevices(OneOfEachFamily("127.1.87.")));
    constexpr int kChosen = 4;
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(ChooseMenuEntry(w, "File", "Export System"));
        ASSERT_TRUE(ChooseMenuEntry(w, "File", "Import System"));
        ASSERT_EQ(OfflineCount(w), int(addresses.size())) << "the file's devices did not come back";

        // On each planned device's page the user chooses another preset.
        int planned = 0;
        for (int id : w.System().GetDeviceIds()) {
            const CDeviceHandler* h = w.System().FindDevice(id);
            ASSERT_NE(h, nullptr);
            if (h->IsRealDevice())
                continue;
            ++planned;
            SCOPED_TRACE(h->GetInfo().UserName);
            w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
            CBase* presets = Control(PageScreen(w, id), "presets");
            ASSERT_NE(presets, nullptr);
            auto* list = qobject_cast<QComboBox*>(presets->GetCtrl());
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(WaitUntil([&] { return list->findData(kChosen) >= 0; })) << list->count() << " entries";
            ASSERT_NO_FATAL_FAILURE(ChooseInListWithTheKeys(*list, list->findData(kChosen)));
            EXPECT_TRUE(WaitUntil([&] {
                return ModelInts(w, id, InternalObject::CLASS, InternalObject::PRESET) == std::vector<int>{kChosen};
            })) << "the planned device does not keep the chosen preset";
            EXPECT_EQ(ModelInts(w, id, 5, 11), std::vector<int>{kChosen});
        }
        ASSERT_EQ(planned, int(addresses.size()));
        SendConfigAndExpectEveryDeviceRuns(w, kChosen);
    });
}

} // namespace
} // namespace program
