// Device groups on module handlers of the installation's two- and four-input
// device types, on the program's link to emulated devices over loopback: what
// joining, leaving and group values write into the devices, and how the
// group table read from a device rebuilds the handler's group records.

#include "VornFixture.h"
#include "TestGuiPump.h"
#include "devices/ComClassLink.h"
#include "devices/GroupTable.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"

#include <functional>

namespace groupemu {

// The bits of a group's flags that its table record sets; the ones above are the program's own.
constexpr uint32_t kRecordBits = 0x7FFFu;

constexpr int TYPE2 = 114, TYPE4 = 120;

DUID Gid(int w0, int w1 = 0x0100, int w2 = 7, int w3 = 9)
{
    DUID id;
    id.SetWord(0, w0);
    id.SetWord(1, w1);
    id.SetWord(2, w2);
    id.SetWord(3, w3);
    return id;
}

std::vector<int> Words(const DUID& id)
{
    std::vector<int> w;
    id.AppendTo(w);
    return w;
}

const std::vector<int> kEmptyId = {-1, 0, 0, 0};

// A group object of the device view as the group table lists it.
class TestGroupObject : public GroupTableObject {
public:
    std::vector<int> gui = {0x00C80064, 2, 0, 0};
    std::uint32_t V0 = 0, V1 = 0;
    std::vector<std::uint32_t> bandWords; // ten words: bands 5 to 9
    std::vector<int> GetGuiParams() override { return gui; }
    void GetValues(std::uint32_t& w0, std::uint32_t& w1, std::uint32_t* bands, int) override
    {
        w0 = V0;
        w1 = V1;
        if (bands)
            for (std::size_t i = 0; i < bandWords.size() && i < 10; ++i)
                bands[i] = bandWords[i];
    }
};

class GroupEmuTest : public ::testing::Test {
protected:
    struct Dev {
        dspemu::EmuDevice* emu = nullptr;
        std::unique_ptr<CDeviceHandler> handler;
        int devId = 0;
    };

    void SetUp() override
    {
        SetGuiLocalLoop([this](int ms) { pump.WaitAndRun(ms); });
        host.makeLink = [this] { return std::make_unique<ComClassLink>(pool); };
    }
    void TearDown() override
    {
        for (auto& d : devs)
            if (d.handler)
                d.handler->GetLink().Stop(true);
        devs.clear();
        emu.Stop();
        SetGuiLocalLoop(nullptr);
    }

    // An emulated device of the type; `prepare` changes its objects before
    // the handler connects and reads them all.
    CDeviceHandler& Connect(int type, const std::function<void(dspemu::ObjectStore&, ObjectList&)>& prepare = {})
    {
        Dev d;
        d.devId = 40 + static_cast<int>(devs.size());
        d.emu = emu.AddDevice();
        EXPECT_NE(d.emu, nullptr) << emu.Error();
        dspemu::DeviceTypeData data;
        std::string error;
        EXPECT_TRUE(dspemu::LoadDeviceType(VELTANO_DATA_DIR, type, data, error)) << error;
        d.emu->Objects().Clear();
        d.emu->Objects().Load(data.objects);
        auto list = DeviceList(type);
        if (prepare)
            prepare(d.emu->Objects(), *list);
        if (!started) {
            EXPECT_TRUE(emu.Start());
            started = true;
        }
        dispatcher.SetObjectList(static_cast<uint32_t>(d.devId), std::move(list));
        DeviceInfo info;
        info.DevId = d.devId;
        info.Type = type;
        info.DevName = type == TYPE4 ? "Vorn44-SP" : "Vorn24";
        info.Con.SetEthernet({127, 0, 0, 1});
        d.handler = HandlerFactory::Create(info, &dispatcher, &host);
        CDeviceHandler& h = *d.handler;
        h.SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
        h.SetUi(&ui);
        ui.devices[d.devId] = &h;
        ComClass scan(pool);
        EXPECT_EQ(scan.Connect(0, "127.0.0.1", d.emu->Port()), 0);
        EXPECT_TRUE(WaitUntil([&] { return scan.GetState() == ComClass::ST_CONNECTED; }));
        EXPECT_EQ(h.GetLink().PickConnection(scan), 0);
        h.SetDeviceState(CDS_CONNECTED, 0);
        EXPECT_TRUE(WaitUntil([&] { return (h.GetFlags() & CDeviceHandler::FLAG_ONLINE) != 0; }));
        pump.RunPending();
        EXPECT_EQ(h.Wait(kTestWait), 1);
        // The program refreshes the tables once the device's answers are in.
        h.RefreshChannelNames(0);
        devs.push_back(std::move(d));
        return h;
    }
    dspemu::ObjectStore& Emu(int i) { return devs[static_cast<std::size_t>(i)].emu->Objects(); }

    // Waits until the emulated device holds the ints (the writes travel the link).
    ::testing::AssertionResult Holds(int i, int cls, int obj, const std::vector<int>& expected)
    {
        WaitUntil([&] { return Emu(i).GetInts(cls, obj) == expected; });
        const std::vector<int> got = Emu(i).GetInts(cls, obj);
        if (got == expected)
            return ::testing::AssertionSuccess();
        std::string text;
        for (int v : got)
            text += std::to_string(v) + " ";
        return ::testing::AssertionFailure() << "(" << cls << "," << obj << ") holds " << text;
    }
    ::testing::AssertionResult HoldsBandDefaults(int i, int cls, int firstObj)
    {
        for (int p = 0; p < 4; ++p) {
            auto r = Holds(i, cls, firstObj + p, {p % 2 ? 1000 : 0});
            if (!r)
                return r;
        }
        return ::testing::AssertionSuccess();
    }
    // The device sends the objects again; the model takes what it holds.
    void Reread(CDeviceHandler& h, const std::vector<std::pair<int, int>>& keys)
    {
        for (auto [cls, obj] : keys)
            h.GetLink().Read(cls, obj, false);
        h.GetLink().Read(0, 999, false);
        ASSERT_EQ(h.Wait(kTestWait), 1);
        pump.RunPending();
    }

    // The group table and slot ids as the device holds them (the connect
    // sequence leaves them to the group restore).
    void ReadGroupObjects(CDeviceHandler& h, int entries)
    {
        std::vector<std::pair<int, int>> keys = {{16, 2}, {100, 0}};
        for (int i = 0; i < entries; ++i)
            keys.push_back({16, 10 + i});
        for (int c = 0; c < h.GetGroupAllocation().GetChannelCount(); ++c)
            for (int s = 1; s <= 5; ++s)
                keys.push_back({100 + c, s});
        Reread(h, keys);
    }

    TestGuiPump pump;
    IOCPPool pool{4};
    dspemu::Emulator emu;
    bool started = false;
    CDispatchBase dispatcher;
    VornHost host;
    ScriptUi ui;
    std::vector<Dev> devs;
};

TEST_F(GroupEmuTest, JoiningWritesSlotIdsAndGroupValuesReachTheMemberSlots)
{
    struct Case {
        int type;
        std::uint32_t mask;
        std::vector<int> channels;
    };
    const Case cases[] = {{TYPE2, 0x3, {0, 1}}, {TYPE4, 0xA, {1, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const int i = static_cast<int>(devs.size());
        CDeviceHandler& h = Connect(c.type);
        const DUID a = Gid(0x1000 + c.type), b = Gid(0x2000 + c.type);
        ASSERT_EQ(h.GAddAndSubscribe(a, "Front", c.mask, 0x2871), 0);
        EXPECT_EQ(h.GAddAndSubscribe(a, "Front", c.mask, 0x2871), 0) << "already in: the record's index";
        ASSERT_EQ(h.GAddAndSubscribe(b, "Delay", 1u << c.channels[0], 0x2871), 0);
        EXPECT_EQ(h.FindGroup(b), 1);
        EXPECT_EQ(h.FindGroup(Gid(1)), -2);
        EXPECT_EQ(h.FindGroup(DUID()), -1);
        const CGroupInfo& ga = h.GetGroupInfos()[0];
        EXPECT_EQ(ga.channels, std::set<int>(c.channels.begin(), c.channels.end()));
        EXPECT_EQ(ga.lists[CGroupInfo::BANDS].size(), 5u * c.channels.size());

        const int c0 = c.channels[0], c1 = c.channels[1];
        EXPECT_TRUE(Holds(i, 100 + c0, 1, Words(a)));
        EXPECT_TRUE(Holds(i, 100 + c1, 1, Words(a)));
        EXPECT_TRUE(Holds(i, 100 + c0, 2, Words(b)));

        // Group values 1-3 into the value objects of each member slot.
        EXPECT_EQ(h.SetGroupValue(a, 1, 0, -60), 0);
        EXPECT_EQ(h.SetGroupValue(a, 2, 0, 1), 0);
        EXPECT_EQ(h.SetGroupValue(a, 3, 0, 4800), 0);
        EXPECT_EQ(h.SetGroupValue(b, 3, 0, 96), 1);
        EXPECT_TRUE(Holds(i, 100 + c1, 11, {-60}));
        EXPECT_TRUE(Holds(i, 100 + c0, 21, {1}));
        EXPECT_TRUE(Holds(i, 100 + c1, 31, {4800}));
        EXPECT_TRUE(Holds(i, 100 + c0, 32, {96}));
        EXPECT_EQ(Emu(i).GetInts(100 + c0, 31), std::vector<int>{4800});

        // The second group on channel c0 has band slots 5-9, that is input
        // equaliser bands 10-14: (50 + c, 50) to (50 + c, 69).
        struct Band {
            int kind, band, value, obj;
        };
        const Band bands[] = {{5, 5, 3, 50}, {8, 6, 2500, 55}, {6, 7, -40, 60}, {7, 9, 1500, 69}};
        for (const Band& bd : bands) {
            EXPECT_EQ(h.SetGroupValue(b, bd.kind, bd.band, bd.value), 1);
            EXPECT_TRUE(Holds(i, 50 + c0, bd.obj, {bd.value})) << bd.kind;
        }
        // Group a's band 6 frequency: band slot 1 of both its channels.
        EXPECT_EQ(h.SetGroupValue(a, 8, 6, 3150), 0);
        EXPECT_TRUE(Holds(i, 50 + c0, 35, {3150}));
        EXPECT_TRUE(Holds(i, 50 + c1, 35, {3150}));
        EXPECT_EQ(h.SetGroupValue(a, 4, 6, 1), 0) << "other kinds write nothing";
        EXPECT_EQ(h.SetGroupValue(Gid(5), 1, 0, 1), -1);

        // Leaving: ids, values and bands back to their defaults.
        EXPECT_EQ(h.GSubscribe(a, c1, false, -1), 0);
        EXPECT_TRUE(Holds(i, 100 + c1, 1, kEmptyId));
        EXPECT_TRUE(Holds(i, 100 + c1, 11, {0}));
        EXPECT_TRUE(Holds(i, 100 + c1, 31, {0}));
        EXPECT_TRUE(HoldsBandDefaults(i, 50 + c1, 34));
        EXPECT_TRUE(Holds(i, 50 + c0, 35, {3150})) << "the other member keeps its band";
        EXPECT_EQ(h.GetGroupAllocation().SlotState(c1, a), CGroupAllocation::SLOT_FREE_BUT_NOT_HELD);
        // Joining again takes the first free slot.
        EXPECT_EQ(h.GSubscribe(a, c1, true, -1), 0);
        EXPECT_TRUE(Holds(i, 100 + c1, 1, Words(a)));
        EXPECT_EQ(h.GSubscribe(a, c1, true, -1), 0);
        EXPECT_EQ(h.GSubscribe(Gid(77), c1, true, -1), -2);

        EXPECT_EQ(h.LeaveGroup(a), 0);
        EXPECT_EQ(h.FindGroup(a), -2) << "no channel left: the record is free";
        EXPECT_TRUE(Holds(i, 100 + c0, 1, kEmptyId));
        EXPECT_TRUE(HoldsBandDefaults(i, 50 + c0, 30));
        EXPECT_TRUE(Holds(i, 100 + c0, 2, Words(b)));
        EXPECT_EQ(h.LeaveGroup(a), -2);
        EXPECT_EQ(h.SetGroupName(b, "Renamed"), 0);
        EXPECT_EQ(h.GetGroupInfos()[1].name, "Renamed");
        EXPECT_EQ(h.SetGroupName(a, "x"), -2);
    }
}

TEST_F(GroupEmuTest, AJoinThatFailsOnAChannelLeavesNothingBehind)
{
    LogCapture log;
    CDeviceHandler& h = Connect(TYPE2);
    // Channel 1 carries a group with five bands: five band slots stay free.
    const DUID first = Gid(0x31);
    ASSERT_EQ(h.GAddAndSubscribe(first, "One", 0x2, 0x2871), 0);
    ASSERT_TRUE(Holds(0, 101, 1, Words(first)));

    // Six bands fit channel 0 but not channel 1: the join fails as a whole.
    const DUID six = Gid(0x32);
    const std::uint32_t sixBands = (0x2871u & ~0x7800u) | (6u << 11);
    EXPECT_EQ(h.GAddAndSubscribe(six, "Six", 0x3, sixBands), -2);
    EXPECT_TRUE(log.Has("CDeviceHandler::GAddAndSubscribe: interner Fehler"));
    EXPECT_EQ(h.FindGroup(six), -2);
    EXPECT_EQ(h.GetGroupAllocation().SlotState(0, six), CGroupAllocation::SLOT_FREE_BUT_NOT_HELD);
    for (const auto& b : h.GetGroupAllocation().Channel(0).bands)
        EXPECT_TRUE(b.IsFree());
    EXPECT_TRUE(Holds(0, 100, 1, kEmptyId)) << "channel 0's slot id written back";
    EXPECT_TRUE(Holds(0, 101, 1, Words(first)));
    EXPECT_TRUE(Holds(0, 101, 2, kEmptyId));

    // A channel without a free group slot refuses before anything changes.
    for (int g = 0; g < 4; ++g)
        ASSERT_EQ(h.GAddAndSubscribe(Gid(0x40 + g), "G", 0x2, 0x0871), 0) << g; // no bands
    EXPECT_EQ(h.GAddAndSubscribe(Gid(0x50), "Full", 0x3, 0x0871), -2);
    EXPECT_EQ(h.GetGroupAllocation().SlotState(0, Gid(0x50)), CGroupAllocation::SLOT_FREE_BUT_NOT_HELD);
    EXPECT_EQ(h.GSubscribe(Gid(0x40), 0, true, -1), 0);
    EXPECT_EQ(h.GSubscribe(Gid(0x41), 0, true, 0), -2) << "explicit slot taken";
    EXPECT_EQ(h.GetGroupInfos()[2].channels, std::set<int>{1}) << "the refused channel is not a member";

    // Every record taken: no free record.
    for (int g = 0; g < 5; ++g)
        h.GAddAndSubscribe(Gid(0x60 + g), "R", 0x0, 0x0871);
    EXPECT_EQ(h.GAddAndSubscribe(Gid(0x70), "None", 0x0, 0x0871), -1);

    // Clearing with the device: every slot and band back to its default.
    EXPECT_EQ(h.ClearGroups(true), 0);
    EXPECT_FALSE(h.IsInAnyGroup());
    EXPECT_TRUE(Holds(0, 101, 1, kEmptyId));
    EXPECT_TRUE(Holds(0, 101, 5, kEmptyId));
    EXPECT_TRUE(HoldsBandDefaults(0, 51, 30));
}

TEST_F(GroupEmuTest, ChannelStatesFollowTheRecordMode)
{
    CDeviceHandler& h = Connect(TYPE4);
    _GroupInfoGui record;
    record.uid = Gid(0x81);
    std::vector<_GROUPSTATE> states = {GROUPSTATE_MEMBER};
    record.Mode = 0x2861; // no mute
    EXPECT_EQ(h.GetChannelGroupStates(record, states), -10);
    EXPECT_TRUE(states.empty());
    record.Mode = 0x2874;
    EXPECT_EQ(h.GetChannelGroupStates(record, states), -11);
    record.Mode = 0x2871;
    ASSERT_EQ(h.GAddAndSubscribe(record.uid, "S", 0x4, 0x2871), 0);
    for (int g = 0; g < 5; ++g)
        ASSERT_EQ(h.GAddAndSubscribe(Gid(0x90 + g), "F", 0x8, 0x0871), 0);
    EXPECT_EQ(h.GetChannelGroupStates(record, states), 0);
    EXPECT_EQ(states, (std::vector<_GROUPSTATE>{GROUPSTATE_CAN_JOIN, GROUPSTATE_CAN_JOIN, GROUPSTATE_MEMBER,
                                                GROUPSTATE_CANNOT_JOIN}));
}

// A table entry as a device of the group would hold it.
std::vector<int> Entry(const DUID& id, const std::string& name, std::uint32_t mask, int format)
{
    GroupTableEntry e;
    e.id = id;
    e.name = name;
    e.mask = mask;
    e.format = format;
    return e.ToTable();
}

TEST_F(GroupEmuTest, ImportRebuildsRecordsAndSlotsFromTheDeviceTable)
{
    LogCapture log;
    const DUID a = Gid(0xA1), b = Gid(0xB2), c = Gid(0xC3), d = Gid(0xD4), e = Gid(0xE5);
    CDeviceHandler& h = Connect(TYPE2, [&](dspemu::ObjectStore& s, ObjectList&) {
        s.SetInts(16, 2, {10});
        s.SetInts(16, 10, Entry(a, "Alpha", 0x1, 0x0501));
        std::vector<int> broken = Entry(Gid(0xF0), "Broken", 0x1, 0x0501);
        broken[29] += 1;
        s.SetInts(16, 11, broken);
        s.SetInts(16, 12, Entry(a, "Dup", 0x2, 0x0501));
        s.SetInts(16, 13, Entry(DUID(), "", 0, 0x0501));
        std::vector<int> zero = Entry(Gid(0x77), "Zero", 0x1, 0x0501);
        zero[0] = 0;
        zero[29] = static_cast<int>(GroupTableEntry::CheckSum(zero.data(), 29));
        s.SetInts(16, 14, zero);
        s.SetInts(16, 15, Entry(b, "Bands0", 0x2, 0x0001));
        s.SetInts(16, 16, Entry(c, "Bands6", 0x2, 0x0601));
        s.SetInts(16, 17, Entry(d, "Bands7", 0x0, 0x0701));
        s.SetInts(16, 18, Entry(e, "Format2", 0x0, 0x0502));
        // Slots: a on channel 0 slot 1 and channel 1 slot 3 (its entry says
        // channel 0 only), b on channel 1 slot 1, c on channel 1 slot 2; an
        // empty id word and an unknown group.
        s.SetInts(100, 1, Words(a));
        s.SetInts(101, 3, Words(a));
        s.SetInts(101, 1, Words(b));
        s.SetInts(101, 2, Words(c));
        s.SetInts(100, 2, {0, 5, 5, 5});
        s.SetInts(100, 4, Words(Gid(0x99)));
    });
    ReadGroupObjects(h, 10);
    std::vector<int> t;
    ASSERT_EQ(h.GetObjectValues(16, 10, t), 0);
    ASSERT_EQ(t, Emu(0).GetInts(16, 10));
    GroupTableSet set;
    ASSERT_EQ(h.ImportVerifyInfoTable(set), 0);

    // The set: first entry of an id stays; broken and empty entries are not in it.
    ASSERT_EQ(set.GetCount(), 5);
    EXPECT_EQ(set[0].name, "Alpha");
    EXPECT_EQ(set[0].devId, h.GetDevId());
    EXPECT_EQ(set.Find(Gid(0xF0)), -1);
    EXPECT_TRUE(log.Has("Device " + std::to_string(h.GetDevId()) + " Entry no=1"));

    const auto& g = h.GetGroupInfos();
    EXPECT_EQ(g[0].id, a);
    EXPECT_EQ(g[0].flags, 0x2871u | 0x80u | 0x100u);
    EXPECT_EQ(g[0].channels, (std::set<int>{0, 1}));
    EXPECT_EQ(g[1].flags & kRecordBits, 0x29F1u) << "band count 0 reads as 5";
    EXPECT_EQ(g[2].flags & kRecordBits, 0x31F1u) << "band count 6";
    EXPECT_EQ(g[3].flags & kRecordBits, 0x01F1u) << "band count 7 reads as 0, EQ set";
    EXPECT_EQ(g[3].id, d);
    // d and e hold no slot but stay with their table entries; the free records are thrown out.
    EXPECT_EQ(g[4].id, e);
    EXPECT_EQ(g[4].flags, 0x2871u) << "a format byte other than 1 keeps the reset flags";
    EXPECT_TRUE(g[5].IsFree());

    const CGroupAllocation& al = h.GetGroupAllocation();
    EXPECT_EQ(al.SlotState(0, a), 0);
    EXPECT_EQ(al.SlotState(1, a), 2);
    EXPECT_EQ(al.SlotState(1, b), 0);
    // Band slots of channel 1 in slot order: b takes five; c's six do not
    // fit in the five left, so c does not join there, and a takes them.
    EXPECT_EQ(al.SlotState(1, c), CGroupAllocation::SLOT_FREE_BUT_NOT_HELD);
    EXPECT_EQ(g[2].id, c) << "c keeps its record from the table";
    EXPECT_TRUE(log.Has("ImportVerifyInfoTable: devid=" + std::to_string(h.GetDevId()) +
                        " ERROR importing CH=2 slot=2 Error=-2"));
    EXPECT_TRUE(log.Has("Not all Channels are subscribed mask=2 should=2 entry=2"));
    EXPECT_TRUE(log.Has("ERROR importing CH=1 slot=4 Error=-2")) << "a group without a table entry";
    EXPECT_TRUE(log.Has("ImportVerifyInfoTable: Not all Channels are subscribed mask=2 should=1 entry=0"));
    EXPECT_TRUE(log.Has("ImportVerifyInfoTable: Werfe Gruppe  index=5 aus Infotabelle da keine Slots belegt sind "));
    EXPECT_TRUE(Holds(0, 101, 3, Words(a)));
}

TEST_F(GroupEmuTest, ImportKeepsEverythingForAnAbsentOrWildTableAndTheFirstEntriesOverCapacity)
{
    LogCapture log;
    CDeviceHandler& h = Connect(TYPE2, [&](dspemu::ObjectStore& s, ObjectList& list) {
        // Two more table objects than the handler has records.
        for (int k = 20; k <= 21; ++k) {
            s.Define({16, k, 0x18, 30, {}});
            list.AddObject(K(16, k), MakeObject<int>(16, k, std::vector<int>(30, 0), OF_READABLE | OF_WRITEABLE));
        }
        s.SetInts(16, 2, {12});
        for (int k = 0; k < 12; ++k)
            s.SetInts(16, 10 + k, Entry(Gid(0x300 + k), "E" + std::to_string(k), 0, 0x0501));
    });
    ReadGroupObjects(h, 12);
    const DUID kept = Gid(0x200);
    ASSERT_EQ(h.GAddAndSubscribe(kept, "Kept", 0x1, 0x2871), 0);

    struct Case {
        int count, result;
        const char* line;
    };
    const Case cases[] = {{0, 0, " has no group support"}, {101, -1, " requires to much slots"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Emu(0).SetInts(16, 2, {c.count});
        Reread(h, {{16, 2}});
        int n = -5;
        ASSERT_EQ(h.GetObjectValueI32(16, 2, n), 0);
        ASSERT_EQ(n, c.count);
        GroupTableSet set;
        EXPECT_EQ(h.ImportVerifyInfoTable(set), c.result);
        EXPECT_TRUE(log.Has(c.line));
        EXPECT_EQ(set.GetCount(), 0);
        EXPECT_EQ(h.FindGroup(kept), 0);
        EXPECT_EQ(h.GetGroupAllocation().SlotState(0, kept), 0);
    }

    Emu(0).SetInts(16, 2, {12});
    Reread(h, {{16, 2}});
    GroupTableSet set;
    EXPECT_EQ(h.ImportVerifyInfoTable(set), 0);
    EXPECT_TRUE(log.Has(" has more slots than supported, group settings may lost"));
    EXPECT_EQ(set.GetCount(), 12);
    EXPECT_EQ(h.FindGroup(kept), -2) << "the import starts from reset records";
    EXPECT_EQ(h.GetGroupAllocation().SlotState(0, kept), CGroupAllocation::SLOT_FREE_BUT_NOT_HELD);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(h.FindGroup(Gid(0x300 + k)), k);
    EXPECT_EQ(h.FindGroup(Gid(0x30A)), -2);
    EXPECT_TRUE(h.HasGroupTable());
}

TEST_F(GroupEmuTest, StoredTablesCarryTheViewsValuesAndTablesGiveThemBack)
{
    const DUID shown = Gid(0x501), hidden = Gid(0x502);
    TestGroupObject object;
    object.V0 = GroupTableEntry::PackV0(1, 960);
    object.V1 = GroupTableEntry::PackV1(-150);
    for (int n = 0; n < 5; ++n) {
        object.bandWords.push_back(GroupTableEntry::PackA(n + 1, 1000 + 100 * n, -20 * n));
        object.bandWords.push_back(GroupTableEntry::PackB(700 + n));
    }
    _GroupInfoGui record;
    record.uid = shown;
    ASSERT_EQ(GetGroupRegistry().Add(&object, record), 0);
    struct Unregister {
        TestGroupObject* o;
        ~Unregister() { GetGroupRegistry().Remove(o); }
    } unregister{&object};

    CDeviceHandler& h = Connect(TYPE2);
    CDeviceHandler& h2 = Connect(TYPE2);
    for (CDeviceHandler* x : {&h, &h2}) {
        ASSERT_EQ(x->GAddAndSubscribe(shown, "Shown", 0x2, 0x2871), 0);
        ASSERT_EQ(x->GAddAndSubscribe(hidden, "Hidden", 0x3, 0x2871), 0);
        ASSERT_EQ(x->StoreGroupTable(), 0);
    }
    // Entry 0 as the device holds it.
    ASSERT_TRUE(WaitUntil([&] { return Emu(0).GetInts(16, 10).size() == 30 && Emu(0).GetInts(16, 10)[0] == 0x501; }));
    GroupTableEntry e;
    ASSERT_EQ(e.FromTable(Emu(0).GetInts(16, 10)), 0);
    EXPECT_EQ(e.name, "Shown");
    EXPECT_EQ(e.mask, 0x2u);
    EXPECT_EQ(e.gui[0], 0x00C80064);
    EXPECT_EQ(e.gui[1], 2);
    EXPECT_EQ(e.format, 0x0501);
    EXPECT_EQ(e.V0, object.V0);
    EXPECT_EQ(GroupTableEntry::Gain(e.V1), -150);
    EXPECT_EQ(e.bands[8], object.bandWords[8]);
    EXPECT_EQ(e.bands[10], 1000u) << "band 10 keeps the default pair";
    // The group without a control: no values, default bands.
    ASSERT_TRUE(Holds(0, 16, 11, [&] {
        GroupTableEntry x;
        x.id = hidden;
        x.name = "Hidden";
        x.mask = 3;
        x.SetFormat(1, 5);
        return x.ToTable();
    }()));
    // Free records read back as empty entries; both devices wrote the same ints.
    GroupTableEntry free;
    ASSERT_TRUE(WaitUntil([&] { return Emu(0).GetInts(16, 19).size() == 30 && Emu(0).GetInts(16, 19)[0] == -1; }));
    ASSERT_EQ(free.FromTable(Emu(0).GetInts(16, 10 + 9)), 0);
    EXPECT_TRUE(free.IsEmpty());
    EXPECT_TRUE(Holds(1, 16, 10, Emu(0).GetInts(16, 10)));
    EXPECT_TRUE(Holds(1, 16, 11, Emu(0).GetInts(16, 11)));

    // Values from the view into the slots; a group without a control gets zeros and defaults.
    ASSERT_EQ(h.SetGroupValue(hidden, 1, 0, -30), 1);
    ASSERT_EQ(h.SetGroupValue(hidden, 8, 5, 4000), 1);
    ASSERT_TRUE(Holds(0, 50, 31, {4000}));
    ASSERT_EQ(h.UpdateGroupValuesFromTable(), 0);
    EXPECT_TRUE(Holds(0, 101, 11, {-150}));
    EXPECT_TRUE(Holds(0, 101, 21, {1}));
    EXPECT_TRUE(Holds(0, 101, 31, {960}));
    EXPECT_TRUE(Holds(0, 51, 30, {1}));
    EXPECT_TRUE(Holds(0, 51, 31, {1000}));
    EXPECT_TRUE(Holds(0, 51, 46, {5}));
    EXPECT_TRUE(Holds(0, 51, 47, {1400}));
    EXPECT_TRUE(Holds(0, 51, 48, {-80}));
    EXPECT_TRUE(Holds(0, 51, 49, {704}));
    EXPECT_TRUE(Holds(0, 100, 11, {0}));
    EXPECT_TRUE(HoldsBandDefaults(0, 50, 30));
    EXPECT_TRUE(Holds(0, 100, 1, Words(hidden)));
    EXPECT_TRUE(Holds(0, 100, 2, kEmptyId));

    // A table entry of the group is taken only whole and with its sum.
    std::vector<int> entry = Emu(0).GetInts(16, 10);
    LogCapture log;
    EXPECT_EQ(h.SetGroupEntry(shown, std::vector<int>(entry.begin(), entry.begin() + 29)), -1);
    entry[3] ^= 1;
    EXPECT_EQ(h.SetGroupEntry(shown, entry), -1);
    EXPECT_TRUE(log.Has("CDeviceHandler::SetGroupEntry"));
    EXPECT_EQ(h.SetGroupEntry(Gid(0x999), Emu(0).GetInts(16, 11)), -1);
    const std::vector<int> good = Entry(shown, "New", 0x2, 0x0501);
    EXPECT_EQ(h.SetGroupEntry(shown, good), 0);
    EXPECT_TRUE(Holds(0, 16, 10, good));
}

} // namespace groupemu
