// A device that goes away and comes back: the program reconnects by itself
// while automatic reconnect is on, however long the device was away; a
// change the user made on its page meanwhile reaches the device when it is
// back, and the device is told to load nothing.
#include "ScreenHelpers.h"

#include "dspemu/Recorder.h"
#include "foundation/ASPPacket.h"
#include "foundation/Timer.h"
#include "model/ObjectKey.h"

#include <QAbstractButton>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace program {
namespace {

class OfflineEditTest : public ProgramTest {
protected:
    // Connects the started devices as a user does and brings the page of the
    // one at `at` forward; its device id, or -1 (with a failure).
    int ConnectAndShowPage(Orvilla3& w, const std::string& at)
    {
        if (!ConnectDevices(w))
            return -1;
        const CDeviceHandler* h = DeviceAt(w, at);
        if (!h) {
            ADD_FAILURE() << at << " was not added";
            return -1;
        }
        const int id = h->GetDevId();
        w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
        return id;
    }
};

// Holds the thread of the links' timer, which sends their batches and
// keep-alives, from its start until Release (or its end): what the program
// writes meanwhile waits in the batch, as it does for up to 20 ms anyway.
class HeldLinkTimer {
public:
    HeldLinkTimer()
    {
        Timer::Get().Add(
            0,
            [this] {
                std::unique_lock<std::mutex> g(lock_);
                held_ = true;
                changed_.notify_all();
                changed_.wait(g, [this] { return released_; });
            },
            this);
    }
    ~HeldLinkTimer()
    {
        Release();
        Timer::Get().RemoveAndWait(this);
    }
    bool WaitHeld()
    {
        std::unique_lock<std::mutex> g(lock_);
        return WaitNotified(changed_, g, [this] { return held_; });
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool held_ = false, released_ = false;
};

class OfflineEditFamilyTest : public OfflineEditTest, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(OfflineEditFamilyTest, ChangesStillWaitingToBeSentWhenTheDeviceGoesReachItWhenItComesBack)
{
    const std::string at = "127.0.75.3";
    ASSERT_TRUE(StartDevices({{at, GetParam().type}}));
    dspemu::EmuDevice& dev = *devices[0];
    ModalCloser closer("Speaker Changed");
    RunProgram([&](Orvilla3& w) {
        closer.Start();
        const int id = ConnectAndShowPage(w, at);
        ASSERT_GT(id, 0);
        const OutOneControls out = OutOne(w, id);
        ASSERT_NE(out.gain, nullptr);
        ASSERT_NE(out.mute, nullptr);
        CBase* gain = out.gain;
        ASSERT_TRUE(Delivered(w, at));

        // The user turns Out 1 down and mutes it; the writes wait in the batch
        // when the device goes off the network.
        std::optional<HeldLinkTimer> held(std::in_place);
        ASSERT_TRUE(held->WaitHeld());
        TurnDownAndMute(out, 5);
        const int firstGain = ShownOnPage(w, id, 26, 10);
        const int muted = ShownOnPage(w, id, 22, 14);
        ASSERT_NE(firstGain, First(dev, 26, 10)) << "the fader did not move";
        ASSERT_NE(muted, First(dev, 22, 14)) << "the mute did not switch";
        dspemu::ConnectionScenario gone;
        gone.refuse = true;
        dev.SetScenario(gone);
        dev.ResetConnections();
        ASSERT_TRUE(WaitUntil([&] { return !IsOnlineAt(w, at); })) << "the device stayed online";

        // On the offline page the user turns Out 1 further down; then the
        // device is back.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(gain->GetCtrl(), Qt::Key_Down);
        const int lastGain = ShownOnPage(w, id, 26, 10);
        ASSERT_NE(lastGain, firstGain);
        const std::size_t mark = dev.Record().Snapshot().size();
        held.reset();
        dev.SetScenario({});
        ASSERT_TRUE(WaitUntil([&] { return IsOnlineAt(w, at); })) << "the device was not reconnected";
        EXPECT_TRUE(WaitUntil([&] { return First(dev, 22, 14) == muted && First(dev, 26, 10) == lastGain; }))
            << "the device holds mute " << First(dev, 22, 14) << " and gain " << First(dev, 26, 10) << "; the user set "
            << muted << " and " << lastGain;
        ASSERT_TRUE(Delivered(w, at));

        // Each change went once, with the user's last value, in the order made.
        std::vector<std::pair<int, int>> writes; // (object, value) of Out 1's gain and mute
        const auto all = dev.Record().Snapshot();
        for (std::size_t i = mark; i < all.size(); ++i)
            if (all[i].Command() == ASP_CMD_WRITE &&
                ((all[i].cls == 26 && all[i].obj == 10) || (all[i].cls == 22 && all[i].obj == 14)))
                writes.emplace_back(all[i].cls * 1000 + all[i].obj, all[i].Int(0));
        const std::vector<std::pair<int, int>> want = {{22014, muted}, {26010, lastGain}};
        EXPECT_EQ(writes, want);
    });
}

INSTANTIATE_TEST_SUITE_P(Families, OfflineEditFamilyTest, ::testing::ValuesIn(kFourFamilies), FamilyCaseName);

TEST_F(OfflineEditTest, AnEditMadeWhileTheDeviceIsAwayReachesItWhenItComesBackByItself)
{
    const std::string at = "127.0.75.5";
    ASSERT_TRUE(StartDevices({{at, 125}}));
    dspemu::EmuDevice& dev = *devices[0];
    RunProgram([&](Orvilla3& w) {
        const int id = ConnectAndShowPage(w, at);
        ASSERT_GT(id, 0);
        const CDeviceHandler* h = DeviceAt(w, at);
        CFactory* page = PageScreen(w, id);
        CBase* gain = Control(page, "In 1 gain");
        ASSERT_NE(gain, nullptr);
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
