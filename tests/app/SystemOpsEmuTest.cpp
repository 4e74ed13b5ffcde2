// The whole-system operations against emulated devices on loopback: what
// the devices receive and whether their links close and come back.

#include "app/SelectDeviceTypeDlg.h"
#include "foundation/ASPPacket.h"

#include "EmuModulesFixture.h"

#include <QTableWidget>

#include <map>

namespace {

// The writes of one object, in the order the device received them.
std::vector<std::pair<int, int>> Writes(dspemu::EmuDevice& d)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& e : d.Record().Snapshot())
        if (e.Command() == ASP_CMD_WRITE)
            out.emplace_back(e.cls, e.obj);
    return out;
}

bool HasWrite(dspemu::EmuDevice& d, int cls, int obj)
{
    const auto w = Writes(d);
    return std::find(w.begin(), w.end(), std::make_pair(cls, obj)) != w.end();
}

class SystemOpsEmuTest : public EmuLinksTest {
protected:
    // Found by a scan, added and shown in the view; its id once online, or -1.
    int Connect(dspemu::EmuDevice& d)
    {
        const int id = EmuLinksTest::Connect(d);
        if (id != -1)
            editor.items.insert(id);
        return id;
    }
    _GroupInfoGui Record(int groupid)
    {
        _GroupInfoGui r;
        r.TypeName = "Group1CH";
        r.Mode = 0x2871;
        r.TypeId = 1103;
        if (CGroupHandler2* g = main.System().FindGroupHandler(groupid)) {
            r.uid = g->GetUid();
            r.Name = g->GetInfo().UserName;
        }
        return r;
    }

};

} // namespace

TEST_F(SystemOpsEmuTest, ClearSystemKeepsOrClearsTheGroupParametersInTheDevice)
{
    struct Case {
        SystemPrompts::Answer answer;
        bool tableKept;
    } cases[] = {{SystemPrompts::No, true}, {SystemPrompts::Yes, false}};
    dspemu::EmuDevice* d = Emulate("127.0.0.1");
    ASSERT_TRUE(emu.Start());
    const int id = Connect(*d);
    ASSERT_GT(id, 0);
    for (const Case& c : cases) {
        editor.items.insert(id);
        const int g = AddGroup("Front");
        const _GroupInfoGui r = Record(g);
        ASSERT_EQ(main.System().AddDeviceToGroup(id, r, 0), 0);
        d->Record().Clear();
        answers.answer = c.answer;
        ASSERT_TRUE(main.SystemOps().ClearSystem());
        ASSERT_NE(main.System().FindDevice(id), nullptr) << "a real device stays known";
        EXPECT_TRUE(main.System().FindDevice(id)->IsConnected());
        EXPECT_EQ(editor.items.count(id), 0u);
        ASSERT_TRUE(WaitUntil([&] { return HasWrite(*d, 16, 10); })) << c.answer;
        ASSERT_TRUE(WaitUntil([&] {
            const auto t = d->Objects().GetInts(16, 10);
            return !t.empty() && (c.tableKept ? t[0] == r.uid.Word(0) : GroupTableEntry::IsEmptyIdWord(t[0]));
        })) << c.answer;
        main.System().ClearGroups();
    }
}

TEST_F(SystemOpsEmuTest, RemoveAllClosesTheLinksAndShowsProgressForTwoDevices)
{
    dspemu::EmuDevice* d1 = Emulate("127.0.0.1");
    dspemu::EmuDevice* d2 = Emulate("127.0.0.2");
    ASSERT_TRUE(emu.Start());
    const int a = Connect(*d1), b = Connect(*d2);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const int v = AddShown("Virtual");
    prompts.answer = true;
    main.SystemOps().RemoveAll();
    ASSERT_TRUE(WaitUntil(
        [&] { return !main.System().FindDevice(a) && !main.System().FindDevice(b) && !main.IsMouseIgnored(); }));
    EXPECT_EQ(main.Progress(), (std::vector<std::string>{"show 3 Removing All", "close"}));
    EXPECT_TRUE(main.mouseIgnoredInProgress);
    EXPECT_FALSE(main.treeUpdatesInProgress);
    EXPECT_TRUE(main.System().GetTreeUpdates());
    EXPECT_NE(main.System().FindDevice(v), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return d1->ConnectionCount() == 0 && d2->ConnectionCount() == 0; }));
}

TEST_F(SystemOpsEmuTest, DisconnectAndReconnectAllReachRealAndVirtualDevices)
{
    dspemu::EmuDevice* d1 = Emulate("127.0.0.1");
    dspemu::EmuDevice* d2 = Emulate("127.0.0.2");
    ASSERT_TRUE(emu.Start());
    const int a = Connect(*d1), b = Connect(*d2);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    AddShown("Virtual");
    auto links = [&] { return d1->ConnectionCount() + d2->ConnectionCount(); };
    ASSERT_EQ(links(), 2);

    main.SystemOps().ReconnectAll(false);
    ASSERT_TRUE(WaitUntil([&] { return !main.IsMouseIgnored() && links() == 0; }));
    EXPECT_EQ(main.Progress(), (std::vector<std::string>{"show 3 Disconnecting All", "close"}));
    EXPECT_FALSE(main.System().FindDevice(a)->IsConnected());

    main.SystemOps().ReconnectAll(true);
    ASSERT_TRUE(WaitUntil([&] {
        return !main.IsMouseIgnored() && main.System().FindDevice(a)->IsConnected() &&
               main.System().FindDevice(b)->IsConnected();
    }));
    EXPECT_TRUE(WaitUntil([&] { return links() == 2; }));
    EXPECT_EQ(main.Progress().at(2), "show 3 Reconnecting All");
}

TEST_F(SystemOpsEmuTest, TheChosenDeviceTypeIsWrittenThenStored)
{
    PRODUCTNAME other;
    other.ProductName = "Vorn24-XR";
    other.Type = kType;
    other.Enable = true;
    main.productNames.Add(other);
    dspemu::EmuDevice* d = Emulate("127.0.0.1");
    ASSERT_TRUE(emu.Start());
    const int id = Connect(*d);
    ASSERT_GT(id, 0);
    int cursorIndex = -2;
    main.onDialog = [&](QDialog& dlg) {
        auto& types = static_cast<ChangeDevTypeDlg&>(dlg);
        cursorIndex = types.SelectedIndex();
        types.ac->selectRow(1);
        return QDialog::Accepted;
    };
    d->Record().Clear();
    main.SetDeviceTypeCB(id);
    EXPECT_EQ(cursorIndex, 0) << "the cursor on the device's own type";
    ASSERT_TRUE(WaitUntil([&] { return HasWrite(*d, 5, 12); }));
    const auto w = Writes(*d);
    const auto type = std::find(w.begin(), w.end(), std::make_pair(9, 7));
    const auto store = std::find(w.begin(), w.end(), std::make_pair(5, 12));
    ASSERT_NE(type, w.end());
    EXPECT_LT(type - w.begin(), store - w.begin());
    EXPECT_EQ(d->Objects().GetInts(5, 12), std::vector<int>{0});
    const auto name = d->Objects().Get(9, 7);
    ASSERT_TRUE(name);
    EXPECT_EQ(std::string(name->bytes.begin(), name->bytes.end()).rfind("Vorn24-XR", 0), 0u);
    EXPECT_EQ(prompts.shown, std::vector<std::string>{"please remove device from DeviceList and rescan network"});
}
