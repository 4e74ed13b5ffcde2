// The updater's "Firmware" run through the program as `main` composes it:
// marked devices against emulated modules with their flash loaders, the
// question before the run, the rows' outcome, the images the modules hold,
// how many modules were programmed at once, and the questions at the end.
#include "ScreenHelpers.h"

#include "FwImages.h"
#include "app/MainProgress.h"
#include "controls/CProgressCtrl.h"
#include "dspemu/FirmwareEmu.h"
#include "foundation/AtomicFile.h"
#include "foundation/FirmwareConfig.h"
#include "foundation/ui/ProgressWindow.h"
#include "library/FwUpdateBase.h"
#include "library/ui/UpdaterC.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>

#include <fstream>
#include <map>

namespace program {
namespace updaterfirmware {

constexpr const char* kNet = "127.1.77.";
constexpr const char* kAsk =
    "For updating firmware the connections will be closed. Please keep device ON while updating!";
constexpr const char* kNone = "No device to update. Check if device is marked and Firmware is available for Update!";
constexpr const char* kSuccess = "Firmware update Completed successfuly for one or more devices. Restart device!";
constexpr const char* kFailure =
    "Firmware update does not Completed successfuly for one or more devices. Restart device and try again!";
constexpr const char* kDebugPassword = "dbg-77";
// The column line array: its DSP module's image is installed as "Trux8.0".
constexpr int kType = 125;
// The module the image is made for: hardware 2; the modules run software 14.
constexpr int kHardware = 2;

std::string Upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string At(int n)
{
    return kNet + std::to_string(n);
}

// A row's bar as the window shows it.
struct Bar {
    std::string text;
    QColor colour;
};

// Answers the message boxes of the run as they come (by their titles;
// accepted unless told otherwise), keeps what they said, and watches the
// window while the run is active.
class RunWatch {
public:
    RunWatch(Orvilla3& w, UpdaterC& u) : w_(w), u_(u)
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start();
    }

    std::map<std::string, bool> accept;                     // by title
    std::vector<std::pair<std::string, std::string>> boxes; // title, text
    std::map<std::string, Bar> atEnd;                       // the rows when the final message came, by address
    std::vector<std::string> progressTexts;
    bool mouseIgnored = false;
    bool clickTaken = false; // a click on "Unmark" during the run changed a mark

    bool Saw(const std::string& title) const
    {
        return std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) { return b.first == title; });
    }

private:
    void Tick()
    {
        if (u_.IsRunActive()) {
            if (ProgressWindow* p = w_.Progress().GetProgressWindow(); p && p->Dialog() && p->Dialog()->isVisible()) {
                const std::string t = p->Dialog()->labelText().toStdString();
                if (progressTexts.empty() || progressTexts.back() != t)
                    progressTexts.push_back(t);
            }
            if (u_.IsMouseIgnored() && !mouseIgnored) {
                mouseIgnored = true;
                const int marked = int(u_.MarkedDeviceIds().size());
                QTest::mouseClick(u_.none, Qt::LeftButton);
                clickTaken = int(u_.MarkedDeviceIds().size()) != marked;
            }
        }
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        const std::string title = box->windowTitle().toStdString();
        if (title == "successful Firmware Update" || title == "Error Firmware Update") {
            for (int r = 0; r < u_.tab->rowCount(); ++r) {
                auto* bar = qobject_cast<CProgressCtrl*>(u_.tab->cellWidget(r, UpdaterC::COL_PROGRESS));
                if (bar)
                    atEnd[u_.tab->item(r, UpdaterC::COL_IP)->text().toStdString()] = {bar->GetText().toStdString(),
                                                                                      bar->textcolor};
            }
        }
        const auto it = accept.find(title);
        const bool yes = it == accept.end() || it->second;
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            const QMessageBox::ButtonRole role = box->buttonRole(b);
            const bool accepts = role == QMessageBox::AcceptRole || role == QMessageBox::YesRole;
            if (accepts == yes && !chosen)
                chosen = b;
        }
        if (!chosen)
            return;
        boxes.push_back({title, box->text().toStdString()});
        QTest::mouseClick(chosen, Qt::LeftButton);
    }

    Orvilla3& w_;
    UpdaterC& u_;
    QTimer timer_;
};

class UpdaterFirmwareTest : public ProgramTest {
protected:
    UpdaterFirmwareTest()
    {
        prompts.answers[kStoreQuestion] = false;
        prompts.answers[kUpdateQuestion] = false;
    }

    // The installation's image for the module, and waits short enough for a
    // test (FirmwareWaitSetting).
    void Install(const std::string& image, const std::string& extraSettings = "")
    {
        ASSERT_FALSE(InstallFirmware(home / "Firmware", "Trux8.0", image, kHardware).empty());
        std::ofstream ini(home / "veltano.ini", std::ios::app);
        ini << FirmwareWaitSetting() << extraSettings;
    }

    // Modules of the type with their flash loaders; hardware per module.
    bool StartModules(const std::vector<EmuSpec>& specs, const std::map<std::string, int>& hardware = {})
    {
        if (!StartDevices(specs))
            return false;
        for (dspemu::EmuDevice* d : devices) {
            const auto hw = hardware.find(d->Address());
            d->Objects().SetInts(1, 12, {((hw == hardware.end() ? kHardware : hw->second) << 16) | 14});
            d->Objects().SetInts(1, 13, {(3 << 24) | (4 << 16) | 2025});
            flashes[d->Address()] = std::make_unique<dspemu::FirmwareEmu>(*d);
            // Each page takes a while, so that the updates overlap.
            flashes[d->Address()]->SetDelays({0, 5, 15, 0});
        }
        return true;
    }

    // Opens Tools > Updater and runs drive in it; false when it did not open.
    bool InUpdater(Orvilla3& w, const std::function<void(UpdaterC&)>& drive)
    {
        return WithModal(
            w, [&] { ChooseMenuEntry(w, "Tools", "Updater"); },
            [&](QDialog& d) {
                auto* u = qobject_cast<UpdaterC*>(&d);
                ASSERT_NE(u, nullptr) << d.metaObject()->className();
                drive(*u);
            });
    }

    // Marks every row, starts "Firmware" and waits for the run's end.
    static void RunFirmware(UpdaterC& u, RunWatch& watch)
    {
        QTest::mouseClick(u.all, Qt::LeftButton);
        QTest::mouseClick(u.upfirm, Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return watch.Saw("Exit Updater") && !u.IsRunActive(); }, kTestWaitLong))
            << "the run did not end";
    }

    std::map<std::string, std::unique_ptr<dspemu::FirmwareEmu>> flashes;
};

TEST_F(UpdaterFirmwareTest, FifteenMarkedModulesAreProgrammedAtMostElevenAtOnceAndEachRowTellsItsOutcome)
{
    const std::string image = RandomImage(9 * 256 + 100, 77);
    Install(image);
    std::vector<EmuSpec> specs;
    for (int n = 2; n <= 16; ++n)
        specs.push_back({At(n), kType});
    // A four-input module: no image of its DSP module is installed.
    specs.push_back({At(17), 120});
    std::filesystem::remove(home / "Firmware" / "DSP-CORE-2.cfg");
    ASSERT_TRUE(StartModules(specs, {{At(13), kHardware + 1}}));
    // No acknowledgement of the image name; an error on every try of a page; the link dropped on a page.
    flashes[At(14)]->FailNext(2, 4, 1, dspemu::FirmwareEmu::Fault::Silence);
    flashes[At(15)]->FailPages(3, dspemu::FirmwareEmu::Fault::Error);
    flashes[At(16)]->FailPages(1, dspemu::FirmwareEmu::Fault::DropLink);

    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        emu.ResetPeakUpdateSessions();
        int result = 0;
        ASSERT_TRUE(InUpdater(w, [&](UpdaterC& u) {
            RunWatch watch(w, u);
            RunFirmware(u, watch);
            EXPECT_FALSE(u.isVisible()) << "\"Yes\" to \"Exit Updater\" ends the window";
            result = u.result();

            ASSERT_GE(watch.boxes.size(), 3u);
            EXPECT_EQ(watch.boxes[0].first, "Firmware Update");
            EXPECT_EQ(watch.boxes[0].second.rfind(kAsk, 0), 0u) << watch.boxes[0].second;
            EXPECT_EQ(watch.boxes[1], std::make_pair(std::string("Error Firmware Update"), std::string(kFailure)));
            EXPECT_EQ(watch.boxes[2],
                      std::make_pair(std::string("Exit Updater"), std::string("Do you want to Exit Updater?")));
            EXPECT_NE(std::find(watch.progressTexts.begin(), watch.progressTexts.end(), "Updating Firmware"),
                      watch.progressTexts.end());
            EXPECT_TRUE(watch.mouseIgnored);
            EXPECT_FALSE(watch.clickTaken) << "a click on the window during the run was taken";

            const QColor green(0, 255, 0), red(255, 0, 0);
            for (int n = 2; n <= 17; ++n) {
                const Bar& bar = watch.atEnd[At(n)];
                const bool ok = n <= 12;
                const std::string want = ok ? "OK" : n == 17 ? "No Firmware" : "ERROR";
                EXPECT_EQ(bar.text, want) << At(n);
                EXPECT_EQ(bar.colour, ok ? green : red) << At(n);
            }
            // After the questions the grid is built again.
            EXPECT_TRUE(WaitUntil([&] {
                auto* bar = qobject_cast<CProgressCtrl*>(u.tab->cellWidget(0, UpdaterC::COL_PROGRESS));
                return bar && bar->GetText().isEmpty();
            }));
            EXPECT_TRUE(u.MarkedDeviceIds().empty());
        }));
        EXPECT_EQ(result, UpdaterC::FIRMWARE_DONE);

        for (int n = 2; n <= 16; ++n) {
            const dspemu::FirmwareEmu& f = *flashes[At(n)];
            if (n <= 12) {
                EXPECT_EQ(f.Image(), Padded(image)) << At(n);
                EXPECT_EQ(f.Commits(), 1) << At(n);
                EXPECT_EQ(f.Name(), "Trux8.0") << At(n);
            } else {
                EXPECT_EQ(f.Commits(), 0) << At(n);
            }
            // The run closed the connections; none is left open.
            EXPECT_FALSE(DeviceAt(w, At(n))->IsConnected()) << At(n);
            EXPECT_TRUE(devices[std::size_t(n - 2)]->WaitForConnections(0, TestWaitInt(kTestWait))) << At(n);
        }
        EXPECT_EQ(flashes[At(17)]->Commits(), 0);
        EXPECT_LE(emu.PeakUpdateSessions(), 11);
        EXPECT_GT(emu.PeakUpdateSessions(), 1) << "the modules were programmed one after another";
        EXPECT_EQ(emu.UpdateSessions(), 0);
        EXPECT_EQ(std::count(prompts.asked.begin(), prompts.asked.end(), FwUpdateBase::HardwareQuestion), 0)
            << "the user level refuses another hardware without asking";
    });
}

TEST_F(UpdaterFirmwareTest, CancelKeepsTheDevicesAndTheDebugLevelAsksBeforeFlashingAnotherHardware)
{
    const std::string image = RandomImage(3 * 256 + 7, 78);
    Install(image, "DebugPasswordHash=" + SecretSettings::MakePasswordHash(kDebugPassword) + "\n");
    ASSERT_TRUE(StartModules({{At(2), kType}, {At(3), kType}}, {{At(2), kHardware + 1}}));
    login->mode = 0;
    login->debug = true;
    login->password = kDebugPassword;
    prompts.answers[FwUpdateBase::HardwareQuestion] = true;

    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(Orvilla3::IsDebugMode());
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(InUpdater(w, [&](UpdaterC& u) {
            RunWatch watch(w, u);
            // Nothing marked: nothing to update.
            QTest::mouseClick(u.upfirm, Qt::LeftButton);
            ASSERT_TRUE(WaitUntil([&] { return watch.boxes.size() == 1; }));
            EXPECT_EQ(watch.boxes[0], std::make_pair(std::string("Firmware Update"), std::string(kNone)));

            // "Cancel": the devices stay connected and nothing is sent.
            watch.accept["Firmware Update"] = false;
            QTest::mouseClick(u.all, Qt::LeftButton);
            QTest::mouseClick(u.upfirm, Qt::LeftButton);
            ASSERT_TRUE(WaitUntil([&] { return watch.boxes.size() == 2; }));
            EXPECT_EQ(watch.boxes[1].second.rfind(kAsk, 0), 0u) << watch.boxes[1].second;
            WaitUntil([] { return false; }, 300);
            EXPECT_FALSE(u.IsRunActive());
            for (int n : {2, 3})
                EXPECT_TRUE(DeviceAt(w, At(n))->IsConnected()) << At(n);
            EXPECT_EQ(emu.PeakUpdateSessions(), 0);

            // "Ok": both modules, the other hardware once the user agreed.
            watch.accept["Firmware Update"] = true;
            watch.accept["Exit Updater"] = false;
            RunFirmware(u, watch);
            ASSERT_EQ(watch.boxes.size(), 5u);
            EXPECT_EQ(watch.boxes[3], std::make_pair(std::string("successful Firmware Update"), std::string(kSuccess)));
            EXPECT_EQ(watch.atEnd[At(2)].text, "OK");
            EXPECT_EQ(watch.atEnd[At(3)].text, "OK");
            // "No" keeps the window open, its grid built again.
            EXPECT_TRUE(u.isVisible());
            EXPECT_TRUE(WaitUntil([&] { return u.tab->rowCount() == 2 && u.MarkedDeviceIds().empty(); }));
        }));
        for (int n : {2, 3}) {
            EXPECT_EQ(flashes[At(n)]->Image(), Padded(image)) << At(n);
            EXPECT_FALSE(DeviceAt(w, At(n))->IsConnected()) << At(n);
            // The programmed module reports the image's version and revision,
            // which is what the updater compares to show it current.
            const std::vector<std::int32_t> version = devices[std::size_t(n - 2)]->Objects().GetInts(1, 12);
            ASSERT_FALSE(version.empty()) << At(n);
            EXPECT_EQ(version.front(), (kHardware << 16) | 20) << At(n);
        }
        EXPECT_EQ(std::count(prompts.asked.begin(), prompts.asked.end(), FwUpdateBase::HardwareQuestion), 1)
            << "asked for the module of other hardware only";
    });
}

// The sample installation as shipped, with a newer image of each DSP module
// (as cfgtool writes its configuration): every family finds its image, the
// user is asked with the devices named, each family's run ends green, and a
// device whose firmware is already current is left connected and untouched.
TEST_F(UpdaterFirmwareTest, EachFamilyOfTheSampleFindsItsImageAndADeviceWithNothingToUpdateStaysConnected)
{
    const std::string image = RandomImage(2 * 256 + 9, 80);
    for (const char* module : {"DSP-CORE-2", "Trux8.0"})
        ASSERT_FALSE(InstallFirmware(home / "Firmware", module, image, kHardware).empty()) << module;
    std::vector<EmuSpec> specs = OneOfEachFamily(kNet);
    // A two-input module that already runs the new image.
    const std::string current = At(6);
    specs.push_back({current, 114});
    ASSERT_TRUE(StartDevices(specs));
    for (dspemu::EmuDevice* d : devices) {
        d->Objects().SetInts(1, 12, {(kHardware << 16) | (d->Address() == current ? 20 : 14)});
        flashes[d->Address()] = std::make_unique<dspemu::FirmwareEmu>(*d);
    }
    const std::map<std::string, std::string> moduleAt = {
        {At(2), "DSP-CORE-2"}, {At(3), "DSP-CORE-2"}, {At(4), "DSP-CORE-2"}, {At(5), "Trux8.0"}};

    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(InUpdater(w, [&](UpdaterC& u) {
            for (int r = 0; r < u.tab->rowCount(); ++r) {
                const std::string ip = u.tab->item(r, UpdaterC::COL_IP)->text().toStdString();
                EXPECT_EQ(u.tab->item(r, UpdaterC::COL_UPDATELIB)->text().toStdString(),
                          ip == current ? "ACTUAL" : "UPDATE")
                    << ip << " " << u.tab->item(r, UpdaterC::COL_DEVICETYP)->text().toStdString();
            }
            RunWatch watch(w, u);
            watch.accept["Exit Updater"] = false;
            RunFirmware(u, watch);
            ASSERT_GE(watch.boxes.size(), 3u);
            EXPECT_EQ(watch.boxes[0].first, "Firmware Update");
            const std::string& asked = watch.boxes[0].second;
            EXPECT_EQ(asked.rfind(UpdaterC::kFirmwareQuestion, 0), 0u) << asked;
            for (const auto& [ip, module] : moduleAt)
                EXPECT_NE(asked.find("(" + ip + "): " + module + " V2.14 -> " + Upper(module) + " V2.20"),
                          std::string::npos)
                    << ip << " is not named in: " << asked;
            EXPECT_EQ(asked.find(current), std::string::npos) << "a current device is named: " << asked;
            EXPECT_EQ(watch.boxes[1], std::make_pair(std::string("successful Firmware Update"), std::string(kSuccess)));

            const QColor green(0, 255, 0);
            for (const auto& [ip, module] : moduleAt) {
                EXPECT_EQ(watch.atEnd[ip].text, "OK") << ip;
                EXPECT_EQ(watch.atEnd[ip].colour, green) << ip;
            }
            EXPECT_EQ(watch.atEnd[current].text, "Up to date");
        }));
        for (const auto& [ip, module] : moduleAt) {
            EXPECT_EQ(flashes[ip]->Image(), Padded(image)) << ip;
            EXPECT_EQ(flashes[ip]->Name(), module) << ip;
        }
        EXPECT_EQ(flashes[current]->Commits(), 0);
        EXPECT_TRUE(DeviceAt(w, current)->IsConnected()) << "a device with nothing to update was disconnected";
    });
}

// The user's close box on the progress window while the modules are being
// programmed: the window stays, the user is told why, and the run ends as it
// would have.
TEST_F(UpdaterFirmwareTest, ClosingTheProgressWindowDuringTheRunIsRefusedWithTheReason)
{
    const std::string image = RandomImage(6 * 256 + 3, 79);
    Install(image);
    ASSERT_TRUE(StartModules({{At(2), kType}}));

    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(InUpdater(w, [&](UpdaterC& u) {
            RunWatch watch(w, u);
            watch.accept["Exit Updater"] = true;
            bool tried = false, stayed = false;
            QTimer closer;
            closer.setInterval(10);
            QObject::connect(&closer, &QTimer::timeout, [&] {
                ProgressWindow* p = w.Progress().GetProgressWindow();
                if (tried || !u.IsRunActive() || !p || !p->Dialog() || !p->Dialog()->isVisible())
                    return;
                tried = true;
                closer.stop();
                p->Dialog()->close();
                stayed = p->Dialog()->isVisible();
            });
            closer.start();
            RunFirmware(u, watch);
            ASSERT_TRUE(tried) << "the progress window never showed during the run";
            EXPECT_TRUE(stayed) << "the close only hid the window of a running update";
            const auto refusal = std::find_if(watch.boxes.begin(), watch.boxes.end(),
                                              [](const auto& b) { return b.second == ProgressWindow::kCannotStop; });
            EXPECT_NE(refusal, watch.boxes.end()) << "the user was not told why the window stays";
            EXPECT_TRUE(watch.Saw("successful Firmware Update"));
        }));
        EXPECT_EQ(flashes[At(2)]->Image(), Padded(image));
    });
}

} // namespace updaterfirmware
} // namespace program
