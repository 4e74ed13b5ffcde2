// Library transfers between a device and library files, slot by slot, with
// the device's store answers scripted.

#include "HandlerFilesFixture.h"
#include "model/InternalObjects.h"

namespace {

class LibraryTransferTest : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        handler->storeAnswerTimeoutMs = 300;
        handler->libraryPauseScale = 0;
        handler->presets = 8;
        ui.manufacturer = true;
        ui.debug = true;
        Connect();
    }

    // A library file with one entry per (slot, value of (20, 1)).
    std::filesystem::path WriteLibrary(const std::vector<std::pair<int, int>>& slots, const std::string& devName = "DSP-44")
    {
        DeviceObjectMap lib;
        lib.title = "Factory Presets 2024";
        lib.version = "5";
        lib.intern_version = "LIB_A";
        for (auto [slot, value] : slots) {
            auto entry = DeviceList();
            entry->name = devName;
            entry->name2 = "Preset" + std::to_string(slot);
            entry->comment = std::to_string(slot) + ",/x,DSP-44 Preset Objectliste XML first shot";
            entry->FindT<int>(K(20, 1))->data = {value};
            lib.Add(TYPE, std::move(entry));
        }
        const auto path = dir / "lib.dlb";
        std::ofstream(path) << WriteObjectListFile(lib, static_cast<uint32_t>(-1), false);
        return path;
    }

    std::string Name(int obj)
    {
        std::vector<char> bytes;
        EXPECT_EQ(handler->GetObjectText(DEV, 9, obj, bytes), 0);
        std::string s(bytes.begin(), bytes.end());
        while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
            s.pop_back();
        return s;
    }

    std::vector<int> StoredSlots()
    {
        std::vector<int> slots;
        for (auto& w : WritesOf(5, 12))
            slots.push_back(w.ints.at(0));
        return slots;
    }
};

TEST_F(LibraryTransferTest, DumpWaitsForTheStoreAnswer)
{
    auto entry = DeviceList();
    entry->comment = "4,/x,DSP-44";
    entry->name2 = "Warm";
    entry->FindT<int>(K(20, 1))->data = {61};
    entry->SetDirty(static_cast<uint32_t>(-1), true); // as read from a file
    struct Case {
        int answer;
        int expected;
    };
    for (const Case& c : {Case{StoreAnsweringProxy::Ack, 0}, Case{StoreAnsweringProxy::Error, -1001},
                          Case{StoreAnsweringProxy::Silence, -1002}}) {
        SCOPED_TRACE(c.answer);
        storeAnswer = c.answer;
        link->ClearSent();
        EXPECT_EQ(handler->DumpLibraryToDevice(-1, *entry, false), c.expected);
        EXPECT_EQ(StoredSlots(), std::vector<int>{4});
        // The slot's objects go first, framed by (10, 9), then its name.
        const auto w = link->Writes();
        ASSERT_GE(w.size(), 4u);
        EXPECT_EQ(w.front().cls, 10);
        EXPECT_FALSE(WritesOf(20, 1).empty());
        EXPECT_TRUE(WritesOf(7, 1).empty()); // not a preset object
        ASSERT_EQ(WritesOf(9, 13).size(), 1u);
        EXPECT_FALSE(WritesOf(9, 13)[0].ints.empty());
    }
}

TEST_F(LibraryTransferTest, ImportStoresEachEntryIntoTheSlotItNames)
{
    TestIntControl control;
    control.SetDispatcher(&dispatcher);
    control.Subscribe(DEV, 20, 1);
    ui.answers = {WriteLibrary({{7, 70}, {3, 30}})};
    ASSERT_EQ(handler->LoadPresetLibraryFromFileToDSPDlg(), 0);
    EXPECT_EQ(StoredSlots(), (std::vector<int>{7, 3, 0}));
    EXPECT_EQ(Name(9), "Factory Preset05");
    EXPECT_EQ(ui.sink->events.back(), "close");
    // The transfer job's model changes reach the controls on the GUI thread only.
    EXPECT_TRUE(control.onGui);
    handler->PopulateLiveData();
    ASSERT_FALSE(control.shown.empty());
    EXPECT_EQ(control.shown.back(), 30);
    EXPECT_TRUE(control.onGui);
}

TEST_F(LibraryTransferTest, ImportRefusesWholeFileBeforeStoringAnything)
{
    struct Case {
        std::vector<std::pair<int, int>> slots;
        std::string devName;
        const char* message;
    };
    const Case cases[] = {
        {{{3, 1}, {9, 1}}, "DSP-44", "Incompatible library type"}, // slot 9 of a device with 8 presets
        {{{3, 1}, {-2, 1}}, "DSP-44", "Incompatible library type"},
        {{{3, 1}}, "Other", "Incompatible device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        link->ClearSent();
        ui.messages.clear();
        ui.answers = {WriteLibrary(c.slots, c.devName)};
        EXPECT_EQ(handler->LoadPresetLibraryFromFileToDSPDlg(), -1);
        EXPECT_EQ(ui.messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(link->Writes().empty());
    }
    // A plain library outside the manufacturer level is refused however it came.
    ui.manufacturer = false;
    ui.answers = {WriteLibrary({{3, 1}})};
    EXPECT_EQ(handler->LoadPresetLibraryFromFileToDSPDlg(), -1);
    EXPECT_TRUE(link->Writes().empty());
}

TEST_F(LibraryTransferTest, ImportChecksEachEntryBeforeReadingTheNext)
{
    // A refused entry followed by a tail of lists that would each cost a whole
    // template copy: the refusal comes from the entry, before the tail is read.
    const auto path = WriteLibrary({{3, 1}}, "Other");
    std::string text;
    {
        std::ifstream in(path);
        std::getline(in, text, '\0');
    }
    std::string tail;
    for (int i = 0; i < 20000; i++)
        tail += "<objectlist/>";
    const std::size_t end = text.rfind("</root>");
    ASSERT_NE(end, std::string::npos);
    text.insert(end, tail);
    std::ofstream(path) << text;
    ui.messages.clear();
    ui.answers = {path};
    EXPECT_EQ(handler->LoadPresetLibraryFromFileToDSPDlg(), -1);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Incompatible device"});
    EXPECT_TRUE(link->Writes().empty());
}

TEST_F(LibraryTransferTest, ImportStopsAtARefusedStoreAndSaysSo)
{
    storeAnswer = StoreAnsweringProxy::Error;
    ui.answers = {WriteLibrary({{1, 10}, {2, 20}})};
    EXPECT_EQ(handler->LoadPresetLibraryFromFileToDSPDlg(), -1);
    EXPECT_EQ(StoredSlots(), std::vector<int>{1});
    EXPECT_EQ(ui.messages.back(), "Error Importing Preset Library From File to DSP");
    EXPECT_EQ(Name(9), "empty");
}

TEST_F(LibraryTransferTest, ReadPresetLibraryReadsEverySlotAndRestoresTheActivePreset)
{
    handler->presets = 2;
    SetValue(5, 10, 2);
    DeviceObjectMap lib;
    ASSERT_EQ(handler->ReadPresetLibraryFromDevice(lib), 0);
    ASSERT_EQ(lib.GetCount(), 3);
    EXPECT_EQ(lib[0].name2, "Dev_Set");
    EXPECT_EQ(lib[0].comment.rfind("0,", 0), 0u);
    EXPECT_EQ(lib[2].comment.rfind("2,", 0), 0u);
    EXPECT_TRUE(lib[0].Find(K(7, 1)) && !lib[0].Find(K(20, 1)));
    EXPECT_TRUE(lib[1].Find(K(20, 1)) && !lib[1].Find(K(52, 30)));
    EXPECT_EQ(lib.intern_version, "LIB_A");
    EXPECT_EQ(ui.sink->total, 4);
    EXPECT_EQ(ui.sink->texts.back(), "Loading Initial Preset");
    EXPECT_EQ(ui.sink->texts.front(), "Exporting Preset Library");
    EXPECT_EQ(ui.sink->texts[1], "Exporting Preset  0  from Device");
    auto states = handler->States();
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), std::make_pair(static_cast<int>(CDS_LOADPRESET), 2));
    for (bool onGui : handler->stateOnGui)
        EXPECT_TRUE(onGui);

    // A slot that times out still gives the device its preset back.
    link->dropFence = link->fenceReads + 1;
    handler->states.clear();
    EXPECT_EQ(handler->ReadPresetLibraryFromDevice(lib), -4);
    EXPECT_EQ(handler->States().back(), std::make_pair(static_cast<int>(CDS_LOADPRESET), 2));
    EXPECT_EQ(ui.messages.back(), "Error Exporting Preset Library From DSP to File");
    EXPECT_FALSE(handler->IsStandby());
}

TEST_F(LibraryTransferTest, ReadSpeakerLibraryNumbersSlotsAfterThePresetsAndRestoresChannelZero)
{
    handler->presets = 2;
    handler->speakers = 2;
    SetValue(5, 14, 4);
    DeviceObjectMap lib;
    ASSERT_EQ(handler->ReadSpeakerLibraryFromDevice(lib), 0);
    ASSERT_EQ(lib.GetCount(), 2);
    EXPECT_EQ(lib[0].comment.rfind("3,", 0), 0u);
    EXPECT_EQ(lib[1].comment.rfind("4,", 0), 0u);
    EXPECT_TRUE(lib[0].Find(K(30, 1)) && !lib[0].Find(K(30, 2)) && !lib[0].Find(K(20, 1)));
    EXPECT_EQ(lib.intern_version, "SPKLIB_A");
    EXPECT_EQ(ui.sink->texts[1], "Exporting Speaker  3  from Device");
    const auto speakerWrites = WritesOf(5, 14);
    ASSERT_EQ(speakerWrites.size(), 3u);
    EXPECT_EQ(speakerWrites[0].ints, std::vector<int>{3});
    EXPECT_EQ(speakerWrites[2].ints, std::vector<int>{4});
    EXPECT_EQ(Value(5, 14), 4);
}

TEST_F(LibraryTransferTest, LibraryFolderTakesOnlyAnOrdinaryModelName)
{
    struct Case {
        const char* model;
        std::filesystem::path expected;
    };
    const Case cases[] = {{"DSP-44", dir / "Products" / "DSP-44"},
                          {"../../etc", dir / "Products" / "etc"},
                          {"a\\b", dir / "Products" / "b"},
                          {"..", {}},
                          {"", {}},
                          {"bad\x01name", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        DeviceInfo i = info;
        i.DevName = c.model;
        i.DevId = 30;
        auto h = MakeHandler(i, true);
        EXPECT_EQ(h->GetLibraryFolder(), c.expected.lexically_normal());
    }
}

TEST_F(LibraryTransferTest, TransferRunsAsAJobWhileTheGuiServesEventsAndRefusesASecondOne)
{
    handler->presets = 3;
    // A state change the transfer raises runs on the GUI thread while the
    // transfer goes on; from there the user starts another transfer.
    bool running = false, onGui = false;
    int secondRead = 99, secondImport = 99;
    handler->onState = [&](int state, int) {
        if (state != CDS_LOADPRESET || running)
            return;
        running = handler->IsTransferRunning();
        onGui = IsGuiThread();
        DeviceObjectMap other;
        secondRead = handler->ReadPresetLibraryFromDevice(other);
        secondImport = handler->LoadPresetLibraryFromFileToDSPDlg();
    };
    DeviceObjectMap lib;
    EXPECT_EQ(handler->ReadPresetLibraryFromDevice(lib), 0);
    EXPECT_EQ(lib.GetCount(), 4);
    EXPECT_TRUE(running);
    EXPECT_TRUE(onGui);
    EXPECT_EQ(secondRead, -1);
    EXPECT_EQ(secondImport, -1);
    EXPECT_TRUE(ui.dialogs.empty()); // the refused import opened no chooser
    EXPECT_FALSE(handler->IsTransferRunning());
    // Once it is over the next transfer runs.
    handler->onState = nullptr;
    EXPECT_EQ(handler->ReadPresetLibraryFromDevice(lib), 0);
}

TEST_F(LibraryTransferTest, DefaultLibrariesNameTheSlotsByTheNumberInTheirComment)
{
    handler->presets = 6;
    handler->speakers = 2;
    auto entry = [](int n, const std::string& name) {
        auto e = std::make_unique<ObjectList>();
        e->comment = std::to_string(n) + ",/x,DSP-44 Preset Objectliste XML first shot";
        e->name2 = name;
        return e;
    };
    ui.hasPresetLib = true;
    ui.presetLib.Add(1, entry(2, "Two"));
    ui.presetLib.Add(2, entry(0, "Dev_Set"));
    ui.presetLib.Add(3, entry(7, "Too far"));
    ui.presetLib.Add(4, entry(1, "One"));
    LogCapture log;
    handler->GetPresetNameFromLibrary();
    EXPECT_EQ(Name(10), "One");
    EXPECT_EQ(Name(11), "Two");
    EXPECT_EQ(Name(16), ""); // entry 7 is not one of the 6 presets
    EXPECT_TRUE(log.Has("CDeviceHandler::GetPresetNameFromLibrary: Preset 0"));
    EXPECT_TRUE(log.Has("CDeviceHandler::GetPresetNameFromLibrary: ERROR on PresetLib"));
    EXPECT_EQ(Value(InternalObject::CLASS, InternalObject::PRESET),
              -999); // the device has no such object; the state still follows
    EXPECT_EQ(handler->States().back(), std::make_pair(static_cast<int>(CDS_LOADPRESET), 0));

    // Speaker entries follow the presets (7 and 8 here); 6 is the last preset.
    ui.hasSpeakerLib = true;
    ui.speakerLib.Add(1, entry(8, "Horn"));
    ui.speakerLib.Add(2, entry(6, "Not a speaker"));
    handler->GetSpeakerNameFromLibrary();
    EXPECT_EQ(Name(17), "Horn");
    EXPECT_EQ(Name(15), "");
    EXPECT_TRUE(log.Has("CDeviceHandler::GetSpeakerNameFromLibrary: ERROR PresetNr=6 idx=0 Max=2"));
}

TEST_F(LibraryTransferTest, OfflineDeviceTakesAWholePresetFromTheDefaultLibrary)
{
    DeviceInfo i = info;
    i.DevId = 31;
    dispatcher.SetObjectList(31, DeviceList());
    auto offline = MakeHandler(i, false);
    ui.hasPresetLib = true;
    for (int n : {2, 5}) {
        auto e = DeviceList();
        e->comment = std::to_string(n) + ",/x,DSP-44";
        e->FindT<int>(K(20, 1))->data = {n * 10};     // a preset object
        e->FindT<int>(K(20, 3))->data = {n * 10};     // not a preset object
        e->FindT<int>(K(30, 1))->data = {n * 10};     // a speaker object, even marked preset
        e->FindT<int>(K(30, 1))->flags |= OF_PRESET;
        ui.presetLib.Add(static_cast<uint32_t>(n), std::move(e));
    }
    offline->ApplyLibraryPreset(5);
    EXPECT_EQ(Value(20, 1, 31), 50);
    EXPECT_EQ(Value(20, 3, 31), 5);
    EXPECT_EQ(Value(30, 1, 31), 100);
    offline->ApplyLibraryPreset(7); // no such entry
    EXPECT_EQ(Value(20, 1, 31), 50);
}

TEST_F(LibraryTransferTest, LibraryImportIsRefusedBelowTheLevelsThatMayEditLibraries)
{
    handler->SetSpeakerSupport(true, 4);
    handler->speakers = 2;
    ui.manufacturer = false;
    ui.debug = false;
    struct Case {
        bool superDevice, editPresets, editSpeakers;
        bool presetOffered, speakerOffered;
    };
    const Case cases[] = {{false, false, false, false, false},
                          {false, true, false, true, false},
                          {false, false, true, false, true},
                          {true, false, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.superDevice) + std::to_string(c.editPresets) + std::to_string(c.editSpeakers));
        ui.superDevice = c.superDevice;
        ui.editPresets = c.editPresets;
        ui.editSpeakers = c.editSpeakers;
        for (bool speaker : {false, true}) {
            ui.dialogs.clear();
            ui.messages.clear();
            link->ClearSent();
            // Every chooser is cancelled: only whether one was offered counts.
            EXPECT_EQ(speaker ? handler->LoadSpeakerLibraryFromFileToDSPDlg() : handler->LoadPresetLibraryFromFileToDSPDlg(),
                      -1);
            const bool offered = speaker ? c.speakerOffered : c.presetOffered;
            EXPECT_EQ(ui.dialogs.size(), offered ? 1u : 0u) << speaker;
            EXPECT_EQ(ui.messages.size(), offered ? 0u : 1u) << speaker;
            EXPECT_TRUE(link->Writes().empty());
        }
    }
}

} // namespace
