// The handler of the column line arrays on a scripted link: its connection
// states, the column's array counts and lists, the shading gains and the GLL
// export.

#include "LineArrayFixture.h"
#include "devices/GlcConfiguration.h"
#include "foundation/SharedRoutines.h"
#include "model/InternalObjects.h"

namespace {

std::vector<int> EngineGains(int count, float length, float tilt, float spread)
{
    CBeamCtrl2 e;
    e.SetArrayCount(1);
    e.SetElementCount(0, count);
    e.SetLength(0, length);
    e.SetTilt(0, tilt);
    e.SetSpread(0, spread);
    std::vector<int> g;
    e.GetGains(0, g);
    return g;
}

} // namespace

class ColumnTest : public LineArrayTest {
protected:
    void SetUp() override
    {
        LineArrayTest::SetUp();
        h = &AddTrux();
        l = trux[0].link.get();
        D = h->GetDevId();
        for (int a = 0; a < 2; ++a) {
            lists[a].SetDispatcher(&dispatcher);
            lists[a].Subscribe(static_cast<uint32_t>(D), 14, static_cast<uint16_t>(16 + 10 * a));
            lists[a].RegisterAll();
        }
    }
    // A value as the device reports it, handled on the link's thread.
    void Receive(int cls, int obj, std::vector<int> v)
    {
        l->PushInts(cls, obj, std::move(v));
        ASSERT_TRUE(l->WaitIdle(5000));
        pump.RunPending();
    }
    // Geometry that the gains are computed from.
    void Geometry(int column, int a0, int a1)
    {
        Preset(D, 15, 21, column);
        PresetFloat(D, 14, 17, 0.86f);
        PresetFloat(D, 14, 12, 3.0f);
        PresetFloat(D, 14, 13, 35.0f);
        PresetFloat(D, 14, 27, 0.43f);
        PresetFloat(D, 14, 22, -4.0f);
        PresetFloat(D, 14, 23, 20.0f);
        Preset(D, 14, 26, a1);
        Preset(D, 14, 16, a0);
    }

    PELKA_TRUXDeviceHandler* h = nullptr;
    ScriptedLink* l = nullptr;
    int D = 0;
    TestDropList lists[2];
};

TEST_F(ColumnTest, ConnectSequenceAndOutputSums)
{
    Online(*l);
    EXPECT_EQ(h->ChangeDeviceState(CDS_CONNECTED, 0), 0);
    std::vector<std::pair<int, int>> reads;
    for (auto& s : l->SentEntries())
        if (s.op == "read")
            reads.emplace_back(s.cls, s.obj);
    const std::vector<std::pair<int, int>> want = {{5, 1}, {5, 4}, {5, 5},  {100, 0}, {24, 1},  {24, 2},   {8, 1},
                                                   {8, 2}, {8, 3}, {15, 1}, {15, 2},  {15, 11}, {0, 1000}, {0, 999}};
    EXPECT_EQ(reads, want);
    EXPECT_EQ(WritesTo(*l, 23, 10), (std::vector<std::vector<int>>{{0}}));
    // The enables wait for the device's own values.
    EXPECT_TRUE(WritesTo(*l, 10, 15).empty());
    Preset(D, 10, 15, 0);
    EXPECT_EQ(WritesTo(*l, 1, 100).size(), 1u);
    EXPECT_TRUE(WritesTo(*l, 6, 1).empty());
    EXPECT_TRUE(WritesTo(*l, 18, 1).empty());

    // The fence answer: online, and the sixteen output sums every time.
    for (int round = 1; round <= 2; ++round) {
        l->PushError(0, 999, 1);
        ASSERT_TRUE(l->WaitIdle(5000));
        pump.RunPending();
        for (int i = 0; i < 16; ++i) {
            ASSERT_EQ(WritesTo(*l, 34, 10 + i).size(), static_cast<size_t>(round)) << i;
            EXPECT_EQ(WritesTo(*l, 34, 10 + i).back(), std::vector<int>{257});
            EXPECT_EQ(CharsOf(D, 34, 10 + i), (std::vector<char>{1, 1, 0, 0}));
        }
        // Written back as the device reported them: its outputs stay off.
        EXPECT_EQ(WritesTo(*l, 10, 15).back(), std::vector<int>{0});
    }
    EXPECT_EQ(IntOf(D, InternalObject::CLASS, InternalObject::ONLINE), 1);
    EXPECT_EQ(h->ChangeDeviceState(CDS_ANSWERSCOMPLETE, 0), -1);
    EXPECT_EQ(h->GetOutputCount(), 18);
    EXPECT_EQ(h->GetInputCount(), 4);
}

TEST_F(ColumnTest, ArrayCountsStayInsideTheColumn)
{
    Online(*l);
    Preset(D, 15, 21, 16);
    struct Case {
        int obj, value, a0Before, a0, a1;
    };
    // The user's counts: array 0 takes what is asked within the column and
    // gives array 1 the rest; out-of-range asks give array 0 the whole
    // column; array 1 is cut to the room array 0 leaves.
    const Case cases[] = {
        {16, 8, 0, 8, 8},  {16, 20, 0, 16, 0}, {16, 0, 0, 16, 0},  {16, 16, 0, 16, 0},
        {26, 12, 8, 8, 8}, {26, 3, 8, 8, 3},   {26, 5, 16, 16, 0},
    };
    for (const Case& c : cases) {
        Preset(D, 14, 16, c.a0Before);
        Preset(D, 14, 26, 0);
        UserInt(D, 14, c.obj, c.value);
        EXPECT_EQ(IntOf(D, 14, 16), c.a0) << c.obj << "=" << c.value;
        EXPECT_EQ(IntOf(D, 14, 26), c.a1) << c.obj << "=" << c.value;
    }
    float len = 0;
    UserInt(D, 14, 16, 8);
    ASSERT_EQ(h->GetObjectValueFloat(static_cast<uint32_t>(D), 14, 17, len), 0);
    EXPECT_FLOAT_EQ(len, 8 * 0.1075f);
    // The adjusted counts go to the device.
    ASSERT_FALSE(WritesTo(*l, 14, 26).empty());
    EXPECT_EQ(WritesTo(*l, 14, 26).back(), std::vector<int>{8});

    // Counts, lengths and a column the device reports are its own: kept as
    // reported, nothing derived from them written back.
    l->ClearSent();
    PresetFloat(D, 14, 17, 0.86f);
    Receive(14, 16, {20});
    Receive(14, 26, {5});
    Receive(15, 21, {12});
    EXPECT_EQ(IntOf(D, 15, 21), 12);
    EXPECT_EQ(IntOf(D, 14, 16), 20);
    EXPECT_EQ(IntOf(D, 14, 26), 5);
    ASSERT_EQ(h->GetObjectValueFloat(static_cast<uint32_t>(D), 14, 17, len), 0);
    EXPECT_FLOAT_EQ(len, 0.86f);
    EXPECT_TRUE(l->Writes().empty());
}

TEST_F(ColumnTest, SpeakerCountListsStepByFour)
{
    Receive(15, 21, {12});
    EXPECT_EQ(lists[0].entries,
              (std::vector<std::pair<int, std::string>>{{4, "4:Speakers"}, {8, "8:Speakers"}, {12, "12:Speakers"}}));
    EXPECT_EQ(lists[1].entries,
              (std::vector<std::pair<int, std::string>>{{0, "0:Speakers"}, {4, "4:Speakers"}, {8, "8:Speakers"}}));
    // An empty column: array 0 keeps its list, array 1 gets an empty one.
    const int fills0 = lists[0].fills;
    Receive(15, 21, {0});
    EXPECT_EQ(lists[0].fills, fills0);
    EXPECT_TRUE(lists[1].entries.empty());
}

TEST_F(ColumnTest, BeamGainsFillTheOutputsOfBothArraysUpToSixtyFour)
{
    Online(*l);
    Geometry(16, 10, 6);
    UserInt(D, 14, 18, 1); // a change that recomputes the gains
    const std::vector<int> g0 = EngineGains(10, 0.86f, 3.0f, 35.0f);
    const std::vector<int> g1 = EngineGains(6, 0.43f, -4.0f, 20.0f);
    for (int i = 0; i < 16; ++i) {
        const int want = std::clamp(i < 10 ? g0[static_cast<size_t>(i)] : g1[static_cast<size_t>(i - 10)], -1000, 150);
        EXPECT_EQ(IntOf(D, 26, 10 * (i + 1)), want) << i;
        EXPECT_EQ(WritesTo(*l, 26, 10 * (i + 1)).back(), std::vector<int>{want}) << i;
    }

    // A column of 70: only the first 64 element gains are written.
    Geometry(70, 70, 0);
    l->ClearSent();
    h->ApplyBeamGains();
    EXPECT_EQ(WriteCount(*l, 26), 64);
    EXPECT_EQ(WritesTo(*l, 26, 640).size(), 1u);
    EXPECT_TRUE(WritesTo(*l, 26, 650).empty());

    // An empty column: the elements it drove left it, and are silenced.
    Geometry(0, 8, 0);
    l->ClearSent();
    h->ApplyBeamGains();
    EXPECT_EQ(WriteCount(*l, 26), 64);
    EXPECT_EQ(WritesTo(*l, 26, 640).back(), std::vector<int>{-1000});
    // Nothing is left to silence then.
    l->ClearSent();
    h->ApplyBeamGains();
    EXPECT_EQ(WriteCount(*l, 26), 0);

    // Fewer than four elements: neutral gains, nothing read past the engine's lists.
    Geometry(16, 3, 0);
    l->ClearSent();
    h->ApplyBeamGains();
    EXPECT_EQ(WriteCount(*l, 26), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(IntOf(D, 26, 10 * (i + 1)), 0);
}

TEST_F(ColumnTest, GainsAreCappedAtFifteenAndMinusHundredDb)
{
    for (int g : {-1500, -1001, -1000, 0, 150, 151, 200})
        EXPECT_EQ(LineArrayHandler::ClampGain(g), std::clamp(g, -1000, 150)) << g;
    // Received geometry does not recompute the gains; the user's does.
    Online(*l);
    Geometry(8, 8, 0);
    l->ClearSent();
    Receive(14, 18, {3});
    EXPECT_EQ(WriteCount(*l, 26), 0);
    UserFloat(D, 14, 13, 60.0f);
    EXPECT_EQ(WriteCount(*l, 26), 8);
}

TEST_F(ColumnTest, BoxTotalsAndChainResetOfTheShortColumns)
{
    Online(*l);
    // A chained unit of a model that cannot chain: reset to a single unit.
    chain.devices.erase(D);
    ui.devices.erase(D);
    l->state = DeviceLink::IDLE;
    trux.clear();
    auto u = MakeUnit<PELKA_TRUXDeviceHandler>(300, 125, "Trux8.4", {127, 0, 1, 9}, 1, 1);
    Online(*u.link);
    Preset(300, 15, 1, 1);
    Preset(300, 15, 10, 430);
    Preset(300, 15, 11, 4);
    Preset(300, 15, 20, 860);
    Preset(300, 15, 21, 8);
    UserInt(300, InternalObject::CLASS, InternalObject::COMPANION, 2);
    EXPECT_EQ(u.h->GetInfo().ChainPos, 0);
    EXPECT_EQ(u.h->GetInfo().Followers, 0);
    EXPECT_EQ(IntOf(300, 15, 1), 0);
    EXPECT_EQ(WritesTo(*u.link, 15, 1), (std::vector<std::vector<int>>{{0}}));
    // The column's totals become this unit's own.
    EXPECT_EQ(WritesTo(*u.link, 15, 20), (std::vector<std::vector<int>>{{430}}));
    EXPECT_EQ(WritesTo(*u.link, 15, 21), (std::vector<std::vector<int>>{{4}}));
    EXPECT_EQ(IntOf(300, 15, 21), 4);

    // With a linked unit its loudspeakers count too; equal totals are not rewritten.
    trux.push_back(std::move(u));
    auto& v = AddTrux("Trux8.0");
    Preset(v.GetDevId(), 15, 10, 860);
    Preset(v.GetDevId(), 15, 11, 8);
    trux[0].link->ClearSent();
    trux[0].h->UpdateBoxTotals(v.GetDevId());
    EXPECT_EQ(IntOf(300, 15, 20), 1290);
    EXPECT_EQ(IntOf(300, 15, 21), 12);
    trux[0].link->ClearSent();
    trux[0].h->UpdateBoxTotals(v.GetDevId());
    EXPECT_TRUE(trux[0].link->Writes().empty());
}

TEST_F(ColumnTest, ChannelNameDefaults)
{
    // The arrays' counts as the device holds them stay.
    Preset(D, 14, 16, 4);
    Preset(D, 14, 26, 2);
    h->RefreshChannelNames(1);
    EXPECT_EQ(IntOf(D, 15, 21), 8);
    EXPECT_EQ(IntOf(D, 14, 16), 4);
    EXPECT_EQ(IntOf(D, 14, 26), 2);
    EXPECT_EQ(lists[0].entries, (std::vector<std::pair<int, std::string>>{{4, "4:Speakers"}, {8, "8:Speakers"}}));
    EXPECT_EQ(lists[1].entries, (std::vector<std::pair<int, std::string>>{{0, "0:Speakers"}, {4, "4:Speakers"}}));
    EXPECT_EQ(h->GetPresetCount(), IntOf(D, 5, 4, 24));
}

TEST_F(ColumnTest, ExportTakesTheColumnsElementsAlsoBeyondTheFirstArray)
{
    Geometry(16, 16, 0);
    h->ApplyBeamGains();
    const std::vector<int> g0 = EngineGains(16, 0.86f, 3.0f, 35.0f);
    {
        GlcConfiguration cfg;
        h->BuildXglc(cfg);
        EXPECT_EQ(cfg.usedSystem, "\"Used System\", \"Trux-Series\", \"Trux-Series\", \"LA\", 1.00, \"Farsk GmbH\"");
        ASSERT_EQ(cfg.boxTypes.size(), 1u);
        EXPECT_EQ(cfg.boxTypes[0]->name, "Trux16.0");
        const auto& els = cfg.boxTypes[0]->inputs.at(0)->elements;
        ASSERT_EQ(els.size(), 16u);
        for (size_t i = 0; i < 16; ++i) {
            EXPECT_EQ(els[i]->number, static_cast<int>(i) + 1);
            EXPECT_FLOAT_EQ(els[i]->gain, static_cast<float>(g0[i]) * 0.1f) << i;
        }
    }
    // The column holds more loudspeakers than array 0: array 1's follow, the rest is neutral.
    Geometry(20, 10, 6);
    h->ApplyBeamGains();
    const std::vector<int> a0 = EngineGains(10, 0.86f, 3.0f, 35.0f);
    const std::vector<int> a1 = EngineGains(6, 0.43f, -4.0f, 20.0f);
    GlcConfiguration cfg;
    h->BuildXglc(cfg);
    const auto& els = cfg.boxTypes[0]->inputs.at(0)->elements;
    ASSERT_EQ(els.size(), 20u);
    EXPECT_FLOAT_EQ(els[9]->gain, static_cast<float>(a0[9]) * 0.1f);
    EXPECT_FLOAT_EQ(els[10]->gain, static_cast<float>(a1[0]) * 0.1f);
    EXPECT_FLOAT_EQ(els[15]->gain, static_cast<float>(a1[5]) * 0.1f);
    for (size_t i = 16; i < 20; ++i) {
        EXPECT_FLOAT_EQ(els[i]->gain, 0.0f);
        EXPECT_FLOAT_EQ(els[i]->delay, 0.0f);
    }

    // An empty column: a box without elements, offered as Trux0.
    Geometry(0, 0, 0);
    ui.answers.push_back(dir / "col.xglc");
    EXPECT_EQ(h->ExportXglc(), 0);
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0].proposedName, "Trux0");
    EXPECT_EQ(ui.dialogs[0].typeName, "XGLC File");
    std::ifstream in(dir / "col.xglc", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Trux0.0"), std::string::npos);
    EXPECT_EQ(text.str().find("\"Number\""), std::string::npos);
}

TEST_F(ColumnTest, MutesAndReceivedValues)
{
    Online(*l);
    h->SetMuteAll(true);
    EXPECT_EQ(WritesTo(*l, 100, 20), (std::vector<std::vector<int>>{{1}}));
    EXPECT_EQ(WritesTo(*l, 101, 20), (std::vector<std::vector<int>>{{1}}));
    EXPECT_EQ(WriteCount(*l, 22), 0);
    h->SetMuteAll(false);
    EXPECT_EQ(WriteCount(*l, 22), 16);

    Receive(5, 104, {3});
    Receive(5, 4, {12});
    Receive(48, 102, {0x0101});
    EXPECT_EQ(IntOf(D, 5, 18), 3);
    EXPECT_NE(IntOf(D, 5, 4), 12);
    EXPECT_EQ(IntOf(D, 61004, 300), 1);
    EXPECT_EQ(IntOf(D, 61004, 200), 1);
    EXPECT_EQ(IntOf(D, 61004, 207), 0);

    // Limiter thresholds in dBFS stay in the model; the next object is sent.
    l->ClearSent();
    UserInt(D, 29, 30, -10);
    UserInt(D, 29, 32, 5);
    EXPECT_TRUE(WritesTo(*l, 29, 30).empty());
    EXPECT_EQ(WritesTo(*l, 29, 32).size(), 1u);
    EXPECT_EQ(h->RefreshPageResult(5, 0), -1);
}

TEST_F(ColumnTest, LostConnectionOfADeviceBeingRemovedRemovesIt)
{
    Online(*l);
    h->SetStateFlag(1, true);
    h->SetStateFlag(2, true);
    h->removePending = true;
    EXPECT_EQ(h->ChangeDeviceState(CDS_CONNECTIONLOST, 0), 0);
    EXPECT_EQ(h->GetFlags() & (CDeviceHandler::FLAG_ONLINE | CDeviceHandler::FLAG_IN_SYNC), 0u);
    EXPECT_EQ(IntOf(D, InternalObject::CLASS, InternalObject::ONLINE), 0);
    EXPECT_TRUE(host.removed.empty()); // posted, never from inside the state change
    pump.RunPending();
    EXPECT_EQ(host.removed, (std::vector<std::pair<int, bool>>{{D, true}}));

    // Reconnected: reloaded, online again, budget refilled.
    host.maxRetries = 4;
    l->ClearSent();
    EXPECT_EQ(h->ChangeDeviceState(CDS_RECONNECTED, 0), 0);
    EXPECT_EQ(WritesTo(*l, 1, 100).size(), 1u);
    EXPECT_EQ(WritesTo(*l, 10, 15), (std::vector<std::vector<int>>{{1}}));
    EXPECT_EQ(IntOf(D, InternalObject::CLASS, InternalObject::ONLINE), 1);
    EXPECT_EQ(h->GetReconnectTries(), 4);
    EXPECT_EQ(h->ChangeDeviceState(CDS_DISCONNECT, 0), 0);
    EXPECT_EQ(h->GetReconnectTries(), 0);
    EXPECT_EQ(l->stops.load(), 1);
}
