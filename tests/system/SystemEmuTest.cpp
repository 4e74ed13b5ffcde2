// Removing, taking out, renaming, closing, storing and rebuilding groups
// against emulated devices on loopback.

#include "EmuSystemFixture.h"
#include "LookupHandlerUi.h"
#include "devices/HandlerUi.h"
#include "foundation/ASPPacket.h"
#include "foundation/AtomicFile.h"
#include "foundation/ProgressReporter.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <unistd.h>

namespace {

using emumodules::kType;

bool IsWrite(const dspemu::RecordedEntry& e, int cls, int obj)
{
    return e.cls == cls && e.obj == obj && e.Command() == ASP_CMD_WRITE;
}

class SystemEmuTest : public EmuSystemTest {
protected:
    bool WaitWrite(dspemu::EmuDevice& d, int cls, int obj)
    {
        return d.Record().WaitFor(
            [&](const std::vector<dspemu::RecordedEntry>& es) {
                return std::any_of(es.begin(), es.end(), [&](const auto& e) { return IsWrite(e, cls, obj); });
            },
            TestWaitInt(kTestWait));
    }
};

} // namespace

TEST_F(SystemEmuTest, AConnectedDeviceIsRemovedOnceItsLinkHasClosed)
{
    dspemu::EmuDevice* d = Emulate("127.0.0.1");
    ASSERT_TRUE(emu.Start());
    const int id = Connect(*d);
    ASSERT_GT(id, 0);
    const int g = AddGroup("Front");
    ASSERT_EQ(sys.AddDeviceToGroup(id, Record(g), 0), 0);

    sys.GUI_RemoveDevice(id, true);
    CDeviceHandler* h = sys.FindDevice(id);
    ASSERT_NE(h, nullptr) << "still registered until the disconnect is reported";
    EXPECT_TRUE(h->removePending);
    EXPECT_TRUE(Members(g).empty()) << "but out of its groups at once";
    ASSERT_TRUE(WaitUntil([&] { return sys.FindDevice(id) == nullptr; }));
    EXPECT_FALSE(panes.HasNode(id));
    EXPECT_FALSE(HasList(id));
    EXPECT_TRUE(WaitUntil([&] { return d->ConnectionCount() == 0; }));
}

TEST_F(SystemEmuTest, ARealDeviceTakenOutKeepsItsLinkAndStoresItsTable)
{
    dspemu::EmuDevice* keep = Emulate("127.0.0.1");
    dspemu::EmuDevice* reset = Emulate("127.0.0.2");
    ASSERT_TRUE(emu.Start());
    const int a = Connect(*keep), b = Connect(*reset);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const int g = AddGroup("Front");
    const _GroupInfoGui r = Record(g);
    ASSERT_EQ(sys.AddDeviceToGroup(a, r, 0), 0);
    ASSERT_EQ(sys.AddDeviceToGroup(b, r, 0), 0);
    editor.items = {a, b};
    keep->Record().Clear();
    reset->Record().Clear();

    sys.RemoveDeviceFromSystem(a, 1, false, false);
    sys.RemoveDeviceFromSystem(b, 1, false, true);
    for (int id : {a, b}) {
        CDeviceHandler* h = sys.FindDevice(id);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(h->IsConnected());
        EXPECT_TRUE(panes.HasNode(id));
        EXPECT_EQ(editor.FindByDevId(id), -1);
    }
    EXPECT_TRUE(Members(g).empty());
    ASSERT_TRUE(WaitWrite(*keep, 16, 10));
    ASSERT_TRUE(WaitWrite(*reset, 16, 10));
    // The table as the devices now hold it: the group kept, or cleared.
    ASSERT_TRUE(WaitUntil([&] {
        const auto k = keep->Objects().GetInts(16, 10), z = reset->Objects().GetInts(16, 10);
        return !k.empty() && !z.empty() && k[0] == r.uid.Word(0) && GroupTableEntry::IsEmptyIdWord(z[0]);
    }));
}

TEST_F(SystemEmuTest, ANewNameReachesTheDevice)
{
    dspemu::EmuDevice* d = Emulate("127.0.0.1");
    ASSERT_TRUE(emu.Start());
    const int id = Connect(*d);
    ASSERT_GT(id, 0);
    d->Record().Clear();
    ASSERT_TRUE(sys.SetDeviceName(id, "Stage_L"));
    ASSERT_TRUE(WaitWrite(*d, 9, 8));
    ASSERT_TRUE(WaitUntil([&] {
        auto v = d->Objects().Get(9, 8);
        return v && std::string(v->bytes.begin(), v->bytes.end()).rfind("Stage_L", 0) == 0;
    }));
}

TEST_F(SystemEmuTest, CloseWaitsForTheDisconnectsServingEvents)
{
    Two t;
    ASSERT_NO_FATAL_FAILURE(ConnectTwo(t));
    dspemu::EmuDevice *d1 = t.d1, *d2 = t.d2;
    const int a = t.a, b = t.b;
    bool served = false;
    PostToGui([&] { served = true; });
    // Far longer than any disconnect takes: the close ends when the links are closed.
    sys.SetCloseDelayMs(60000);
    const auto start = std::chrono::steady_clock::now();
    sys.GUI_DeviceClose();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_TRUE(served);
    EXPECT_EQ(sys.GetDeviceCount(), 0);
    EXPECT_FALSE(HasList(a));
    EXPECT_FALSE(HasList(b));
    EXPECT_TRUE(WaitUntil([&] { return d1->ConnectionCount() == 0 && d2->ConnectionCount() == 0; }));
}

TEST_F(SystemEmuTest, CloseTakesEveryScreenAndPageAwayWhileTheLinksAreClosing)
{
    Two t;
    ASSERT_NO_FATAL_FAILURE(ConnectTwo(t));
    dspemu::EmuDevice *d1 = t.d1, *d2 = t.d2;
    const int a = t.a, b = t.b;
    ASSERT_GE(panes.PageIndex(a), 0);
    // Served while the close waits for the links: the handlers are still
    // there, their screens and pages already gone.
    int handlers = -1;
    std::vector<int> screensGone;
    bool pagesGone = false;
    PostToGui([&] {
        handlers = sys.GetDeviceCount();
        screensGone = screens.removed;
        pagesGone = panes.PageIndex(a) < 0 && panes.PageIndex(b) < 0;
    });
    sys.SetCloseDelayMs(60000);
    sys.GUI_DeviceClose();
    EXPECT_EQ(handlers, 2);
    EXPECT_EQ(screensGone, (std::vector<int>{a, b}));
    EXPECT_TRUE(pagesGone);
    EXPECT_EQ(sys.GetDeviceCount(), 0);
    EXPECT_TRUE(WaitUntil([&] { return d1->ConnectionCount() == 0 && d2->ConnectionCount() == 0; }));
}

TEST_F(SystemEmuTest, TheClosingStoreTakesEveryScreenAndPageDownWhileTheDevicesAnswer)
{
    Two t;
    ASSERT_NO_FATAL_FAILURE(ConnectTwo(t));
    dspemu::EmuDevice *d1 = t.d1, *d2 = t.d2;
    const int a = t.a, b = t.b;
    dspemu::Faults slow;
    slow.delayMs = 1500;
    d2->SetFaults(slow);
    // The screens, pages and meter cells go before the slow device's answer
    // leaves it, while every handler and link stays for the close.
    using Clock = std::chrono::steady_clock;
    struct TimedScreens : FakeScreens {
        std::vector<Clock::time_point> at;
        void RemoveScreens(int devId) override
        {
            FakeScreens::RemoveScreens(devId);
            at.push_back(Clock::now());
        }
    } timed;
    sys.SetScreenMap(&timed);
    sys.StoreDeviceParam(true);
    sys.SetScreenMap(&screens);
    ASSERT_EQ(timed.removed, (std::vector<int>{b, a})) << "the last device first";
    const auto es = d2->Record().Snapshot();
    const auto store = std::find_if(es.begin(), es.end(), [](const auto& e) { return IsWrite(e, 5, 12); });
    ASSERT_NE(store, es.end());
    EXPECT_LT(timed.at.back(), store->time + std::chrono::milliseconds(slow.delayMs));
    EXPECT_LT(panes.PageIndex(a), 0);
    EXPECT_LT(panes.PageIndex(b), 0);
    EXPECT_TRUE(panes.meters.empty());
    EXPECT_EQ(sys.GetDeviceCount(), 2);
    EXPECT_EQ(sys.status, std::vector<std::string>{"Parameter stored on devices/5000"});
    EXPECT_EQ(d1->ConnectionCount(), 1);
    EXPECT_EQ(d2->ConnectionCount(), 1);
}

TEST_F(SystemEmuTest, EveryDeviceStoresAtOnceAndTheCallReturnsWhenAllAreDone)
{
    struct Case {
        const char* address;
        int delayMs;
        bool silent;
    } cases[] = {
        {"127.0.0.1", 0, false},
        {"127.0.0.2", 1200, false},
        {"127.0.0.3", 0, true},
    };
    std::vector<dspemu::EmuDevice*> devices;
    for (const Case& c : cases)
        devices.push_back(Emulate(c.address));
    ASSERT_TRUE(emu.Start());
    for (size_t i = 0; i < devices.size(); ++i) {
        ASSERT_GT(Connect(*devices[i]), 0) << cases[i].address;
        dspemu::Faults f;
        f.delayMs = cases[i].delayMs;
        f.silent = cases[i].silent;
        devices[i]->SetFaults(f);
        devices[i]->Record().Clear();
    }
    // A device removed while the stores run goes once they are done.
    const int virt = AddVirtual(kType);
    bool served = false;
    PostToGui([&] {
        served = true;
        sys.GUI_RemoveDevice(virt, true);
        EXPECT_NE(sys.FindDevice(virt), nullptr);
    });
    sys.StoreDeviceParam();
    EXPECT_EQ(sys.FindDevice(virt), nullptr);
    EXPECT_TRUE(served) << "events are served while the devices answer";
    EXPECT_EQ(sys.status, std::vector<std::string>{"Parameter not stored on 1 of 3 devices/5000"})
        << "the silent device never answered its store";
    EXPECT_EQ(sys.progress, (std::vector<std::string>{"show 4 Storing parameters on devices", "close"}));
    // Every device got its store command, all of them before the slowest
    // answer could have come: the stores ran side by side.
    std::vector<std::chrono::steady_clock::time_point> sent;
    for (size_t i = 0; i < devices.size(); ++i) {
        const auto es = devices[i]->Record().Snapshot();
        auto it = std::find_if(es.begin(), es.end(), [](const auto& e) { return IsWrite(e, 5, 12); });
        ASSERT_NE(it, es.end()) << cases[i].address;
        sent.push_back(it->time);
    }
    const auto [first, last] = std::minmax_element(sent.begin(), sent.end());
    EXPECT_LT(*last - *first, std::chrono::milliseconds(1000));
    // The silent device's store timed out; the others' answers came.
    EXPECT_EQ(sys.FindDeviceByAddress("ETHER:127.0.0.3")->GetWaitResult(), -2);
    EXPECT_EQ(sys.FindDeviceByAddress("ETHER:127.0.0.2")->GetWaitResult(), 1);
    EXPECT_EQ(sys.FindDeviceByAddress("ETHER:127.0.0.1")->GetWaitResult(), 1);
}

TEST_F(SystemEmuTest, TheStoreIsReportedOnlyWhenEveryDeviceHasStored)
{
    std::vector<dspemu::EmuDevice*> devices = {Emulate("127.0.0.1"), Emulate("127.0.0.2")};
    ASSERT_TRUE(emu.Start());
    std::vector<int> ids;
    for (dspemu::EmuDevice* d : devices) {
        ids.push_back(Connect(*d));
        ASSERT_GT(ids.back(), 0);
    }
    // A virtual device has nothing to store on a device: it does not count.
    ASSERT_GT(AddVirtual(kType), 0);
    sys.StoreDeviceParam();
    EXPECT_EQ(sys.status, std::vector<std::string>{"Parameter stored on devices/5000"});

    // A device that lost its link has not stored.
    sys.status.clear();
    sys.FindDevice(ids[1])->ChangeDeviceState(CDS_DISCONNECT, 0);
    ASSERT_TRUE(WaitUntil([&] { return !sys.FindDevice(ids[1])->IsConnected(); }));
    sys.StoreDeviceParam();
    EXPECT_EQ(sys.status, std::vector<std::string>{"Parameter not stored on 1 of 2 devices/5000"});
}

TEST_F(SystemEmuTest, ALargeSystemSendsEveryStoreBeforeAnyWaitForAnAnswerEnds)
{
    // Devices that never answer: a store that waited for one device's answer
    // before the next device got its command would leave the last devices
    // without one until the first waits ran out.
    constexpr int kDevices = 64;
    std::vector<dspemu::EmuDevice*> devices;
    for (int i = 0; i < kDevices; ++i)
        devices.push_back(Emulate("127.0.1." + std::to_string(1 + i)));
    ASSERT_TRUE(emu.Start());
    std::vector<CDeviceHandler*> handlers;
    for (dspemu::EmuDevice* d : devices) {
        const int id = Connect(*d);
        ASSERT_GT(id, 0);
        handlers.push_back(sys.FindDevice(id));
    }
    // Silenced once all are connected: a link silent for eight seconds ends,
    // and connecting 64 devices can take longer than that on a loaded machine.
    for (dspemu::EmuDevice* d : devices) {
        dspemu::Faults silent;
        silent.silent = true;
        d->SetFaults(silent);
        d->Record().Clear();
    }
    // Once the last device holds its store command, no wait may have ended.
    std::vector<int> resultsWhenAllSent;
    bool allSent = true;
    std::thread watcher([&] {
        for (dspemu::EmuDevice* d : devices)
            allSent = allSent && WaitWrite(*d, 5, 12);
        for (CDeviceHandler* h : handlers)
            resultsWhenAllSent.push_back(h->GetWaitResult());
    });
    sys.StoreDeviceParam();
    watcher.join();
    ASSERT_TRUE(allSent);
    EXPECT_EQ(resultsWhenAllSent, std::vector<int>(kDevices, 0));
    for (CDeviceHandler* h : handlers)
        EXPECT_EQ(h->GetWaitResult(), -2);
    EXPECT_EQ(sys.status, std::vector<std::string>{"Parameter not stored on 64 of 64 devices/5000"});
}

TEST_F(SystemEmuTest, GroupsRebuiltFromTheDevicesTablesByMajority)
{
    // Three devices hold one group; the first met holds a different entry.
    auto entry = [](int gain) {
        GroupTableEntry e;
        e.id.SetWord(0, 256 | (0x55 << 16));
        e.id.SetWord(1, 0x48433147);
        e.id.SetWord(2, 99);
        e.id.SetWord(3, 3);
        e.name = "Gain" + std::to_string(gain);
        e.mask = 1;
        e.SetFormat(1, 5);
        e.V1 = GroupTableEntry::PackV1(gain);
        return e;
    };
    const int gains[3] = {-30, -10, -10};
    std::vector<dspemu::EmuDevice*> devices;
    for (int i = 0; i < 3; ++i) {
        dspemu::EmuDevice* d = Emulate("127.0.0." + std::to_string(i + 1));
        const GroupTableEntry e = entry(gains[i]);
        d->Objects().SetInts(16, 2, {1});
        d->Objects().SetInts(16, 10, e.ToTable());
        std::vector<int> w;
        e.id.AppendTo(w);
        d->Objects().SetInts(100, 1, w);
        devices.push_back(d);
    }
    ASSERT_TRUE(emu.Start());
    std::vector<int> ids;
    for (dspemu::EmuDevice* d : devices) {
        const int id = Connect(*d);
        ASSERT_GT(id, 0);
        ids.push_back(id);
        // The device loads its own objects on request; here the group
        // objects are read as the configuration reception reads them.
        DeviceLink& link = sys.FindDevice(id)->GetLink();
        for (auto [cls, obj] : {std::pair{16, 2}, {16, 10}, {100, 1}, {100, 2}, {101, 1}, {101, 2}})
            link.Read(cls, obj, false);
        link.Read(0, 999, true);
        // The channel's slot (100, 1) is answered after the table: the device
        // is a member only once it is in.
        ASSERT_TRUE(WaitUntil([&] {
            return Ints(id, 16, 10).size() == 30 && Ints(id, 16, 10)[0] == entry(0).id.Word(0) &&
                   Ints(id, 100, 1).size() == 4 && Ints(id, 100, 1)[0] == entry(0).id.Word(0);
        }));
    }
    ASSERT_EQ(sys.RestoreGroups(false), 0);
    ASSERT_EQ(editor.groupControls.size(), 1u);
    EXPECT_EQ(editor.groupControls[0].name, "Gain-10");
    const int gi = sys.FindGroupIndex(entry(0).id);
    ASSERT_GE(gi, 0);
    std::vector<int> members;
    sys.GetGroup(gi).GetMembers(members);
    EXPECT_EQ(members, ids);
    // Every device still holds the group in the slot it had.
    for (dspemu::EmuDevice* d : devices) {
        const auto w = d->Objects().GetInts(100, 1);
        ASSERT_EQ(w.size(), 4u);
        EXPECT_EQ(w[0], entry(0).id.Word(0));
        EXPECT_EQ(w[3], entry(0).id.Word(3));
    }
}

TEST_F(SystemEmuTest, AGroupOfTwoEmulatedDevicesComesBackFromTheFileAndTheFileStaysTheSame)
{
    Two t;
    ASSERT_NO_FATAL_FAILURE(ConnectTwo(t));
    const int a = t.a, b = t.b;
    ASSERT_TRUE(sys.SetDeviceName(a, "Left"));
    ASSERT_TRUE(sys.SetDeviceName(b, "Right"));
    const int spare = AddVirtual(kType, "Spare");
    ASSERT_GT(spare, 0);
    editor.items = {a, b, spare};
    const int front = AddGroup("Front", 1103);
    const _GroupInfoGui r = Record(front);
    ASSERT_EQ(sys.AddDeviceToGroup(a, r, 0), 0);
    ASSERT_EQ(sys.AddDeviceToGroup(b, r, 1), 0);
    ASSERT_GT(AddGroup("Empty"), 0);
    SetInts(a, 6, 10, {0});
    ViewGroupValues values(r.uid, -60, 0, 12);
    pump.RunPending();

    access.debug = true;
    const auto dir = std::filesystem::temp_directory_path();
    const auto first = dir / ("veltano-emu-first-" + std::to_string(::getpid()) + ".dsy");
    const auto second = dir / ("veltano-emu-second-" + std::to_string(::getpid()) + ".dsy");
    std::string error;
    ASSERT_TRUE(sys.ExportSystemFile(first, &error)) << error;
    ASSERT_EQ(sys.ImportSystemFile(first, false), 0);
    pump.RunPending();

    // The emulated devices stay found but out of the system; the file's
    // devices are virtual.
    std::map<std::string, int> loaded;
    for (int i = 0; i < sys.GetDeviceCount(); ++i)
        if (!sys.GetDevice(i).IsRealDevice())
            loaded[sys.GetDevice(i).GetInfo().UserName] = sys.GetDevice(i).GetDevId();
    ASSERT_EQ(loaded.size(), 3u);
    ASSERT_TRUE(loaded.count("Left") && loaded.count("Right") && loaded.count("Spare"));
    EXPECT_EQ(Ints(loaded["Left"], 6, 10), std::vector<int>{0});
    const int gi = sys.FindGroupIndex(r.uid);
    ASSERT_GE(gi, 0) << "the group of two was rebuilt from its members' tables";
    EXPECT_EQ(sys.GetGroup(gi).GetInfo().UserName, "Front");
    std::vector<int> members;
    sys.GetGroup(gi).GetMembers(members);
    std::sort(members.begin(), members.end());
    std::vector<int> expected{loaded["Left"], loaded["Right"]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(members, expected);
    ASSERT_EQ(editor.groupControls.size(), 1u);
    EXPECT_EQ(GroupTableEntry::Gain(editor.groupControls[0].V1), -60);
    EXPECT_EQ(GroupTableEntry::Delay(editor.groupControls[0].V0), 12);
    bool empty = false;
    for (int i = 0; i < sys.GetGroupCount(); ++i)
        empty = empty || sys.GetGroup(i).GetInfo().UserName == "Empty";
    EXPECT_TRUE(empty) << "the memberless group came back from its own element";

    ASSERT_TRUE(sys.ExportSystemFile(second, &error)) << error;
    std::string one, two;
    EXPECT_TRUE(LoadFileBounded(first, one, 1u << 26));
    EXPECT_TRUE(LoadFileBounded(second, two, 1u << 26));
    std::filesystem::remove(first);
    std::filesystem::remove(second);
    EXPECT_NE(one.find("DeviceName=\"Right\""), std::string::npos);
    std::vector<int> heads;
    EXPECT_TRUE(GroupHeadIdsOut(one) == GroupHeadIdsOut(two, &heads)) << "the file changed on the round trip";
    // The memberless group's list is named by the group that stored it.
    int emptyId = 0;
    for (int i = 0; i < sys.GetGroupCount(); ++i)
        if (sys.GetGroup(i).GetInfo().UserName == "Empty")
            emptyId = sys.GetGroup(i).GetGroupId();
    EXPECT_EQ(heads, std::vector<int>{emptyId});
}

// The handlers' dialogs as far as a merge needs them: the device lookup.
class MergeUi : public LookupHandlerUi {
public:
    explicit MergeUi(DeviceSystem& s) : LookupHandlerUi(&s) {}
};

// The dialogs live as long as the handlers that point at them.
class MergeEmuTest : public SystemEmuTest {
protected:
    void SetUp() override
    {
        SystemEmuTest::SetUp();
        sys.SetHandlerUi(&ui);
    }
    MergeUi ui{sys};
};

TEST_F(MergeEmuTest, AnOfflineSystemSavedLoadedAndMergedOntoEmulatedDevices)
{
    const std::vector<std::string> names = {"Stage", "Fill"};
    std::vector<dspemu::EmuDevice*> emus = {Emulate("127.0.0.1"), Emulate("127.0.0.2")};
    ASSERT_TRUE(emu.Start());
    for (dspemu::EmuDevice* d : emus)
        d->Objects().SetInts(6, 10, {1});

    // Prepared offline: two devices added from the menu and placed in the
    // view, a value set on each, and the two joined in a group.
    std::vector<int> offline;
    for (const std::string& name : names) {
        NewBar_Group entry;
        entry.typeId = kType;
        entry.typeName = "Vorn24-SP";
        entry.name = name;
        sys.AddNewBarEntry(entry);
        ASSERT_GT(entry.devId, 0) << name;
        editor.items.insert(entry.devId);
        SetInts(entry.devId, 6, 10, {0});
        offline.push_back(entry.devId);
    }
    const int front = AddGroup("Front", 1103);
    const _GroupInfoGui r = Record(front);
    for (int id : offline)
        ASSERT_EQ(sys.AddDeviceToGroup(id, r, 0), 0);
    access.debug = true;
    const auto file = std::filesystem::temp_directory_path() / ("veltano-merge-" + std::to_string(::getpid()) + ".dsy");
    std::string error;
    ASSERT_TRUE(sys.ExportSystemFile(file, &error)) << error;

    // A restart of the device system, then the file loaded: the group comes
    // back from the devices' tables.
    sys.ClearGroups();
    sys.DeleteAllDevices();
    editor.items.clear();
    ASSERT_EQ(sys.ImportSystemFile(file, false), 0);
    std::filesystem::remove(file);
    pump.RunPending();
    ASSERT_EQ(sys.GetDeviceCount(), 2);
    std::vector<int> virt;
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(sys.GetDevice(i).IsRealDevice());
        virt.push_back(sys.GetDevice(i).GetDevId());
        EXPECT_EQ(Ints(virt.back(), 6, 10), std::vector<int>{0});
    }
    const int gi = sys.FindGroupIndex(r.uid);
    ASSERT_GE(gi, 0);
    const int g = sys.GetGroup(gi).GetGroupId();
    EXPECT_EQ(Members(g), virt);

    // The real devices, found on the network, bear the same names.
    std::vector<DeviceInfo> found;
    std::vector<int> real;
    for (size_t i = 0; i < emus.size(); ++i) {
        const int id = Connect(*emus[i]);
        ASSERT_GT(id, 0);
        ASSERT_TRUE(sys.SetDeviceName(id, names[i]));
        pump.RunPending();
        DeviceInfo ri;
        ASSERT_EQ(sys.GetDeviceInfo(id, ri), 0);
        // The serial number the identification scan reads (the test's scan
        // stand-in does not).
        ri.Serial = 4711 + static_cast<int>(i);
        ri.UserName = names[i];
        found.push_back(ri);
        real.push_back(id);
        emus[i]->Record().Clear();
    }
    std::vector<DeviceInfo> virtuals;
    sys.GetVirtualDeviceInfos(virtuals, false);
    ASSERT_EQ(virtuals.size(), 2u);

    ASSERT_TRUE(sys.StartMerge(found, virtuals, nullptr));
    ASSERT_TRUE(WaitUntil([&] {
        pump.AdvanceTime(DeviceSystem::MERGE_STEP_MS);
        return !sys.IsMergeRunning();
    }));
    EXPECT_EQ(sys.GetLastMergeResult().merged, 2);
    EXPECT_EQ(sys.GetLastMergeResult().notMerged, 0);
    for (dspemu::EmuDevice* d : emus) {
        EXPECT_TRUE(WaitWrite(*d, 6, 10));
        EXPECT_TRUE(WaitUntil([&] { return d->Objects().GetInts(6, 10) == std::vector<std::int32_t>{0}; }))
            << "the emulator holds the offline value";
    }
    EXPECT_EQ(Members(g), real) << "the group follows the real devices";
    EXPECT_TRUE(WaitUntil([&] { return !sys.FindDevice(virt[0]) && !sys.FindDevice(virt[1]); }))
        << "the virtual devices are gone";
}
