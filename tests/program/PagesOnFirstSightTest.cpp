// A device's page is built when the user first sees it, not when the device
// is added: after "Add All" only the page left in front is built, and a page
// the user brings forward later shows what the device holds by then, what
// its handler filled in before (the preset table), and, for a device gone
// offline meanwhile, no stale measurements.

#include "ProgramFixture.h"
#include "ScreenHelpers.h"

#include "app/MainScreenMap.h"
#include "devices/CDeviceHandler.h"
#include "guiobjects/CArrayCtrlObj.h"
#include "guiobjects/CLabelObj.h"
#include "guiobjects/CTabControlObj.h"
#include "system/ui/DevicePanesWidget.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <set>
#include <string>

namespace program {
namespace firstsight {

using PagesOnFirstSightTest = ProgramTest;

constexpr const char* kNet = "127.0.83.";

// The screen a tab holds, as it is: not built by looking at it here.
CFactory* ScreenInTab(Orvilla3& w, int devId)
{
    DevicePanesWidget* panes = w.GetDevicePanes();
    const int i = panes->TabIndex(devId);
    auto* page = i >= 0 ? qobject_cast<QScrollArea*>(panes->DeviceTabs()->widget(i)) : nullptr;
    return page ? dynamic_cast<CFactory*>(page->widget()) : nullptr;
}

// Counts the blocking and unblocking a modal window tells a control of.
struct BlockedCount : QObject {
    int blocked = 0, unblocked = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        blocked += e->type() == QEvent::WindowBlocked ? 1 : 0;
        unblocked += e->type() == QEvent::WindowUnblocked ? 1 : 0;
        return false;
    }
};

// The user clicks the device's tab.
void ClickTab(Orvilla3& w, int devId)
{
    QTabWidget* tabs = w.GetDevicePanes()->DeviceTabs();
    const int i = w.GetDevicePanes()->TabIndex(devId);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(i).center());
}

TEST_F(PagesOnFirstSightTest, OnlyThePageInFrontIsBuiltAndAPageSeenLaterShowsItsDevice)
{
    // Two four-input modules and one of the other families.
    const std::string first = std::string(kNet) + "2", second = std::string(kNet) + "3";
    ASSERT_TRUE(StartDevices({{first, 112}, {second, 112}, {std::string(kNet) + "4", 99}, {std::string(kNet) + "5", 125}}));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        MainScreenMap* screens = w.GetScreenMap();
        DevicePanesWidget* panes = w.GetDevicePanes();
        QTabWidget* tabs = panes->DeviceTabs();
        const int front = panes->TabKey(tabs->currentIndex());
        ASSERT_GT(front, 0);
        ASSERT_TRUE(WaitUntil([&] { return !screens->IsPending(front, 0); })) << "the page in front was not built";
        EXPECT_GT(BindingsOf(ScreenInTab(w, front), front).bound, 0);
        // Every other page and every bridge cell waits for its first sight.
        for (int id : w.System().GetDeviceIds()) {
            if (id == front)
                continue;
            EXPECT_TRUE(screens->IsPending(id, 0)) << "the page of device " << id << " was built unseen";
            EXPECT_TRUE(ScreenInTab(w, id)->objects.empty());
        }
        for (int id : w.System().GetDeviceIds())
            EXPECT_TRUE(screens->IsPending(id, 1)) << "the bridge cell of device " << id << " was built unseen";

        // One module's page, not yet seen: the device changes a gain meanwhile.
        const int a = DeviceIdAt(w, first), b = DeviceIdAt(w, second);
        const int unseen = a == front ? b : a;
        dspemu::EmuDevice& dev = *devices[unseen == a ? 0 : 1];
        dev.Objects().SetInts(26, 20, {-123});
        dev.Push(26, 20);
        const CDeviceHandler* h = w.System().FindDevice(unseen);
        ASSERT_TRUE(WaitUntil([&] {
            int v = 0;
            return h->GetObjectValueI32(26, 20, v) == 0 && v == -123;
        })) << "the program's model did not take the device's gain";
        ASSERT_TRUE(screens->IsPending(unseen, 0));

        ClickTab(w, unseen);
        ASSERT_TRUE(WaitUntil([&] { return !screens->IsPending(unseen, 0); }))
            << "the page the user brought forward was not built";
        CFactory* page = ScreenInTab(w, unseen);
        auto* dB = dynamic_cast<CLabelObj<spec_dataobj::gain>*>(Control(page, "Out 2 gain dB"));
        ASSERT_NE(dB, nullptr);
        EXPECT_TRUE(dB->text().contains("-12.3")) << dB->text().toStdString();
        // The handler lists the device's presets, also those it listed
        // before the page existed.
        auto* presets = dynamic_cast<CArrayCtrlObj<int>*>(Control(page, "preset table"));
        ASSERT_NE(presets, nullptr);
        EXPECT_TRUE(WaitUntil([&] { return presets->rowCount() >= 3 && presets->GetCell(0, 0) == "1"; }))
            << presets->rowCount() << " rows";
        // Seen once, it is kept: the next look finds the same screen.
        ClickTab(w, front);
        ClickTab(w, unseen);
        EXPECT_EQ(ScreenInTab(w, unseen), page);
        EXPECT_FALSE(page->objects.empty());

        // A device goes offline before its page is seen: the page, built
        // then, shows none of the device's measurements. Which page was in
        // front depends on the order the devices were found in.
        size_t k = 0;
        while (k < devices.size() && !screens->IsPending(DeviceIdAt(w, devices[k]->Address()), 0))
            ++k;
        ASSERT_LT(k, devices.size()) << "no page waits any more";
        const std::string gone = devices[k]->Address();
        const int off = DeviceIdAt(w, gone);
        dspemu::ConnectionScenario refuse;
        refuse.refuse = true;
        devices[k]->SetScenario(refuse);
        devices[k]->ResetConnections();
        ASSERT_TRUE(WaitUntil([&] { return !IsOnlineAt(w, gone); })) << "the device stayed online";
        ASSERT_TRUE(WaitUntil([&] { return tabs->tabText(panes->TabIndex(off)).endsWith(" (offline)"); }));
        ClickTab(w, off);
        ASSERT_TRUE(WaitUntil([&] { return !screens->IsPending(off, 0); }));
        CFactory* offPage = ScreenInTab(w, off);
        int meters = 0;
        const std::set<std::string> meterTypes = {"ANALOGMETER", "BARGRAPH",    "BARLED",      "DEVICEMETER",
                                                  "METER",       "STATICMETER", "TIMEDIAGRAM", "UIPMETER"};
        for (const auto& [key, o] : offPage->objects)
            if (meterTypes.count(o->GetTypeName())) {
                ++meters;
                EXPECT_TRUE(o->GetCtrl()->isHidden()) << o->init.name << " shows a stale level";
            }
        EXPECT_GT(meters, 0) << "the page carries no meter to hide";
        EXPECT_FALSE(Control(offPage, "device name")->GetCtrl()->isHidden());

        // A modal window tells the controls of the page in front that their
        // window is blocked, and again when it is free; the pages behind
        // (each of up to thousands of controls) are left out.
        BlockedCount inFront, behind;
        Control(offPage, "device name")->GetCtrl()->installEventFilter(&inFront);
        dB->installEventFilter(&behind);
        {
            QMessageBox box(QMessageBox::Information, "Veltano", "A modal window", QMessageBox::Ok, &w);
            box.setWindowModality(Qt::ApplicationModal);
            box.show();
            ASSERT_TRUE(WaitUntil([&] { return inFront.blocked > 0; }));
            box.close();
        }
        ASSERT_TRUE(WaitUntil([&] { return inFront.unblocked > 0; }));
        EXPECT_EQ(behind.blocked + behind.unblocked, 0);
        ClickTab(w, unseen);
        ASSERT_TRUE(WaitUntil([&] { return dB->isVisible(); }));
        EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
        EXPECT_TRUE(dB->isEnabled());
    });
}

// A page out of sight and not among those seen last is released; seen
// again, it shows what the device holds by then, where the user had scrolled
// to, the field that had the focus, and what the user typed there before
// going to another page.
TEST_F(PagesOnFirstSightTest, APageReleasedOutOfSightComesBackWithTheDevicesValuesTheScrollPositionTheFocusAndTheEdit)
{
    std::vector<EmuSpec> modules;
    for (int i = 0; i < MainScreenMap::kKeptPages + 2; ++i)
        modules.push_back({std::string(kNet) + std::to_string(20 + i), 112});
    ASSERT_TRUE(StartDevices(modules));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        // A window small enough for the page to scroll.
        w.resize(900, 600);
        MainScreenMap* screens = w.GetScreenMap();
        const int a = DeviceIdAt(w, addresses[0]);
        dspemu::EmuDevice& dev = *devices[0];
        ClickTab(w, a);
        ASSERT_TRUE(WaitUntil([&] { return !screens->IsPending(a, 0); }));
        CFactory* page = ScreenInTab(w, a);
        auto* area = qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
        ASSERT_NE(area, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return area->verticalScrollBar()->maximum() > 0; })) << "the page does not scroll";

        // The user types into a field and, without Enter, goes on to the
        // other pages by their tabs.
        CBase* eq = Control(page, "Out 1 EQ 1 gain");
        ASSERT_NE(eq, nullptr);
        auto* field = eq->GetCtrl()->findChild<QLineEdit*>() ? eq->GetCtrl()->findChild<QLineEdit*>()
                                                             : qobject_cast<QLineEdit*>(eq->GetCtrl());
        ASSERT_NE(field, nullptr);
        w.activateWindow();
        field->setFocus();
        ASSERT_TRUE(WaitUntil([&] { return field->hasFocus(); })) << "the field took no focus";
        field->selectAll();
        QTest::keyClicks(field, "-4.5");
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 2);
        int scrolled = -1; // where the page was when it went out of sight
        for (size_t i = 1; i < addresses.size(); ++i) {
            const int id = DeviceIdAt(w, addresses[i]);
            ClickTab(w, id);
            if (scrolled < 0)
                scrolled = area->verticalScrollBar()->value();
            ASSERT_TRUE(WaitUntil([&] { return !screens->IsPending(id, 0); }));
        }
        ASSERT_GT(scrolled, 0);
        ASSERT_TRUE(WaitUntil([&] { return screens->IsPending(a, 0); })) << "the page out of sight was kept built";
        EXPECT_TRUE(ScreenInTab(w, a)->objects.empty());
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<std::int32_t> v = dev.Objects().GetInts(80, 12);
            return !v.empty() && v.front() == -45;
        })) << "the value typed did not reach the device";

        // The device changes a gain while its page is released.
        dev.Objects().SetInts(26, 20, {-123});
        dev.Push(26, 20);
        const CDeviceHandler* h = w.System().FindDevice(a);
        ASSERT_TRUE(WaitUntil([&] {
            int v = 0;
            return h->GetObjectValueI32(26, 20, v) == 0 && v == -123;
        }));

        ClickTab(w, a);
        ASSERT_TRUE(WaitUntil([&] { return !screens->IsPending(a, 0); })) << "the page was not built again";
        EXPECT_EQ(ScreenInTab(w, a), page);
        auto* dB = dynamic_cast<CLabelObj<spec_dataobj::gain>*>(Control(page, "Out 2 gain dB"));
        ASSERT_NE(dB, nullptr);
        EXPECT_TRUE(dB->text().contains("-12.3")) << dB->text().toStdString();
        eq = Control(page, "Out 1 EQ 1 gain");
        ASSERT_NE(eq, nullptr);
        field = eq->GetCtrl()->findChild<QLineEdit*>() ? eq->GetCtrl()->findChild<QLineEdit*>()
                                                       : qobject_cast<QLineEdit*>(eq->GetCtrl());
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->text().contains("-4.5")) << field->text().toStdString();
        EXPECT_TRUE(WaitUntil([&] { return area->verticalScrollBar()->value() == scrolled; }))
            << area->verticalScrollBar()->value() << " instead of " << scrolled;
        EXPECT_TRUE(WaitUntil([&] { return field->hasFocus(); })) << "the field lost the page's focus";
    });
}

// The manufacturer's page: its sections are tabs that no device object
// holds, so only the page itself knows which one the user looked at.
class ReleasedSectionsTest : public ProgramTest {
protected:
    ReleasedSectionsTest()
    {
        login->mode = 1;
        login->password = "sample-7";
    }
};

// A released page comes back on the section the user had chosen, and a value
// the device changed meanwhile shows there.
TEST_F(ReleasedSectionsTest, AReleasedPageComesBackOnTheChosenSectionShowingWhatTheDeviceChangedMeanwhile)
{
    std::vector<EmuSpec> modules;
    for (int i = 0; i < MainScreenMap::kKeptPages + 2; ++i)
        modules.push_back({std::string(kNet) + std::to_string(60 + i), 112});
    ASSERT_TRUE(StartDevices(modules));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        MainScreenMap* screens = w.GetScreenMap();
        const int a = DeviceIdAt(w, addresses[0]);
        ClickTab(w, a);
        ASSERT_TRUE(WaitUntil([&] { return !screens->IsPending(a, 0); }));
        auto sectionsOf = [&] {
            CBase* o = Control(ScreenInTab(w, a), "sections");
            return o ? dynamic_cast<TabBarCtrl*>(o->GetCtrl()) : nullptr;
        };
        TabBarCtrl* sections = sectionsOf();
        ASSERT_NE(sections, nullptr) << "the manufacturer's page has no sections";
        int crossover = -1;
        for (int i = 0; i < sections->GetCount(); ++i)
            if (sections->Bar().tabText(i) == "Crossover")
                crossover = i;
        ASSERT_GT(crossover, 0) << "no crossover section after the first";
        QTest::mouseClick(&sections->Bar(), Qt::LeftButton, Qt::NoModifier,
                          sections->Bar().tabRect(crossover).center());
        ASSERT_EQ(sections->GetCursor(), crossover);
        CBase* hz = Control(ScreenInTab(w, a), "Out 1 high pass Hz");
        ASSERT_NE(hz, nullptr);
        const int cls = hz->GetInit().id, sid = hz->GetInit().sid;

        for (size_t i = 1; i < addresses.size(); ++i) {
            const int id = DeviceIdAt(w, addresses[i]);
            ClickTab(w, id);
            ASSERT_TRUE(WaitUntil([&] { return !screens->IsPending(id, 0); }));
        }
        ASSERT_TRUE(WaitUntil([&] { return screens->IsPending(a, 0); })) << "the page out of sight was kept built";

        // The device's corner frequency changes while the page is released.
        dspemu::EmuDevice& dev = *devices[0];
        const std::vector<std::int32_t> before = dev.Objects().GetInts(cls, sid);
        ASSERT_FALSE(before.empty());
        const int changed = before.front() == 1234 ? 2345 : 1234;
        dev.Objects().SetInts(cls, sid, {changed});
        dev.Push(cls, sid);
        const CDeviceHandler* h = w.System().FindDevice(a);
        ASSERT_TRUE(WaitUntil([&] {
            int v = 0;
            return h->GetObjectValueI32(cls, sid, v) == 0 && v == changed;
        })) << "the program's model did not take the device's frequency";

        ClickTab(w, a);
        ASSERT_TRUE(WaitUntil([&] { return !screens->IsPending(a, 0); })) << "the page was not built again";
        sections = sectionsOf();
        ASSERT_NE(sections, nullptr);
        EXPECT_EQ(sections->GetCursor(), crossover);
        hz = Control(ScreenInTab(w, a), "Out 1 high pass Hz");
        ASSERT_NE(hz, nullptr);
        auto* field = hz->GetCtrl()->findChild<QLineEdit*>() ? hz->GetCtrl()->findChild<QLineEdit*>()
                                                             : qobject_cast<QLineEdit*>(hz->GetCtrl());
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(WaitUntil([&] { return field->isVisible() && field->text() == QString::number(changed); }))
            << "shown " << field->isVisible() << ", text " << field->text().toStdString();
    });
}

// The page a user brings forward is drawn before the pages that left sight
// are taken down: taking one down destroys every control it holds, which
// would otherwise keep the new page from the screen that much longer.
TEST_F(PagesOnFirstSightTest, APageBroughtForwardIsDrawnBeforeThePagesThatLeftSightAreTakenDown)
{
    std::vector<EmuSpec> modules;
    for (int i = 0; i < MainScreenMap::kKeptPages + 3; ++i)
        modules.push_back({std::string(kNet) + std::to_string(40 + i), 112});
    ASSERT_TRUE(StartDevices(modules));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        MainScreenMap* screens = w.GetScreenMap();
        std::vector<int> ids;
        for (const std::string& address : addresses)
            ids.push_back(DeviceIdAt(w, address));
        auto built = [&] {
            std::set<int> b;
            for (int id : ids)
                if (!screens->IsPending(id, 0))
                    b.insert(id);
            return b;
        };
        // The pages built when the page brought forward is first drawn.
        struct FirstPaint : QObject {
            std::function<void()> seen;
            bool painted = false;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint && !painted) {
                    painted = true;
                    seen();
                }
                return false;
            }
        };
        int takenDown = 0;
        for (int id : ids) {
            const std::set<int> before = built();
            std::set<int> atPaint;
            FirstPaint paint;
            paint.seen = [&] { atPaint = built(); };
            CFactory* screen = ScreenInTab(w, id);
            ASSERT_NE(screen, nullptr);
            screen->installEventFilter(&paint);
            ClickTab(w, id);
            ASSERT_TRUE(WaitUntil([&] { return paint.painted && !screens->IsPending(id, 0); }))
                << "the page of device " << id << " was not drawn built";
            ASSERT_TRUE(WaitUntil([&] { return built().size() <= size_t(MainScreenMap::kKeptPages); }))
                << "the pages out of sight were kept built";
            screen->removeEventFilter(&paint);
            for (int gone : before) {
                if (built().count(gone))
                    continue;
                ++takenDown;
                EXPECT_TRUE(atPaint.count(gone))
                    << "the page of device " << gone << " was taken down before the page brought forward was drawn";
            }
        }
        EXPECT_GT(takenDown, 0);
    });
}

} // namespace firstsight
} // namespace program
