// The control screens of the running program: every device added gets its
// type's device view as a page of the device tabs and its monitor view as a
// cell of the meter bridge, built from the installed GUI descriptions and
// bound to that device.
#include "ScreenHelpers.h"

#include "guiobjects/CIIRDiagramObj.h"
#include "guiobjects/DeviceControlMap.h"
#include "system/NewBar_Group.h"
#include "system/ui/GroupTabBar.h"

#include <QAbstractButton>

namespace program {
namespace {

using DeviceScreensTest = ProgramTest;

TEST_F(DeviceScreensTest, AnOfflineDeviceAddedFromTheDeviceListGetsItsPopulatedScreens)
{
    // The device list offers offline devices at the debug level.
    LogInAsDebugManufacturer(home, *login);
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(w.GetDevicePanes());
        ASSERT_EQ(w.System().GetDeviceCount(), 0);
        ASSERT_TRUE(ChooseFromContextMenu(w.GetDevicePanes()->DeviceTree(), {"Add Device", "Add Device: Vorn24"}));
        ASSERT_EQ(w.System().GetDeviceCount(), 1);
        const int id = w.System().GetDeviceIds().front();

        CFactory* page = PageScreen(w, id);
        ASSERT_NE(page, nullptr) << "the device's page shows no screen";
        EXPECT_EQ(page, w.FindDeviceView(id));
        EXPECT_EQ(w.GetDevicePanes()->DeviceTabs()->currentIndex(), w.GetDevicePanes()->TabIndex(id))
            << "a new device's page comes forward";
        const Bindings b = BindingsOf(page, id);
        EXPECT_GT(b.bound, 10) << "the page holds no controls of the device's type";
        EXPECT_EQ(b.toDevice, b.bound) << "every control of the page is bound to the device";
        ASSERT_NE(Control(page, "device name"), nullptr);
        EXPECT_TRUE(Control(page, "device name")->GetCtrl()->isVisibleTo(w.GetDevicePanes()->DeviceTabs()));

        CFactory* cell = CellScreen(w, id);
        ASSERT_NE(cell, nullptr) << "the device's meter-bridge cell shows no screen";
        EXPECT_EQ(cell, w.FindMonitorView(id));
        const Bindings m = BindingsOf(cell, id);
        EXPECT_GT(m.bound, 0);
        EXPECT_EQ(m.toDevice, m.bound);
        EXPECT_NE(Control(cell, "Out 1 mute"), nullptr);
    });
    EXPECT_EQ(result, 0);
}

TEST_F(DeviceScreensTest, AGroupShowsItsScreenInTheGroupPaneAndTheScreensDiagramShowsTheBandsItsHandlerShows)
{
    const int result = RunProgram([&](Orvilla3& w) {
        auto* tabs = w.findChild<GroupTabBar*>();
        ASSERT_NE(tabs, nullptr);
        ASSERT_NE(w.GetGroupScreenArea(), nullptr);
        // The group management the device view editor calls makes a group
        // the way the system makes its groups.
        NewBar_Group entry;
        entry.typeId = 1103;
        entry.typeName = "Group1CH";
        w.System().AddNewBarEntry(entry);
        ASSERT_EQ(w.System().GetGroupCount(), 1);
        const int gid = entry.devId;
        ASSERT_GT(gid, 0);
        CFactory* screen = w.FindDeviceView(gid);
        ASSERT_NE(screen, nullptr);
        const Bindings b = BindingsOf(screen, gid);
        EXPECT_GT(b.bound, 3) << "the group's screen holds no controls of its type";
        EXPECT_EQ(b.toDevice, b.bound) << "every control of the group's screen is bound to the group";

        // The user picks the group's tab: its screen shows below the tabs.
        ASSERT_GE(tabs->TabIndex(gid), 0);
        tabs->setCurrentIndex(tabs->TabIndex(gid));
        EXPECT_EQ(w.GetGroupScreenArea()->widget(), screen);
        tabs->setCurrentIndex(tabs->TabIndex(0));
        EXPECT_EQ(w.GetGroupScreenArea()->widget(), nullptr);
        tabs->setCurrentIndex(tabs->TabIndex(gid));

        // A group without members shows its upper bands on the screen's diagram.
        auto* diagram = dynamic_cast<CIIRDiagramObj*>(Control(screen, "group EQ"));
        ASSERT_NE(diagram, nullptr);
        EXPECT_FALSE(diagram->HasBand(5));
        auto* show = qobject_cast<QAbstractButton*>(Control(screen, "show bands")->GetCtrl());
        ASSERT_NE(show, nullptr);
        show->click();
        for (int band = 5; band <= 9; ++band)
            EXPECT_TRUE(diagram->HasBand(band)) << band;

        // The group leaves: its screen and tab go with it.
        w.System().GUI_RemoveGroup(gid, false, false, false);
        EXPECT_EQ(w.FindDeviceView(gid), nullptr);
        EXPECT_EQ(tabs->TabIndex(gid), -1);
        EXPECT_EQ(w.GetGroupScreenArea()->widget(), nullptr);
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace program
