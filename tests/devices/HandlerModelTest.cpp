#include "HandlerFixture.h"
#include "model/InternalObjects.h"

namespace {

class TestArray : public CDispatchObject0, public HandlerArrayCtrl {
public:
    void SetCell(int row, int column, const std::string& text) override
    {
        cells.push_back(std::to_string(row) + "," + std::to_string(column) + "=" + text);
    }
    void SetCellPair(int rows, int columns) override
    {
        cells.push_back("size " + std::to_string(rows) + "x" + std::to_string(columns));
    }
    std::vector<std::string> cells;
};

class TestDropList : public CDispatchObject0, public HandlerDropList {
public:
    int GetData() const override { return value; }
    void ClearList() override { entries.clear(); }
    void AddEntry(int key, const std::string& text) override { entries.push_back(std::to_string(key) + " " + text); }
    void SetData(int v, bool) override { value = v; }
    int value = 2;
    std::vector<std::string> entries;
};

std::vector<char> Name16(const std::string& s)
{
    std::vector<char> b(16, 0);
    s.copy(b.data(), std::min<size_t>(s.size(), 16));
    return b;
}

// Two presets and three speakers: names (9, 10) .. (9, 14).
class LibraryTest : public HandlerTest {
protected:
    void SetUp() override
    {
        HandlerTest::SetUp();
        handler->presets = 2;
        handler->speakers = 3;
        ObjectList* l = dispatcher.GetObjectList(DEV);
        auto lock = dispatcher.Lock();
        const char* names[] = {"Show", "Talk", "Top", "Sub", "Fill"};
        for (int n = 1; n <= 5; ++n)
            l->AddObject(K(9, n + 9), MakeObject<char>(9, n + 9, Name16(names[n - 1])));
        for (int c = 0; c < 4; ++c) {
            l->AddObject(K(5, 14 + c), MakeObject<int>(5, 14 + c, {0}));
            l->AddObject(K(5, 100 + c), MakeObject<int>(5, 100 + c, {0}));
            l->AddObject(K(61006, 10 + c), MakeObject<int>(61006, 10 + c, {0}));
            l->AddObject(K(61006, 100 + c), MakeObject<char>(61006, 100 + c, std::vector<char>(16, 0)));
        }
    }
    std::string Text(int cls, int obj)
    {
        std::vector<char> v;
        EXPECT_EQ(handler->GetObjectText(DEV, cls, obj, v), 0);
        return std::string(v.begin(), std::find(v.begin(), v.end(), '\0'));
    }
};

} // namespace

TEST_F(HandlerTest, ExtraUnitsOfAChain)
{
    struct Case {
        int pos, extra;
    };
    for (const Case& c : {Case{-3, 0}, Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{5, 4}}) {
        DeviceInfo i = info;
        i.ChainPos = c.pos;
        TestFamily h(i, nullptr, &host);
        EXPECT_EQ(h.GetExtraUnitCount(), c.extra) << c.pos;
    }
}

TEST_F(HandlerTest, ModelAccessorsReportMissingAndMistypedObjects)
{
    int v = 42;
    EXPECT_EQ(handler->GetObjectValueI32(DEV, 2, 5, v), 0);
    EXPECT_EQ(v, 0);
    v = 42;
    EXPECT_EQ(handler->GetObjectValueI32(DEV, 2, 6, v), -1); // missing
    EXPECT_EQ(handler->GetObjectValueI32(DEV, 9, 8, v), -1); // a text
    EXPECT_EQ(handler->GetObjectValueI32(99, 2, 5, v), -1);  // no such device
    EXPECT_EQ(v, 42);
    float f = 0;
    EXPECT_EQ(handler->GetObjectValueFloat(DEV, 4, 1, f), 0);
    EXPECT_EQ(handler->GetObjectValueFloat(DEV, 2, 5, f), -1);

    // Uploads: not writeable -1, not in the list -2, int sent.
    ObjectList l;
    l.AddObject(K(2, 5), MakeObject<int>(2, 5, {9}));
    auto ro = MakeObject<int>(2, 5, {9}, OF_READABLE);
    auto other = MakeObject<int>(2, 6, {9});
    EXPECT_EQ(handler->SendObject0(ro.get(), l, 0), -1);
    EXPECT_EQ(handler->SendObject0(other.get(), l, 0), -2);
    Connect();
    EXPECT_EQ(handler->SendObject0(l.Find(K(2, 5)), l, 0), 0);
    ASSERT_EQ(link->Writes().size(), 1u);
    EXPECT_EQ(link->Writes()[0].ints, std::vector<int>{9});
    EXPECT_EQ(handler->ChangeCopyObject(K(2, 6), l), -2);
}

TEST_F(HandlerTest, TileAndSystemMembership)
{
    LogCapture log;
    EXPECT_TRUE(handler->GetFlags() & CDeviceHandler::FLAG_SYSTEM_MEMBER);
    handler->ReconnectFromMenu(); // no tile yet: the host is asked
    DeviceTile* t = handler->AddControl();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(handler->GetFlags() & CDeviceHandler::FLAG_SYSTEM_MEMBER);
    EXPECT_EQ(handler->AddControl(), t);
    EXPECT_EQ(host.tilesMade, 1);
    EXPECT_TRUE(log.Has("CDeviceHandler::AddControl: ERROR already have control"));
    handler->ReconnectFromMenu();
    handler->ExportPresetFromMenu();
    EXPECT_EQ(host.tileActions,
              (std::vector<std::string>{"host Reconnect", "Reconnect", "Export Preset to File"}));

    // A flag change off the GUI thread repaints the tile on the GUI thread.
    const int before = host.tileRefreshes;
    std::thread([&] { handler->SetStateFlag(2, true); }).join();
    EXPECT_TRUE(handler->GetFlags() & CDeviceHandler::FLAG_IN_SYNC);
    EXPECT_EQ(host.tileRefreshes, before);
    pump.RunPending();
    EXPECT_EQ(host.tileRefreshes, before + 1);

    // A real device leaving the system keeps its handler and lists.
    handler->LeaveSystem(1, false);
    EXPECT_NE(dispatcher.GetObjectList(DEV), nullptr);
    // A virtual one goes as with Shutdown.
    handler->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, true);
    handler->LeaveSystem(1, false);
    EXPECT_EQ(dispatcher.GetObjectList(DEV), nullptr);
    EXPECT_EQ(handler->GetTile(), nullptr);
}

TEST_F(LibraryTest, NameOfTheLastSpeakerUpdatesItsRow)
{
    TestArray presetsArray, speakersArray;
    presetsArray.SetDispatcher(&dispatcher);
    presetsArray.Subscribe(DEV, InternalObject::CLASS, InternalObject::PRESET_LIST);
    speakersArray.SetDispatcher(&dispatcher);
    speakersArray.Subscribe(DEV, InternalObject::CLASS, InternalObject::SPEAKER_LIST);
    TestDropList presetList;
    presetList.SetDispatcher(&dispatcher);
    presetList.Subscribe(DEV, InternalObject::CLASS, InternalObject::PRESET_CHOSEN);

    handler->SetLocalChars(K(9, 14), Name16("Flown"), 0, false); // entry 5: the third speaker
    EXPECT_EQ(speakersArray.cells, std::vector<std::string>{"2,1=Flown"});
    EXPECT_TRUE(presetsArray.cells.empty());

    handler->SetLocalChars(K(9, 11), Name16("Gala"), 0, false); // entry 2: the second preset
    EXPECT_EQ(presetsArray.cells, std::vector<std::string>{"1,1=Gala"});
    EXPECT_EQ(presetList.entries, (std::vector<std::string>{"1 1:Show", "2 2:Gala"}));
    EXPECT_EQ(presetList.value, 2) << "the chosen entry survives the refill";
}

// A screen built after the handler filled its lists and tables (a page first
// seen long after the device connected) gets what they hold now: a table's
// last size and the cells set since, a drop list's last entries.
TEST_F(LibraryTest, ControlsSubscribedLateGetTheListsAndTablesFilledBefore)
{
    handler->ChangeArrayCtrl(K(InternalObject::CLASS, InternalObject::PRESET_LIST), 5,
                             2); // a size forgotten by the next one
    handler->ChangeArrayCtrl(K(InternalObject::CLASS, InternalObject::PRESET_LIST), 0, 0, "stale");
    handler->ChangeArrayCtrl(K(InternalObject::CLASS, InternalObject::PRESET_LIST), 2, 2);
    handler->ChangeArrayCtrl(K(InternalObject::CLASS, InternalObject::PRESET_LIST), 1, 1, "Gala");
    handler->ChangeArrayCtrl(K(InternalObject::CLASS, InternalObject::PRESET_LIST), 0, 1, "Show");
    handler->ChangeDropList(K(InternalObject::CLASS, InternalObject::PRESET_CHOSEN), {{1, "1:Show"}, {2, "2:Gala"}},
                            true);

    TestArray table;
    table.SetDispatcher(&dispatcher);
    table.Subscribe(DEV, InternalObject::CLASS, InternalObject::PRESET_LIST);
    TestDropList list;
    list.SetDispatcher(&dispatcher);
    list.Subscribe(DEV, InternalObject::CLASS, InternalObject::PRESET_CHOSEN);
    EXPECT_TRUE(table.cells.empty());
    handler->RefillControls();
    EXPECT_EQ(table.cells, (std::vector<std::string>{"size 2x2", "0,1=Show", "1,1=Gala"}));
    EXPECT_EQ(list.entries, (std::vector<std::string>{"1 1:Show", "2 2:Gala"}));
    EXPECT_EQ(list.value, 2) << "the control's own value stays chosen";
}

TEST_F(LibraryTest, AssignSpeakerOnRealAndVirtualDevices)
{
    handler->SetSpeakerSupport(true, 4);
    Connect();
    handler->SetLocalValueI32(K(61006, 11), 4, DF_STORE_ONLY, true); // "Sub" chosen for channel 1
    link->ClearSent();
    EXPECT_EQ(handler->AssignSpeaker(1), 0);
    int v = 0;
    handler->GetObjectValueI32(DEV, 5, 15, v);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(Text(61006, 101), "Sub") << "the channel shows the library name of its entry";
    auto w = link->Writes();
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(w[0].cls, 5);
    EXPECT_EQ(w[0].obj, 15);
    EXPECT_EQ(w.back().cls, 1);
    EXPECT_EQ(w.back().obj, 103);

    handler->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, true);
    handler->SetLocalValueI32(K(61006, 12), 5, DF_STORE_ONLY, true);
    handler->AssignSpeaker(2);
    handler->GetObjectValueI32(DEV, 5, 102, v);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(Text(61006, 102), "Fill");
}

TEST_F(LibraryTest, UserChangesOfSpeakerMembersAreCountedPerChannel)
{
    handler->SetSpeakerSupport(true, 4);
    {
        ObjectList* l = dispatcher.GetObjectList(DEV);
        auto lock = dispatcher.Lock();
        auto o = MakeObject<int>(40, 1, {0});
        o->mark = 0x04; // speaker-library member
        o->ch = 2;
        l->AddObject(K(40, 1), std::move(o));
    }
    handler->SetLocalValueI32(K(40, 1), 1, 0, false);
    handler->SetLocalValueI32(K(40, 1), 2, 0, false);
    handler->SetLocalValueI32(K(40, 1), 3, DF_STORE_ONLY, false);          // not the user's
    handler->SetLocalValueI32(K(2, 5), 3, 0, false);                       // not a member
    EXPECT_EQ(handler->GetSpeakerChangeCounts(), (std::vector<int>{0, 0, 2, 0}));
    handler->AssignSpeaker(2);
    EXPECT_EQ(handler->GetSpeakerChangeCounts()[2], 0);
}

// The counts are written by whichever thread dispatches the user's change and
// read and reset by the GUI thread (the close question, a speaker store):
// no count is lost and a reader never sees a torn table.
TEST_F(LibraryTest, SpeakerChangeCountsHoldUnderAConcurrentWriterAndReader)
{
    handler->SetSpeakerSupport(true, 4);
    {
        ObjectList* l = dispatcher.GetObjectList(DEV);
        auto lock = dispatcher.Lock();
        auto o = MakeObject<int>(40, 1, {0});
        o->mark = 0x04; // speaker-library member
        o->ch = 2;
        l->AddObject(K(40, 1), std::move(o));
    }
    constexpr int N = 2000;
    auto writeChanges = [&](int first) {
        for (int i = 0; i < N; ++i)
            handler->SetLocalValueI32(K(40, 1), first + i, 0, false);
    };

    std::atomic<bool> done{false};
    std::thread writer([&] {
        writeChanges(1);
        done = true;
    });
    int last = 0;
    while (!done) {
        const std::vector<int> counts = handler->GetSpeakerChangeCounts();
        ASSERT_EQ(counts.size(), 4u);
        EXPECT_GE(counts[2], last);
        EXPECT_LE(counts[2], N);
        last = counts[2];
        EXPECT_TRUE(handler->HasSpeakerSupport());
    }
    writer.join();
    EXPECT_EQ(handler->GetSpeakerChangeCounts(), (std::vector<int>{0, 0, N, 0}));

    done = false;
    std::thread again([&] {
        writeChanges(N + 1);
        done = true;
    });
    while (!done)
        handler->ResetSpeakerChangeCount(2);
    again.join();
    EXPECT_LE(handler->GetSpeakerChangeCounts()[2], N);
    handler->ResetSpeakerChangeCount(2);
    EXPECT_EQ(handler->GetSpeakerChangeCounts(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(HandlerTest, DeviceTypeNameIsStoredAndSentEvenToReadOnlyObjects)
{
    Connect();
    EXPECT_EQ(handler->SetDeviceTypeName("EMU-DSP"), 0);
    std::vector<char> name;
    ASSERT_TRUE(dispatcher.GetValues<char>(DEV, K(9, 7), name));
    EXPECT_EQ(std::string(name.data()), "EMU-DSP");
    auto w = link->Writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].cls, 9);
    EXPECT_EQ(w[0].obj, 7);
    EXPECT_EQ(w[1].cls, 5);
    EXPECT_EQ(w[1].obj, 12);
    EXPECT_EQ(w[1].ints, std::vector<int>{0});
}

TEST_F(LibraryTest, VirtualDeviceShowsTheLibraryNamesOfItsChannels)
{
    handler->SetLocalValueI32(K(5, 100), 3, DF_STORE_ONLY, true);
    handler->SetLocalValueI32(K(5, 102), 9, DF_STORE_ONLY, true); // beyond the library
    handler->RefreshChannelNames(0);
    EXPECT_TRUE(handler->channelNamesReady);
    EXPECT_EQ(Text(61006, 100), "") << "a real device keeps what it reads";

    handler->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, true);
    handler->RefreshChannelNames(0);
    EXPECT_EQ(Text(61006, 100), "Top");
    EXPECT_EQ(Text(61006, 102), "");
}
