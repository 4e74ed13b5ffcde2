// The device panes over Qt widgets, built offscreen and driven with QTest:
// the device tabs, the device tree with the tiles and the meter bridge, as
// the device system fills them, and what a user's choice in them selects.

#include "../system/SystemFixture.h"
#include "TestEvents.h"
#include "TestGuiPump.h"
#include "controls/ColumnList.h"
#include "devices/ui/DeviceCtrl.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ComClass.h"
#include "system/ui/DevicePanesWidget.h"
#include "system/ui/MeterBridgeList.h"

#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <map>

namespace {

class PanesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys.SetIOCPPool(&pool);
        sys.SetValueRegistry(&registry);
        sys.SetProductTable(&products);
        for (int type : {112, 114, 120})
            AddTemplate(type);
        panes = std::make_unique<DevicePanesWidget>(sys, nullptr, nullptr);
        panes->resize(900, 500);
        sys.DeviceInit();
    }
    void TearDown() override
    {
        panes.reset();
        sys.DeleteAllDevices();
    }
    void AddTemplate(int type)
    {
        const ObjectList* list = TemplateLists().Find(static_cast<std::uint32_t>(type));
        ASSERT_NE(list, nullptr);
        auto lock = sys.GetDispatcher().Lock();
        sys.GetDispatcher().templates.Add(static_cast<std::uint32_t>(type), std::make_unique<ObjectList>(*list));
    }
    int Add(int type, int last, const std::string& name, bool isVirtual = false)
    {
        DeviceInfo info;
        info.Type = type;
        info.UserName = name;
        if (last > 0)
            info.Con.SetEthernet({127, 0, 0, last});
        return sys.GUI_AddDevice(info, isVirtual) == 0 ? info.DevId : -1;
    }
    QTabWidget& Tabs() { return *panes->DeviceTabs(); }
    QTreeWidget& Tree() { return *panes->DeviceTree(); }

    TestGuiPump pump;
    IOCPPool pool{2};
    ValueRegistry registry;
    FakeProducts products;
    TestSystem sys;
    std::unique_ptr<DevicePanesWidget> panes;
};

} // namespace

TEST_F(PanesTest, TheTabsHoldTheHiddenPlaceholderThenOnePagePerDeviceView)
{
    ASSERT_EQ(Tabs().count(), 1);
    EXPECT_EQ(Tabs().tabText(0), " ");
    EXPECT_EQ(panes->TabKey(0), 0);
    EXPECT_EQ(Tabs().widget(0)->objectName(), "DummyTab");
    EXPECT_FALSE(Tabs().isTabVisible(0)) << "a blank tab takes room from the devices' own";

    // Neither device is connected: both titles say so.
    const int v = Add(112, 0, "", true);
    const int r = Add(120, 3, "Front");
    ASSERT_EQ(Tabs().count(), 3);
    EXPECT_EQ(Tabs().tabText(1), "DEVICE0 (offline)");
    EXPECT_EQ(panes->TabKey(1), v);
    EXPECT_EQ(Tabs().tabText(2), "Front (offline)");
    EXPECT_EQ(panes->GetCurrentPage(), r);
    EXPECT_EQ(Tabs().currentIndex(), 2);

    // One meter column per device, and a tile in the tree for each: a
    // planned device shows in the device list like a found one.
    EXPECT_EQ(panes->MeterBridge()->GetCount(), 2);
    EXPECT_EQ(panes->MeterBridge()->Find(v), 0);
    EXPECT_EQ(panes->MeterBridge()->Find(r), 1);
    ASSERT_EQ(Tree().topLevelItemCount(), 2);
    EXPECT_GE(panes->FindTreeRow(r), 0);
    EXPECT_GE(panes->FindTreeRow(v), 0);

    // A new name reaches the page's title and the tile.
    sys.FindDevice(r)->SetDeviceName("Front-L");
    EXPECT_EQ(Tabs().tabText(2), "Front-L (offline)");
    ASSERT_NE(panes->TileOf(r), nullptr);
    EXPECT_EQ(panes->TileOf(r)->NameLabel().text(), "Front-L");
}

TEST_F(PanesTest, TheTreeShowsEachRealDeviceWithItsTile)
{
    const int a = Add(112, 4, "Left");
    const int b = Add(120, 5, "Right");
    ASSERT_EQ(Tree().topLevelItemCount(), 2);
    DeviceCtrl* ta = panes->TileOf(a);
    DeviceCtrl* tb = panes->TileOf(b);
    ASSERT_NE(ta, nullptr);
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(static_cast<DeviceTile*>(ta), sys.FindDevice(a)->GetTile());
    EXPECT_EQ(ta->GetDevId(), a);
    EXPECT_EQ(tb->height(), 22);
    EXPECT_FALSE(Tree().topLevelItem(0)->icon(0).isNull());
    // The cursor is on the newest node, and only the selected device's tile is marked.
    EXPECT_EQ(Tree().currentItem(), Tree().topLevelItem(1));
    EXPECT_FALSE(ta->IsSelected());
    EXPECT_TRUE(tb->IsSelected());
}

TEST_F(PanesTest, ATileClickAndATabChoiceSelectTheDevice)
{
    const int a = Add(112, 6, "One");
    const int b = Add(120, 7, "Two");
    panes->show();
    ASSERT_TRUE(WaitExposed(panes.get()));

    DeviceCtrl* ta = panes->TileOf(a);
    ASSERT_NE(ta, nullptr);
    QTest::mouseClick(ta, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(sys.GetSelectedDevice(), a);
    EXPECT_EQ(panes->GetCurrentPage(), a);
    EXPECT_TRUE(ta->IsSelected());
    EXPECT_FALSE(panes->TileOf(b)->IsSelected());

    // The user's page choice selects its device; the placeholder offers no
    // tab to click.
    const int bIndex = panes->TabIndex(b);
    QTest::mouseClick(Tabs().tabBar(), Qt::LeftButton, Qt::NoModifier, Tabs().tabBar()->tabRect(bIndex).center());
    EXPECT_EQ(Tabs().currentIndex(), bIndex);
    EXPECT_EQ(sys.GetSelectedDevice(), b);
    EXPECT_TRUE(panes->TileOf(b)->IsSelected());
    EXPECT_FALSE(ta->IsSelected());
    EXPECT_TRUE(Tabs().tabBar()->tabRect(0).isEmpty());
}

TEST_F(PanesTest, ShowDevicePaneBringsTheDockForward)
{
    QMainWindow window;
    auto* dock = new QDockWidget("Devices", &window);
    dock->setWidget(panes.release());
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    auto* p = static_cast<DevicePanesWidget*>(dock->widget());
    dock->hide();
    QSignalSpy asked(p, &DevicePanesWidget::paneRequested);
    const int a = Add(112, 8, "A");
    Add(112, 9, "B");

    sys.ShowDevicePane(a, 3);
    EXPECT_EQ(asked.count(), 0);
    EXPECT_TRUE(dock->isHidden());
    sys.ShowDevicePane(a, 1);
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked[0][0].toInt(), 1);
    EXPECT_FALSE(dock->isHidden());
    EXPECT_EQ(sys.GetSelectedDevice(), a);
    EXPECT_EQ(p->GetCurrentPage(), a);
    // The window goes before the devices: their tiles stay theirs.
}

TEST_F(PanesTest, RemovingADeviceEmptiesItsPlaces)
{
    const int a = Add(112, 11, "Gone");
    const int b = Add(114, 12, "Stays");
    QPointer<DeviceCtrl> tile = panes->TileOf(a);
    sys.GUI_RemoveDevice(a, true);
    EXPECT_TRUE(tile.isNull());
    EXPECT_EQ(panes->TabIndex(a), -1);
    EXPECT_EQ(panes->FindTreeRow(a), -1);
    EXPECT_EQ(panes->MeterBridge()->Find(a), -1);
    EXPECT_EQ(panes->FindTreeRow(b), 0);
    EXPECT_EQ(panes->MeterBridge()->GetCount(), 1);

    // A handler deleted without a shutdown leaves no empty node behind.
    sys.DeleteAllDevices();
    QCoreApplication::processEvents();
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    EXPECT_EQ(Tabs().count(), 1);
    EXPECT_EQ(panes->MeterBridge()->GetCount(), 0);
}

TEST_F(PanesTest, PanesDestroyedBeforeTheDevicesLeaveTheTilesToTheirHandlers)
{
    const int a = Add(112, 13, "Kept");
    QPointer<DeviceCtrl> tile = panes->TileOf(a);
    panes.reset();
    ASSERT_FALSE(tile.isNull());
    EXPECT_EQ(sys.GetPanes(), nullptr);
    // The system works on without panes, and its devices still own their tiles.
    EXPECT_GT(Add(120, 14, "Later"), 0);
    sys.DeleteAllDevices();
    EXPECT_TRUE(tile.isNull());
}

TEST_F(PanesTest, MeterBridgeKeepsItsColumnsByKey)
{
    MeterBridgeList list;
    list.Add(5, new QLabel("five"), 1);
    list.Add(9, new QLabel("nine"), 1);
    list.Add(7, nullptr, 1);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Find(9), 1);
    EXPECT_EQ(list.Find(7), -1);
    QPointer<QWidget> five = list.GetCell(0);
    list.Remove(0);
    list.Remove(3);
    list.Remove(-1);
    EXPECT_TRUE(five.isNull());
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetKey(0), 9);
}

// Run under Xvfb with VELTANO_SHOT_DIR set: the panes with a two-input and a
// four-input module found on emulated devices and one virtual device, saved
// as a picture. Without the variable the test only checks what it shows.
TEST_F(PanesTest, TwoFoundModulesAndAVirtualDevice)
{
    products.products["Vorn24"] = {112, {}};
    products.products["Vorn44-SP"] = {120, {}};
    dspemu::Emulator emu;
    struct Module {
        const char* address;
        int type;
        const char* product;
        const char* name;
    } modules[] = {{"127.0.0.1", 112, "Vorn24", "Stage-L"}, {"127.0.0.2", 120, "Vorn44-SP", "Delay-Line"}};
    std::vector<dspemu::EmuDevice*> devs;
    for (const Module& m : modules) {
        dspemu::DeviceTypeData data;
        std::string error;
        ASSERT_TRUE(dspemu::LoadDeviceType(VELTANO_DATA_DIR, m.type, data, error)) << error;
        dspemu::EmuDevice* d = emu.AddDevice(m.address, 0);
        ASSERT_NE(d, nullptr) << emu.Error();
        d->Objects().Load(data.objects);
        devs.push_back(d);
    }
    ASSERT_TRUE(emu.Start());

    struct Links : ScanLinkProvider {
        std::map<std::string, std::unique_ptr<ComClass>> links;
        ComClass* FindScanLink(const std::string& t) override
        {
            auto it = links.find(t);
            return it == links.end() ? nullptr : it->second.get();
        }
    } scan;
    std::vector<int> ids;
    for (size_t i = 0; i < devs.size(); ++i) {
        auto link = std::make_unique<ComClass>(pool);
        ASSERT_EQ(link->Connect(0, devs[i]->Address(), devs[i]->Port()), 0);
        ComClass* l = link.get();
        ASSERT_TRUE(WaitUntil([l] { return l->GetState() == ComClass::ST_CONNECTED; }));
        scan.links["ETHER:" + devs[i]->Address()] = std::move(link);
        DeviceInfo info;
        info.DevName = modules[i].product;
        info.UserName = modules[i].name;
        info.Con.SetEthernet({127, 0, 0, static_cast<int>(i) + 1});
        sys.AddPhysicalDevice(info, &scan);
        CDeviceHandler* h = sys.FindDeviceByAddress("ETHER:" + devs[i]->Address());
        ASSERT_NE(h, nullptr);
        ids.push_back(h->GetDevId());
    }
    for (int id : ids) {
        CDeviceHandler* h = sys.FindDevice(id);
        ASSERT_TRUE(WaitUntil([&] {
            QCoreApplication::processEvents();
            return (h->GetFlags() & CDeviceHandler::FLAG_ONLINE) != 0;
        }));
    }
    const int virt = Add(114, 0, "Spare", true);
    sys.GUI_SelectDevice(ids[0], false);
    panes->show();
    ASSERT_TRUE(WaitExposed(panes.get()));
    for (int i = 0; i < 20; ++i) {
        pump.RunPending();
        QCoreApplication::processEvents();
    }

    EXPECT_EQ(Tabs().count(), 4);
    EXPECT_EQ(Tree().topLevelItemCount(), 3);
    EXPECT_GE(panes->FindTreeRow(virt), 0) << "a planned device has its tile too";
    EXPECT_EQ(panes->MeterBridge()->GetCount(), 3);
    EXPECT_TRUE(panes->TileOf(ids[0])->IsSelected());

    const QByteArray dir = qgetenv("VELTANO_SHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        EXPECT_TRUE(panes->grab().save(QString::fromLocal8Bit(dir) + "/device_panes.png"));
    }
    sys.DeleteAllDevices();
    scan.links.clear();
    emu.Stop();
}

TEST_F(PanesTest, WithAMonitorListTheMonitorViewsGoThereAndLeaveWithTheirDevices)
{
    CtrlColumnList::ColumnList list;
    panes->SetMonitorList(&list);
    const int a = Add(112, 21, "A");
    const int b = Add(114, 22, "B");
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Find(a), 0);
    EXPECT_EQ(list.Find(b), 1);
    EXPECT_EQ(list.GetCtrl(1), panes->MonitorCell(b));
    EXPECT_EQ(panes->MeterBridge()->GetCount(), 0);

    QPointer<QWidget> cell = panes->MonitorCell(a);
    sys.GUI_RemoveDevice(a, true);
    EXPECT_EQ(list.Find(a), -1);
    EXPECT_TRUE(cell.isNull());
    EXPECT_EQ(list.GetCount(), 1);

    // Panes that go first take their monitor views with them.
    QPointer<QWidget> left = panes->MonitorCell(b);
    panes.reset();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(left.isNull());
}

TEST_F(PanesTest, DevicesThatChangeStateTogetherAreMarkedTogetherWithTheTabBarInPlace)
{
    std::vector<int> ids;
    for (int i = 0; i < 6; ++i)
        ids.push_back(Add(112, 0, "Box" + std::to_string(i), true));
    std::vector<std::pair<int, bool>> told;
    panes->SetOfflineSink([&](int devId, bool offline) { told.emplace_back(devId, offline); });
    panes->show();
    ASSERT_TRUE(WaitExposed(panes.get()));
    QCoreApplication::processEvents();
    QTabBar* bar = Tabs().tabBar();
    const QRect barPlace = bar->geometry();
    QWidget* page = Tabs().currentWidget();
    const QRect pagePlace = page->geometry();

    // Four of them come online in one look of the watch, then the first
    // three go again; the others stay as they were.
    for (int i = 0; i < 4; ++i)
        sys.FindDevice(ids[i])->SetFlagBits(CDeviceHandler::FLAG_ONLINE, true);
    panes->FollowOnlineState();
    for (int i = 0; i < 3; ++i)
        sys.FindDevice(ids[i])->SetFlagBits(CDeviceHandler::FLAG_ONLINE, false);
    panes->FollowOnlineState();
    QCoreApplication::processEvents();

    for (int i = 0; i < 6; ++i) {
        const bool offline = i != 3;
        EXPECT_EQ(Tabs().tabText(panes->TabIndex(ids[i])),
                  QString("Box%1").arg(i) + (offline ? DevicePanesWidget::kOfflineMark : ""));
        EXPECT_EQ(bar->tabTextColor(panes->TabIndex(ids[i])),
                  panes->palette().color(offline ? QPalette::Disabled : QPalette::Active, QPalette::WindowText));
    }
    std::vector<std::pair<int, bool>> expected;
    for (int i = 0; i < 4; ++i)
        expected.emplace_back(ids[i], false);
    for (int i = 0; i < 3; ++i)
        expected.emplace_back(ids[i], true);
    EXPECT_EQ(told, expected);
    // The bar is back in its place, as wide as its new titles ask.
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().topLeft(), barPlace.topLeft());
    EXPECT_EQ(bar->height(), barPlace.height());
    EXPECT_EQ(bar->width(), bar->sizeHint().width());
    EXPECT_EQ(page->geometry(), pagePlace);
    EXPECT_EQ(Tabs().currentWidget(), page);

    // With the keyboard on the tab bar, the marking leaves the focus there.
    panes->activateWindow();
    ASSERT_TRUE(WaitActive(panes.get()));
    bar->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(bar->hasFocus());
    for (int i = 0; i < 3; ++i)
        sys.FindDevice(ids[i])->SetFlagBits(CDeviceHandler::FLAG_ONLINE, true);
    panes->FollowOnlineState();
    EXPECT_TRUE(bar->hasFocus());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Tabs().tabText(panes->TabIndex(ids[i])), QString("Box%1").arg(i));
}

TEST_F(PanesTest, ClosingEveryDeviceAtOnceLeavesThePlaceholderAndTheBarShownAndChoosesNoDevice)
{
    CtrlColumnList::ColumnList bridge;
    bridge.SetMode(2).ItemWidth(100).ItemHeight(60);
    bridge.resize(400, 300);
    panes->SetMonitorList(&bridge);
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(Add(112, 0, "Box" + std::to_string(i), true));
    panes->show();
    ASSERT_TRUE(WaitExposed(panes.get()));
    panes->SetCurrentPage(ids[3]);
    QSignalSpy changed(&Tabs(), &QTabWidget::currentChanged);

    sys.DeleteAllDevices();
    QCoreApplication::processEvents();

    EXPECT_EQ(Tabs().count(), 1);
    EXPECT_EQ(bridge.GetCount(), 0);
    EXPECT_EQ(panes->GetCurrentPage(), 0);
    EXPECT_TRUE(Tabs().tabBar()->isVisible());
    // The placeholder was made current once, before the first page went.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), panes->TabIndex(0));
    EXPECT_EQ(sys.GetSelectedDevice(), -1);

    // The panes take devices again as before.
    const int again = Add(114, 0, "Again", true);
    EXPECT_EQ(Tabs().count(), 2);
    // The bridge lays its cells out again: its hold ended with the removal.
    ASSERT_EQ(bridge.GetCount(), 1);
    EXPECT_EQ(bridge.GetItemRect(0), QRect(0, 0, 100, 60));
    EXPECT_EQ(Tabs().tabText(panes->TabIndex(again)), QString("Again") + DevicePanesWidget::kOfflineMark);
}

// With more tabs than the bar shows, the bar draws what Qt's own bar with
// the same tabs draws, wherever it is scrolled to.
TEST_F(PanesTest, ABarOfManyTabsDrawsAsAPlainBarWithTheSameTabs)
{
    std::vector<int> ids;
    for (int i = 0; i < 40; ++i)
        ids.push_back(Add(112, 0, "Loudspeaker " + std::to_string(i), true));
    sys.FindDevice(ids[20])->SetFlagBits(CDeviceHandler::FLAG_ONLINE, true);
    panes->show();
    ASSERT_TRUE(WaitExposed(panes.get()));
    panes->FollowOnlineState();
    QCoreApplication::processEvents();
    QTabBar* bar = Tabs().tabBar();
    ASSERT_GT(bar->tabRect(bar->count() - 1).right() - bar->tabRect(1).left(), 3 * bar->width());

    // The same tabs on Qt's own tab widget of the same size in the same
    // window, brought forward in the same order.
    QTabWidget plainTabs(panes.get());
    plainTabs.setDocumentMode(Tabs().documentMode());
    plainTabs.setElideMode(Tabs().elideMode());
    plainTabs.setUsesScrollButtons(Tabs().usesScrollButtons());
    for (int i = 0; i < bar->count(); ++i) {
        plainTabs.addTab(new QWidget, bar->tabText(i));
        plainTabs.setTabVisible(i, bar->isTabVisible(i));
        plainTabs.tabBar()->setTabTextColor(i, bar->tabTextColor(i));
    }
    plainTabs.resize(Tabs().size());
    plainTabs.show();
    QTabBar* plain = plainTabs.tabBar();
    plain->setCurrentIndex(bar->currentIndex());
    ASSERT_EQ(plain->size(), bar->size());

    for (int shown : {ids.front(), ids[20], ids[30], ids.back(), ids[5]}) {
        SCOPED_TRACE(shown);
        panes->SetCurrentPage(shown);
        plain->setCurrentIndex(bar->currentIndex());
        QCoreApplication::processEvents();
        ASSERT_EQ(plain->tabRect(bar->currentIndex()), bar->tabRect(bar->currentIndex()));
        // The tabs themselves; below them the line joining the bar to its
        // pages is drawn by each tab widget's own frame.
        const QRect tabsRow(0, 0, bar->width(), bar->height() - 2);
        EXPECT_EQ(bar->grab().toImage().copy(tabsRow), plain->grab().toImage().copy(tabsRow));
    }
}

// Whichever page the user brings forward is what the window then shows.
TEST_F(PanesTest, APageBroughtForwardIsWhatTheWindowShows)
{
    std::vector<int> ids;
    std::map<int, QLabel*> says;
    for (int i = 0; i < 3; ++i) {
        ids.push_back(Add(112, 0, "Box" + std::to_string(i), true));
        auto* label = new QLabel(QString("The page of box %1").arg(i), Tabs().widget(panes->TabIndex(ids.back())));
        label->setAutoFillBackground(true);
        label->setStyleSheet("QLabel { background: rgb(255, 236, 179); }");
        label->move(20, 20);
        says[ids.back()] = label;
    }
    panes->show();
    ASSERT_TRUE(WaitExposed(panes.get()));
    for (int id : {ids[1], ids[0], ids[2], ids[1]}) {
        SCOPED_TRACE(id);
        QTabBar* bar = Tabs().tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(panes->TabIndex(id)).center());
        ASSERT_EQ(Tabs().currentWidget(), Tabs().widget(panes->TabIndex(id)));
        QLabel* label = says[id];
        const QImage drawn = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect place(label->mapTo(panes.get(), QPoint(0, 0)), label->size());
        EXPECT_TRUE(WaitUntil([&] {
            QCoreApplication::processEvents();
            const QImage shown = panes->screen()->grabWindow(panes->winId()).toImage();
            return shown.copy(place).convertToFormat(QImage::Format_RGB32) == drawn;
        }));
    }
}
