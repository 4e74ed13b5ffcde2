// The control screens of the running program: every device added gets its
// type's device view as a page of the device tabs and its monitor view as a
// cell of the meter bridge, built from the installed GUI descriptions and
// bound to that device.
#include "ScreenHelpers.h"

#include "guiobjects/DeviceControlMap.h"

namespace program {
namespace {

using DeviceScreensTest = ProgramTest;

TEST_F(DeviceScreensTest, AnOfflineDeviceAddedFromTheDeviceListGetsItsPopulatedScreens)
{
    // The device list offers offline devices at the debug level.
    LogInAsDebugManufacturer(home, *login);
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(w.GetDevicePanes());
        ASSERT_EQ(w.GetDeviceCount(), 0);
        ASSERT_TRUE(ChooseFromContextMenu(w.GetDevicePanes()->DeviceTree(), {"Add Device", "Add Device: Vorn24"}));
        ASSERT_EQ(w.GetDeviceCount(), 1);
        const int id = w.GetDeviceIds().front();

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

} // namespace
} // namespace program
