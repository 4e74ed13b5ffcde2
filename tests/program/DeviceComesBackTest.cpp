// A device that is away for longer than the quick reconnect tries comes back
// by itself while "Automatic reconnect" is on (the default): one that went
// off the network, and one that restarts after "Update Firmware" of its own.
#include "MenuDriving.h"
#include "ScreenHelpers.h"

#include "FwImages.h"
#include "dspemu/FirmwareEmu.h"

#include <QFileDialog>
#include <QMessageBox>

#include <chrono>
#include <fstream>
#include <memory>

namespace program {
namespace devicecomesback {

namespace fs = std::filesystem;

// Longer than the quick tries of the default settings (three, a second apart).
constexpr auto kAway = std::chrono::seconds(7);

class DeviceComesBackTest : public ProgramTest {
protected:
    // The device refuses every connection from now for kAway, as one that
    // is switched off or restarting; the connections it had stay as they are.
    void AwayFromNow(dspemu::EmuDevice& dev)
    {
        dspemu::ConnectionScenario refuse;
        refuse.refuse = true;
        dev.SetScenario(refuse);
        backAt = std::chrono::steady_clock::now() + kAway;
        dev.At(backAt, [&dev] { dev.SetScenario({}); });
    }

    // The device is online in the program again after it was back, within
    // a bound that leaves room for a loaded machine.
    void ExpectBackByItself(Orvilla3& w, const std::string& address)
    {
        EXPECT_TRUE(WaitUntil([&] { return std::chrono::steady_clock::now() >= backAt; }, kTestWaitLong));
        EXPECT_TRUE(WaitUntil([&] { return IsOnlineAt(w, address); })) << address << " did not come back by itself";
    }

    std::chrono::steady_clock::time_point backAt;
};

TEST_F(DeviceComesBackTest, ADeviceThatWentAwayForAWhileIsReconnected)
{
    const std::string address = "127.1.79.2";
    ASSERT_TRUE(StartDevices({{address, 112}}));
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        AwayFromNow(*devices[0]);
        devices[0]->ResetConnections();
        ASSERT_TRUE(WaitUntil([&] { return !IsOnlineAt(w, address); })) << "the loss was not noticed";
        ExpectBackByItself(w, address);
    });
    EXPECT_EQ(result, 0);
}

TEST_F(DeviceComesBackTest, ADeviceRestartingAfterItsFirmwareUpdateIsReconnected)
{
    // The column line array's DSP module, with the image of its hardware.
    const std::string address = "127.1.79.3";
    constexpr int kHardware = 2;
    const std::string image = RandomImage(2 * 256 + 9, 80);
    const fs::path cfgFile = InstallFirmware(home / "Firmware", "Trux8.0", image, kHardware);
    ASSERT_FALSE(cfgFile.empty());
    std::ofstream(home / "veltano.ini", std::ios::app) << FirmwareWaitSetting();
    ASSERT_TRUE(StartDevices({{address, 125}}));
    dspemu::EmuDevice& dev = *devices[0];
    dev.Objects().SetInts(1, 12, {(kHardware << 16) | 14});
    dev.Objects().SetInts(1, 13, {(3 << 24) | (4 << 16) | 2025});
    dspemu::FirmwareEmu flash(dev);

    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        const CDeviceHandler* h = DeviceAt(w, address);
        ASSERT_NE(h, nullptr);
        SelectByTile(w, h->GetDevId());
        QAction* update = MenuPath(*w.menuBar(), {"File", "Device", "Update Firmware"});
        ASSERT_NE(update, nullptr);
        // The module restarts once its image is in: from the commit on it
        // takes no connection for a while.
        QTimer restart;
        restart.setInterval(5);
        QObject::connect(&restart, &QTimer::timeout, [&] {
            if (flash.Commits() > 0) {
                restart.stop();
                AwayFromNow(dev);
            }
        });
        restart.start();
        // The user's answers while the update runs: the configuration chosen
        // in the file chooser, every box read and closed.
        std::vector<std::string> told;
        QTimer user;
        user.setInterval(20);
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* chooser = qobject_cast<QFileDialog*>(modal); chooser && chooser->isVisible()) {
                TypeIntoFileChooser(*chooser, QString::fromStdString(cfgFile.string()));
            } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
                told.push_back(box->text().toStdString());
                Dismiss(*box);
            }
        });
        user.start();
        update->trigger();
        ASSERT_TRUE(WaitUntil([&] { return !told.empty(); }, kTestWaitLong)) << "the update told no outcome";
        user.stop();
        ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
        const std::string outcome = told[0];
        EXPECT_EQ(outcome, "Update Done");
        EXPECT_EQ(flash.Commits(), 1);
        EXPECT_EQ(flash.Image(), Padded(image));
        ASSERT_NE(backAt, std::chrono::steady_clock::time_point{}) << "the module never restarted";
        ExpectBackByItself(w, address);
    });
    EXPECT_EQ(result, 0);
}

} // namespace devicecomesback
} // namespace program
