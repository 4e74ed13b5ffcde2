// "Update Firmware" of one device as the user meets its windows: the file
// chooser names the device it updates and opens on the image the
// installation keeps for that device, whatever folder another device's file
// came from; the outcome's box shows its title whole.
#include "MenuDriving.h"
#include "ScreenHelpers.h"
#include "TextFit.h"

#include "FwImages.h"
#include "dspemu/FirmwareEmu.h"

#include <QFileDialog>
#include <QMessageBox>

namespace program {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFwColumnAt = "127.1.96.2";
constexpr const char* kFwModuleAt = "127.1.96.3";

// What the chooser showed when it opened.
struct FwChooserSeen {
    std::string title;
    fs::path folder;
    std::vector<fs::path> offered;
};

class FirmwareChooserTest : public ProgramTest {
protected:
    // Starts "Update Firmware" of the device at address from File > Device,
    // records the chooser, then answers it with answer (none: cancelled) and
    // records the text and problems of every box that follows, until the
    // update has told its outcome (or, cancelled, the chooser is gone).
    FwChooserSeen Update(Orvilla3& w, const std::string& address, const fs::path& answer)
    {
        FwChooserSeen seen;
        const CDeviceHandler* h = DeviceAt(w, address);
        if (!h) {
            ADD_FAILURE() << "no device at " << address;
            return seen;
        }
        SelectByTile(w, h->GetDevId());
        QAction* update = MenuPath(*w.menuBar(), {"File", "Device", "Update Firmware"});
        if (!update)
            return seen;
        bool chosen = false;
        QTimer user;
        user.setInterval(20);
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* chooser = qobject_cast<QFileDialog*>(modal); chooser && chooser->isVisible()) {
                if (!chosen) {
                    seen.title = chooser->windowTitle().toStdString();
                    seen.folder = chooser->directory().absolutePath().toStdString();
                    for (const QString& f : chooser->selectedFiles())
                        seen.offered.push_back(f.toStdString());
                    chosen = true;
                }
                if (answer.empty())
                    chooser->reject();
                else
                    TypeIntoFileChooser(*chooser, QString::fromStdString(answer.string()));
            } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
                told.push_back(box->text().toStdString());
                for (const std::string& p : textfit::Problems(*box))
                    boxProblems.push_back(box->text().toStdString() + ": " + p);
                Dismiss(*box);
            }
        });
        user.start();
        update->trigger();
        EXPECT_TRUE(WaitUntil([&] { return chosen && (answer.empty() || !told.empty()); }, 120000))
            << "the update of " << address << " ended without its chooser or outcome";
        user.stop();
        return seen;
    }

    std::vector<std::string> told, boxProblems;
};

TEST_F(FirmwareChooserTest, TheChooserNamesItsDeviceAndOpensOnItsImageAndTheOutcomeShowsItsTitleWhole)
{
    constexpr int kHardware = 2;
    const std::string image = RandomImage(2 * 256 + 9, 81);
    // The column's image as the installation keeps it, and another one the
    // user keeps in a folder of their own.
    fs::create_directories(home / "own");
    const fs::path kept = InstallFirmware(home / "Firmware", "Trux8.0", image, kHardware);
    const fs::path own = InstallFirmware(home / "own", "column", image, kHardware);
    ASSERT_FALSE(kept.empty());
    ASSERT_FALSE(own.empty());
    std::ofstream(home / "veltano.ini", std::ios::app) << FirmwareWaitSetting();
    ASSERT_TRUE(StartDevices({{kFwColumnAt, 125}, {kFwModuleAt, 112}}));
    dspemu::EmuDevice& column = *devices[0];
    column.Objects().SetInts(1, 12, {(kHardware << 16) | 14});
    column.Objects().SetInts(1, 13, {(3 << 24) | (4 << 16) | 2025});
    dspemu::FirmwareEmu flash(column);

    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        const FwChooserSeen first = Update(w, kFwColumnAt, own);
        EXPECT_NE(first.title.find("Trux8.0"), std::string::npos) << "the chooser is titled " << first.title;
        EXPECT_EQ(first.folder, home / "Firmware");
        EXPECT_EQ(first.offered, std::vector<fs::path>{kept});
        EXPECT_EQ(told, std::vector<std::string>{"Update Done"});
        EXPECT_EQ(flash.Commits(), 1);
        EXPECT_TRUE(boxProblems.empty()) << ::testing::PrintToString(boxProblems);

        // The next device's chooser starts in the installation's folder,
        // not in the one the column's file was taken from.
        const FwChooserSeen second = Update(w, kFwModuleAt, {});
        EXPECT_NE(second.title.find("Vorn24"), std::string::npos) << "the chooser is titled " << second.title;
        EXPECT_EQ(second.folder, home / "Firmware");
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace program
