// The device system's groups: creation and its refusals, names, selection,
// removal, membership through the system, the editor's group commands and
// the groups rebuilt from the tables the devices hold.

#include "GroupFixture.h"
#include "system/SystemIds.h"

namespace {

// A table entry of a group as a device stores it.
GroupTableEntry Entry(int idWord, const std::string& name, std::uint32_t mask, int gain)
{
    GroupTableEntry e;
    e.id.SetWord(0, 256 | (idWord << 16));
    e.id.SetWord(1, 0x48433147); // "G1CH"
    e.id.SetWord(2, 1234);
    e.id.SetWord(3, 5);
    e.name = name;
    e.mask = mask;
    e.SetFormat(1, 5);
    e.V1 = GroupTableEntry::PackV1(gain);
    return e;
}

} // namespace

TEST_F(GroupSystemTest, RefusedGroupsLeaveNothingBehind)
{
    struct Case {
        int type;
        bool withTemplate;
        int expected;
    } cases[] = {
        {0, false, -3},
        {1105, false, -2},
        {1105, true, -3},
    };
    for (const Case& c : cases) {
        if (c.withTemplate)
            sys.AddGroupTemplate(c.type, std::make_unique<ObjectList>());
        const int before = NewSystemId();
        GroupInfo d;
        d.Type = c.type;
        EXPECT_EQ(sys.GUI_AddGroup(d), c.expected) << c.type;
        EXPECT_EQ(d.groupid, 0) << c.type;
        // No id was taken, so no list can have been filed under one.
        EXPECT_EQ(NewSystemId(), before + 1) << c.type;
        EXPECT_EQ(sys.GetGroupCount(), 0);
        EXPECT_EQ(tabs.tabs.size(), 1u);
    }
}

TEST_F(GroupSystemTest, ANewGroupHasItsListTabScreenZoomAndName)
{
    sys.SetScreenScale(1.5);
    screens.hasGroupTemplates = false;
    LogCapture log;
    GroupInfo d;
    d.Type = 1102;
    d.TypeName = "Group1CH";
    d.UserName = "Front";
    ASSERT_EQ(sys.GUI_AddGroup(d), 0);
    EXPECT_GT(d.groupid, 0);
    EXPECT_TRUE(d.GroupUid.IsValid());
    EXPECT_TRUE(HasList(d.groupid));
    ASSERT_NE(sys.FindGroupHandler(d.groupid), nullptr);
    EXPECT_EQ(sys.FindGroupIndex(d.GroupUid), 0);
    EXPECT_EQ(sys.FindGroupIndex(DUID()), -1);
    EXPECT_EQ(tabs.tabs.back(), (std::pair<int, std::string>{d.groupid, "Front"}));
    EXPECT_EQ(screens.groupBuilt, std::vector<int>{d.groupid});
    EXPECT_EQ(screens.zooms.back(), (std::pair<int, double>{d.groupid, 1.5}));
    EXPECT_TRUE(log.Has("Orvilla3::CreateGroupGUI: ERROR Could not find the GroupView for device type 1102"));
    std::vector<char> name;
    ASSERT_TRUE(sys.GetDispatcher().GetValues<char>(static_cast<std::uint32_t>(d.groupid), GKey(62003, 2), name));
    EXPECT_EQ(ObjectCharsToString(name), "Front");
    // Groups and devices share the id counter.
    const int dev = AddVirtual(114);
    EXPECT_NE(dev, d.groupid);
}

TEST_F(GroupSystemTest, UnnamedGroupsTakeNamesNoDeviceOrGroupBears)
{
    AddVirtual(114, "GROUP_0");
    AddVirtual(114, "GROUP_2");
    const int a = AddGroup();
    const int b = AddGroup();
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(sys.FindGroupHandler(a)->GetInfo().UserName, "GROUP_1");
    EXPECT_EQ(sys.FindGroupHandler(b)->GetInfo().UserName, "GROUP_3");
    EXPECT_EQ(tabs.Label(b), "GROUP_3");
    // Through the add list: the entry gets the id and the name back.
    NewBar_Group entry;
    entry.typeId = 1103;
    entry.typeName = "";
    sys.AddNewBarEntry(entry);
    EXPECT_EQ(entry.name, "GROUP_4");
    EXPECT_EQ(entry.uid[4], entry.devId);
    EXPECT_NE(sys.FindGroupHandler(entry.devId), nullptr);
    // A device entry still adds a device.
    NewBar_Group device;
    device.typeId = 114;
    device.typeName = "Vorn24-SP";
    sys.AddNewBarEntry(device);
    EXPECT_NE(sys.FindDevice(device.devId), nullptr);
}

TEST_F(GroupSystemTest, AnAddedGroupsEntryCarriesItsIdAndUid)
{
    // A copy of a group asks for a group of the same type without a uid (the
    // handler makes one), or brings a uid of its own: either way the entry
    // comes back with the uid the group holds.
    DUID own;
    ASSERT_EQ(DUID::Make(&own, "G1CH"), 0);
    struct Case {
        const char* what;
        bool withUid;
    } cases[] = {{"no uid", false}, {"own uid", true}};
    std::vector<DUID> seen;
    for (const Case& c : cases) {
        NewBar_Group entry;
        entry.typeId = 1102;
        entry.text = "Group1CH";
        if (c.withUid)
            for (int i = 0; i < 4; ++i)
                entry.uid[static_cast<std::size_t>(i)] = own.Word(i);
        sys.AddNewBarEntry(entry);
        const CGroupHandler2* g = sys.FindGroupHandler(entry.devId);
        ASSERT_NE(g, nullptr) << c.what;
        DUID back;
        for (int i = 0; i < 4; ++i)
            back.SetWord(i, entry.uid[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(back.IsValid()) << c.what;
        EXPECT_EQ(back, g->GetUid()) << c.what;
        EXPECT_EQ(entry.uid[4], entry.devId) << c.what;
        if (c.withUid) {
            EXPECT_EQ(back, own);
        }
        for (const DUID& other : seen)
            EXPECT_FALSE(back == other) << c.what;
        seen.push_back(back);
    }
    // A refused group leaves the entry as it was.
    NewBar_Group refused;
    refused.typeId = 1101;
    sys.AddNewBarEntry(refused);
    EXPECT_EQ(refused.devId, -1);
    EXPECT_EQ(refused.uid[0], -1);
}

TEST_F(GroupSystemTest, SelectingAGroupBringsItsTabForwardUnlessSkipped)
{
    const int a = AddGroup("A");
    const int b = AddGroup("B");
    sys.GUI_SelectGroup(a, false);
    EXPECT_EQ(tabs.current, a);
    sys.GUI_SelectGroup(b, true);
    EXPECT_EQ(tabs.current, a);
    sys.GUI_SelectGroup(b, false);
    EXPECT_EQ(tabs.current, b);
}

TEST_F(GroupSystemTest, MembershipThroughTheSystemAndItsLookups)
{
    const int g = AddGroup("Front");
    const int a = AddVirtual(114), b = AddVirtual(114);
    const _GroupInfoGui r = Record(g);
    EXPECT_EQ(sys.AddDeviceToGroup(a, r, 0), 0);
    EXPECT_EQ(sys.AddDeviceToGroup(b, r, 1), 0);
    _GroupInfoGui unknown = r;
    unknown.uid = DUID();
    EXPECT_EQ(sys.AddDeviceToGroup(a, unknown, 1), -1);
    EXPECT_EQ(sys.RemoveDeviceFromGroup(a, unknown, 0), -1);
    EXPECT_EQ(Members(g), (std::vector<int>{a, b}));

    // A group value reaches the member's handler, which answers with its record.
    EXPECT_GE(sys.Group_SetValue(a, r.uid, 1, 0, -40), 0);
    LogCapture log;
    EXPECT_EQ(sys.Group_SetValue(999999, r.uid, 1, 0, -40), -1);
    EXPECT_EQ(sys.Group_SetValue(999998, r.uid, std::vector<int>(30, 0)), -1);
    EXPECT_TRUE(log.Has("Orvilla3::Group_SetValue: ERROR unkown device=999999"));
    EXPECT_TRUE(log.Has("Orvilla3::Group_SetValue: ERROR unkown device=999998"));
    sys.UpdateGroupValuesFromTable(999997);
    EXPECT_TRUE(log.Has("Orvilla3::UpdateGroupValuesFromTable: ERROR unkown device=999997"));
    sys.UpdateGroupValuesFromTable(-1);
    EXPECT_FALSE(log.Has("Orvilla3::UpdateGroupValuesFromTable: ERROR unkown device=-1"));

    // A merge hands its new id to every group, through the handlers' hook.
    static_cast<HandlerHost&>(sys).ChangeDevIdInGroups(a, 424242);
    EXPECT_EQ(Members(g), (std::vector<int>{424242, b}));
    sys.ChangeDevIdInGroups(424242, a);

    EXPECT_EQ(sys.RemoveDeviceFromGroup(a, r, 0), 0);
    EXPECT_EQ(Members(g), std::vector<int>{b});
}

TEST_F(GroupSystemTest, GroupCommandsOfTheEditor)
{
    const int g = AddGroup("Front");
    const int a = AddVirtual(114);
    const _GroupInfoGui r = Record(g);
    LogCapture log;
    auto run = [&](int command, int id, int channel = 0, const std::string& name = "") {
        _GROUP_COMMAND_PARAM p;
        p.id = id;
        p.info = r;
        p.channel = channel;
        p.name = name;
        p.result = 77;
        sys.CheckForGrouping(command, p);
        return p;
    };
    EXPECT_EQ(run(0, a, 1).result, 0);
    EXPECT_EQ(Members(g), std::vector<int>{a});
    EXPECT_EQ(run(0, a, 1).result, 1) << "already in it";
    _GROUP_COMMAND_PARAM states = run(2, a);
    EXPECT_EQ(states.result, 0);
    EXPECT_EQ(states.list, (std::vector<int>{GROUPSTATE_CAN_JOIN, GROUPSTATE_MEMBER}));
    EXPECT_EQ(run(7, g).list, std::vector<int>{a});
    EXPECT_EQ(run(1, a, 1).result, 0);
    EXPECT_EQ(run(1, a, 1).result, -3) << "no longer held";
    EXPECT_EQ(run(2, -1).result, 77);
    EXPECT_TRUE(run(2, -1).list.empty());
    EXPECT_FALSE(log.Has("Orvilla3::CheckForGrouping: ERROR unkown device=-1"));
    EXPECT_EQ(run(2, 999999).result, 77);
    EXPECT_TRUE(log.Has("Orvilla3::CheckForGrouping: ERROR unkown device=999999"));

    EXPECT_EQ(run(3, g, 0, "Stage").result, 77);
    EXPECT_EQ(sys.FindGroupHandler(g)->GetInfo().UserName, "Stage");
    EXPECT_EQ(tabs.Label(g), "Stage");

    EXPECT_EQ(run(4, a, 0).result, 0);
    EXPECT_EQ(run(5, a).result, 0);
    EXPECT_EQ(run(6, a).result, sys.FindDevice(a)->HasGroupTable() ? 1 : 0);
    EXPECT_EQ(run(8, a).result, 77);
    EXPECT_EQ(run(-1, a).result, 77);
    // Unknown targets.
    for (int command : {3, 4, 5, 6, 7})
        EXPECT_EQ(run(command, 999999).result, -1) << command;
    EXPECT_EQ(run(0, 999999, 0).result, -1);

    // The older form: the device's channel states, or -1.
    std::vector<_GROUPSTATE> s{GROUPSTATE_MEMBER, GROUPSTATE_MEMBER, GROUPSTATE_MEMBER};
    EXPECT_EQ(sys.CheckForGrouping(a, r, s), 0);
    EXPECT_EQ(s, (std::vector<_GROUPSTATE>{GROUPSTATE_CAN_JOIN, GROUPSTATE_CAN_JOIN}));
    EXPECT_EQ(sys.CheckForGrouping(999996, r, s), -1);
    EXPECT_TRUE(log.Has("Orvilla3::CheckForGrouping: ERROR unkown device=999996"));
}

TEST_F(GroupSystemTest, RemovingAGroupTakesAllOfItAway)
{
    const int g = AddGroup("Front");
    const int keep = AddGroup("Back");
    const int a = AddVirtual(114);
    const _GroupInfoGui r = Record(g);
    ASSERT_EQ(sys.AddDeviceToGroup(a, r, 0), 0);
    LogCapture log;
    sys.GUI_RemoveGroup(g, false, true, true);
    EXPECT_EQ(sys.FindGroupHandler(g), nullptr);
    EXPECT_EQ(sys.FindDevice(a)->FindGroup(r.uid), -2) << "the member left the group";
    EXPECT_EQ(tabs.Index(g), -1);
    EXPECT_FALSE(HasList(g));
    EXPECT_EQ(editor.removedIds, std::vector<int>{g});
    EXPECT_EQ(sys.progress, (std::vector<std::string>{"Remove Group=" + std::to_string(g),
                                                      "Remove Group=" + std::to_string(g) + "DONE"}));
    EXPECT_TRUE(log.Has("Orvilla3::GUI_RemoveGroup: groupid=" + std::to_string(g)));
    // A value written under the removed id reaches nobody.
    EXPECT_EQ(sys.GetDispatcher().GetObjectList(static_cast<std::uint32_t>(g)), nullptr);
    // Keeping the members: the devices keep the group.
    const _GroupInfoGui rk = Record(keep);
    ASSERT_EQ(sys.AddDeviceToGroup(a, rk, 1), 0);
    sys.GUI_RemoveGroup(keep, true, false, true);
    EXPECT_EQ(sys.FindDevice(a)->FindGroup(rk.uid), 0);
    EXPECT_EQ(sys.GetGroupCount(), 0);
    // An id without a group changes nothing.
    sys.GUI_RemoveGroup(123456789, false, false, true);
}

TEST_F(GroupSystemTest, ClearGroupsDeletesEveryGroup)
{
    const int a = AddGroup("A"), b = AddGroup("B");
    sys.ClearGroups();
    EXPECT_EQ(sys.GetGroupCount(), 0);
    EXPECT_EQ(tabs.tabs.size(), 1u);
    EXPECT_FALSE(HasList(a));
    EXPECT_FALSE(HasList(b));
}

TEST_F(GroupSystemTest, RemovingADeviceTakesItOutOfEveryGroup)
{
    const int g1 = AddGroup("A"), g2 = AddGroup("B");
    const int a = AddVirtual(114), b = AddVirtual(114);
    ASSERT_EQ(sys.AddDeviceToGroup(a, Record(g1), 0), 0);
    ASSERT_EQ(sys.AddDeviceToGroup(a, Record(g2), 1), 0);
    ASSERT_EQ(sys.AddDeviceToGroup(b, Record(g2), 0), 0);
    sys.GUI_RemoveDevice(a, true);
    EXPECT_EQ(sys.FindDevice(a), nullptr);
    EXPECT_TRUE(Members(g1).empty());
    EXPECT_EQ(Members(g2), std::vector<int>{b});
    EXPECT_FALSE(HasList(a));

    LogCapture log;
    sys.GUI_RemoveDevice(a, true);
    sys.RemoveDeviceFromSystem(a, 1, false, true);
    EXPECT_TRUE(log.Has("Orvilla3::RemoveDevice:ERROR no Device.Devid=" + std::to_string(a)));
    EXPECT_TRUE(log.Has("Orvilla3::RemoveDeviceFromSystem:ERROR no Device. Devid=" + std::to_string(a)));
    EXPECT_EQ(sys.GetDeviceCount(), 1);
}

TEST_F(GroupSystemTest, AVirtualDeviceTakenOutOfTheSystemIsDeleted)
{
    const int g = AddGroup("A");
    const int a = AddVirtual(114);
    editor.items.insert(a);
    ASSERT_EQ(sys.AddDeviceToGroup(a, Record(g), 0), 0);
    sys.RemoveDeviceFromSystem(a, 1, true, false);
    EXPECT_EQ(sys.FindDevice(a), nullptr);
    EXPECT_TRUE(Members(g).empty());
    EXPECT_EQ(editor.FindByDevId(a), -1);
    EXPECT_EQ(sys.progress, std::vector<std::string>{"Remove Device=" + std::to_string(a)});
}

TEST_F(GroupSystemTest, ARealDeviceTakenOutOfTheSystemStaysWithItsTile)
{
    struct Case {
        bool reset;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        const int g = AddGroup();
        const int real = AddReal(114, 40 + static_cast<int>(c.reset));
        ASSERT_GT(real, 0);
        editor.items.insert(real);
        ASSERT_EQ(sys.AddDeviceToGroup(real, Record(g), 0), 0);
        sys.RemoveDeviceFromSystem(real, 1, false, c.reset);
        CDeviceHandler* h = sys.FindDevice(real);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(panes.HasNode(real));
        EXPECT_EQ(editor.FindByDevId(real), -1);
        EXPECT_TRUE(Members(g).empty());
        EXPECT_FALSE(h->IsInAnyGroup());
        EXPECT_EQ(h->GetFlags() & CDeviceHandler::FLAG_SYSTEM_MEMBER, 0u);
        // Stored before clearing, the table keeps the group; stored after
        // clearing it, the table is empty.
        EXPECT_EQ(h->HasGroupTable(), !c.reset) << c.reset;
    }
}

TEST_F(GroupSystemTest, RemovingEditorItemsRemovesDevicesAndGroups)
{
    const int g = AddGroup("A");
    const int a = AddVirtual(114), b = AddVirtual(114);
    const _GroupInfoGui r = Record(g);
    ASSERT_EQ(sys.AddDeviceToGroup(b, r, 0), 0);
    sys.RemoveItemsFromSystem({a, g}, true);
    EXPECT_EQ(sys.FindDevice(a), nullptr);
    EXPECT_EQ(sys.FindGroupHandler(g), nullptr);
    EXPECT_NE(sys.FindDevice(b), nullptr);
    EXPECT_EQ(sys.FindDevice(b)->FindGroup(r.uid), -2) << "the removed group's members left it";
}

TEST_F(GroupSystemTest, RenamingADevice)
{
    const int a = AddVirtual(114, "Old");
    LogCapture log;
    EXPECT_FALSE(sys.SetDeviceName(999999, "X"));
    EXPECT_TRUE(log.Has("Orvilla3::SetDeviceName: ERROR unkown device=999999"));
    EXPECT_TRUE(sys.SetDeviceName(a, "Stage_1"));
    EXPECT_EQ(sys.FindDevice(a)->GetInfo().UserName, "Stage_1");
    std::vector<char> name;
    ASSERT_TRUE(sys.GetDispatcher().GetValues<char>(static_cast<std::uint32_t>(a), GKey(9, 8), name));
    EXPECT_EQ(ObjectCharsToString(name), "Stage_1");
}

TEST_F(GroupSystemTest, TheLiveDataTickIsArmedOnceAndStopsWhenSwitchedOff)
{
    AddVirtual(114);
    const int base = sys.liveAsks;
    sys.RefreshLiveDataMode(true);
    sys.RefreshLiveDataMode(true);
    EXPECT_EQ(sys.GetLiveDataCount(), 1);
    pump.AdvanceTime(0);
    EXPECT_EQ(sys.liveAsks - base, 1);
    pump.AdvanceTime(DeviceSystem::LIVE_DATA_PERIOD_MS * 5);
    EXPECT_EQ(sys.liveAsks - base, 6) << "one tick per period";
    sys.RefreshLiveDataMode(false);
    sys.RefreshLiveDataMode(false);
    EXPECT_EQ(sys.GetLiveDataCount(), 0);
    pump.AdvanceTime(1000);
    EXPECT_EQ(sys.liveAsks - base, 6);

    // Switched off by a handler while its tick runs: no further tick.
    sys.RefreshLiveDataMode(true);
    pump.AdvanceTime(0);
    sys.inTick = [this] { sys.RefreshLiveDataMode(false); };
    pump.AdvanceTime(DeviceSystem::LIVE_DATA_PERIOD_MS);
    sys.inTick = nullptr;
    const int afterOff = sys.liveAsks;
    pump.AdvanceTime(1000);
    EXPECT_EQ(sys.liveAsks, afterOff);
    EXPECT_EQ(sys.GetLiveDataCount(), 0);
    EXPECT_FALSE(sys.GetLiveDataMode());
}

TEST_F(GroupSystemTest, TheTickPublishesWhatArrivedForEveryDevice)
{
    const int a = AddVirtual(114), b = AddVirtual(112);
    sys.FindDevice(a)->QueueKey(GKey(9, 8));
    sys.FindDevice(b)->QueueKey(GKey(9, 8));
    sys.RefreshLiveDataMode(true);
    pump.AdvanceTime(0);
    EXPECT_EQ(sys.FindDevice(a)->GetPendingKeyCount(), 0);
    EXPECT_EQ(sys.FindDevice(b)->GetPendingKeyCount(), 0);
    sys.RefreshLiveDataMode(false);
}

TEST_F(GroupSystemTest, CloseWithoutDevicesDoesNotWait)
{
    sys.SetCloseDelayMs(60000);
    const auto start = std::chrono::steady_clock::now();
    sys.GUI_DeviceClose();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // Devices never connected have nothing to wait for either.
    const int a = AddVirtual(114);
    sys.GUI_DeviceClose();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(sys.GetDeviceCount(), 0);
    EXPECT_FALSE(HasList(a));
}

// --- groups rebuilt from the devices' tables ----------------------------------------------------

class RestoreTest : public GroupSystemTest {
protected:
    // Writes the entries into the device's table and holds each entry's
    // group in the slots of its channels, as a device that was grouped does.
    void Craft(int devId, const std::vector<GroupTableEntry>& entries)
    {
        SetInts(devId, 16, 2, {static_cast<int>(entries.size())});
        int slotOfChannel[2] = {1, 1};
        for (size_t i = 0; i < entries.size(); ++i) {
            SetInts(devId, 16, 10 + static_cast<int>(i), entries[i].ToTable());
            for (int c = 0; c < 2; ++c)
                if (entries[i].mask & (1u << c)) {
                    std::vector<int> w;
                    entries[i].id.AppendTo(w);
                    SetInts(devId, 100 + c, slotOfChannel[c]++, w);
                }
        }
    }
    // The group created for an id, or null.
    CGroupHandler2* GroupOf(const DUID& id)
    {
        const int i = sys.FindGroupIndex(id);
        return i < 0 ? nullptr : &sys.GetGroup(i);
    }
};

TEST_F(RestoreTest, TheEntryMostDevicesHoldWinsTiesGoToTheFirst)
{
    struct Case {
        const char* what;
        // Gain of each device's entry, in device order.
        std::vector<int> gains;
        int winner;
    } cases[] = {
        {"two agree, third differs", {-10, -10, -30}, -10},
        {"two agree, the differing one first", {-30, -10, -10}, -10},
        {"two differ: the first met", {-20, -40}, -20},
    };
    for (const Case& c : cases) {
        sys.ClearGroups();
        sys.DeleteAllDevices();
        editor.groupControls.clear();
        std::vector<int> ids;
        for (size_t i = 0; i < c.gains.size(); ++i) {
            const int d = AddVirtual(114);
            ids.push_back(d);
            Craft(d, {Entry(7, "Gain" + std::to_string(c.gains[i]), 1, c.gains[i])});
        }
        ASSERT_EQ(sys.RestoreGroups(false), 0) << c.what;
        ASSERT_EQ(editor.groupControls.size(), 1u) << c.what << ": one group per id";
        EXPECT_EQ(GroupTableEntry::Gain(editor.groupControls[0].V1), c.winner) << c.what;
        CGroupHandler2* g = GroupOf(Entry(7, "", 1, 0).id);
        ASSERT_NE(g, nullptr) << c.what;
        EXPECT_EQ(g->GetInfo().UserName, "Gain" + std::to_string(c.winner)) << c.what;
        EXPECT_EQ(g->GetInfo().Type, 1103);
        std::vector<int> members;
        g->GetMembers(members);
        EXPECT_EQ(members, ids) << c.what << ": every device holding the group joins it";
    }
}

TEST_F(RestoreTest, DevicesArePlacedWithTheirViewRecordAndJoinChannelByChannel)
{
    const int a = AddVirtual(114), b = AddVirtual(114);
    // The view record: the packed corner, the lock/caption word, 0, 0.
    const std::vector<int> view{(20 << 16) | 10, 1, 0, 0};
    SetInts(a, 16, 1, view);
    Craft(a, {Entry(1, "Both", 3, 0), Entry(2, "Second", 2, -5)});
    Craft(b, {Entry(2, "Second", 2, -5)});
    ASSERT_EQ(sys.RestoreGroups(false), 0);
    ASSERT_EQ(editor.placed.size(), 2u);
    EXPECT_EQ(editor.placed[0], (std::pair<int, std::vector<int>>{a, view}));
    EXPECT_EQ(sys.FindDevice(a)->GetGroupList(), view) << "handed on unchanged";
    ASSERT_EQ(editor.groupControls.size(), 2u);
    EXPECT_EQ(editor.groupControls[0].name, "Both");
    EXPECT_EQ(editor.groupControls[1].name, "Second");
    CGroupHandler2* both = GroupOf(Entry(1, "", 0, 0).id);
    CGroupHandler2* second = GroupOf(Entry(2, "", 0, 0).id);
    ASSERT_NE(both, nullptr);
    ASSERT_NE(second, nullptr);
    std::vector<int> m;
    both->GetMembers(m);
    EXPECT_EQ(m, std::vector<int>{a});
    second->GetMembers(m);
    EXPECT_EQ(m, (std::vector<int>{a, b}));
    // The editor's entries came back with the new group ids.
    EXPECT_EQ(editor.entries[0].devId, both->GetGroupId());
    std::vector<_GROUPSTATE> states;
    sys.CheckForGrouping(a, Record(both->GetGroupId()), states);
    EXPECT_EQ(states, (std::vector<_GROUPSTATE>{GROUPSTATE_MEMBER, GROUPSTATE_MEMBER}));
}

TEST_F(RestoreTest, VirtualOnlyIgnoresRealDevicesInEveryPhase)
{
    const int real = AddReal(114, 50);
    const int virt = AddVirtual(114);
    // The real device alone holds the entry that would otherwise win.
    Craft(real, {Entry(3, "Real", 1, -1)});
    Craft(virt, {Entry(3, "Virtual", 1, -2)});
    ASSERT_EQ(sys.RestoreGroups(true), 0);
    ASSERT_EQ(editor.placed.size(), 1u);
    EXPECT_EQ(editor.placed[0].first, virt);
    ASSERT_EQ(editor.groupControls.size(), 1u);
    EXPECT_EQ(editor.groupControls[0].name, "Virtual");
    std::vector<int> m;
    GroupOf(Entry(3, "", 0, 0).id)->GetMembers(m);
    EXPECT_EQ(m, std::vector<int>{virt});
}
