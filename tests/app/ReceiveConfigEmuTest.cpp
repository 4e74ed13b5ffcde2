// Receiving the configuration from the devices and sending the offline
// system to them, against emulated devices on loopback.

#include "app/ReceiveConfigC.h"
#include "library/ui/MergerC.h"
#include "foundation/ASPPacket.h"

#include "MainCommandsFixture.h"
#include "model/DispatchFlags.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <thread>

namespace {

using ReceiveConfigEmuTest = MainCommandsTest;

} // namespace

TEST_F(ReceiveConfigEmuTest, ReceiveWithoutRealDevicesAsksForAScanAndChangesNothing)
{
    const int v = AddShown("Offline");
    AddGroup("Front");
    main.SystemOps().ReceiveConfigFromNetwork();
    EXPECT_EQ(prompts.shown, std::vector<std::string>{"Please Scan Network first"});
    ASSERT_EQ(main.status.size(), 1u);
    EXPECT_EQ(main.status[0].rfind("Please Scan Network first/5000/", 0), 0u);
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_NE(main.System().FindDevice(v), nullptr);
    EXPECT_EQ(editor.items.count(v), 1u);
    EXPECT_EQ(main.System().GetGroupCount(), 1);
}

TEST_F(ReceiveConfigEmuTest, ReceiveClearsTheSystemAndRebuildsTheGroupsFromTheDevices)
{
    dspemu::EmuDevice* d = Emulate("127.0.0.1");
    ASSERT_TRUE(emu.Start());
    const int id = Connect(*d);
    ASSERT_GT(id, 0);
    editor.items.insert(id);
    const int v = AddShown("Offline");

    // Cancelled: nothing changes.
    prompts.answer = false;
    main.SystemOps().ReceiveConfigFromNetwork();
    EXPECT_EQ(prompts.asked, std::vector<std::string>{"System will be cleared and rebuild by device. Are you sure?"});
    EXPECT_EQ(editor.items.count(id), 1u);
    EXPECT_NE(main.System().FindDevice(v), nullptr);
    EXPECT_TRUE(editor.calls.empty());

    prompts.answer = true;
    main.SystemOps().ReceiveConfigFromNetwork();
    EXPECT_EQ(editor.calls, std::vector<std::string>{"ClearAll 0"}) << "group parameters kept";
    EXPECT_EQ(main.System().FindDevice(v), nullptr);
    ASSERT_NE(main.System().FindDevice(id), nullptr) << "the real device stays";
    EXPECT_TRUE(main.System().FindDevice(id)->IsConnected());
}

TEST_F(ReceiveConfigEmuTest, SendMergesTheOfflineSystemOntoTheDevices)
{
    dspemu::EmuDevice* d1 = Emulate("127.0.0.1");
    dspemu::EmuDevice* d2 = Emulate("127.0.0.2");
    ASSERT_TRUE(emu.Start());
    const int a = Connect(*d1, 4711), b = Connect(*d2, 4712);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    // The offline stand-ins carry the real devices' names, and for one
    // object a value the devices do not hold yet.
    const std::string names[2] = {main.System().FindDevice(a)->GetInfo().UserName,
                                  main.System().FindDevice(b)->GetInfo().UserName};
    CDispatchBase& disp = main.System().GetDispatcher();
    const std::uint32_t key = ObjectKey::Make(6, 10);
    const std::int32_t held = d1->Objects().GetInts(6, 10).at(0);
    std::int32_t offlineValue = 0;
    for (int i = 0; i < 2; ++i) {
        const int v = AddShown(names[i]);
        ASSERT_GT(v, 0);
        auto copy = disp.CopyObject(static_cast<std::uint32_t>(v), key);
        auto* o = dynamic_cast<ObjectT<int>*>(copy.get());
        ASSERT_NE(o, nullptr);
        offlineValue = held == o->min() ? o->max() : o->min();
        disp.SetValue<int>(static_cast<std::uint32_t>(v), &key, {offlineValue}, DF_FORCE | DF_OBJECT_ONLY, nullptr);
    }
    d1->Record().Clear();
    d2->Record().Clear();

    main.show();
    main.SystemOps().SendConfigToNetwork();
    ReceiveConfigC& w = main.SystemOps().GetReceiveConfig();
    EXPECT_TRUE(main.IsMouseIgnored());
    EXPECT_TRUE(w.isVisible());
    ASSERT_TRUE(WaitUntil([&] { return !w.ok->isHidden(); }));
    EXPECT_EQ(w.title->text(), "Merging virtual system with real devices");
    EXPECT_EQ(main.System().GetLastMergeResult().merged, 2);
    EXPECT_EQ(w.info->text().toStdString(), "MERGE RESULT: merged=2 not merged=0");
    EXPECT_FALSE(main.IsMouseIgnored()) << "the merge's end gives the mouse back";
    if (const QByteArray dir = qgetenv("VELTANO_SHOTS"); !dir.isEmpty())
        w.grab().save(QString::fromUtf8(dir) + "/receiveconfig_end_of_merge.png");
    for (dspemu::EmuDevice* d : {d1, d2})
        EXPECT_TRUE(WaitUntil([&] { return d->Objects().GetInts(6, 10) == std::vector<std::int32_t>{offlineValue}; }))
            << "the emulator holds the offline value";
    w.ok->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(WaitUntil([&] { return !main.IsMouseIgnored(); }));

    // A second merge counts from 0 again.
    main.SystemOps().SendConfigToNetwork();
    EXPECT_EQ(w.GetStepCounter(), 0);
    EXPECT_EQ(w.progress->value(), 0);
    ASSERT_TRUE(WaitUntil([&] { return !w.ok->isHidden(); }));
    w.CloseHandler();
}

TEST_F(ReceiveConfigEmuTest, MergeDevicesPairsTheTwoListsInOrder)
{
    dspemu::EmuDevice* d = Emulate("127.0.0.1");
    ASSERT_TRUE(emu.Start());
    const int id = Connect(*d, 4711);
    ASSERT_GT(id, 0);
    const int v = AddShown(main.System().FindDevice(id)->GetInfo().UserName);
    DeviceInfo real, offline;
    ASSERT_EQ(main.System().GetDeviceInfo(id, real), 0);
    ASSERT_EQ(main.System().GetDeviceInfo(v, offline), 0);
    std::vector<DeviceInfo> first{real}, second{offline};
    main.SystemOps().MergeDevices(first, second);
    first.clear();
    second.clear();
    ReceiveConfigC& w = main.SystemOps().GetReceiveConfig();
    ASSERT_TRUE(WaitUntil([&] { return !w.ok->isHidden(); }));
    EXPECT_EQ(main.System().GetLastMergeResult().merged, 1);
    w.CloseHandler();
    EXPECT_TRUE(WaitUntil([&] { return !main.IsMouseIgnored(); }));
}

TEST_F(ReceiveConfigEmuTest, OpeningTheMergeDialogGivesTheMouseBack)
{
    main.SystemOps().MergeDevices({}, {});
    EXPECT_TRUE(main.IsMouseIgnored());
    main.MergerOpen(-1);
    EXPECT_FALSE(main.IsMouseIgnored());
    ReceiveConfigC& w = main.SystemOps().GetReceiveConfig();
    ASSERT_TRUE(WaitUntil([&] { return !w.ok->isHidden(); }));
    EXPECT_EQ(main.System().GetLastMergeResult().merged, 0);
    w.CloseHandler();
    // The merge window's close hands the merger's closing to the GUI thread.
    EXPECT_TRUE(WaitUntil([&] { return !main.IsMergerOpen(); }));
    ASSERT_NE(main.GetMerger(), nullptr);
    EXPECT_FALSE(main.GetMerger()->isVisible());
}

TEST_F(ReceiveConfigEmuTest, AMergeAskedForOnAWorkerStartsOnTheGuiThread)
{
    ReceiveConfigC& w = main.SystemOps().GetReceiveConfig();
    std::thread worker([&] { main.SystemOps().MergeDevices({}, {}); });
    worker.join();
    // Nothing was touched on the worker.
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(main.IsMouseIgnored());
    ASSERT_TRUE(WaitUntil([&] { return w.isVisible() && !w.ok->isHidden(); }));
    w.CloseHandler();
    EXPECT_TRUE(WaitUntil([&] { return !main.IsMouseIgnored(); }));
}
