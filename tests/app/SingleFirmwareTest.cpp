// "Update Firmware" of one device against emulated modules: the chosen
// configuration, the device disconnected first, the image installed as the
// file holds it, the user told the outcome of each device's own update.

#include "dspemu/FirmwareEmu.h"
#include "foundation/AtomicFile.h"
#include "foundation/FirmwareConfig.h"
#include "library/FwImage.h"
#include "library/FwUpdateBase.h"

#include "EmuModulesFixture.h"
#include "FwImages.h"

#include <atomic>
#include <map>
#include <random>

namespace {

// Records what the update shows; answers the file selector with `chosen`.
class RecordingFwPrompts : public FwUpdatePrompts {
public:
    std::string chosen;
    std::vector<std::string> shown;
    int choices = 0;
    std::string ChooseConfigFile(const std::string&, const std::string&) override
    {
        ++choices;
        return chosen;
    }
    void ShowMessage(const std::string& text) override { shown.push_back(text); }
};

class SingleFirmwareTest : public EmuModulesTest {
protected:
    SingleFirmwareTest()
    {
        main.SetFwUpdatePrompts(&fwPrompts);
        Orvilla3::FwSinglePauses p;
        p.step = std::chrono::milliseconds(20);
        p.end = std::chrono::milliseconds(10);
        main.SetFwSinglePauses(p);
        main.SetFwStepHook([this](int devId) {
            std::lock_guard<std::mutex> g(stepLock);
            ++steps[devId];
        });
    }
    ~SingleFirmwareTest() override
    {
        for (auto& e : others)
            e->Stop();
    }

    // The configuration with its image in the test's program folder; its path.
    std::string WriteConfig(const std::string& name, const std::string& image, int version, int checksumOffset = 0,
                            int revision = 14)
    {
        const std::filesystem::path folder = home.dir;
        EXPECT_TRUE(SaveFileAtomic(folder / (name + ".bin"), image));
        FirmwareConfig cfg;
        cfg.Filename = name + ".bin";
        cfg.DSPVersion = 6;
        cfg.FwVersion = version;
        cfg.FwRevision = revision;
        cfg.Checksum = ComputeChecksum(image) + checksumOffset;
        EXPECT_TRUE(cfg.Store(folder / (name + ".cfg")));
        return (folder / (name + ".cfg")).string();
    }
    // Emulated modules with their firmware loaders; false when one failed.
    bool Modules(int count)
    {
        // The update reaches every module on one port, as in the field: the
        // first module takes a free one, the others listen on the same port
        // at their own addresses.
        for (int i = 0; i < count; ++i) {
            dspemu::Emulator* on = &emu;
            int port = 0;
            if (i > 0) {
                others.push_back(std::make_unique<dspemu::Emulator>());
                on = others.back().get();
                port = devs[0]->Port();
            }
            dspemu::DeviceTypeData data;
            std::string error;
            if (!dspemu::LoadDeviceType(VELTANO_DATA_DIR, kType, data, error))
                return false;
            dspemu::EmuDevice* d = on->AddDevice("127.0.0." + std::to_string(i + 1), port);
            if (!d)
                return false;
            d->Objects().Load(data.objects);
            flashes.push_back(std::make_unique<dspemu::FirmwareEmu>(*d));
            devs.push_back(d);
            if (!on->Start())
                return false;
        }
        for (int i = 0; i < count; ++i) {
            const int id = Connect(*devs[static_cast<size_t>(i)], "F" + std::to_string(i + 1));
            if (id <= 0)
                return false;
            ids.push_back(id);
        }
        // Every module listens for updates on its own port, which the update uses.
        FwUpdateTimings t{kTestWait, kTestWait, 5, kTestWait, kTestWait, kTestWait, 1500, 5};
        main.SetFwUpdateTimings(t, devs[0]->Port());
        return true;
    }
    bool WaitIdle()
    {
        return WaitUntil([this] { return main.GetWorker().Unfinished() == 0; }, kTestWaitLong);
    }
    int Steps(int devId)
    {
        std::lock_guard<std::mutex> g(stepLock);
        return steps[devId];
    }

    RecordingFwPrompts fwPrompts;
    std::vector<std::unique_ptr<dspemu::Emulator>> others;
    std::vector<std::unique_ptr<dspemu::FirmwareEmu>> flashes;
    std::vector<dspemu::EmuDevice*> devs;
    std::vector<int> ids;
    std::mutex stepLock;
    std::map<int, int> steps;
};

} // namespace

TEST_F(SingleFirmwareTest, InstallsTheChosenImageOrReportsWhyNot)
{
    ASSERT_TRUE(Modules(1));
    const std::string image = RandomImage(3 * 256 + 17, 5);
    struct Case {
        const char* what;
        std::string config; // "" cancels the selector
        bool clearBoth;
        bool touched; // the device was disconnected and an update ran
        std::string message;
        bool installed;
        bool linkLost = false; // the module drops the link at the first page
    } cases[] = {
        {"cancelled: the device is not touched", "", false, false, "", false},
        {"image checksum wrong: refused before the device", WriteConfig("bad", image, 2, 1), false, false,
         "invalid binary", false},
        {"hardware version differs: the checks of the user level refuse it", WriteConfig("other", image, 3), false,
         true, "Error on Update", false},
        {"the link lost on a page", WriteConfig("lost", image, 2), false, true, "Error on Update", false, true},
        {"installed", WriteConfig("good", image, 2), false, true, "Update Done", true},
        {"installed with both pages cleared", WriteConfig("good2", image, 2), true, true, "Update Done", true},
    };
    CDeviceHandler* h = main.System().FindDevice(ids[0]);
    ASSERT_NE(h, nullptr);
    for (const Case& c : cases) {
        // Connected before each case (the update before left it disconnected).
        if (!h->IsConnected())
            h->ChangeDeviceState(CDS_RECONNECT, 0);
        ASSERT_TRUE(WaitUntil([h] { return h->IsConnected(); })) << c.what;
        fwPrompts.chosen = c.config;
        fwPrompts.shown.clear();
        main.SetClearFirmware(c.clearBoth);
        if (c.linkLost)
            flashes[0]->FailPages(1, dspemu::FirmwareEmu::Fault::DropLink);
        const int erasesBefore = flashes[0]->EraseCount();
        const int commitsBefore = flashes[0]->Commits();
        const size_t progressBefore = main.Progress().size();
        constexpr int kUntouched = 12345;
        g_FwUpdateResult = kUntouched;
        main.UpdateSingleFirmware(ids[0]);
        ASSERT_TRUE(WaitIdle()) << c.what;
        ASSERT_TRUE(WaitUntil([&] { return !c.touched || !fwPrompts.shown.empty(); })) << c.what;
        const std::vector<std::string> wanted =
            c.message.empty() ? std::vector<std::string>() : std::vector<std::string>(1, c.message);
        EXPECT_EQ(fwPrompts.shown, wanted) << c.what;
        EXPECT_EQ(h->IsConnected(), !c.touched) << c.what << ": the update leaves the device disconnected";
        // The process-wide result follows the update that ended last.
        if (c.touched)
            EXPECT_EQ(g_FwUpdateResult.load() == 0, c.installed) << c.what << ": " << g_FwUpdateResult.load();
        else
            EXPECT_EQ(g_FwUpdateResult.load(), kUntouched) << c.what;
        EXPECT_EQ(flashes[0]->Commits() - commitsBefore, c.installed ? 1 : 0) << c.what;
        if (c.installed) {
            EXPECT_EQ(flashes[0]->Image(), Padded(image)) << c.what;
            EXPECT_EQ(flashes[0]->ErasedBoth(), c.clearBoth) << c.what;
            EXPECT_GT(flashes[0]->EraseCount(), erasesBefore) << c.what;
        }
        const std::vector<std::string> progress = main.Progress();
        const std::vector<std::string> added(progress.begin() + static_cast<long>(progressBefore), progress.end());
        const std::vector<std::string> shownAndClosed = {"show 100 StartFirmwareUpdate", "close"};
        EXPECT_EQ(added, c.touched ? shownAndClosed : std::vector<std::string>()) << c.what;
        EXPECT_FALSE(main.IsMouseIgnored()) << c.what;
        EXPECT_FALSE(main.IsFirmwareUpdateRunning(ids[0])) << c.what;
    }
    EXPECT_GT(Steps(ids[0]), 0) << "the progress window stepped while the devices were updated";
}

TEST_F(SingleFirmwareTest, TwoDevicesAtOnceEachReportTheirOwnResultAndASecondStartIsRefused)
{
    ASSERT_TRUE(Modules(2));
    const std::string image = RandomImage(2 * 256, 9);
    fwPrompts.chosen = WriteConfig("fw", image, 2);
    // The first module goes silent on its first page: its update fails after
    // three page time-outs, while the second module's update runs meanwhile.
    flashes[0]->FailPages(3, dspemu::FirmwareEmu::Fault::Silence);
    main.UpdateSingleFirmware(ids[0]);
    ASSERT_TRUE(main.IsFirmwareUpdateRunning(ids[0]));
    main.UpdateSingleFirmware(ids[0]);
    EXPECT_EQ(fwPrompts.shown, std::vector<std::string>{"A firmware update of this device is already running."});
    EXPECT_EQ(fwPrompts.choices, 1) << "the second start of the same device asks for no file";
    main.UpdateSingleFirmware(ids[1]);
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(WaitUntil([&] { return fwPrompts.shown.size() == 3; }));
    // Each update reports its own outcome, whichever ends first.
    std::vector<std::string> outcomes(fwPrompts.shown.begin() + 1, fwPrompts.shown.end());
    std::sort(outcomes.begin(), outcomes.end());
    EXPECT_EQ(outcomes, (std::vector<std::string>{"Error on Update", "Update Done"}));
    EXPECT_EQ(flashes[1]->Image(), Padded(image));
    EXPECT_EQ(flashes[1]->Commits(), 1);
    EXPECT_EQ(flashes[0]->Commits(), 0);
    EXPECT_GT(Steps(ids[0]), 0) << "the failing update is supervised until its own end";
    EXPECT_FALSE(main.IsFirmwareUpdateRunning(ids[0]));
    EXPECT_FALSE(main.IsFirmwareUpdateRunning(ids[1]));
}

TEST_F(SingleFirmwareTest, TheChecksFollowTheAccessLevel)
{
    ASSERT_TRUE(Modules(1));
    CDeviceHandler* h = main.System().FindDevice(ids[0]);
    ASSERT_NE(h, nullptr);
    const int recorded = h->GetInfo().HwVersion;
    const std::string image = RandomImage(256, 3);
    // The module reports hardware 2, software 14.
    const std::string older = WriteConfig("older", image, 2, 0, 1);
    const std::string otherHw = WriteConfig("otherhw", image, recorded + 7);
    struct Case {
        const char* what;
        std::uint32_t flags;
        std::string config;
        bool answer; // to the hardware question at the debug level
        bool asked;
        std::string message; // "" : nothing shown, the device untouched
    } cases[] = {
        {"user level: an older revision is refused", 0, older, false, false, "Error on Update"},
        {"manufacturer level: the revision is not checked", PasswordDlg2C::MANUFACTURER_ACTIVE, older, false, false,
         "Update Done"},
        {"debug level: another hardware, the user says no", PasswordDlg2C::DEBUG_ACTIVE, otherHw, false, true, ""},
        {"debug level: another hardware, the user insists", PasswordDlg2C::DEBUG_ACTIVE, otherHw, true, true,
         "Update Done"},
    };
    for (const Case& c : cases) {
        if (!h->IsConnected())
            h->ChangeDeviceState(CDS_RECONNECT, 0);
        ASSERT_TRUE(WaitUntil([h] { return h->IsConnected(); })) << c.what;
        login.flags = c.flags;
        prompts.answer = c.answer;
        prompts.asked.clear();
        fwPrompts.chosen = c.config;
        fwPrompts.shown.clear();
        const int commits = flashes[0]->Commits();
        main.UpdateSingleFirmware(ids[0]);
        ASSERT_TRUE(WaitIdle()) << c.what;
        ASSERT_TRUE(WaitUntil([&] { return c.message.empty() || !fwPrompts.shown.empty(); })) << c.what;
        EXPECT_EQ(prompts.asked.size(), c.asked ? 1u : 0u) << c.what;
        const std::vector<std::string> wanted =
            c.message.empty() ? std::vector<std::string>() : std::vector<std::string>(1, c.message);
        EXPECT_EQ(fwPrompts.shown, wanted) << c.what;
        EXPECT_EQ(flashes[0]->Commits() - commits, c.message == "Update Done" ? 1 : 0) << c.what;
        EXPECT_EQ(h->IsConnected(), c.message.empty()) << c.what;
    }
    login.flags = 0;
}
