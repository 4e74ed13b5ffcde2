// The groups of the system on the device view's sheet in the running program:
// a group shows as a group object with the group's screen bound to the group,
// its grouping switch puts the sheet into grouping mode, and the values it
// shows are what the member devices store in their group tables.
#include "GroupHelpers.h"
#include "ProgramFixture.h"

#include "devices/GroupTableEntry.h"
#include "deviceview/ui/DGroup.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "guiobjects/CFactory.h"
#include "model/ObjectKey.h"
#include "system/GroupCommandParam.h"
#include "system/NewBar_Group.h"

#include <QDockWidget>

namespace program {
namespace {

DGroup* GroupObjectOf(Orvilla3Test1& editor, int groupid)
{
    const int i = editor.FindByDevId(groupid);
    return i < 0 ? nullptr : qobject_cast<DGroup*>(editor.objects[static_cast<std::size_t>(i)].data());
}

void SetGroupInt(Orvilla3& w, int groupid, int cls, int obj, int value)
{
    const std::uint32_t key = ObjectKey::Make(static_cast<std::uint16_t>(cls), static_cast<std::uint16_t>(obj));
    w.System().GetDispatcher().SetValue<int>(static_cast<std::uint32_t>(groupid), &key, std::vector<int>{value}, 0,
                                             nullptr);
}

int GroupInt(Orvilla3& w, int groupid, int cls, int obj)
{
    std::vector<int> v;
    w.System().GetDispatcher().GetValues<int>(
        static_cast<std::uint32_t>(groupid),
        ObjectKey::Make(static_cast<std::uint16_t>(cls), static_cast<std::uint16_t>(obj)), v);
    return v.empty() ? INT32_MIN : v.front();
}

using DeviceViewGroupObjectTest = ProgramTest;

TEST_F(DeviceViewGroupObjectTest, AGroupShowsOnTheSheetAndItsMembersStoreExactlyItsPackedValues)
{
    ASSERT_TRUE(StartDevices({{"127.1.88.2", 112}, {"127.1.88.3", 112}}));
    const int result = RunProgram([&](Orvilla3& w) {
        Orvilla3Test1* editor = w.GetViewEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(ConnectDevices(w));
        const int a = DeviceAt(w, "127.1.88.2")->GetDevId();
        const int b = DeviceAt(w, "127.1.88.3")->GetDevId();
        DUID uid;
        const int gid = MakeGroup(w, "Stage", {a, b}, &uid);
        ASSERT_GT(gid, 0);

        // The group's object with the installation's group screen, bound to the group.
        DGroup* g = GroupObjectOf(*editor, gid);
        ASSERT_NE(g, nullptr) << "the group is not on the sheet";
        EXPECT_EQ(g->GetName(), "Stage");
        EXPECT_EQ(g->Caption().text, "Stage");
        ASSERT_NE(g->Screen(), nullptr);
        ASSERT_FALSE(g->Screen()->objects.empty());
        for (const auto& [key, o] : g->Screen()->objects)
            for (const DispatchSubscription& s : o->GetSubscriptions())
                EXPECT_EQ(s.devId, static_cast<uint32_t>(gid)) << o->init.name;
        EXPECT_GE(GetGroupRegistry().FindUid(uid), 0);

        // The grouping switch of the group: the sheet enters grouping mode with it.
        SetGroupInt(w, gid, 62003, DGroup::GROUPING, 1);
        EXPECT_EQ(editor->Canvas().GetMode(), 1);
        EXPECT_EQ(editor->Canvas().GetModeObject(), g);
        EXPECT_EQ(editor->InfoField().text(), "grouping");
        editor->Canvas().SetMode(0, nullptr);
        std::vector<int> sw;
        w.System().GetDispatcher().GetValues<int>(static_cast<std::uint32_t>(gid),
                                                  ObjectKey::Make(62003, DGroup::GROUPING), sw);
        ASSERT_FALSE(sw.empty());
        EXPECT_EQ(sw[0], 0) << "the switch follows the sheet";

        // The user sets the group's values; the members store their tables.
        SetGroupInt(w, gid, 62003, 10, 250);
        SetGroupInt(w, gid, 62003, 11, 1);
        SetGroupInt(w, gid, 62003, 12, 3000000);
        SetGroupInt(w, gid, 62010, 30, 33);
        SetGroupInt(w, gid, 62010, 31, 70000);
        SetGroupInt(w, gid, 62010, 32, -1200);
        SetGroupInt(w, gid, 62010, 33, 1000);
        g->logicalRect = LogicalRect{2.5f, 2.9f, 1.25f, 1.85f};
        g->SetLocked(true);
        g->SetShowName(true);
        ASSERT_NE(ToolbarButton(w, "Store Device Param"), nullptr);
        QTest::mouseClick(ToolbarButton(w, "Store Device Param"), Qt::LeftButton);

        for (dspemu::EmuDevice* dev : devices) {
            std::vector<std::int32_t> t;
            ASSERT_TRUE(WaitUntil([&] {
                t = dev->Objects().GetInts(16, 10);
                return t.size() == 30 && t[0] == uid.Word(0) && t[16] == 200;
            })) << "the device stored no table entry for the group";
            EXPECT_EQ(static_cast<std::uint32_t>(t[15]), 1u | (2000000u << 10));
            EXPECT_EQ(t[16], 200);
            EXPECT_EQ(static_cast<std::uint32_t>(t[17]),
                      60000u | (1u << 16) | (static_cast<std::uint32_t>(-1000) << 21));
            EXPECT_EQ(t[18], 1000);
            // Bands 6 to 9, never set: each its group's own frequency (an
            // octave apart) and Q, then the unused words.
            for (int i = 19; i <= 28; ++i) {
                const int band = 6 + (i - 19) / 2;
                const int held = i % 2 == 1 && band <= 9 ? GroupInt(w, gid, 62010, 10 + 4 * band + 1) : 1000;
                EXPECT_EQ(t[static_cast<std::size_t>(i)], held) << "band words of missing bands, int " << i;
            }
            // The object's four view words: place in millimetres, locked, caption shown.
            EXPECT_EQ(t[10], (1250 << 16) | 2500);
            EXPECT_EQ(t[11], 3);
            EXPECT_EQ(t[12], 0);
            EXPECT_EQ(t[13], 0);
            GroupTableEntry e;
            EXPECT_EQ(e.FromTable(std::vector<int>(t.begin(), t.end())), 0) << "a valid entry";
        }

        // The group leaves the system: its object leaves the sheet.
        w.System().GUI_RemoveGroup(gid, false, false, false);
        EXPECT_EQ(editor->FindByDevId(gid), -1);
        EXPECT_EQ(GetGroupRegistry().FindUid(uid), -1);
    });
    EXPECT_EQ(result, 0);
}

// A picture of the device view with two amplifiers and their group in
// grouping mode, taken when VELTANO_SHOT names the PNG file to write (best
// under a virtual display).
TEST_F(DeviceViewGroupObjectTest, ShotOfAGroupBesideTwoAmplifiersInGroupingModeWhenAsked)
{
    const char* shot = std::getenv("VELTANO_SHOT");
    if (!shot || !*shot)
        GTEST_SKIP() << "VELTANO_SHOT names no file";
    ASSERT_TRUE(StartDevices({{"127.1.88.4", 112}, {"127.1.88.5", 112}}));
    RunProgram([&](Orvilla3& w) {
        Orvilla3Test1* editor = w.GetViewEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(ConnectDevices(w));
        const int a = DeviceAt(w, "127.1.88.4")->GetDevId();
        const int b = DeviceAt(w, "127.1.88.5")->GetDevId();
        w.SyncDeviceView();
        ASSERT_GE(editor->FindByDevId(a), 0);
        ASSERT_GE(editor->FindByDevId(b), 0);
        DUID uid;
        const int gid = MakeGroup(w, "Stage", {a, b}, &uid);
        ASSERT_GT(gid, 0);
        DGroup* g = GroupObjectOf(*editor, gid);
        ASSERT_NE(g, nullptr);
        // Side by side on the sheet, the group to their right.
        const int ids[2] = {a, b};
        for (int i = 0; i < 2; ++i)
            if (DCtrl* o = editor->FindObjectByDevId(ids[i]))
                o->SetPos(QPointF(0.3 + 1.2 * i, 0.5));
        g->SetPos(QPointF(2.8, 0.5));
        SetGroupInt(w, gid, 62003, DGroup::GROUPING, 1);
        ASSERT_EQ(editor->Canvas().GetMode(), 1);
        w.resize(1600, 1000);
        w.show();
        if (QDockWidget* pane = w.Dock().FindPane("NewGroupManager"))
            pane->raise();
        editor->SetZoom(2.0);
        WaitUntil([&] { return editor->isVisible(); });
        EXPECT_TRUE(editor->Canvas().grab(QRect(0, 0, 900, 420)).save(QString::fromLocal8Bit(shot), "PNG")) << shot;
    });
}

} // namespace
} // namespace program
