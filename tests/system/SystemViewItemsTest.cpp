// The program's own view items: the devices and groups of the system with
// their view records, the group values they lend the devices' group tables,
// the groups rebuilt from those tables (also through group command 4), the
// clearing, and a system file that keeps every device with where it was
// reached.

#include "GroupFixture.h"
#include "LookupHandlerUi.h"
#include "system/SystemViewItems.h"

#include <functional>

namespace {

constexpr int kGain = 10, kMute = 11, kDelay = 12;

// A table entry of a group as a device stores it.
GroupTableEntry Entry(int idWord, const std::string& name, std::uint32_t mask)
{
    GroupTableEntry e;
    e.id.SetWord(0, 256 | (idWord << 16));
    e.id.SetWord(1, 0x48433147); // "G1CH"
    e.id.SetWord(2, 4321);
    e.id.SetWord(3, 9);
    e.name = name;
    e.mask = mask;
    e.SetFormat(1, 5);
    return e;
}

class ViewItemsTest : public GroupSystemTest {
protected:
    void SetUp() override
    {
        GroupSystemTest::SetUp();
        sys.SetViewItems(&view);
        // The handlers find each other through it (a merge does).
        sys.SetHandlerUi(&ui);
    }
    void TearDown() override
    {
        GroupSystemTest::TearDown();
        sys.SetViewItems(nullptr);
    }

    // The group the management makes from an add entry, as the editor asks
    // for one; its id.
    int MakeGroup(const std::string& name)
    {
        NewBar_Group e;
        e.text = "Group1CH";
        e.typeId = 1103;
        e.name = name;
        sys.AddNewBarEntry(e);
        return e.devId;
    }
    // Writes the entries into the device's table and holds each entry's group
    // in the slots of its channels, as a grouped device does.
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
    CGroupHandler2* GroupOf(const DUID& id)
    {
        const int i = sys.FindGroupIndex(id);
        return i < 0 ? nullptr : &sys.GetGroup(i);
    }
    GroupTableEntry StoredEntry(int devId, int index)
    {
        GroupTableEntry e;
        EXPECT_EQ(e.FromTable(Ints(devId, 16, 10 + index)), 0);
        return e;
    }

    SystemViewItems view{sys};
    LookupHandlerUi ui{&sys};
};

} // namespace

TEST_F(ViewItemsTest, AGroupMadeThroughTheManagementIsShownAndLendsItsValuesToTheMembersTables)
{
    const int a = AddVirtual(114, "Left"), b = AddVirtual(114, "Right");
    const int g = MakeGroup("Front");
    ASSERT_GT(g, 0);
    const DUID uid = sys.FindGroupHandler(g)->GetUid();
    EXPECT_GE(view.FindByDevId(g), 0);
    EXPECT_GE(GetGroupRegistry().FindUid(uid), 0);
    EXPECT_EQ(view.GetGroupRecord(g).Name, "Front");

    ASSERT_EQ(sys.AddDeviceToGroup(a, Record(g), 0), 0);
    ASSERT_EQ(sys.AddDeviceToGroup(b, Record(g), 1), 0);
    SetInts(g, 62003, kGain, {-125});
    SetInts(g, 62003, kMute, {1});
    SetInts(g, 62003, kDelay, {480});
    SetInts(g, 62010, 30, {3});
    SetInts(g, 62010, 31, {2500});
    SetInts(g, 62010, 32, {-60});
    SetInts(g, 62010, 33, {1400});
    // The values reached the members' slots.
    EXPECT_EQ(Ints(a, 100, 11), std::vector<int>{-125});
    EXPECT_EQ(Ints(b, 101, 21), std::vector<int>{1});

    for (int d : {a, b}) {
        sys.FindDevice(d)->StoreGroupTable();
        const GroupTableEntry e = StoredEntry(d, 0);
        EXPECT_EQ(e.id, uid);
        EXPECT_EQ(e.name, "Front");
        EXPECT_EQ(GroupTableEntry::Gain(e.V1), -125);
        EXPECT_EQ(GroupTableEntry::Mute(e.V0), 1);
        EXPECT_EQ(GroupTableEntry::Delay(e.V0), 480);
        EXPECT_EQ(GroupTableEntry::P0(e.bands[0]), 3);
        EXPECT_EQ(GroupTableEntry::P1(e.bands[0]), 2500);
        EXPECT_EQ(GroupTableEntry::P2(e.bands[0]), -60);
        EXPECT_EQ(GroupTableEntry::P3(e.bands[1]), 1400);
        // Band 6's frequency, (62010, 35), which the group never set.
        EXPECT_EQ(GroupTableEntry::P1(e.bands[2]), Ints(g, 62010, 35).front())
            << "a band the group never set keeps the group's default";
    }

    // The group control's XML carries the group's record.
    const std::string xml = view.FindGroupByUid(uid);
    EXPECT_NE(xml.find("<GroupCtrl>"), std::string::npos);
    EXPECT_NE(xml.find("<Name>Front</Name>"), std::string::npos);

    sys.GUI_RemoveGroup(g, false, false, true);
    EXPECT_EQ(view.FindByDevId(g), -1);
    EXPECT_EQ(GetGroupRegistry().FindUid(uid), -1) << "a removed group lends no values any more";
}

TEST_F(ViewItemsTest, RestoredGroupsTakeTheValuesAndViewWordsTheDevicesStored)
{
    const int a = AddVirtual(114, "A");
    GroupTableEntry e = Entry(4, "Stage", 3);
    e.V0 = GroupTableEntry::PackV0(1, 300);
    e.V1 = GroupTableEntry::PackV1(-70);
    e.bands[0] = GroupTableEntry::PackA(2, 4000, -30);
    e.bands[1] = GroupTableEntry::PackB(707);
    e.gui = {0x00C80064, 2, 0, 0};
    Craft(a, {e});
    const std::vector<int> viewRecord{(20 << 16) | 10, 1, 0, 0};
    SetInts(a, 16, 1, viewRecord);

    ASSERT_EQ(sys.RestoreGroups(true), 0);
    pump.RunPending();
    CGroupHandler2* g = GroupOf(e.id);
    ASSERT_NE(g, nullptr);
    const int gid = g->GetGroupId();
    EXPECT_EQ(g->GetInfo().Type, 1103);
    EXPECT_EQ(g->GetInfo().UserName, "Stage");
    const _GroupInfoGui record = view.GetGroupRecord(gid);
    EXPECT_EQ(record.TypeName, "Group1CH");
    EXPECT_EQ(record.TypeId, 1103);
    EXPECT_EQ(record.BiquadCount(), 5);
    EXPECT_EQ(view.GetGroupGuiParams(gid), (std::vector<int>{0x00C80064, 2, 0, 0}));
    EXPECT_EQ(Ints(gid, 62003, kGain), std::vector<int>{-70});
    EXPECT_EQ(Ints(gid, 62003, kMute), std::vector<int>{1});
    EXPECT_EQ(Ints(gid, 62003, kDelay), std::vector<int>{300});
    EXPECT_EQ(Ints(gid, 62010, 31), std::vector<int>{4000});
    EXPECT_EQ(Ints(gid, 62010, 33), std::vector<int>{707});
    // The device is placed with its view record and is a member on both
    // channels, with the group's values in its slots.
    EXPECT_EQ(view.GetShownDeviceIds(), std::set<int>{a});
    EXPECT_EQ(view.GetGuiParams(a), viewRecord);
    EXPECT_EQ(Members(gid), std::vector<int>{a});
    EXPECT_EQ(Ints(a, 100, 11), std::vector<int>{-70});
    EXPECT_EQ(Ints(a, 101, 31), std::vector<int>{300});

    // A second rebuild finds the group shown: nothing new is made.
    ASSERT_EQ(sys.RestoreGroups(true), 0);
    EXPECT_EQ(sys.GetGroupCount(), 1);
    EXPECT_EQ(view.GetGroupItemCount(), 1);
}

TEST_F(ViewItemsTest, GroupCommandFourBuildsTheDevicesGroupsFromItsTable)
{
    const int a = AddVirtual(114, "A"), b = AddVirtual(114, "B");
    GroupTableEntry both = Entry(1, "Both", 3), second = Entry(2, "Second", 2);
    both.V1 = GroupTableEntry::PackV1(-40);
    Craft(a, {both, second});
    Craft(b, {Entry(3, "Other", 1)});
    auto command4 = [&](int devId, int flag) {
        _GROUP_COMMAND_PARAM p;
        p.id = devId;
        p.channel = flag;
        p.result = 77;
        sys.CheckForGrouping(4, p);
        return p.result;
    };

    EXPECT_EQ(command4(a, 1), 0);
    CGroupHandler2* g1 = GroupOf(both.id);
    CGroupHandler2* g2 = GroupOf(second.id);
    ASSERT_NE(g1, nullptr) << "the device's groups were made";
    ASSERT_NE(g2, nullptr);
    EXPECT_EQ(g1->GetInfo().UserName, "Both");
    EXPECT_EQ(Members(g1->GetGroupId()), std::vector<int>{a});
    EXPECT_EQ(Members(g2->GetGroupId()), std::vector<int>{a});
    std::vector<_GROUPSTATE> states;
    sys.CheckForGrouping(a, Record(g1->GetGroupId()), states);
    EXPECT_EQ(states, (std::vector<_GROUPSTATE>{GROUPSTATE_MEMBER, GROUPSTATE_MEMBER}));
    EXPECT_EQ(Ints(g1->GetGroupId(), 62003, kGain), std::vector<int>{-40}) << "the stored value came along";
    EXPECT_EQ(Ints(a, 100, 11), std::vector<int>{-40});
    EXPECT_EQ(view.GetGroupItemCount(), 2);
    // Again: the shown groups are not made twice.
    EXPECT_EQ(command4(a, 1), 0);
    EXPECT_EQ(sys.GetGroupCount(), 2);

    // Without build the records are forgotten and nothing is written.
    const std::vector<int> tableBefore = Ints(b, 16, 10), slotBefore = Ints(b, 100, 1);
    GroupTableSet read;
    sys.FindDevice(b)->ImportVerifyInfoTable(read);
    EXPECT_TRUE(sys.FindDevice(b)->IsInAnyGroup());
    EXPECT_EQ(command4(b, 0), 0);
    EXPECT_FALSE(sys.FindDevice(b)->IsInAnyGroup());
    EXPECT_EQ(GroupOf(Entry(3, "", 0).id), nullptr);
    EXPECT_EQ(Ints(b, 16, 10), tableBefore);
    EXPECT_EQ(Ints(b, 100, 1), slotBefore);

    EXPECT_EQ(command4(999999, 1), -1);
}

TEST_F(ViewItemsTest, ClearingHandsOverEveryItemAndTheVirtualOnesAlone)
{
    const int v = AddVirtual(114, "V");
    const int r = AddReal(114, 61, "R");
    const int g = MakeGroup("G");
    view.AddDeviceAt(sys.FindDevice(v)->GetInfo(), {});
    view.AddDeviceAt(sys.FindDevice(r)->GetInfo(), {});
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<GUI-Objects><TextCtrl text=\"Stage left\"/><RackCtrl UnitCount=\"3\"/></GUI-Objects>"));
    ASSERT_EQ(view.ParseXML(doc.first_child()), 0);
    EXPECT_EQ(view.ToXml(),
              "<GUI-Objects><TextCtrl text=\"Stage left\"/>\n<RackCtrl UnitCount=\"3\"/></GUI-Objects>")
        << "the free objects of a loaded view are written back as they were";

    std::vector<std::pair<std::vector<int>, bool>> handed;
    auto record = [&](const std::vector<int>& ids, bool flag) { handed.emplace_back(ids, flag); };
    view.RemoveVirtualDeviceObjects(record);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].first, (std::vector<int>{v, g})) << "virtual devices and ids that name no device";
    EXPECT_TRUE(handed[0].second);

    // A device found on the network belongs to the system unplaced: it goes too.
    const int found = AddReal(114, 62, "Found");
    handed.clear();
    view.ClearAll(false, record);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].first, (std::vector<int>{v, r, found, g}));
    EXPECT_FALSE(handed[0].second);
    EXPECT_EQ(view.GetFreeObjectCount(), 0);
    EXPECT_EQ(view.ToXml(), "<GUI-Objects></GUI-Objects>");

    // Through the system, every item goes.
    sys.RemoveItemsFromSystem(handed[0].first, false);
    EXPECT_EQ(view.FindByDevId(v), -1);
    EXPECT_EQ(view.FindByDevId(r), -1);
    EXPECT_EQ(view.FindByDevId(g), -1);
    EXPECT_NE(sys.FindDevice(r), nullptr) << "a real device stays, out of the system";
    EXPECT_FALSE(sys.IsStoredWithSystem(*sys.FindDevice(found)));
    EXPECT_EQ(sys.SaveSystemXML(true).find("DeviceName=\"Found\""), std::string::npos)
        << "a cleared system's file holds none of its devices";
    view.ClearAll(true, record);
    EXPECT_EQ(handed.size(), 1u) << "an empty view hands over nothing";
}

TEST_F(ViewItemsTest, StoringKeepsTheViewRecordOfEveryDevice)
{
    const int placed = AddVirtual(114), loose = AddVirtual(114);
    view.AddDeviceAt(sys.FindDevice(placed)->GetInfo(), {7, 1, 0, 0});
    SetInts(loose, 16, 1, {9, 2, 0, 0});
    EXPECT_EQ(view.GetGuiParams(placed), (std::vector<int>{7, 1, 0, 0}));
    EXPECT_EQ(view.GetGuiParams(loose), (std::vector<int>{9, 2, 0, 0}));
    EXPECT_TRUE(view.GetGuiParams(-1).empty());
    for (int d : {placed, loose})
        sys.FindDevice(d)->PublishStoredParameters();
    EXPECT_EQ(Ints(placed, 16, 1), (std::vector<int>{7, 1, 0, 0}));
    EXPECT_EQ(Ints(loose, 16, 1), (std::vector<int>{9, 2, 0, 0})) << "a device not placed keeps what it holds";
    // Placing again renews the record.
    view.AddDeviceAt(sys.FindDevice(placed)->GetInfo(), {8, 0, 0, 0});
    EXPECT_EQ(view.GetDeviceItemCount(), 1);
    EXPECT_EQ(view.GetGuiParams(placed), (std::vector<int>{8, 0, 0, 0}));
}

TEST_F(ViewItemsTest, ASystemFileKeepsEveryDeviceWithItsAddressSerialParametersAndGroups)
{
    access.debug = true;
    // A device found on the network and never placed, grouped with a placed
    // virtual one; a group without members beside them.
    const int real = AddReal(114, 50, "Found");
    sys.FindDevice(real)->SetSerial(4711);
    const int virt = AddVirtual(114, "Planned");
    view.AddDeviceAt(sys.FindDevice(virt)->GetInfo(), {});
    SetInts(real, 6, 10, {1});
    const int pairId = MakeGroup("Pair");
    ASSERT_EQ(sys.AddDeviceToGroup(real, Record(pairId), 0), 0);
    ASSERT_EQ(sys.AddDeviceToGroup(virt, Record(pairId), 1), 0);
    SetInts(pairId, 62003, kGain, {-90});
    const DUID pairUid = sys.FindGroupHandler(pairId)->GetUid();
    const int lone = MakeGroup("Lone");
    ASSERT_GT(lone, 0);

    for (int d : {real, virt})
        sys.FindDevice(d)->PublishStoredParameters();
    const std::string text = sys.SaveSystemXML(true);
    EXPECT_NE(text.find("DeviceName=\"Found\"><conninfo text=\"ETHER:127.0.0.50\" serial=\"4711\"/>"),
              std::string::npos);
    EXPECT_EQ(text.find("DeviceName=\"Planned\"><conninfo"), std::string::npos) << "nothing to say for it";

    ASSERT_EQ(sys.LoadSystemText(text, true), 0);
    pump.RunPending();
    // The real device stays out of the system; the file's two come back virtual.
    ASSERT_EQ(sys.GetDeviceCount(), 3);
    EXPECT_EQ(sys.FindDevice(virt), nullptr);
    const CDeviceHandler& found = sys.GetDevice(1);
    const CDeviceHandler& planned = sys.GetDevice(2);
    EXPECT_FALSE(found.IsRealDevice());
    EXPECT_EQ(found.GetInfo().UserName, "Found");
    EXPECT_EQ(found.GetInfo().Type, 114);
    EXPECT_EQ(found.GetInfo().Con.GetText(), "ETHER:127.0.0.50");
    EXPECT_EQ(found.GetInfo().Serial, 4711);
    EXPECT_EQ(planned.GetInfo().Con.kind, ConnString::NOT_SET);
    EXPECT_EQ(planned.GetInfo().Serial, -1);
    EXPECT_EQ(Ints(found.GetDevId(), 6, 10), std::vector<int>{1}) << "its parameters came along";
    // Both groups: the pair from the devices' tables with its value, the lone one from its element.
    ASSERT_EQ(sys.GetGroupCount(), 2);
    CGroupHandler2* pair = GroupOf(pairUid);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(Members(pair->GetGroupId()), (std::vector<int>{found.GetDevId(), planned.GetDevId()}));
    EXPECT_EQ(Ints(pair->GetGroupId(), 62003, kGain), std::vector<int>{-90});
    EXPECT_EQ(Ints(found.GetDevId(), 100, 11), std::vector<int>{-90});
    EXPECT_EQ(view.GetShownDeviceIds(), (std::set<int>{found.GetDevId(), planned.GetDevId()}));

    // The real device stands behind the loaded one: it is not written twice.
    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(sys.SaveSystemXML(true), "DeviceName=\"Found\""), 1u);
    // Merged, the real device takes the loaded one's place in the view and in the file.
    const int loaded = found.GetDevId();
    ASSERT_EQ(sys.MergeDevice(loaded, real), 0);
    EXPECT_GE(view.FindByDevId(real), 0);
    ASSERT_TRUE(WaitUntil([&] { return sys.FindDevice(loaded) == nullptr; }));
    const std::string after = sys.SaveSystemXML(true);
    EXPECT_EQ(count(after, "DeviceName=\"Found\""), 1u);
    EXPECT_EQ(count(after, "DeviceName=\"Planned\""), 1u);
    EXPECT_EQ(Members(pair->GetGroupId()), (std::vector<int>{real, planned.GetDevId()}));
}

TEST_F(ViewItemsTest, TheConnectionOfADeviceElementIsTakenOnlyWhenItReads)
{
    struct Case {
        const char* conninfo;
        std::string text;
        int serial;
    } cases[] = {
        {"<conninfo text=\"ETHER:10.1.2.3\" serial=\"12\"/>", "ETHER:10.1.2.3", 12},
        {"<conninfo text=\"COM:3_12\"/>", "COM:3_12", -1},
        {"<conninfo text=\"ETHER:300.1.2.3\" serial=\"-5\"/>", "Con not set", -1},
        {"<conninfo text=\"ETHER:1.2.3\"/>", "Con not set", -1},
        {"<conninfo text=\"ETHER:1.2.3.4.5\" serial=\"x\"/>", "Con not set", -1},
        {"<conninfo text=\"/etc/passwd\"/>", "Con not set", -1},
        {"", "Con not set", -1},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("<root><devices><device type=\"114\" DeviceTypeName=\"Vorn24-SP\" "
                                             "DeviceName=\"X\">") +
                                 c.conninfo + "<head/></device></devices><groups/></root>\n<GUI-Objects/>";
        ASSERT_EQ(sys.LoadSystemText(text, false), 0) << c.conninfo;
        ASSERT_EQ(sys.GetDeviceCount(), 1) << c.conninfo;
        EXPECT_EQ(sys.GetDevice(0).GetInfo().Con.GetText(), c.text) << c.conninfo;
        EXPECT_EQ(sys.GetDevice(0).GetInfo().Serial, c.serial) << c.conninfo;
    }
}

TEST_F(ViewItemsTest, ALoadedSystemHasNoSpeakerChangesToOffer)
{
    AddTemplate(120);
    access.debug = true;
    const int d = AddVirtual(120, "Speakers");
    ASSERT_GT(d, 0);
    view.AddDeviceAt(sys.FindDevice(d)->GetInfo(), {});
    ASSERT_EQ(sys.LoadSystemText(sys.SaveSystemXML(true), true), 0);
    pump.RunPending();
    ASSERT_EQ(sys.GetDeviceCount(), 1);
    const CDeviceHandler& loaded = sys.GetDevice(0);
    ASSERT_TRUE(loaded.HasSpeakerSupport());
    EXPECT_FALSE(sys.HasSpeakerChanges(loaded.GetDevId()))
        << "the limiter values its levels gave on loading are no change of the user's";
}

TEST_F(ViewItemsTest, AMergedDeviceTakesOverTheItemOfTheVirtualOneUnlessItIsShownItself)
{
    const int v = AddVirtual(114, "V");
    const int r = AddReal(114, 61, "R");
    view.AddDeviceAt(sys.FindDevice(v)->GetInfo(), {7, 1, 0, 0});
    static_cast<HandlerHost&>(sys).ChangeDevId(v, r);
    EXPECT_EQ(view.FindByDevId(v), -1);
    EXPECT_EQ(view.FindByDevId(r), 0);
    EXPECT_EQ(view.GetGuiParams(r), (std::vector<int>{7, 1, 0, 0})) << "in the virtual one's place";
    // Unknown ids change nothing.
    EXPECT_EQ(view.ChangeDevId(12345, 1), -1);
    EXPECT_EQ(view.GetDeviceItemCount(), 1);

    // A device shown already keeps its own item; the other goes with its device.
    const int v2 = AddVirtual(114, "V2");
    view.AddDeviceAt(sys.FindDevice(v2)->GetInfo(), {9, 0, 0, 0});
    static_cast<HandlerHost&>(sys).ChangeDevId(v2, r);
    EXPECT_EQ(view.FindByDevId(v2), 1);
    EXPECT_EQ(view.GetGuiParams(r), (std::vector<int>{7, 1, 0, 0}));
}
