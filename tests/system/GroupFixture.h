#pragma once
// A device system with the group types' templates, a group list, a group
// screen source and a device view editor that, like the real one, hands the
// group controls it adds back to the system as add-list entries.

#include "SystemFixture.h"
#include "TestGuiPump.h"
#include "devices/GroupTableEntry.h"
#include "devices/GuiLocalLoop.h"
#include "devices/GroupTable.h"
#include "model/ValueConversions.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// A system file's text with the "uid" of each group's list head (the id of
// the group that wrote it, which every load renews) replaced by "#", so two
// stores of one system compare equal; the ids taken out, in file order.
inline std::string GroupHeadIdsOut(std::string file, std::vector<int>* ids = nullptr)
{
    for (std::size_t at = file.find("<group "); at != std::string::npos; at = file.find("<group ", at + 1)) {
        const std::size_t end = file.find("</group>", at);
        const std::size_t head = file.find("</head>", at);
        const std::size_t uid = file.find("<uid>", at);
        if (end == std::string::npos || uid == std::string::npos || uid > std::min(head, end))
            continue;
        const std::size_t from = uid + 5, to = file.find("</uid>", from);
        if (to == std::string::npos)
            continue;
        if (ids)
            ids->push_back(std::atoi(file.substr(from, to - from).c_str()));
        file.replace(from, to - from, "#");
    }
    return file;
}

struct FakeGroupTabs : GroupTabs {
    std::vector<std::pair<int, std::string>> tabs;
    int current = -1;
    int Index(int key) const
    {
        for (size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i].first == key)
                return static_cast<int>(i);
        return -1;
    }
    std::string Label(int key) const { return Index(key) >= 0 ? tabs[static_cast<size_t>(Index(key))].second : "?"; }
    void InitGroupTabs() override
    {
        tabs.emplace_back(0, " ");
        current = 0;
    }
    void AddGroupTab(int key, const std::string& label) override { tabs.emplace_back(key, label); }
    void SetGroupTabLabel(int key, const std::string& label) override
    {
        if (Index(key) >= 0)
            tabs[static_cast<size_t>(Index(key))].second = label;
    }
    void RemoveGroupTab(int key) override
    {
        if (Index(key) >= 0)
            tabs.erase(tabs.begin() + Index(key));
    }
    int GetCurrentGroupTab() const override { return current; }
    void SetCurrentGroupTab(int key) override
    {
        if (Index(key) >= 0)
            current = key;
    }
};

struct FakeGroupScreens : FakeScreens {
    bool hasGroupTemplates = true;
    std::vector<int> groupBuilt;
    bool BuildGroupScreen(int groupid, const std::string&, int) override
    {
        groupBuilt.push_back(groupid);
        return hasGroupTemplates;
    }
};

// The editor: places devices, and adds a group control by handing an entry
// back to the system, which creates the group and returns its id.
struct FakeEditor : FakeViewItems {
    DeviceSystem* sys = nullptr;
    std::vector<std::pair<int, std::vector<int>>> placed;
    std::vector<GroupTableEntry> groupControls;
    std::vector<NewBar_Group> entries;
    std::vector<int> removedIds;
    void AddDeviceAt(const DeviceInfo& info, const std::vector<int>& gui) override
    {
        placed.emplace_back(info.DevId, gui);
        items.insert(info.DevId);
    }
    void AddGroupControl(const GroupTableEntry& e) override
    {
        groupControls.push_back(e);
        NewBar_Group entry;
        entry.typeId = 1103;
        entry.typeName = "Group1CH";
        entry.name = e.name;
        for (int i = 0; i < 4; ++i)
            entry.uid[static_cast<size_t>(i)] = e.id.Word(i);
        if (sys)
            sys->AddNewBarEntry(entry);
        entries.push_back(entry);
        items.insert(entry.devId);
    }
    void RemoveDevId(int devId) override
    {
        removedIds.push_back(devId);
        FakeViewItems::RemoveDevId(devId);
    }
};

// A group control of the device view, as far as a device's group table entry
// takes its view parameters and values from it; listed in the process-wide
// registry while it lives.
class ViewGroupValues : public GroupTableObject {
public:
    ViewGroupValues(const DUID& uid, int gain, int mute, std::uint32_t delay)
        : V0(GroupTableEntry::PackV0(mute, delay)), V1(GroupTableEntry::PackV1(gain))
    {
        _GroupInfoGui r;
        r.uid = uid;
        GetGroupRegistry().Add(this, r);
    }
    ~ViewGroupValues() override { GetGroupRegistry().Remove(this); }
    ViewGroupValues(const ViewGroupValues&) = delete;
    ViewGroupValues& operator=(const ViewGroupValues&) = delete;
    std::vector<int> GetGuiParams() override { return {0x00C80064, 2, 0, 0}; }
    void GetValues(std::uint32_t& w0, std::uint32_t& w1, std::uint32_t*, int) override
    {
        w0 = V0;
        w1 = V1;
    }
    const std::uint32_t V0, V1;
};

// The system with what the main window adds around it recorded.
class GroupTestSystem : public TestSystem {
public:
    mutable int liveAsks = 0;
    std::function<void()> inTick;
    std::vector<std::string> progress;
    std::vector<std::string> status;
    // Families ask this once per live-data tick of theirs.
    bool IsLibraryUpdateRunning() const override
    {
        ++liveAsks;
        if (inTick)
            inTick();
        return false;
    }
    void StepProgress(const std::string& text) override { progress.push_back(text); }
    void ShowProgress(int total, const std::string& text) override
    {
        progress.push_back("show " + std::to_string(total) + " " + text);
    }
    void CloseProgress() override { progress.push_back("close"); }
    void SetStatus(const std::string& text, int ms, std::uint32_t) override
    {
        status.push_back(text + "/" + std::to_string(ms));
    }
};

inline std::uint32_t GKey(int cls, int obj)
{
    return ObjectKey::Make(static_cast<uint16_t>(cls), static_cast<uint16_t>(obj));
}

class GroupSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetGuiLocalLoop([this](int ms) { pump.WaitAndRun(ms); });
        screens.registry = &registry;
        editor.sys = &sys;
        sys.SetIOCPPool(&pool);
        sys.SetValueRegistry(&registry);
        sys.SetAccessLevels(&access);
        sys.SetProductTable(&products);
        sys.SetScreenMap(&screens);
        sys.SetPanes(&panes);
        sys.SetViewItems(&editor);
        sys.SetGroupTabs(&tabs);
        for (int type : {112, 114})
            AddTemplate(type);
        DeviceObjectMap groups;
        ParseObjectListFile(groups, ReadInstalled("groupobj.xml"), 0xFFFFFFFFu, nullptr, true);
        for (int type : {1102, 1103})
            if (const ObjectList* l = groups.Find(static_cast<std::uint32_t>(type)))
                sys.AddGroupTemplate(type, std::make_unique<ObjectList>(*l));
        sys.DeviceInit();
        sys.GroupInit();
    }
    void TearDown() override
    {
        sys.ClearGroups();
        sys.DeleteAllDevices();
        SetGuiLocalLoop(nullptr);
    }

    void AddTemplate(int type)
    {
        const ObjectList* list = TemplateLists().Find(static_cast<std::uint32_t>(type));
        ASSERT_NE(list, nullptr) << type;
        auto lock = sys.GetDispatcher().Lock();
        sys.GetDispatcher().templates.Add(static_cast<std::uint32_t>(type), std::make_unique<ObjectList>(*list));
    }
    int AddVirtual(int type, const std::string& name = "")
    {
        DeviceInfo info;
        info.Type = type;
        info.UserName = name;
        return sys.GUI_AddDevice(info, true) == 0 ? info.DevId : -1;
    }
    int AddReal(int type, int last, const std::string& name = "")
    {
        DeviceInfo info;
        info.Type = type;
        info.UserName = name;
        info.Con.SetEthernet({127, 0, 0, last});
        return sys.GUI_AddDevice(info, false) == 0 ? info.DevId : -1;
    }
    // A group of the type; its id, or the failure code.
    int AddGroup(const std::string& name = "", int type = 1102)
    {
        GroupInfo d;
        d.Type = type;
        d.TypeName = "Group1CH";
        d.UserName = name;
        const int r = sys.GUI_AddGroup(d);
        return r == 0 ? d.groupid : r;
    }
    _GroupInfoGui Record(int groupid) const
    {
        _GroupInfoGui r;
        r.TypeName = "Group1CH";
        r.Mode = 0x2871;
        r.TypeId = 1103;
        if (CGroupHandler2* g = const_cast<GroupTestSystem&>(sys).FindGroupHandler(groupid)) {
            r.uid = g->GetUid();
            r.Name = g->GetInfo().UserName;
        }
        return r;
    }
    std::vector<int> Members(int groupid)
    {
        std::vector<int> m;
        if (CGroupHandler2* g = sys.FindGroupHandler(groupid))
            g->GetMembers(m);
        return m;
    }
    void SetInts(int devId, int cls, int obj, const std::vector<int>& v)
    {
        const std::uint32_t k = GKey(cls, obj);
        sys.GetDispatcher().SetValue<int>(static_cast<std::uint32_t>(devId), &k, v, 0, nullptr);
    }
    std::vector<int> Ints(int devId, int cls, int obj)
    {
        std::vector<int> v;
        sys.GetDispatcher().GetValues<int>(static_cast<std::uint32_t>(devId), GKey(cls, obj), v);
        return v;
    }
    bool HasList(int id) { return sys.GetDispatcher().GetObjectList(static_cast<std::uint32_t>(id)) != nullptr; }

    TestGuiPump pump;
    IOCPPool pool{2};
    ValueRegistry registry;
    FakeAccess access;
    FakeProducts products;
    FakeGroupScreens screens;
    FakePanes panes;
    FakeEditor editor;
    FakeGroupTabs tabs;
    GroupTestSystem sys;
};
