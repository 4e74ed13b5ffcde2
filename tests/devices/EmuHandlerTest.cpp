// The handler base on the program's real link against an emulated device over
// loopback: connection states, commands, answer fences, store answers, pushed
// values, standby, shutdown with traffic in flight, and whole-library
// transfers against a device that keeps its own preset and speaker slots.

#include "EmuHandlerFixture.h"

#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

TEST_F(EmuHandlerTest, ConnectSequenceFillsTheModelAndEndsAtTheFence)
{
    dev->Objects().SetInts(20, 1, {42});
    dev->Objects().SetText(9, 8, "Stage left");
    TestIntControl control;
    control.SetDispatcher(&dispatcher);
    control.Subscribe(DEV, 20, 1);
    Connect();

    EXPECT_EQ(handler->GetConState(), DeviceLink::CONNECTED);
    EXPECT_TRUE(handler->GetFlags() & CDeviceHandler::FLAG_ONLINE);
    EXPECT_EQ(Model(20, 1), 42);
    std::vector<char> name;
    ASSERT_EQ(handler->GetObjectText(DEV, 9, 8, name), 0);
    EXPECT_EQ(std::string(name.data()), "Stage left");
    // The control saw the value once, on the GUI thread, at the tick.
    EXPECT_EQ(control.shown, std::vector<int>{42});
    EXPECT_TRUE(control.onGui);
    // The link's arrival is posted to the GUI thread; the fence's answer
    // raises its state where it arrives.
    const auto states = handler->States();
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0].first, CDS_RECONNECTED);
    EXPECT_EQ(states[1].first, CDS_CONNECTED);
    EXPECT_EQ(states[2].first, CDS_ANSWERSCOMPLETE);
    EXPECT_TRUE(handler->stateOnGui[0]);
    EXPECT_FALSE(handler->stateOnGui[2]);
}

TEST_F(EmuHandlerTest, LossAndReturnArePostedToTheGuiThreadAndLoadEverythingFailsWhileLost)
{
    Connect();
    handler->states.clear();
    handler->stateOnGui.clear();
    dev->ResetConnections();
    ASSERT_TRUE(WaitUntil([this] { return handler->HasState(CDS_CONNECTIONLOST); }));
    EXPECT_FALSE(handler->GetFlags() & CDeviceHandler::FLAG_ONLINE);
    EXPECT_NE(handler->GetConState(), DeviceLink::CONNECTED);
    // "Load everything" on a lost link says it failed.
    EXPECT_LT(handler->CControl(1, 0, 0), 0);
    EXPECT_EQ(handler->Wait(100), -3);

    // An attempt of the reconnect check brings it back.
    handler->SetReconnectTries(1);
    int ticks = 0;
    while (!handler->ReconnectCheck(true) && ++ticks < 20) {
    }
    ASSERT_TRUE(WaitUntil([this] { return handler->HasState(CDS_RECONNECTED); }));
    EXPECT_TRUE(handler->GetFlags() & CDeviceHandler::FLAG_ONLINE);
    EXPECT_EQ(handler->GetReconnectTries(), 0);
    for (bool onGui : handler->stateOnGui)
        EXPECT_TRUE(onGui);
    EXPECT_EQ(handler->CControl(1, 0, 0), 0);
    EXPECT_TRUE(dev->Record().WaitFor(
        [](const std::vector<dspemu::RecordedEntry>& r) {
            for (const auto& e : r)
                if (e.cls == 1 && e.obj == 100)
                    return true;
            return false;
        },
        TestWaitInt(kTestWait)));
}

TEST_F(EmuHandlerTest, WritesReachTheDeviceInTheFormsItKeeps)
{
    Connect();
    TestIntControl user;
    user.SetDispatcher(&dispatcher);
    // A name is sent as ints, four characters each; the device's own name
    // object is set by InitDevice only when asked to send.
    handler->InitDevice("Front fill", false, false);
    handler->InitDevice("Main left", true, false);
    // An output sum is four bytes sent as one int.
    const uint32_t sum = K(34, 10);
    dispatcher.SetValue<char>(DEV, &sum, std::vector<char>{1, 2, 3, 4}, 0, nullptr);
    // A speaker assignment waits for the device to take the one before.
    const auto start = Clock::now();
    EXPECT_EQ(handler->SendWriteI32(5, 15, PRESETS + 1), 0);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(CDeviceHandler::SPEAKER_PAUSE_MS));
    EXPECT_EQ(handler->Wait(kTestWait), 1);
    EXPECT_EQ(DeviceText(9, 8), "Main left");
    EXPECT_EQ(WritesTo(9, 8).size(), 1u); // only the InitDevice that was to send
    EXPECT_EQ(Live(34, 10), 0x04030201);
    for (const auto& e : dev->Record().Snapshot()) {
        if (e.Command() != ASP_CMD_WRITE || !((e.cls == 9 && e.obj == 8) || e.cls == 34))
            continue;
        EXPECT_EQ(e.Type(), ASP_TYPE_INT) << e.cls;
        EXPECT_EQ(e.payload.size(), e.cls == 9 ? 16u : 4u);
    }
    EXPECT_EQ(Live(5, 15), PRESETS + 1);

    // Disconnecting closes the link; the device sees it go.
    handler->SetDeviceState(CDS_DISCONNECT, 0);
    EXPECT_TRUE(WaitUntil([this] { return dev->ConnectionCount() == 0; }));
    EXPECT_TRUE(WaitUntil([this] { return handler->GetConState() != DeviceLink::CONNECTED; }));
}

TEST_F(EmuHandlerTest, WaitIsEndedOnlyByTheAnswerToItsOwnFence)
{
    Connect();
    constexpr int kDelay = 300;
    const auto fences = [](const std::vector<dspemu::RecordedEntry>& r) {
        return std::count_if(r.begin(), r.end(),
                             [](const dspemu::RecordedEntry& e) { return e.cls == 0 && e.obj == 1000; });
    };
    dspemu::Faults held;
    held.holdAnswers = true;
    dev->SetFaults(held);
    // The first wait gives up: the device holds its answer back.
    EXPECT_EQ(handler->Wait(50), -2);
    // The second fence is sent while the first answer is still held, and its
    // own answer is delayed. Once the device has both fences it lets the
    // first answer go at once; the second follows a whole delay after its
    // fence arrived. The late first answer must not end the second wait.
    ASSERT_TRUE(
        dev->Record().WaitFor([&](const std::vector<dspemu::RecordedEntry>& r) { return fences(r) == 1; }, kTestWait));
    held.delayMs = kDelay;
    dev->SetFaults(held);
    std::thread release([&] {
        dev->Record().WaitFor([&](const std::vector<dspemu::RecordedEntry>& r) { return fences(r) == 2; }, kTestWait);
        dspemu::Faults slow;
        slow.delayMs = kDelay;
        dev->SetFaults(slow);
    });
    const auto start = Clock::now();
    EXPECT_EQ(handler->Wait(kTestWait), 1);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(kDelay));
    release.join();
    // Both fences reached the device, in order.
    EXPECT_EQ(fences(dev->Record().Snapshot()), 2);
}

TEST_F(EmuHandlerTest, StoreAnswersAsTheDeviceGivesThem)
{
    Connect();
    handler->storeAnswerTimeoutMs = 1000;
    handler->libraryPauseScale = 0;
    auto entry = DeviceList();
    entry->comment = "2,/x,DSP-44";
    entry->name2 = "Warm";
    entry->FindT<int>(K(20, 1))->data = {61};
    entry->SetDirty(static_cast<uint32_t>(-1), true); // as read from a file
    struct Case {
        dspemu::StoreAnswer answer;
        int delayMs;
        int expected;
        bool stored;
    };
    const Case cases[] = {{dspemu::StoreAnswer::Ack, 0, 0, true},
                          {dspemu::StoreAnswer::Ack, 150, 0, true},
                          {dspemu::StoreAnswer::Error, 0, -1001, false},
                          {dspemu::StoreAnswer::Silence, 0, -1002, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer) * 1000 + c.delayMs);
        dev->Objects().SetInts(20, 1, {1});
        ASSERT_TRUE(dev->Library()->StorePreset(2));
        dev->SetStoreAnswer(c.answer, dspemu::ERR_STORE, c.delayMs);
        const auto start = Clock::now();
        EXPECT_EQ(handler->DumpLibraryToDevice(-1, *entry, false), c.expected);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(c.delayMs));
        EXPECT_EQ(dev->Library()->SlotValue(2, 20, 1)->bytes[0], c.stored ? 61 : 1);
        EXPECT_EQ(DeviceText(9, 11), "Warm");
    }
}

TEST_F(EmuHandlerTest, PushedValuesArePublishedOncePerKeyAtTheTickAndNeverSentBack)
{
    Connect();
    TestIntControl control;
    control.SetDispatcher(&dispatcher);
    control.Subscribe(DEV, 20, 2);
    const int before = handler->reads;
    for (int v : {11, 12, 13}) {
        dev->Objects().SetInts(20, 2, {v});
        dev->Push(20, 2);
    }
    ASSERT_TRUE(WaitUntil([&] { return handler->reads >= before + 3; }));
    EXPECT_EQ(Model(20, 2), 13);
    EXPECT_TRUE(control.shown.empty()) << "controls must not hear a value on a transport thread";
    EXPECT_EQ(handler->GetPendingKeyCount(), 1);

    SetTimeCallback(-100, [this] { handler->PopulateLiveData(); }, this);
    pump.AdvanceTime(100);
    EXPECT_EQ(control.shown, std::vector<int>{13});
    EXPECT_TRUE(control.onGui);
    pump.AdvanceTime(100);
    EXPECT_EQ(control.shown.size(), 1u);
    KillTimeCallback(this);

    // Nothing received goes back; a user's change does.
    control.SendValue(DEV, K(20, 2), {20}, 0, true);
    ASSERT_TRUE(WaitUntil([this] { return Live(20, 2) == 20; }));
    EXPECT_EQ(WritesTo(20, 2), std::vector<int>{20});
}

TEST_F(EmuHandlerTest, StandbyGivesBackTheMutesSetBeforeIt)
{
    Connect();
    TestIntControl control;
    control.SetDispatcher(&dispatcher);
    control.SendValue(DEV, K(22, 15), {1}, 0, true); // the user mutes output 1
    handler->SetStandby(true);
    ASSERT_TRUE(WaitUntil([this] { return Live(18, 1) == 1 && Live(10, 15) == 0; }));
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(Live(22, 14 + c), 1) << c;
    handler->SetStandby(false);
    // (10, 15) is the last write of the standby's end: by then the device has
    // every one before it.
    ASSERT_TRUE(WaitUntil([this] { return Live(10, 15) == 1; }));
    EXPECT_EQ(Live(18, 1), 0);
    EXPECT_EQ((std::vector<int>{Live(22, 14), Live(22, 15), Live(22, 16), Live(22, 17)}),
              (std::vector<int>{0, 1, 0, 0}));
}

TEST_F(EmuHandlerTest, ShutdownWithTheLinkBusyStopsItBeforeTheHandlerGoes)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (!handler)
            handler = MakeHandler();
        Connect();
        std::atomic<bool> pushing{true};
        std::thread pusher([&] {
            while (pushing) {
                dev->Push(20, 1);
                dev->Push(9, 8);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        ASSERT_TRUE(WaitUntil([&] { return handler->reads > 20; }));
        handler->Shutdown(true);
        handler.reset(); // values keep arriving until the link is stopped
        pushing = false;
        pusher.join();
        EXPECT_TRUE(dev->WaitForConnections(0, TestWaitInt(kTestWait)));
        pump.RunPending();
    }
}

// --- library transfers against the device's own slots ----------------------

class EmuLibraryTest : public EmuHandlerTest {
protected:
    void SetUp() override
    {
        EmuHandlerTest::SetUp();
        handler->storeAnswerTimeoutMs = 2000;
        handler->libraryPauseScale = 0;
        ui.manufacturer = true;
        ui.debug = true;
        for (int n = 1; n <= PRESETS + SPEAKERS; ++n)
            dev->Objects().SetText(9, n + 9, "Slot " + std::to_string(n));
        for (int n = 1; n <= PRESETS; ++n)
            SeedPreset(n, 10 * n);
        for (int n = PRESETS + 1; n <= PRESETS + SPEAKERS; ++n) {
            dev->Objects().SetInts(30, 1, {10 * n});
            ASSERT_TRUE(dev->Library()->StoreSpeaker(n));
        }
    }

    // A library file with one entry per (slot, value of (20, 1)).
    std::filesystem::path WriteLibrary(const std::vector<std::pair<int, int>>& slots)
    {
        DeviceObjectMap lib;
        lib.title = "Factory Presets 2024";
        lib.version = "5";
        lib.intern_version = "LIB_A";
        for (auto [slot, value] : slots) {
            auto entry = DeviceList();
            entry->name2 = "Imported" + std::to_string(slot);
            entry->comment = std::to_string(slot) + ",/x,DSP-44 Preset Objectliste XML first shot";
            entry->FindT<int>(K(20, 1))->data = {value};
            lib.Add(TYPE, std::move(entry));
        }
        const auto path = dir / "lib.dlb";
        std::ofstream(path) << WriteObjectListFile(lib, static_cast<uint32_t>(-1), false);
        return path;
    }
};

TEST_F(EmuLibraryTest, PresetLibraryReadHoldsEverySlotAndTheDeviceRunsItsPresetAgain)
{
    // The device runs preset 2.
    dev->Objects().SetInts(5, 10, {2});
    ASSERT_TRUE(dev->Library()->LoadPreset(2));
    Connect();
    DeviceObjectMap lib;
    ASSERT_EQ(handler->ReadPresetLibraryFromDevice(lib), 0);
    ASSERT_EQ(lib.GetCount(), PRESETS + 1);
    EXPECT_EQ(lib[0].name2, "Dev_Set");
    EXPECT_TRUE(lib[0].Find(K(7, 1)) && !lib[0].Find(K(20, 1)));
    for (int n = 1; n <= PRESETS; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(lib[n].comment.rfind(std::to_string(n) + ",", 0), 0u);
        EXPECT_EQ(lib[n].name2, "Slot " + std::to_string(n));
        ASSERT_NE(lib[n].FindT<int>(K(20, 1)), nullptr);
        EXPECT_EQ(lib[n].FindT<int>(K(20, 1))->data, std::vector<int>{10 * n});
    }
    // Steps 0 to P + 1 of P + 2, the last one restoring the preset.
    EXPECT_EQ(ui.sink->total, PRESETS + 2);
    EXPECT_EQ(ui.sink->texts.back(), "Loading Initial Preset");
    EXPECT_EQ(ui.sink->events.back(), "close");
    EXPECT_EQ(Live(5, 10), 2);
    EXPECT_EQ(Live(20, 1), 20);
    EXPECT_TRUE(Received(18, 1, 0)); // out of standby
}

TEST_F(EmuLibraryTest, FailedPresetLibraryReadStillGivesTheDeviceItsPresetBack)
{
    dev->Objects().SetInts(5, 10, {1});
    ASSERT_TRUE(dev->Library()->LoadPreset(1));
    Connect();
    // From preset 2 on the device stops answering (it still takes what it is sent).
    dev->SetWriteHook([this](int cls, int obj, const std::uint8_t* data, int) {
        if (cls == 5 && obj == 10 && data[0] == 2) {
            dspemu::Faults f;
            f.silent = true;
            dev->SetFaults(f);
        }
        return false;
    });
    DeviceObjectMap lib;
    EXPECT_EQ(handler->ReadPresetLibraryFromDevice(lib), -4);
    EXPECT_EQ(lib.GetCount(), 2); // slots 0 and 1
    EXPECT_EQ(ui.messages.back(), "Error Exporting Preset Library From DSP to File");
    ASSERT_TRUE(Received(18, 1, 0)); // out of standby, after the preset went back
    EXPECT_EQ(WritesTo(5, 10).back(), 1);
    EXPECT_EQ(Live(20, 1), 10);
    EXPECT_EQ(WritesTo(18, 1).back(), 0);
    EXPECT_FALSE(handler->IsStandby());
}

TEST_F(EmuLibraryTest, SpeakerLibraryReadTakesEachSpeakerSlotAndRestoresOutputZero)
{
    dev->Objects().SetInts(5, 14, {PRESETS + 2});
    ASSERT_TRUE(dev->Library()->LoadSpeaker(PRESETS + 2, 0));
    Connect();
    DeviceObjectMap lib;
    ASSERT_EQ(handler->ReadSpeakerLibraryFromDevice(lib), 0);
    ASSERT_EQ(lib.GetCount(), SPEAKERS);
    for (int i = 0; i < SPEAKERS; ++i) {
        const int n = PRESETS + 1 + i;
        SCOPED_TRACE(n);
        EXPECT_EQ(lib[i].comment.rfind(std::to_string(n) + ",", 0), 0u);
        EXPECT_EQ(lib[i].name2, "Slot " + std::to_string(n));
        ASSERT_NE(lib[i].FindT<int>(K(30, 1)), nullptr);
        EXPECT_EQ(lib[i].FindT<int>(K(30, 1))->data, std::vector<int>{10 * n});
        EXPECT_EQ(lib[i].Find(K(30, 2)), nullptr); // output 0's objects only
    }
    EXPECT_EQ(ui.sink->texts[1], "Exporting Speaker  " + std::to_string(PRESETS + 1) + "  from Device");
    EXPECT_EQ(Live(5, 14), PRESETS + 2);
    EXPECT_EQ(Live(30, 1), 10 * (PRESETS + 2));
}

TEST_F(EmuLibraryTest, ImportStoresEveryEntryIntoTheSlotItsCommentNames)
{
    Connect();
    ui.answers = {WriteLibrary({{3, 33}, {1, 11}})};
    ASSERT_EQ(handler->LoadPresetLibraryFromFileToDSPDlg(), 0);
    // Leaving standby is the import's last write; the device takes them in order.
    ASSERT_TRUE(Received(18, 1, 0));
    auto slot = [this](int n) { return static_cast<int>(dev->Library()->SlotValue(n, 20, 1)->bytes[0]); };
    EXPECT_EQ(slot(3), 33);
    EXPECT_EQ(slot(1), 11);
    EXPECT_EQ(slot(2), 20); // untouched
    EXPECT_EQ(DeviceText(9, 12), "Imported3");
    EXPECT_EQ(DeviceText(9, 10), "Imported1");
    EXPECT_EQ(DeviceText(9, 9), "Factory Preset05");
    EXPECT_EQ(WritesTo(5, 12), (std::vector<int>{3, 1, 0}));
}

TEST_F(EmuLibraryTest, SpeakerLibraryImportFillsTheSpeakerSlotsItsEntriesName)
{
    Connect();
    DeviceObjectMap lib;
    lib.title = "Cabinets";
    lib.version = "2";
    lib.intern_version = "SPKLIB_A";
    for (auto [slot, value] : {std::pair{PRESETS + 2, 502}, std::pair{PRESETS + 1, 401}}) {
        auto entry = DeviceList();
        entry->name2 = "Cab" + std::to_string(slot);
        entry->comment = std::to_string(slot) + ",/x,DSP-44 Speaker Objectliste XML first shot";
        entry->FindT<int>(K(30, 1))->data = {value};
        lib.Add(TYPE, std::move(entry));
    }
    const auto path = dir / "lib.slb";
    std::ofstream(path) << WriteObjectListFile(lib, static_cast<uint32_t>(-1), false);
    ui.answers = {path};
    ASSERT_EQ(handler->LoadSpeakerLibraryFromFileToDSPDlg(), 0);
    ASSERT_TRUE(Received(18, 1, 0));
    auto slot = [this](int n) { return dev->Library()->SlotValue(n, 30, 1)->bytes; };
    std::vector<std::uint8_t> v401(4), v502(4);
    ASPPutU32(v401.data(), 401);
    ASPPutU32(v502.data(), 502);
    EXPECT_EQ(slot(PRESETS + 1), v401);
    EXPECT_EQ(slot(PRESETS + 2), v502);
    EXPECT_EQ(WritesTo(5, 13), (std::vector<int>{PRESETS + 2, PRESETS + 1}));
    EXPECT_EQ(DeviceText(9, 9 + PRESETS + 1), "Cab" + std::to_string(PRESETS + 1));
    EXPECT_EQ(DeviceText(9, 6), "Cabinets02");
}

TEST_F(EmuLibraryTest, ImportNamingASlotTheDeviceLacksSendsNothing)
{
    Connect();
    ui.answers = {WriteLibrary({{1, 11}, {PRESETS + 1, 44}})};
    EXPECT_EQ(handler->LoadPresetLibraryFromFileToDSPDlg(), -1);
    EXPECT_EQ(ui.messages.back(), "Incompatible library type");
    pump.RunPending();
    ASSERT_EQ(handler->Wait(kTestWait), 1); // everything sent so far has reached the device
    for (const auto& e : dev->Record().Snapshot())
        EXPECT_NE(e.Command(), ASP_CMD_WRITE) << e.cls << "/" << e.obj;
    EXPECT_EQ(dev->Library()->SlotValue(1, 20, 1)->bytes[0], 10);
}

TEST_F(EmuLibraryTest, ImportRefusedAtTheSecondEntryKeepsTheFirstAndLeavesTheNameEmpty)
{
    Connect();
    int stores = 0;
    dev->SetWriteHook([&](int cls, int obj, const std::uint8_t*, int) {
        // The device takes the first store and refuses every one after it.
        if (cls == 5 && obj == 12 && ++stores == 1)
            dev->SetStoreAnswer(dspemu::StoreAnswer::Error);
        return false;
    });
    ui.answers = {WriteLibrary({{2, 22}, {3, 33}})};
    EXPECT_EQ(handler->LoadPresetLibraryFromFileToDSPDlg(), -1);
    EXPECT_EQ(ui.messages.back(), "Error Importing Preset Library From File to DSP");
    EXPECT_EQ(dev->Library()->SlotValue(2, 20, 1)->bytes[0], 22);
    EXPECT_EQ(dev->Library()->SlotValue(3, 20, 1)->bytes[0], 30);
    EXPECT_EQ(DeviceText(9, 9), "empty");
    EXPECT_TRUE(Received(18, 1, 0));
}

TEST_F(EmuLibraryTest, PresetLoadAndStoreOfTheBaseWaitForTheDevice)
{
    Connect();
    EXPECT_EQ(handler->SetActualPreset(3), 1);
    EXPECT_EQ(Live(20, 1), 30);
    dev->Objects().SetInts(7, 1, {77});
    EXPECT_EQ(handler->StoreParameters(), 1);
    EXPECT_EQ(dev->Library()->SlotValue(0, 7, 1)->bytes[0], 77);
    // A speaker load waits for the device, which has put the speaker on the output.
    handler->LoadSpeaker(PRESETS + 1, 2);
    EXPECT_EQ(Live(30, 3), 10 * (PRESETS + 1));
}

} // namespace
