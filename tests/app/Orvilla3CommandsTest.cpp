// The main window's command interface for the device view editor, its small
// queries, and the commands that add, close, relayout and reconnect.

#include "app/ChainDirection.h"
#include "app/MainDeviceView.h"
#include "app/MainInstalled.h"
#include "app/MainSettingsWindows.h"
#include "devices/CustomDeviceData.h"
#include "guiobjects/CFactory.h"
#include "system/ui/DevicePanesWidget.h"

#include "MainCommandsFixture.h"
#include "model/DispatchFlags.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

namespace {

using Orvilla3CommandsTest = MainCommandsTest;

constexpr int kUnknown = 999999;

// The view items of one device, with parameters that name it.
class ParamItems : public DeviceViewItems {
public:
    int FindByDevId(int) const override { return 0; }
    std::vector<int> GetGuiParams(int devId) const override { return {devId, 5}; }
    void UpdateFromMap(const std::vector<int>&) override {}
    void RemoveDevId(int) override {}
};

} // namespace

TEST_F(Orvilla3CommandsTest, CommandInterfaceAnswersEveryCommand)
{
    const int v = AddShown("V1");
    ASSERT_GT(v, 0);
    {
        auto lock = main.System().GetDispatcher().Lock();
        lock.unlock();
        ObjectList* list = main.System().GetDispatcher().GetObjectList(static_cast<std::uint32_t>(v));
        ASSERT_NE(list, nullptr);
        lock.lock();
        list->uid = 4242;
    }
    main.Installed().GetProductNames().Clear();
    // The product table's file carries no type id in the records, and may
    // lack the type name: both come from the product; a record's own name stays.
    struct Product {
        const char* name;
        bool enable;
        int type;
        const char* recordName;
        int recordType;
    } productsOfTable[] = {{"A", true, 112, "", 0}, {"B", false, 113, "B", 0}, {"C", true, 125, "C-own", 7}};
    for (const Product& pr : productsOfTable) {
        PRODUCTNAME p;
        p.ProductName = pr.name;
        p.Enable = pr.enable;
        p.Type = pr.type;
        p.ExtendedDatas.TypeName = pr.recordName;
        p.ExtendedDatas.DeviceTypeId = pr.recordType;
        main.Installed().GetProductNames().Add(p);
    }
    CapturedLog log;
    DeviceInfo record, byUid, unknownRecord, unknownUid;
    unknownRecord.UserName = unknownUid.UserName = "untouched";
    std::vector<CustomDeviceData> products(4);
    std::vector<int> items{99}, unknownItems{99};
    int word = -1, unknownWord = -1;
    QMenu menu;
    struct Case {
        const char* what;
        int command;
        int devId;
        void* data;
        int result;
    } cases[] = {
        {"above 6", 7, v, nullptr, -10},
        {"negative", -1, v, nullptr, -10},
        {"record", 0, v, &record, 0},
        {"record of no device", 0, kUnknown, &unknownRecord, -1},
        {"enabled products", 1, 0, &products, 0},
        {"record by uid", 2, 4242, &byUid, 0},
        {"unknown uid", 2, 777, &unknownUid, -1},
        {"items", 3, v, &items, 0},
        {"items of no device", 3, kUnknown, &unknownItems, -1},
        {"state word", 4, v, &word, 0},
        {"state word of no device", 4, kUnknown, &unknownWord, -1},
        {"connection of no device", 5, kUnknown, nullptr, -1},
        {"device menu", 6, v, &menu, 0},
    };
    for (const Case& c : cases) {
        int result = 12345;
        main.DeviceView().GUICommands(c.command, c.devId, c.data, &result);
        EXPECT_EQ(result, c.result) << c.what;
    }
    EXPECT_EQ(record.DevId, v);
    EXPECT_EQ(record.UserName, "V1");
    EXPECT_EQ(byUid.DevId, v);
    EXPECT_EQ(unknownRecord.UserName, "untouched");
    EXPECT_EQ(unknownUid.UserName, "untouched");
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].TypeName, "A");
    EXPECT_EQ(products[0].DeviceTypeId, 112);
    EXPECT_EQ(products[1].TypeName, "C-own");
    EXPECT_EQ(products[1].DeviceTypeId, 125);
    EXPECT_EQ(main.Installed().GetProductNames()[0].ExtendedDatas.DeviceTypeId, 0) << "the table keeps its records";
    EXPECT_EQ(items, main.System().FindDevice(v)->CollectItems());
    EXPECT_EQ(unknownItems, std::vector<int>{99});
    EXPECT_EQ(word, static_cast<int>(main.System().FindDevice(v)->GetFlags()));
    EXPECT_EQ(unknownWord, 12) << "a new handler's word: virtual and system member, offline";
    EXPECT_GE(log.Find("Orvilla3::GUICommands(OV_GETCONSTATE): ERROR devid=999999 NOT FOUND"), 0);

    // No enabled product: an empty list.
    for (int i = 0; i < main.Installed().GetProductNames().GetCount(); ++i)
        main.Installed().GetProductNames()[i].Enable = false;
    int result = -5;
    main.DeviceView().GUICommands(1, 0, &products, &result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(products.empty());

    // Without a place for the result nothing is done.
    DeviceInfo untouched;
    untouched.UserName = "untouched";
    main.DeviceView().GUICommands(0, v, &untouched, nullptr);
    EXPECT_EQ(untouched.UserName, "untouched");
}

TEST_F(Orvilla3CommandsTest, GroupNamesAreFreeByTheGroupRules)
{
    const int front = AddGroup("Front");
    const int back = AddGroup("Back");
    ASSERT_GT(front, 0);
    ASSERT_GT(back, 0);
    struct Case {
        const char* name;
        int uid;
        bool free;
    } cases[] = {
        {"", front, false},  {"Front", front, true}, {"Front", back, false},
        {"Front", 0, false}, {"Side", 0, true},      {"Side", back, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(main.DeviceView().IsNameUsedByDevice(c.name, c.uid), c.free) << c.name << " " << c.uid;
}

TEST_F(Orvilla3CommandsTest, DeviceObjectStringReadsTextObjectsOnly)
{
    const int v = AddShown("V1");
    ASSERT_GT(v, 0);
    CDispatchBase& d = main.System().GetDispatcher();
    const std::uint32_t key = ObjectKey::Make(9, 7);
    const std::vector<char> text{'A', 'B', 0, 'C', 'D'};
    d.SetValue<char>(static_cast<std::uint32_t>(v), &key, text, DF_FORCE | DF_FILL, nullptr);
    std::uint16_t intId = 0, intSid = 0;
    {
        auto lock = d.Lock();
        lock.unlock();
        ObjectList* list = d.GetObjectList(static_cast<std::uint32_t>(v));
        lock.lock();
        for (int i = 0; i < list->GetCount(); ++i)
            if (auto* o = dynamic_cast<ObjectT<int>*>(&(*list)[i])) {
                intId = o->id;
                intSid = o->sid;
                break;
            }
    }
    ASSERT_NE(intId, 0);
    struct Case {
        int devId;
        std::uint16_t id, sid;
        int result;
        const char* out;
    } cases[] = {
        {kUnknown, 9, 7, -1, "before"},
        {v, 999, 999, -2, "before"},
        {v, intId, intSid, -2, "before"},
        {v, 9, 7, 0, "AB"},
    };
    for (const Case& c : cases) {
        std::string out = "before";
        EXPECT_EQ(main.DeviceView().GetDeviceObjectString(c.devId, c.id, c.sid, out), c.result) << c.id << "," << c.sid;
        EXPECT_EQ(out, c.out) << c.id << "," << c.sid;
    }
}

TEST_F(Orvilla3CommandsTest, ViewItemsOfADeviceNeedTheMainWindow)
{
    ParamItems items;
    main.System().SetViewItems(&items);
    EXPECT_EQ(main.DeviceView().GetViewItemsOfDevice(8), (std::vector<int>{8, 5}));
    g_MainWindow = nullptr;
    EXPECT_TRUE(main.DeviceView().GetViewItemsOfDevice(8).empty());
    g_MainWindow = &main;
    main.System().SetViewItems(&editor);
}

TEST_F(Orvilla3CommandsTest, EditorAddsDevicesAndGroupsAndFindsTheNewGroupScreen)
{
    main.AddDeviceOfType(kType, "Vorn24-SP");
    ASSERT_EQ(main.System().GetDeviceCount(), 1);
    const DeviceInfo& added = main.System().GetDevice(0).GetInfo();
    EXPECT_EQ(added.Type, kType);
    EXPECT_EQ(added.DevName, "Vorn24-SP");
    EXPECT_FALSE(main.System().GetDevice(0).IsRealDevice());

    NewBar_Group device;
    device.typeId = kType;
    device.typeName = "Vorn24-SP";
    device.name = "FromEditor";
    main.DeviceView().AddEditorObject(device);
    EXPECT_EQ(main.System().GetDeviceCount(), 2);
    EXPECT_EQ(main.System().GetGroupCount(), 0);

    NewBar_Group group;
    group.typeId = 1102;
    group.name = "G";
    main.DeviceView().AddEditorObject(group);
    EXPECT_EQ(main.System().GetDeviceCount(), 2);
    ASSERT_EQ(main.System().GetGroupCount(), 1);

    struct Screen {
        int type;
        const char* guityp;
        const char* name;
        const char* usermode;
    } screens[] = {{1102, "GROUPGUI", "NEWGUI", "manufacturer"},
                   {1102, "DEVGUI", "NEWGUI", "user"},
                   {1103, "GROUPGUI", "NEWGUI", "user"},
                   {1102, "GROUPGUI", "NEWGUI", "user"}};
    for (const Screen& s : screens) {
        auto f = std::make_unique<CFactory>();
        f->type = s.type;
        f->guityp = s.guityp;
        f->name = s.name;
        f->usermode = s.usermode;
        main.Installed().Templates().screens.emplace_back(s.type, std::move(f));
    }
    CFactory stale;
    CFactory* found = &stale;
    main.DeviceView().GetNewGroupScreen(&found, 0, 1102);
    EXPECT_EQ(found, main.Installed().Templates().GetScreen(3));
    found = &stale;
    main.DeviceView().GetNewGroupScreen(&found, 0, 1104);
    EXPECT_EQ(found, nullptr);
}

TEST_F(Orvilla3CommandsTest, StoreQuestionOnlyWithADeviceInTheSystemThenTheWindowCloses)
{
    struct Case {
        bool device;
        bool answer;
        std::vector<std::string> asked;
        std::vector<std::string> selector;
    } cases[] = {
        {false, true, {}, {}},
        {true, false, {"Do you want to store the system?"}, {}},
        {true, true, {"Do you want to store the system?"}, {"Export System"}},
    };
    for (const Case& c : cases) {
        if (c.device && main.System().GetDeviceCount() == 0)
            AddShown("V1");
        prompts.asked.clear();
        prompts.answer = c.answer;
        answers.selectorTitles.clear();
        int closed = 0;
        auto conn = QObject::connect(&main, &Orvilla3::closed, [&] { ++closed; });
        main.show();
        main.AskStoreSystem();
        QObject::disconnect(conn);
        EXPECT_EQ(prompts.asked, c.asked);
        EXPECT_EQ(answers.selectorTitles, c.selector);
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(main.isVisible());
    }
}

TEST_F(Orvilla3CommandsTest, LanguageRebuildsTheMenuBar)
{
    main.menuBar()->addMenu("Stale");
    main.SettingsWindows().SetLanguage(5);
    EXPECT_EQ(main.SettingsWindows().GetLanguage(), 5);
    for (QAction* a : main.menuBar()->actions())
        EXPECT_NE(a->text(), "Stale");
}

TEST_F(Orvilla3CommandsTest, DefaultLayoutRestoresTheNamedArrangementOnly)
{
    OpenWindow();
    QDockWidget* manager = main.Dock().FindPane("DevManager");
    ASSERT_NE(manager, nullptr);
    auto moveTo = [&](Qt::DockWidgetArea area) {
        main.removeDockWidget(manager);
        main.addDockWidget(area, manager);
        manager->show();
    };
    // Without a layout of that name the arrangement stays.
    moveTo(Qt::BottomDockWidgetArea);
    main.DefaultLayout();
    EXPECT_EQ(main.dockWidgetArea(manager), Qt::BottomDockWidgetArea);

    moveTo(Qt::RightDockWidgetArea);
    main.Dock().SaveNamedLayout("default");
    moveTo(Qt::BottomDockWidgetArea);
    main.DefaultLayout();
    EXPECT_EQ(main.dockWidgetArea(manager), Qt::RightDockWidgetArea);
}

TEST_F(Orvilla3CommandsTest, StartReconnectAllRunsTheJobWithTheMouseBlocked)
{
    AddShown("V1");
    AddShown("V2");
    main.SystemOps().StartReconnectAll(false);
    ASSERT_TRUE(WaitUntil([&] { return !main.IsMouseIgnored() && main.Progress().size() == 2; }));
    EXPECT_EQ(main.Progress(), (std::vector<std::string>{"show 2 Disconnecting All", "close"}));
    EXPECT_TRUE(main.mouseIgnoredInProgress);
}

// ---- turning a chain round ----------------------------------------------------------------------

namespace {

// A tree with one head (key 1) and n followers (keys 2..n+1), each node
// holding a tile that names its device.
struct ChainTree {
    explicit ChainTree(int followers)
    {
        tree.setColumnCount(2);
        head = Node(nullptr, 1);
        for (int k = 2; k <= followers + 1; ++k)
            Node(head, k);
    }
    QTreeWidgetItem* Node(QTreeWidgetItem* parent, int key)
    {
        auto* n = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
        n->setData(0, DeviceTreeKeyRole, key);
        n->setText(0, QString::number(key));
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        auto* tile = new QLabel("tile" + QString::number(key));
        row->addWidget(tile);
        row->addStretch(1);
        tree.setItemWidget(n, 1, holder);
        return n;
    }
    // "key:tile" of the head, then of its children in order.
    std::vector<std::string> Order() const
    {
        std::vector<std::string> out{Describe(head)};
        for (int i = 0; i < head->childCount(); ++i)
            out.push_back(Describe(head->child(i)));
        return out;
    }
    std::string Describe(QTreeWidgetItem* n) const
    {
        auto* tile = tree.itemWidget(n, 1)->findChild<QLabel*>();
        return n->data(0, DeviceTreeKeyRole).toString().toStdString() + ":" +
               (tile ? tile->text().toStdString() : "none") + ":" + n->text(0).toStdString();
    }
    QTreeWidget tree;
    QTreeWidgetItem* head = nullptr;
};

} // namespace

TEST(ChainDirectionTest, TheChainTurnsRoundWithTilesKeptByTheirDevices)
{
    struct Case {
        int followers;
        std::vector<int> order; // keys: head first
    } cases[] = {
        {0, {1}}, {1, {2, 1}}, {2, {3, 2, 1}}, {3, {4, 3, 2, 1}}, {4, {5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        ChainTree t(c.followers);
        EXPECT_EQ(InvertChainNodes(t.tree, DeviceTreeKeyRole, 1), c.followers > 0);
        std::vector<std::string> expected;
        for (int k : c.order)
            expected.push_back(std::to_string(k) + ":tile" + std::to_string(k) + ":" + std::to_string(k));
        EXPECT_EQ(t.Order(), expected) << c.followers;
    }
    ChainTree t(2);
    EXPECT_FALSE(InvertChainNodes(t.tree, DeviceTreeKeyRole, 42)) << "unknown key";
    EXPECT_FALSE(InvertChainNodes(t.tree, DeviceTreeKeyRole, 2)) << "a follower has no children";
    EXPECT_EQ(FindKeyedNode(t.tree, DeviceTreeKeyRole, 3), t.head->child(1));
}

TEST_F(Orvilla3CommandsTest, TheDeviceTreeAnswersForChainHeadsAndTurnsThem)
{
    // Without the dock panes there is no tree: nothing is selected or turned.
    EXPECT_FALSE(main.IsDeviceSelected(501));
    main.InvertChainDirection(501);

    OpenWindow();
    QTreeWidget* tree = main.devicePanes->DeviceTree();
    auto* head = new QTreeWidgetItem(tree);
    head->setData(0, DeviceTreeKeyRole, 501);
    auto* follower = new QTreeWidgetItem(head);
    follower->setData(0, DeviceTreeKeyRole, 502);
    struct Case {
        int devId;
        bool selected;
    } cases[] = {{501, true}, {502, false}, {999, false}};
    for (const Case& c : cases)
        EXPECT_EQ(main.IsDeviceSelected(c.devId), c.selected) << c.devId;
    main.InvertChainDirection(501);
    EXPECT_EQ(head->data(0, DeviceTreeKeyRole).toInt(), 502);
    EXPECT_EQ(follower->data(0, DeviceTreeKeyRole).toInt(), 501);
    EXPECT_TRUE(main.IsDeviceSelected(502));
}
