// A device that goes away and comes back: the program reconnects by itself
// while automatic reconnect is on, however long the device was away; a
// change the user made on its page meanwhile reaches the device when it is
// back, and the device is told to load nothing.
#include "ScreenHelpers.h"

#include "dspemu/Recorder.h"
#include "foundation/ASPPacket.h"
#include "model/ObjectKey.h"

namespace program {
namespace {

using OfflineEditTest = ProgramTest;

int First(dspemu::EmuDevice& d, int cls, int obj)
{
    const auto v = d.Objects().GetInts(cls, obj);
    return v.empty() ? INT32_MIN : v[0];
}

int ShownOnPage(Orvilla3& w, int devId, int cls, int obj)
{
    std::vector<int> v;
    w.System().GetDispatcher().GetValues<int>(
        static_cast<std::uint32_t>(devId),
        ObjectKey::Make(static_cast<std::uint16_t>(cls), static_cast<std::uint16_t>(obj)), v);
    return v.empty() ? INT32_MIN : v[0];
}

TEST_F(OfflineEditTest, AnEditMadeWhileTheDeviceIsAwayReachesItWhenItComesBackByItself)
{
    const std::string at = "127.0.75.5";
    ASSERT_TRUE(StartDevices({{at, 125}}));
    dspemu::EmuDevice& dev = *devices[0];
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        const CDeviceHandler* h = DeviceAt(w, at);
        ASSERT_NE(h, nullptr);
        const int id = h->GetDevId();
        CFactory* page = PageScreen(w, id);
        CBase* gain = Control(page, "In 1 gain");
        ASSERT_NE(gain, nullptr);
        w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
        const int before = First(dev, 100, 10);
        ASSERT_EQ(ShownOnPage(w, id, 100, 10), before);

        // The device vanishes, and stays away past the program's first,
        // quick attempts to reach it again.
        dspemu::ConnectionScenario gone;
        gone.refuse = true;
        dev.SetScenario(gone);
        dev.ResetConnections();
        ASSERT_TRUE(WaitUntil([&] { return !IsOnlineAt(w, at); })) << "the device stayed online";
        ASSERT_TRUE(WaitUntil([&] { return h->GetReconnectTries() == 0 && !h->IsReconnectRunning(); }))
            << "the program keeps its first attempts";

        // On its offline page the user turns In 1 down.
        gain->GetCtrl()->setFocus();
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(gain->GetCtrl(), Qt::Key_Down);
        const int edited = ShownOnPage(w, id, 100, 10);
        ASSERT_LT(edited, before) << "the fader did not move";

        // Back on the network: the program finds it by itself.
        const std::size_t mark = dev.Record().Snapshot().size();
        dev.SetScenario({});
        ASSERT_TRUE(WaitUntil([&] { return IsOnlineAt(w, at); })) << "the device was not reconnected";
        EXPECT_TRUE(WaitUntil([&] { return First(dev, 100, 10) == edited; }))
            << "the device holds " << First(dev, 100, 10) << ", the page was set to " << edited;
        EXPECT_TRUE(WaitUntil([&] { return ShownOnPage(w, id, 100, 10) == First(dev, 100, 10); }))
            << "the page shows " << ShownOnPage(w, id, 100, 10) << ", the device holds " << First(dev, 100, 10);
        const auto all = dev.Record().Snapshot();
        for (std::size_t i = mark; i < all.size(); ++i)
            if (all[i].Command() == ASP_CMD_WRITE && all[i].cls == 5)
                EXPECT_TRUE(all[i].obj != 9 && all[i].obj != 10 && (all[i].obj < 14 || all[i].obj > 21))
                    << "the device was told to load (5," << all[i].obj << ")=" << all[i].Int(0);
    });
}

} // namespace
} // namespace program
