// The group handler: its group objects fanned out to the member devices,
// membership through the members' group slots, its name, its system-file
// element and its removal from the dispatcher.

#include "devices/ComClassLink.h"
#include "devices/GuiLocalLoop.h"
#include "devices/HandlerFactory.h"
#include "NullHandlerHost.h"
#include "devices/HandlerHost.h"
#include "foundation/IOCPPool.h"
#include "foundation/Log.h"
#include "foundation/ManualGuiPump.h"
#include "TestGuiPump.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"
#include "model/ObjectXml.h"
#include "model/ValueConversions.h"
#include "system/CDefaultGroupHandler2.h"
#include "system/SystemIds.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace {

uint32_t Key(int cls, int obj)
{
    return ObjectKey::Make(static_cast<uint16_t>(cls), static_cast<uint16_t>(obj));
}

const DeviceObjectMap& Lists(const char* file)
{
    static std::map<std::string, DeviceObjectMap> cache;
    auto it = cache.find(file);
    if (it == cache.end()) {
        std::ifstream in(std::string(VELTANO_DATA_DIR) + "/" + file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        DeviceObjectMap m;
        ParseObjectListFile(m, s.str(), 0xFFFFFFFFu, nullptr, true);
        it = cache.emplace(file, std::move(m)).first;
    }
    return it->second;
}

std::unique_ptr<ObjectList> ListOf(const char* file, int type)
{
    const ObjectList* l = Lists(file).Find(static_cast<uint32_t>(type));
    return l ? std::make_unique<ObjectList>(*l) : std::make_unique<ObjectList>();
}

// The handlers' program: shows nothing; links never connect.
class QuietHost : public NullHandlerHost {
public:
    explicit QuietHost(IOCPPool& pool) : pool_(pool) {}
    std::unique_ptr<DeviceLink> CreateLink() override { return std::make_unique<ComClassLink>(pool_); }

private:
    IOCPPool& pool_;
};

struct FakeDiagram : GroupBandDiagram {
    std::set<int> bands;
    std::vector<std::pair<int, int>> added; // band, draggable
    bool HasBand(int b) const override { return bands.count(b) != 0; }
    void AddBand(int b, int mode) override
    {
        added.emplace_back(b, mode);
        bands.insert(b);
    }
    void RemoveBand(int b) override { bands.erase(b); }
};

struct FakeScreen : GroupScreen {
    FakeDiagram iir, other;
    std::vector<GroupBandDiagram*> GetIIRDiagrams(int cls) override
    {
        return cls == 62010 ? std::vector<GroupBandDiagram*>{&iir} : std::vector<GroupBandDiagram*>{&other};
    }
};

struct Call {
    int devId, kind, band, value;
    bool operator==(const Call&) const = default;
};

// The main window as the group handler sees it; a value is also written into
// the member, as the main window does.
struct FakeMain : GroupHandlerHost {
    std::map<int, CDeviceHandler*> devices;
    std::vector<Call> calls;
    std::vector<std::pair<int, std::vector<int>>> entries;
    std::vector<std::string> events;
    FakeScreen* screen = nullptr;
    std::string controlXml;
    std::vector<std::string> controls;

    CDeviceHandler* FindDevice(int devId) override
    {
        auto it = devices.find(devId);
        return it == devices.end() ? nullptr : it->second;
    }
    int Group_SetValue(int devId, const DUID& id, int kind, int band, int value) override
    {
        calls.push_back({devId, kind, band, value});
        CDeviceHandler* h = FindDevice(devId);
        return h ? h->SetGroupValue(id, kind, band, value) : -1;
    }
    int Group_SetValue(int devId, const DUID& id, const std::vector<int>& entry) override
    {
        entries.emplace_back(devId, entry);
        CDeviceHandler* h = FindDevice(devId);
        return h ? h->SetGroupEntry(id, entry) : -1;
    }
    void RenameGroupTab(int g, const std::string& name) override
    {
        events.push_back("rename " + std::to_string(g) + " " + name);
    }
    void RemoveGroupTab(int g) override { events.push_back("tab " + std::to_string(g)); }
    void RemoveGroupScreen(int g) override { events.push_back("screen " + std::to_string(g)); }
    GroupScreen* FindGroupScreen(int) override { return screen; }
    std::string FindGroupByUid(const DUID&) override { return controlXml; }
    void CreateGroupControl(const GroupInfo& info, const pugi::xml_node* element) override
    {
        controls.push_back(info.UserName + (element ? " " + std::string(element->name()) : " -"));
    }
};

// The low byte of a flag word: the bits a control reads to switch and hide itself.
constexpr uint32_t kControlBits = 0xFF;

// Records the flags of the group objects' changes it follows.
struct Recorder : CDispatchObject0, CDispatchObject<int> {
    Recorder() : CDispatchObject<int>(this) {}
    ~Recorder() override { StopDispatch(); }
    void OnDispatch(uint32_t, ObjectT<int>& o, uint32_t flags) override
    {
        std::lock_guard<std::mutex> g(lock);
        seen.emplace_back(o.sid, flags & kControlBits);
    }
    std::mutex lock;
    std::vector<std::pair<int, uint32_t>> seen;
};

struct Logs {
    Logs()
    {
        old = LogLevel.load();
        LogLevel = LOG_DEBUG;
        SetLogSink([this](std::string_view l) {
            std::lock_guard<std::mutex> g(lock);
            lines.emplace_back(l);
        });
    }
    ~Logs()
    {
        SetLogSink(nullptr);
        LogLevel = old;
    }
    bool Has(const std::string& t)
    {
        std::lock_guard<std::mutex> g(lock);
        for (auto& l : lines)
            if (l.find(t) != std::string::npos)
                return true;
        return false;
    }
    int old;
    std::mutex lock;
    std::vector<std::string> lines;
};

class GroupHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetGuiLocalLoop([this](int ms) { pump.WaitAndRun(ms); });
    }
    void TearDown() override
    {
        group.reset();
        handlers.clear();
        SetGuiLocalLoop(nullptr);
    }

    CDefaultGroupHandler2& MakeGroup(const std::string& name = "Front")
    {
        GroupInfo info;
        info.Type = 1102;
        info.groupid = CGroupHandler2::NewGroupId();
        info.TypeName = "Group1CH";
        info.UserName = name;
        dispatcher.SetObjectList(static_cast<uint32_t>(info.groupid), ListOf("groupobj.xml", 1102));
        group = std::make_unique<CDefaultGroupHandler2>(info, &dispatcher, &main);
        return *group;
    }
    // A virtual two-input module.
    CDeviceHandler& AddDevice()
    {
        const int devId = NewSystemId();
        dispatcher.SetObjectList(static_cast<uint32_t>(devId), ListOf("Veltano_NoDante.xml", 114));
        DeviceInfo info;
        info.DevId = devId;
        info.Type = 114;
        info.DevName = "Vorn24";
        handlers.push_back(HandlerFactory::Create(info, &dispatcher, &host));
        CDeviceHandler& h = *handlers.back();
        h.RefreshChannelNames(0);
        main.devices[devId] = &h;
        return h;
    }
    _GroupInfoGui Record(uint32_t mode = 0x2871) const
    {
        _GroupInfoGui r;
        r.TypeName = "Group1CH";
        r.Name = group->GetInfo().UserName;
        r.Mode = mode;
        r.uid = group->GetUid();
        return r;
    }
    void SetGroup(int cls, int obj, std::vector<int> v)
    {
        const uint32_t k = Key(cls, obj);
        dispatcher.SetValue<int>(static_cast<uint32_t>(group->GetGroupId()), &k, v, 0, nullptr);
    }

    TestGuiPump pump;
    IOCPPool pool{2};
    CDispatchBase dispatcher;
    QuietHost host{pool};
    FakeMain main;
    std::vector<std::unique_ptr<CDeviceHandler>> handlers;
    std::unique_ptr<CDefaultGroupHandler2> group;
};

TEST_F(GroupHandlerTest, ANewGroupGetsAnIdOfItsOwnAndTheCounterSharedWithDevices)
{
    CDefaultGroupHandler2& g = MakeGroup();
    EXPECT_TRUE(g.GetUid().IsValid());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&g.GetUid().bytes[4]), 4), "G1CH");
    EXPECT_GT(g.GetGroupId(), 0);
    const int next = NewSystemId();
    EXPECT_GT(next, g.GetGroupId());
    // A description that carries a valid id keeps it.
    GroupInfo info = g.GetInfo();
    info.groupid = CGroupHandler2::NewGroupId();
    CDefaultGroupHandler2 copy(info, &dispatcher, &main);
    EXPECT_EQ(copy.GetUid(), g.GetUid());
}

TEST_F(GroupHandlerTest, GroupObjectsFanOutToEveryMember)
{
    CDefaultGroupHandler2& g = MakeGroup();
    std::vector<int> members;
    for (int i = 0; i < 3; ++i) {
        CDeviceHandler& d = AddDevice();
        ASSERT_EQ(g.Group_AddDevice(d.GetDevId(), Record(), 0), 0);
        members.push_back(d.GetDevId());
    }
    std::vector<int> listed;
    EXPECT_EQ(g.GetMembers(listed), 3);
    EXPECT_EQ(listed, members);

    struct Case {
        int cls, obj, value, kind, band;
    };
    const Case cases[] = {
        {62003, 10, -60, 1, 0},  {62003, 11, 1, 2, 0},   {62003, 12, 960, 3, 0}, {62010, 30, 2, 5, 5},
        {62010, 35, 2500, 8, 6}, {62010, 40, -30, 6, 7}, {62010, 45, 700, 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cls) + "," + std::to_string(c.obj));
        main.calls.clear();
        SetGroup(c.cls, c.obj, {c.value});
        std::vector<Call> expected;
        for (int m : members)
            expected.push_back({m, c.kind, c.band, c.value});
        EXPECT_EQ(main.calls, expected);
    }
    // The values are in the members' slots: group 1's first slot on channel 0.
    CDeviceHandler& first = *main.devices[members[0]];
    int v = 0;
    ASSERT_EQ(first.GetObjectValueI32(100, 31, v), 0);
    EXPECT_EQ(v, 960);
    ASSERT_EQ(first.GetObjectValueI32(50, 35, v), 0);
    EXPECT_EQ(v, 2500);

    // Object 1 goes as it is to each member's (7, 10); objects below 1000 and other objects nothing.
    main.calls.clear();
    SetGroup(62003, 1, {3});
    ASSERT_EQ(first.GetObjectValueI32(7, 10, v), 0);
    EXPECT_EQ(v, 3);
    ObjectT<int> low;
    low.id = 7;
    low.sid = 10;
    low.data = {1};
    EXPECT_EQ(g.OnIntValue(static_cast<uint32_t>(g.GetGroupId()), low, 0), 0);
    SetGroup(62010, 11, {1});
    EXPECT_EQ(main.calls.size(), 3u);
    EXPECT_EQ(main.calls[0].kind, 8);
    EXPECT_EQ(main.calls[0].band, 0);

    // A table entry for the members' tables, whole.
    GroupTableEntry e;
    e.id = g.GetUid();
    e.name = "Front";
    e.mask = 1;
    e.SetFormat(1, 5);
    SetGroup(62003, 14, e.ToTable());
    ASSERT_EQ(main.entries.size(), 3u);
    EXPECT_EQ(main.entries[2].second, e.ToTable());
    std::vector<int> stored;
    ASSERT_EQ(first.GetObjectValues(16, 10, stored), 0);
    EXPECT_EQ(stored, e.ToTable());

    // With members too, the bands they carry are shown.
    FakeScreen screen;
    main.screen = &screen;
    ObjectT<int> show;
    show.id = 62003;
    show.sid = 6;
    show.data = {1};
    EXPECT_EQ(g.OnIntValue(static_cast<uint32_t>(g.GetGroupId()), show, 0), 0);
    EXPECT_EQ(screen.iir.bands, (std::set<int>{5, 6, 7, 8, 9}));

    // Float changes are logged, never shown in a box from the notification.
    Logs logs;
    ObjectT<float> f;
    f.id = 62003;
    f.sid = 99;
    EXPECT_EQ(g.OnFloatValue(0, f, 0), 0);
    EXPECT_TRUE(logs.Has("float:OBJ(62003,99)"));
}

TEST_F(GroupHandlerTest, AddingAndRemovingMembersGivesTheirCodes)
{
    CDefaultGroupHandler2& g = MakeGroup();
    CDeviceHandler& d = AddDevice();
    const int id = d.GetDevId();
    SetGroup(62010, 31, {0});
    SetGroup(62010, 33, {0});
    SetGroup(62003, 10, {-40});

    EXPECT_EQ(g.Group_AddDevice(9999, Record(), 0), -1);
    EXPECT_EQ(g.Group_AddDevice(id, Record(0x2861), 0), -2);
    EXPECT_EQ(g.Group_AddDevice(id, Record(), 5), -10);
    main.calls.clear();
    EXPECT_EQ(g.Group_AddDevice(id, Record(), 1), 0);
    // The new member is brought up to the group: zero frequency and quality go as 1000.
    const std::vector<Call> sync = main.calls;
    ASSERT_EQ(sync.size(), 3u + 20u);
    EXPECT_EQ(sync[0], (Call{id, 1, 0, -40}));
    EXPECT_EQ(sync[4], (Call{id, 8, 5, 1000}));
    EXPECT_EQ(sync[6], (Call{id, 7, 5, 1000}));
    int v = 0;
    ASSERT_EQ(d.GetObjectValueI32(101, 11, v), 0);
    EXPECT_EQ(v, -40);
    main.calls.clear();
    EXPECT_EQ(g.Group_AddDevice(id, Record(), 1), 1) << "the channel holds the group";
    EXPECT_EQ(main.calls.size(), 23u) << "and is brought up to it again";
    std::vector<int> members;
    EXPECT_EQ(g.GetMembers(members), 1);

    // Channel 0 full: no free slot.
    for (int k = 0; k < 5; ++k) {
        DUID other;
        other.SetWord(0, 0x700 + k);
        ASSERT_EQ(d.GAddAndSubscribe(other, "x", 1, 0x0871), 0);
    }
    EXPECT_EQ(g.Group_AddDevice(id, Record(), 0), -4);

    // A join the device refuses (six bands, five left on channel 1 after
    // another group took five) is no membership.
    CDeviceHandler& d2 = AddDevice();
    DUID taken;
    taken.SetWord(0, 0x7AA);
    ASSERT_EQ(d2.GAddAndSubscribe(taken, "t", 2, 0x2871), 0);
    EXPECT_EQ(g.Group_AddDevice(d2.GetDevId(), Record(0x3071), 1), -2);
    EXPECT_EQ(g.GetMembers(members), 1);

    Logs logs;
    EXPECT_EQ(g.Group_RemoveDevice(9999, Record(), 1), -1);
    EXPECT_EQ(g.Group_RemoveDevice(id, Record(0x2874), 1), -2);
    EXPECT_EQ(g.Group_RemoveDevice(id, Record(), 0), -3);
    EXPECT_EQ(g.Group_RemoveDevice(id, Record(), 1), 0);
    EXPECT_EQ(g.GetMembers(members), 0);
    EXPECT_EQ(d.FindGroup(g.GetUid()), -2);
    ASSERT_EQ(d.GetObjectValueI32(101, 11, v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(logs.Has("bereits ausgetragen"));
    // Removed from the list by other means first: the removal says so.
    ASSERT_EQ(g.Group_AddDevice(id, Record(), 1), 0);
    g.ClearDevices({id});
    EXPECT_EQ(g.Group_RemoveDevice(id, Record(), 1), 0);
    EXPECT_TRUE(logs.Has("CGroupHandler2::Group_RemoveDevice: ERROR Device bereits ausgetragen"));
    EXPECT_TRUE(logs.Has("CGroupHandler2::ClearDevices:"));
}

TEST_F(GroupHandlerTest, MembersFollowMergesAndLeaveOnClearing)
{
    CDefaultGroupHandler2& g = MakeGroup();
    CDeviceHandler& a = AddDevice();
    CDeviceHandler& b = AddDevice();
    ASSERT_EQ(g.Group_AddDevice(a.GetDevId(), Record(), 0), 0);
    ASSERT_EQ(g.Group_AddDevice(b.GetDevId(), Record(), 1), 0);
    Logs logs;
    g.ChangeDevId(a.GetDevId(), 5000);
    g.ChangeDevId(4242, 6000);
    std::vector<int> m;
    g.GetMembers(m);
    EXPECT_EQ(m, (std::vector<int>{5000, b.GetDevId()}));
    EXPECT_TRUE(logs.Has("CGroupHandler2::ChangeDevId: #############"));
    g.ChangeDevId(5000, a.GetDevId());

    EXPECT_EQ(g.ClearMembers(false), 0);
    EXPECT_EQ(g.GetMembers(m), 0);
    EXPECT_EQ(b.FindGroup(g.GetUid()), 0) << "without leave the devices keep the group";
    ASSERT_EQ(g.Group_AddDevice(b.GetDevId(), Record(), 1), 1);
    ASSERT_EQ(g.Group_AddDevice(a.GetDevId(), Record(), 0), 1);
    EXPECT_EQ(g.ClearMembers(true), 0);
    EXPECT_EQ(a.FindGroup(g.GetUid()), -2);
    EXPECT_EQ(b.FindGroup(g.GetUid()), -2);
    int v = 0;
    ASSERT_EQ(b.GetObjectValueI32(101, 1, v), 0);
    EXPECT_EQ(v, -1);

    // UpdateGroup writes the member's own objects only, without fanning out.
    main.calls.clear();
    g.UpdateGroup(a.GetDevId());
    EXPECT_TRUE(main.calls.empty());
    EXPECT_TRUE(logs.Has("CDefaultGroupHandler::UpdateGroup: [" + std::to_string(g.GetGroupId()) +
                         " ] GroupId=" + std::to_string(a.GetDevId())));
}

TEST_F(GroupHandlerTest, NamesReachTheGroupObjectsTheTabAndEveryMember)
{
    CDefaultGroupHandler2& g = MakeGroup();
    CDeviceHandler& d = AddDevice();
    ASSERT_EQ(g.Group_AddDevice(d.GetDevId(), Record(), 0), 0);
    g.SetName("Balcony Left");
    EXPECT_EQ(g.GetInfo().UserName, "Balcony Left");
    EXPECT_EQ(main.events, std::vector<std::string>{"rename " + std::to_string(g.GetGroupId()) + " Balcony Left"});
    const uint32_t gid = static_cast<uint32_t>(g.GetGroupId());
    for (auto [cls, obj] : std::vector<std::pair<int, int>>{{62003, 2}, {61032, 10}, {61032, 13}}) {
        std::vector<char> text;
        ASSERT_TRUE(dispatcher.GetValues<char>(gid, Key(cls, obj), text)) << cls << "," << obj;
        EXPECT_EQ(std::string(text.data(), strnlen(text.data(), text.size())), "Balcony Left");
    }
    EXPECT_EQ(d.GetGroupInfos()[0].name, "Balcony Left");
}

TEST_F(GroupHandlerTest, BandsAreShownThroughTheirFlagsAndTheScreensDiagrams)
{
    CDefaultGroupHandler2& g = MakeGroup();
    const uint32_t gid = static_cast<uint32_t>(g.GetGroupId());
    Recorder rec;
    rec.SetDispatcher(&dispatcher);
    for (int obj = 30; obj <= 33; ++obj)
        rec.Subscribe(gid, 62010, static_cast<uint16_t>(obj));
    EXPECT_EQ(g.ShowBand(g.GetGroupId(), 62010, 5, true), -1) << "no screen";

    FakeScreen screen;
    main.screen = &screen;
    SetGroup(62003, 6, {0});
    EXPECT_EQ(screen.iir.bands, (std::set<int>{5, 6, 7, 8, 9}));
    EXPECT_TRUE(screen.other.bands.empty());
    EXPECT_EQ(rec.seen, (std::vector<std::pair<int, uint32_t>>{
                            {30, DF_ENABLE}, {31, DF_ENABLE}, {32, DF_ENABLE}, {33, DF_ENABLE}}));
    rec.seen.clear();
    EXPECT_EQ(g.ShowBand(g.GetGroupId(), 62010, 5, false), 0);
    EXPECT_EQ(
        rec.seen,
        (std::vector<std::pair<int, uint32_t>>{
            {30, DF_DISABLE | DF_BAND_HIDDEN}, {31, DF_DISABLE | DF_BAND_HIDDEN}, {32, DF_DISABLE}, {33, DF_DISABLE}}));
    EXPECT_EQ(screen.iir.bands, (std::set<int>{6, 7, 8, 9}));

    // Switching a band on marks it shown and adds it, draggable, once only.
    rec.seen.clear();
    screen.iir.added.clear();
    EXPECT_EQ(g.SwitchBand(g.GetGroupId(), 62010, 5, true), 0);
    EXPECT_EQ(g.SwitchBand(g.GetGroupId(), 62010, 5, true), 0);
    EXPECT_EQ(rec.seen, (std::vector<std::pair<int, uint32_t>>{{30, DF_ENABLE},
                                                               {31, DF_ENABLE},
                                                               {32, DF_ENABLE},
                                                               {33, DF_ENABLE},
                                                               {30, DF_ENABLE},
                                                               {31, DF_ENABLE},
                                                               {32, DF_ENABLE},
                                                               {33, DF_ENABLE}}));
    EXPECT_EQ(screen.iir.added, (std::vector<std::pair<int, int>>{{5, 1}}));
    EXPECT_EQ(screen.iir.bands, (std::set<int>{5, 6, 7, 8, 9}));
    // Only the diagrams bound to the class follow; a key without a screen is refused.
    EXPECT_EQ(g.SwitchBand(g.GetGroupId(), 62011, 2, true), 0);
    EXPECT_EQ(screen.other.bands, (std::set<int>{2}));
    EXPECT_EQ(g.SwitchBand(g.GetGroupId(), 62011, 2, false), 0);
    EXPECT_TRUE(screen.other.bands.empty());
    EXPECT_EQ(screen.iir.bands, (std::set<int>{5, 6, 7, 8, 9}));
    main.screen = nullptr;
    EXPECT_EQ(g.SwitchBand(g.GetGroupId(), 62010, 6, false), -1);
}

TEST_F(GroupHandlerTest, DumpExportAndParse)
{
    CDefaultGroupHandler2& g = MakeGroup("Delay <1>");
    const std::string line(42, '=');
    EXPECT_EQ(g.Dump(), line + "\nClass CGroupHandler\nTypeName: Group1CH\nUserName: Delay <1>\nType: 1102\ngroupid: " +
                            std::to_string(g.GetGroupId()) + "\nActGroupid: 0\n" + line + "\n");

    GroupInfo none;
    none.groupid = 0;
    CDefaultGroupHandler2 zero(none, &dispatcher, &main);
    EXPECT_EQ(zero.ExportXML(), "");

    SetGroup(62003, 10, {-60});
    SetGroup(62010, 35, {2500});
    main.controlXml = "<GroupCtrl x=\"1\"/>";
    const std::string xml = g.ExportXML();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
    pugi::xml_node el = doc.child("group");
    EXPECT_STREQ(el.attribute("type").value(), "1102");
    EXPECT_STREQ(el.attribute("name").value(), "Delay <1>");
    EXPECT_STREQ(el.attribute("GroupTypeName").value(), "Group1CH");
    std::vector<std::string> order;
    for (auto c : el.children())
        order.push_back(c.name());
    EXPECT_EQ(order, (std::vector<std::string>{"head", "slots", "gui"}));

    // Into another group: the values come back and the control is built from the element.
    GroupInfo info;
    info.Type = 1102;
    info.groupid = CGroupHandler2::NewGroupId();
    dispatcher.SetObjectList(static_cast<uint32_t>(info.groupid), ListOf("groupobj.xml", 1102));
    CDefaultGroupHandler2 other(info, &dispatcher, &main);
    main.calls.clear();
    ASSERT_EQ(other.ParseXML(el), 0);
    int v = 0;
    ASSERT_EQ(other.GetGroupIntValue(info.groupid, 62003, 10, v), 0);
    EXPECT_EQ(v, -60);
    ASSERT_EQ(other.GetGroupIntValue(info.groupid, 62010, 35, v), 0);
    EXPECT_EQ(v, 2500);
    EXPECT_EQ(other.GetGroupIntValue(info.groupid, 62003, 2, v), -1) << "not an int object";
    EXPECT_EQ(other.GetGroupIntValue(info.groupid, 1, 1, v), -1);
    EXPECT_EQ(other.GetInfo().UserName, "Delay <1>");
    EXPECT_EQ(main.controls, std::vector<std::string>{"Delay <1> GroupCtrl"});

    // Without a control element the control is made from the description;
    // with neither list nor control, none is made. Unknown tags are logged.
    Logs logs;
    struct Case {
        const char* xml;
        std::vector<std::string> controls;
        int result;
    };
    const Case cases[] = {
        {"<group type=\"1102\" name=\"A\"><head><objectlist/><bogus/></head><gui/></group>", {"A -"}, 0},
        {"<group type=\"1102\" name=\"B\"><conninfo/><head/><gui/><extra/></group>", {}, 0},
        {"<group type=\"1102\" name=\"C\"><head><objectlist><body><object id=\"62003\" sid=\"10\" "
         "dtype=\"nope\"/></body></objectlist>"
         "</head></group>",
         {},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        main.controls.clear();
        pugi::xml_document d;
        ASSERT_TRUE(d.load_string(c.xml));
        EXPECT_EQ(other.ParseXML(d.child("group")), c.result);
        EXPECT_EQ(main.controls, c.controls);
    }
    EXPECT_TRUE(logs.Has("CGroupHandler::skipping unknown tag 'bogus'"));
    EXPECT_TRUE(logs.Has("CGroupHandler::skipping unknown tag 'extra'"));
    EXPECT_TRUE(logs.Has("Could not parse device preset"));
    ASSERT_EQ(other.GetGroupIntValue(info.groupid, 62003, 10, v), 0);
    EXPECT_EQ(v, -60) << "a broken list changes nothing";
}

TEST_F(GroupHandlerTest, RemovingTheGroupLeavesNothingInTheDispatcher)
{
    CDefaultGroupHandler2& g = MakeGroup();
    CDeviceHandler& d = AddDevice();
    ASSERT_EQ(g.Group_AddDevice(d.GetDevId(), Record(), 0), 0);
    const uint32_t gid = static_cast<uint32_t>(g.GetGroupId());
    ASSERT_NE(dispatcher.GetObjectList(gid), nullptr);
    g.GUI_RemoveGroup();
    EXPECT_EQ(dispatcher.GetObjectList(gid), nullptr);
    EXPECT_TRUE(g.GetSubscriptions().empty());
    EXPECT_EQ(dispatcher.GetObjectSubscribers(gid, ObjectKey::WILDCARD), nullptr);
    EXPECT_EQ(main.events, (std::vector<std::string>{"tab " + std::to_string(gid), "screen " + std::to_string(gid)}));
    main.calls.clear();
    SetGroup(62003, 10, {5});
    EXPECT_TRUE(main.calls.empty());
    group.reset();
    EXPECT_EQ(main.events.size(), 2u) << "the destructor does not remove twice";
}

} // namespace
