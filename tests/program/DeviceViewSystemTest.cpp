// The system on the device view's sheet in the running program: the view's
// "Import from System" places the system's devices and settles the group
// tables they hold (the user's Yes or No), groups are made from the sheet,
// devices are added and lined up from it, and a system stored with its file
// comes back into a fresh program with every device and group object at its
// place.
#include "ProgramFixture.h"
#include "SheetDriving.h"

#include "devices/CDeviceHandler.h"
#include "deviceview/ui/DGroup.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "system/GroupCommandParam.h"

#include <QMenu>

#include <algorithm>
#include <map>

namespace program {
namespace {

constexpr const char* kGroupTableQuestion =
    "Rebuild groups from device (YES)?. Click (NO) for deleting group parameters on device.";

using sheet::ChooseFromAddMenu;
using sheet::MenuEntry;

// The view's "Import from System", answered by the user as `answer` says
// when the program asks. True when it asked.
bool ImportFromSystem(Orvilla3Test1& editor, bool yes, std::string* asked = nullptr)
{
    BoxAnswer answer(yes);
    QAction* import = editor.ToolbarAction("Import from System");
    if (!import)
        return false;
    import->trigger();
    QCoreApplication::processEvents();
    if (asked)
        *asked = answer.text;
    return answer.answered;
}

std::vector<DCtrl*> Live(const Orvilla3Test1& editor, const std::string& keyword)
{
    std::vector<DCtrl*> out;
    for (const QPointer<DCtrl>& p : editor.objects)
        if (p && (keyword.empty() ? p->GetTypeKeyword() != "GroupCtrl" && p->GetDevId() != -1
                                  : p->GetTypeKeyword() == keyword))
            out.push_back(p);
    return out;
}

// A new group from the sheet's "Add DefaultGroup", named by the user and
// moved to its place; channel 0 of each device joins it. Null on failure.
DGroup* GroupFromSheet(Orvilla3& w, const std::string& name, QPointF at, const std::vector<int>& members)
{
    Orvilla3Test1& editor = *w.GetViewEditor();
    if (!ChooseFromAddMenu(editor, QPoint(0, 0), {"Add Group", "Add DefaultGroup"}))
        return nullptr;
    auto* g = qobject_cast<DGroup*>(editor.objects.back().data());
    if (!g || g->GetDevId() <= 0)
        return nullptr;
    g->SetName(QString::fromStdString(name));
    g->SetPos(at);
    for (int d : members) {
        _GROUP_COMMAND_PARAM p;
        p.id = d;
        p.info = g->Record();
        p.channel = 0;
        p.result = 77;
        w.GetViewEditorCallbacks()->WhenGroupCommand(0, p);
        EXPECT_EQ(p.result, 0) << "device " << d << " did not join " << name;
    }
    return g;
}

std::vector<int> MembersOf(Orvilla3& w, int groupid)
{
    _GROUP_COMMAND_PARAM p;
    p.id = groupid;
    w.GetViewEditorCallbacks()->WhenGroupCommand(7, p);
    std::vector<int> out = p.list;
    std::sort(out.begin(), out.end());
    return out;
}

void ExpectAt(const DCtrl& o, QPointF at, const std::string& what)
{
    // The place travels in whole millimetres.
    EXPECT_NEAR(o.logicalRect.left, at.x(), 1e-3) << what;
    EXPECT_NEAR(o.logicalRect.top, at.y(), 1e-3) << what;
}

class DeviceViewSystemTest : public ProgramTest {
protected:
    DeviceViewSystemTest()
    {
        AnswerSystemFileQuestions("stage.dsy");
        // The debug level: plain system files, offline devices from the sheet.
        login->mode = 0;
        login->debug = true;
        login->password = kDebugPassword;
    }
};

TEST_F(DeviceViewSystemTest, AStoredSystemComesBackIntoAFreshProgramWithEveryObjectAtItsPlace)
{
    ASSERT_TRUE(StartDevices({{"127.1.89.2", 112}, {"127.1.89.3", 112}, {"127.1.89.4", 125}}));
    const std::map<std::string, QPointF> devicePlaces = {
        {"ETHER:127.1.89.2", {0.5, 1.0}}, {"ETHER:127.1.89.3", {1.5, 1.0}}, {"ETHER:127.1.89.4", {3.0, 2.25}}};
    const std::map<std::string, QPointF> groupPlaces = {{"Front", {4.0, 0.5}}, {"Sides", {5.25, 3.125}}};
    std::vector<DUID> uids;

    int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        Orvilla3Test1& editor = *w.GetViewEditor();
        EXPECT_FALSE(ImportFromSystem(editor, false)) << "new devices hold no group table to ask about";
        ASSERT_TRUE(WaitUntil([&] { return Live(editor, "").size() == 3; })) << "the devices are placed";
        std::map<std::string, int> deviceOf;
        for (DCtrl* o : Live(editor, "")) {
            const CDeviceHandler* h = w.System().FindDevice(o->GetDevId());
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(o->GetCtrlName().toStdString(), h->GetInfo().UserName);
            o->SetPos(devicePlaces.at(h->GetInfo().Con.GetText()));
            deviceOf[h->GetInfo().Con.GetText()] = o->GetDevId();
        }
        // The two modules each in a group; the loudspeaker in none.
        DGroup* front = GroupFromSheet(w, "Front", groupPlaces.at("Front"), {deviceOf["ETHER:127.1.89.2"]});
        DGroup* sides = GroupFromSheet(w, "Sides", groupPlaces.at("Sides"), {deviceOf["ETHER:127.1.89.3"]});
        ASSERT_TRUE(front && sides);
        EXPECT_EQ(w.System().GetGroupCount(), 2);
        EXPECT_EQ(w.System().FindGroupHandler(front->GetDevId())->GetInfo().UserName, "Front")
            << "the name reached the group";
        EXPECT_EQ(MembersOf(w, front->GetDevId()), std::vector<int>{deviceOf["ETHER:127.1.89.2"]});
        uids = {front->Record().uid, sides->Record().uid};
        EXPECT_FALSE(uids[0] == uids[1]);
        ASSERT_TRUE(ChooseMenuEntry(w, "File", "Export System"));
        ASSERT_TRUE(std::filesystem::exists(home / "stage.dsy"));
    });
    ASSERT_EQ(result, 0);
    ASSERT_EQ(uids.size(), 2u);

    result = RunProgram([&](Orvilla3& w) {
        Orvilla3Test1& editor = *w.GetViewEditor();
        ASSERT_TRUE(Live(editor, "GroupCtrl").empty());
        QWidget* import = ToolbarButton(w, "Import System");
        ASSERT_NE(import, nullptr);
        QTest::mouseClick(import, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return Live(editor, "").size() == 3 && Live(editor, "GroupCtrl").size() == 2; }))
            << Live(editor, "").size() << " devices, " << Live(editor, "GroupCtrl").size() << " groups";
        std::map<std::string, int> deviceOf;
        for (DCtrl* o : Live(editor, "")) {
            const CDeviceHandler* h = w.System().FindDevice(o->GetDevId());
            ASSERT_NE(h, nullptr);
            const std::string at = h->GetInfo().Con.GetText();
            ASSERT_TRUE(devicePlaces.count(at)) << at;
            ExpectAt(*o, devicePlaces.at(at), at);
            deviceOf[at] = o->GetDevId();
        }
        for (DCtrl* o : Live(editor, "GroupCtrl")) {
            auto* g = qobject_cast<DGroup*>(o);
            const std::string name = g->GetName().toStdString();
            ASSERT_TRUE(groupPlaces.count(name)) << name;
            ExpectAt(*g, groupPlaces.at(name), name);
            ASSERT_NE(w.System().FindGroupHandler(g->GetDevId()), nullptr) << name;
            EXPECT_TRUE(g->Record().uid == uids[name == "Front" ? 0 : 1]) << name << " keeps its uid";
            EXPECT_EQ(MembersOf(w, g->GetDevId()),
                      std::vector<int>{deviceOf[name == "Front" ? "ETHER:127.1.89.2" : "ETHER:127.1.89.3"]})
                << name;
        }
        EXPECT_EQ(w.System().GetGroupCount(), 2) << "no group is made twice";
        // Rebuilding finds every device and group shown: nothing is added.
        EXPECT_FALSE(ImportFromSystem(editor, false));
        EXPECT_EQ(Live(editor, "").size(), 3u);
        EXPECT_EQ(Live(editor, "GroupCtrl").size(), 2u);
        EXPECT_EQ(w.System().GetGroupCount(), 2);
    });
    EXPECT_EQ(result, 0);
}

TEST_F(DeviceViewSystemTest, AGroupTableOnAFoundDeviceIsRebuiltOnYesAndLeftOnNo)
{
    ASSERT_TRUE(StartDevices({{"127.1.89.5", 112}}));
    dspemu::EmuDevice& dev = *devices[0];
    const QPointF place(2.5, 1.25);
    DUID uid;
    // The device keeps a group of an earlier session in its table.
    int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        Orvilla3Test1& editor = *w.GetViewEditor();
        ImportFromSystem(editor, false);
        ASSERT_EQ(Live(editor, "").size(), 1u);
        DGroup* g = GroupFromSheet(w, "Stage", place, {Live(editor, "")[0]->GetDevId()});
        ASSERT_NE(g, nullptr);
        uid = g->Record().uid;
        QTest::mouseClick(ToolbarButton(w, "Store Device Param"), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] {
            const auto t = dev.Objects().GetInts(16, 10);
            return t.size() == 30 && t[0] == uid.Word(0);
        })) << "the device stored no group table";
    });
    ASSERT_EQ(result, 0);

    struct Case {
        bool yes;
        int groups;
    } cases[] = {{true, 1}, {false, 0}};
    for (const Case& c : cases) {
        result = RunProgram([&](Orvilla3& w) {
            ASSERT_TRUE(ConnectDevices(w));
            Orvilla3Test1& editor = *w.GetViewEditor();
            std::string asked;
            EXPECT_TRUE(ImportFromSystem(editor, c.yes, &asked)) << c.yes;
            EXPECT_EQ(asked, kGroupTableQuestion);
            ASSERT_EQ(Live(editor, "").size(), 1u) << c.yes;
            const int devId = Live(editor, "")[0]->GetDevId();
            EXPECT_EQ(w.System().GetGroupCount(), c.groups) << c.yes;
            const std::vector<DCtrl*> groups = Live(editor, "GroupCtrl");
            ASSERT_EQ(static_cast<int>(groups.size()), c.groups) << c.yes;
            if (!c.yes)
                return;
            auto* g = qobject_cast<DGroup*>(groups[0]);
            EXPECT_EQ(g->GetName(), "Stage");
            EXPECT_TRUE(g->Record().uid == uid);
            ExpectAt(*g, place, "the group at its stored place");
            EXPECT_EQ(MembersOf(w, g->GetDevId()), std::vector<int>{devId});
        });
        EXPECT_EQ(result, 0) << c.yes;
    }
}

TEST_F(DeviceViewSystemTest, DevicesAddedFromTheSheetAreLinedUpSideBySide)
{
    const int result = RunProgram([&](Orvilla3& w) {
        Orvilla3Test1& editor = *w.GetViewEditor();
        const float scale = editor.Canvas().scale;
        std::vector<DCtrl*> added;
        for (float left : {3.0f, 1.0f, 6.0f, 2.0f}) {
            const QPoint p(static_cast<int>(left * scale), static_cast<int>((left + 1) * scale));
            ASSERT_TRUE(ChooseFromAddMenu(editor, p, {"Add Controller/Amps", "Vorn24"}));
            DCtrl* o = editor.objects.back();
            ASSERT_NE(o->GetDevId(), -1) << "the main window made the device";
            const CDeviceHandler* h = w.System().FindDevice(o->GetDevId());
            ASSERT_NE(h, nullptr);
            EXPECT_FALSE(h->IsRealDevice());
            EXPECT_EQ(h->GetInfo().DevName, "Vorn24");
            EXPECT_EQ(o->GetCtrlName().toStdString(), h->GetInfo().UserName);
            EXPECT_NEAR(o->logicalRect.left, left, 0.02);
            added.push_back(o);
        }
        EXPECT_EQ(w.System().GetDeviceCount(), 4);
        EXPECT_EQ(Live(editor, "").size(), 4u) << "each device has one object";
        DParentCtrl::Selection all(added.begin(), added.end());
        editor.Canvas().SetSelection(&all);
        QMenu menu;
        editor.ContextMenu(&menu, added[0]);
        QAction* arrange = MenuEntry(menu, {"Arrange Horizontal"});
        ASSERT_NE(arrange, nullptr);
        const float top = added[1]->logicalRect.top, left = added[1]->logicalRect.left;
        // Each takes its caption's room, wider than the rack.
        const float width = added[1]->Extent().Width();
        EXPECT_GT(width, added[1]->logicalRect.Width());
        arrange->trigger();
        // Sorted by left edge: the one at 1 m stays, the others follow it.
        const int order[] = {1, 3, 0, 2};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(added[static_cast<std::size_t>(order[i])]->logicalRect.left, left + i * width) << i;
            EXPECT_FLOAT_EQ(added[static_cast<std::size_t>(order[i])]->logicalRect.top, top) << i;
        }
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace program

namespace program {
namespace {

TEST_F(DeviceViewSystemTest, EachPasteOfAGroupObjectMakesAGroupOfItsOwn)
{
    const int result = RunProgram([&](Orvilla3& w) {
        Orvilla3Test1& editor = *w.GetViewEditor();
        DGroup* source = GroupFromSheet(w, "Stage", QPointF(1.0, 1.0), {});
        ASSERT_NE(source, nullptr);
        DParentCtrl::Selection chosen{QPointer<DCtrl>(source)};
        editor.Canvas().SetSelection(&chosen);
        QMenu menu;
        editor.ContextMenu(&menu, source);
        QAction* copy = MenuEntry(menu, {"copy"});
        QAction* paste = MenuEntry(menu, {"paste"});
        ASSERT_TRUE(copy && paste && copy->isEnabled() && paste->isEnabled());
        copy->trigger();
        paste->trigger();
        paste->trigger();
        EXPECT_EQ(w.System().GetGroupCount(), 3);
        const std::vector<DCtrl*> groups = Live(editor, "GroupCtrl");
        ASSERT_EQ(groups.size(), 3u);
        std::vector<DUID> uids;
        for (DCtrl* o : groups) {
            auto* g = qobject_cast<DGroup*>(o);
            const CGroupHandler2* h = w.System().FindGroupHandler(g->GetDevId());
            ASSERT_NE(h, nullptr) << "the object stands for a group of the system";
            EXPECT_TRUE(g->Record().uid == h->GetUid()) << "and carries its uid";
            for (const DUID& u : uids)
                EXPECT_FALSE(u == h->GetUid()) << "no uid twice";
            uids.push_back(h->GetUid());
            EXPECT_GE(GetGroupRegistry().FindUid(h->GetUid()), 0);
        }
        EXPECT_EQ(w.System().FindGroupHandler(groups[1]->GetDevId())->GetInfo().UserName, "Stage*");

        // A group whose object went from the sheet gets one again from the
        // rebuild: an object of that group, not a new group.
        const int lost = groups[2]->GetDevId();
        ASSERT_TRUE(editor.RemoveObjectByDevId(lost));
        ASSERT_EQ(w.System().GetGroupCount(), 3);
        EXPECT_FALSE(ImportFromSystem(editor, false));
        EXPECT_EQ(w.System().GetGroupCount(), 3);
        auto* back = qobject_cast<DGroup*>(editor.FindObjectByDevId(lost));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->Record().uid == w.System().FindGroupHandler(lost)->GetUid());
        EXPECT_EQ(back->GetName(), "Stage*");
        EXPECT_EQ(Live(editor, "GroupCtrl").size(), 3u);
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace program
