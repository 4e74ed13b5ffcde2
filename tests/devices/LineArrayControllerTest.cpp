// The handler of the line-array controllers on scripted links: its connection
// states, the chain of linked amplifiers, the write routing and the beam
// results spread over the units.

#include "LineArrayFixture.h"
#include "devices/GlcConfiguration.h"
#include "devices/GlcWriter.h"
#include "devices/HandlerFactory.h"
#include "foundation/SharedRoutines.h"
#include "model/InternalObjects.h"

#include <fstream>
#include <set>
#include <sstream>

namespace {

struct Entry {
    std::string op;
    int cls, obj;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(ScriptedLink& l)
{
    std::vector<Entry> out;
    for (auto& s : l.SentEntries())
        out.push_back({s.op, s.cls, s.obj});
    return out;
}

std::ostream& operator<<(std::ostream& os, const Entry& e)
{
    return os << e.op << "(" << e.cls << "," << e.obj << ")";
}

// The engine's results for one array, computed apart from the handler.
struct Expected {
    std::vector<int> delays, gains;
};
Expected Reference(int count, float length, float tilt, int level, float spread, int midpoint, bool on)
{
    CBeamCtrl2 e;
    e.SetArrayCount(1);
    e.SetElementCount(0, count);
    e.SetLength(0, length);
    e.SetTilt(0, tilt);
    e.SetLevel(0, level);
    e.SetSpread(0, spread);
    e.SetMidpoint(0, midpoint);
    e.SetEnabled(0, on);
    Expected x;
    e.GetDelay_Samples(0, x.delays, 96000);
    e.GetGains(0, x.gains);
    return x;
}

} // namespace

TEST_F(LineArrayTest, ConnectSequenceReadsWritesLoadsAndEndsWithTheFence)
{
    VORN3FARSKDeviceHandler& h = AddVorn(0, 0);
    ScriptedLink& l = *vorn[0].link;
    Online(l);
    host.maxRetries = 5;

    EXPECT_EQ(h.ChangeDeviceState(CDS_CONNECTED, 0), 0);
    std::vector<Entry> want = {{"read", 5, 1},   {"read", 5, 4},   {"read", 5, 5},   {"read", 100, 0}, {"ints", 23, 10},
                               {"ints", 23, 11}, {"read", 24, 1},  {"read", 24, 2},
                               {"read", 8, 1},   {"read", 8, 2},   {"read", 8, 3},   {"read", 8, 100}, {"read", 8, 101},
                               {"read", 8, 102}, {"read", 8, 110}, {"read", 8, 111}, {"read", 15, 1},  {"read", 15, 2}};
    for (int k = 2; k <= 9; ++k) {
        want.push_back({"read", 8, 10 * k});
        want.push_back({"read", 8, 10 * k + 2});
    }
    want.push_back({"ints", 1, 100}); // load all: the unit was not online
    want.push_back({"read", 0, 1000}); // the report of everything has arrived
    want.push_back({"read", 0, 999});
    EXPECT_EQ(Entries(l), want);
    EXPECT_EQ(WritesTo(l, 23, 11), (std::vector<std::vector<int>>{{1}}));
    EXPECT_EQ(h.GetReconnectTries(), 5);
    EXPECT_TRUE(h.GetFlags() & CDeviceHandler::FLAG_IN_SYNC);
    EXPECT_EQ(CharsToString(CharsOf(h.GetDevId(), InternalObject::CLASS, InternalObject::ADDRESS)), "127.0.0.1");

    // Already online: no load, a log line, and still the fence.
    LogCapture log;
    l.ClearSent();
    h.SetFlagBits(CDeviceHandler::FLAG_ONLINE, true);
    EXPECT_EQ(h.ChangeDeviceState(CDS_CONNECTED, 0), 0);
    EXPECT_TRUE(WritesTo(l, 1, 100).empty());
    EXPECT_EQ(Entries(l).back(), (Entry{"read", 0, 999}));
    EXPECT_TRUE(log.Has("VORN3FARSKDeviceHandler::ChangeDeviceState: ERR allready online:100"));

    // The load that could not be sent is the result.
    h.SetFlagBits(CDeviceHandler::FLAG_ONLINE, false);
    l.state = DeviceLink::LOST;
    EXPECT_EQ(h.ChangeDeviceState(CDS_CONNECTED, 0), -3);
}

TEST_F(LineArrayTest, FenceAnswerMarksOnlineAndWritesTheOutputSumsEveryTime)
{
    VORN3FARSKDeviceHandler& h = AddVorn(0, 0);
    ScriptedLink& l = *vorn[0].link;
    Online(l);
    for (int round = 1; round <= 2; ++round) {
        l.PushError(0, 999, 1);
        ASSERT_TRUE(l.WaitIdle(5000));
        pump.RunPending();
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(WritesTo(l, 34, 10 + i).size(), static_cast<size_t>(round)) << i;
            EXPECT_EQ(WritesTo(l, 34, 10 + i).back(), std::vector<int>{257});
            EXPECT_EQ(CharsOf(h.GetDevId(), 34, 10 + i), (std::vector<char>{1, 1, 0, 0})) << i;
        }
    }
    EXPECT_TRUE(h.GetFlags() & CDeviceHandler::FLAG_ONLINE);
    EXPECT_EQ(IntOf(h.GetDevId(), InternalObject::CLASS, InternalObject::ONLINE), 1);
    EXPECT_EQ(h.errorCount.load(), 0);
}

TEST_F(LineArrayTest, LeaderLinksAtMostSixFollowersOfTheModelAtTheirChainPositions)
{
    VORN3FARSKDeviceHandler& leader = AddVorn(1, 9);
    for (int i = 0; i < 7; ++i)
        AddVorn(i + 2, 0);
    // Unit 3 reports the wrong model, unit 5 the wrong chain position.
    auto& wrongModel = vorn[3];
    wrongModel.h.reset();
    chain.devices.erase(wrongModel.id);
    wrongModel = MakeUnit<VORN3FARSKDeviceHandler>(wrongModel.id, 106, "Drevo-4D", {127, 0, 0, 4}, 4, 0);
    auto& wrongPos = vorn[5];
    wrongPos.h.reset();
    chain.devices.erase(wrongPos.id);
    wrongPos = MakeUnit<VORN3FARSKDeviceHandler>(wrongPos.id, 99, "Drevo-8D", {127, 0, 0, 6}, 2, 0);

    EXPECT_EQ(leader.FindLinkedDevice(), 4);
    const std::array<int, 6> want = {vorn[1].id, vorn[2].id, -1, vorn[4].id, -1, vorn[6].id};
    EXPECT_EQ(leader.GetLinkedDevices(), want);
    EXPECT_EQ(chain.lookups.size(), 6u);
    EXPECT_EQ(chain.lookups.back(), "ETHER:127.0.0.7");

    // A unit gone from the system leaves the table in the next pass.
    chain.devices.erase(vorn[2].id);
    leader.FindLinkedDevice();
    EXPECT_EQ(leader.GetLinkedDevices()[1], -1);
}

TEST_F(LineArrayTest, AddressesAreCountedWithoutCarry)
{
    VORN3FARSKDeviceHandler& leader = AddVorn(1, 2, "Drevo-8D", 255);
    EXPECT_EQ(leader.FindLinkedDevice(), 0);
    EXPECT_EQ(chain.lookups, (std::vector<std::string>{"ETHER:127.0.0.256", "ETHER:127.0.0.257"}));
    // Neither a single unit nor a follower looks for anyone.
    chain.lookups.clear();
    AddVorn(0, 3).FindLinkedDevice();
    AddVorn(2, 3).FindLinkedDevice();
    EXPECT_TRUE(chain.lookups.empty());
}

TEST_F(LineArrayTest, UnitThatLeftTheChainGetsNoWritesAndIsNotRemovedWithTheLeader)
{
    VORN3FARSKDeviceHandler& leader = AddVorn(1, 2);
    AddVorn(2, 0);
    AddVorn(3, 0);
    for (auto& u : vorn)
        Online(*u.link);
    ASSERT_EQ(leader.FindLinkedDevice(), 2);

    // The second follower is replaced by another device at its address.
    chain.devices.erase(vorn[2].id);
    leader.SendWriteI32(50, 10, -30);
    EXPECT_EQ(IntOf(vorn[1].id, 50, 10), -30);
    EXPECT_EQ(WritesTo(*vorn[1].link, 50, 10), (std::vector<std::vector<int>>{{-30}}));
    EXPECT_NE(IntOf(vorn[2].id, 50, 10), -30);
    EXPECT_TRUE(WritesTo(*vorn[2].link, 50, 10).empty());

    leader.Shutdown(true);
    pump.RunPending();
    EXPECT_EQ(host.removed, (std::vector<std::pair<int, bool>>{{vorn[1].id, false}}));
}

TEST_F(LineArrayTest, LeaderRoutesEachWriteToItsUnits)
{
    VORN3FARSKDeviceHandler& leader = AddVorn(1, 2);
    AddVorn(2, 0);
    AddVorn(3, 0);
    for (auto& u : vorn)
        Online(*u.link);
    ScriptedLink& own = *vorn[0].link;

    struct Case {
        int cls, obj;
        bool own;
        // Model value expected on follower 1 and 2 at (fcls, fobj); -1: untouched.
        int fcls, fobj;
        bool f1, f2;
    };
    const Case cases[] = {
        {20, 10, true, 20, 10, true, true},    {22, 10, true, 22, 10, true, true},
        {22, 15, true, 22, 15, false, false},  {22, 22, false, 22, 14, true, false},
        {22, 31, false, 22, 15, false, true},  {22, 46, false, 22, 14, false, false}, // unit 4: not linked
        {22, 70, false, 22, 14, false, false}, {24, 10, true, 24, 10, true, true},
        {24, 14, true, 24, 14, false, false},  {50, 11, true, 50, 11, true, true},
        {101, 10, true, 101, 10, true, true},  {6, 10, true, 6, 10, true, true},
        {6, 11, true, 6, 11, false, false},    {5, 10, true, 5, 10, true, true},
        {7, 10, true, 7, 10, true, true},      {26, 10, true, 26, 10, false, false},
    };
    int value = 1;
    for (const Case& c : cases) {
        ++value;
        for (auto& u : vorn) {
            u.link->ClearSent();
            Preset(u.id, c.fcls, c.fobj, 0);
        }
        leader.SendWriteI32(c.cls, c.obj, value);
        const std::string at = std::to_string(c.cls) + "," + std::to_string(c.obj);
        EXPECT_EQ(WritesTo(own, c.cls, c.obj).size(), c.own ? 1u : 0u) << at;
        EXPECT_EQ(IntOf(vorn[1].id, c.fcls, c.fobj) == value, c.f1) << at;
        EXPECT_EQ(IntOf(vorn[2].id, c.fcls, c.fobj) == value, c.f2) << at;
        // Nothing comes back to the leader from a follower.
        EXPECT_LE(WritesTo(own, c.cls, c.obj).size(), 1u) << at;
    }

    // Presets are not forwarded while standing by.
    leader.SetStandby(true);
    Preset(vorn[1].id, 5, 10, 0);
    leader.SendWriteI32(5, 10, 7);
    EXPECT_EQ(IntOf(vorn[1].id, 5, 10), 0);

    // Preset names travel as text.
    const std::vector<char> name = LineArrayHandler::Block16("Stage Left");
    leader.SendWrite(9, 12, name);
    EXPECT_EQ(CharsToString(CharsOf(vorn[1].id, 9, 12)), "Stage Left");
    EXPECT_EQ(WritesTo(*vorn[1].link, 9, 12).size(), 1u);
}

TEST_F(LineArrayTest, SingleUnitAndFollowerKeepTheirWritesToThemselves)
{
    VORN3FARSKDeviceHandler& single = AddVorn(0, 0);
    VORN3FARSKDeviceHandler& follower = AddVorn(2, 0);
    for (auto& u : vorn)
        Online(*u.link);
    for (VORN3FARSKDeviceHandler* h : {&single, &follower}) {
        EXPECT_TRUE(h->FilterWrite(20, 10, {1}));
        EXPECT_TRUE(h->FilterWrite(22, 30, {1}));
        EXPECT_TRUE(h->FilterWrite(9, 12, {1}));
    }
    // A single unit maps its own eight elements; the ninth has no unit.
    EXPECT_FALSE(single.FilterWrite(61050, 2, {-20}));
    EXPECT_EQ(IntOf(single.GetDevId(), 26, 20), -20);
    EXPECT_FALSE(single.FilterWrite(61050, 207, {33}));
    EXPECT_EQ(IntOf(single.GetDevId(), 24, 21), 33);
    Preset(single.GetDevId(), 26, 10, 0);
    EXPECT_FALSE(single.FilterWrite(61050, 9, {-40}));
    EXPECT_EQ(IntOf(single.GetDevId(), 26, 10), 0);
    // A follower computes no beam and never sends the program's own objects.
    EXPECT_FALSE(follower.FilterWrite(61050, 2, {-20}));
    EXPECT_NE(IntOf(follower.GetDevId(), 26, 20), -20);
    EXPECT_EQ(WriteCount(*vorn[1].link, 61050), 0);
}

TEST_F(LineArrayTest, BeamResultsAreSpreadOverTheUnitsOfTheChain)
{
    VORN3FARSKDeviceHandler& leader = AddVorn(1, 2);
    AddVorn(2, 0);
    AddVorn(3, 0);
    for (auto& u : vorn)
        Online(*u.link);
    const int L = leader.GetDevId();
    Preset(L, 15, 21, 20);
    PresetFloat(L, 14, 17, 2.0f);
    PresetFloat(L, 14, 12, 7.0f);
    PresetFloat(L, 14, 13, 25.0f);
    Preset(L, 14, 18, 0);
    Preset(L, 14, 14, 20);
    Preset(L, 14, 26, 0);
    UserInt(L, 14, 16, 20);

    const Expected x = Reference(20, 2.0f, 7.0f, 0, 25.0f, 20, true);
    ASSERT_EQ(x.gains.size(), 20u);
    for (int e = 0; e < 20; ++e) {
        const int unit = e / 8, r = e % 8;
        ScriptedLink& l = *vorn[static_cast<size_t>(unit)].link;
        const int gain = std::clamp(x.gains[static_cast<size_t>(e)], -1000, 150);
        EXPECT_EQ(IntOf(L, 61050, 1 + e), gain) << e;
        EXPECT_EQ(IntOf(L, 61050, 200 + e), x.delays[static_cast<size_t>(e)]) << e;
        ASSERT_FALSE(WritesTo(l, 26, 10 * (r + 1)).empty()) << e;
        EXPECT_EQ(WritesTo(l, 26, 10 * (r + 1)).back(), std::vector<int>{gain}) << e;
        EXPECT_EQ(WritesTo(l, 24, 14 + r).back(), std::vector<int>{x.delays[static_cast<size_t>(e)]}) << e;
    }
    // Results are the program's own: never sent as such.
    for (auto& u : vorn)
        EXPECT_EQ(WriteCount(*u.link, 61050), 0);

    // The second array goes to the outputs after the first array's on each unit.
    Preset(L, 14, 29, 1);
    PresetFloat(L, 14, 27, 2.0f);
    PresetFloat(L, 14, 22, 0.0f);
    PresetFloat(L, 14, 23, 30.0f);
    Preset(L, 14, 28, 0);
    Preset(L, 14, 24, 0);
    UserInt(L, 14, 26, 20);
    const Expected y = Reference(20, 2.0f, 0.0f, 0, 30.0f, 0, true);
    EXPECT_EQ(IntOf(L, 61051, 1), std::clamp(y.gains[0], -1000, 150));
    EXPECT_EQ(WritesTo(*vorn[0].link, 26, 90).back(), std::vector<int>{std::clamp(y.gains[0], -1000, 150)});
    EXPECT_EQ(WritesTo(*vorn[1].link, 24, 22).back(), std::vector<int>{y.delays[8]});
}

TEST_F(LineArrayTest, ElementGainsAreLimitedAndShortArraysGetNeutralValues)
{
    VORN3FARSKDeviceHandler& h = AddVorn(0, 0);
    Online(*vorn[0].link);
    const int D = h.GetDevId();
    Preset(D, 15, 21, 8);
    PresetFloat(D, 14, 17, 0.8f);
    PresetFloat(D, 14, 12, 0.0f);
    PresetFloat(D, 14, 13, 10.0f);
    Preset(D, 14, 14, 0);
    Preset(D, 14, 16, 8);
    // The highest level the device takes: +20 dB, above the +15 dB limit.
    UserInt(D, 14, 18, 200);
    const Expected x = Reference(8, 0.8f, 0.0f, 200, 10.0f, 0, true);
    bool sawUpper = false;
    for (int e = 0; e < 8; ++e) {
        const int raw = x.gains[static_cast<size_t>(e)];
        EXPECT_EQ(IntOf(D, 61050, 1 + e), std::clamp(raw, -1000, 150)) << e;
        sawUpper = sawUpper || raw > 150;
    }
    EXPECT_TRUE(sawUpper);
    // A second array that is off gives -120 dB per element, written as -100 dB.
    Preset(D, 14, 29, 0);
    UserInt(D, 14, 26, 8);
    for (int e = 0; e < 8; ++e)
        EXPECT_EQ(IntOf(D, 61051, 1 + e), -1000) << e;
    EXPECT_EQ(WritesTo(*vorn[0].link, 26, 90).back(), std::vector<int>{-1000});

    // Three elements: the engine gives no gains; the elements past them left the array.
    Preset(D, 61050, 4, 77);
    UserInt(D, 14, 16, 3);
    for (int e = 0; e < 3; ++e) {
        EXPECT_EQ(IntOf(D, 61050, 1 + e), 0) << e;
        EXPECT_EQ(IntOf(D, 61050, 200 + e), 0) << e;
    }
    // The elements that left the array are silenced, undelayed.
    for (int e = 3; e < 8; ++e) {
        EXPECT_EQ(IntOf(D, 61050, 1 + e), -1000) << e;
        EXPECT_EQ(IntOf(D, 61050, 200 + e), 0) << e;
    }
}

// The user's first change after connecting may be the count: the elements
// the device's array held before still leave it silenced, though the device
// reported its array before its loudspeaker count.
TEST_F(LineArrayTest, FewerElementsRightAfterConnectingSilenceTheOnesThatLeft)
{
    VORN3FARSKDeviceHandler& h = AddVorn(0, 0);
    Online(*vorn[0].link);
    const int D = h.GetDevId();
    vorn[0].link->PushInts(14, 16, {8});
    vorn[0].link->PushInts(15, 21, {8});
    ASSERT_TRUE(vorn[0].link->WaitIdle(5000));
    PresetFloat(D, 14, 17, 0.8f);
    UserInt(D, 14, 16, 6);
    for (int e = 6; e < 8; ++e) {
        EXPECT_EQ(IntOf(D, 61050, 1 + e), -1000) << e;
        ASSERT_FALSE(WritesTo(*vorn[0].link, 26, 10 * (e + 1)).empty()) << e;
        EXPECT_EQ(WritesTo(*vorn[0].link, 26, 10 * (e + 1)).back(), std::vector<int>{-1000}) << e;
        EXPECT_EQ(WritesTo(*vorn[0].link, 24, 14 + e).back(), std::vector<int>{0}) << e;
    }
}

TEST_F(LineArrayTest, ReceivedCountsFollowTheModel)
{
    VORN3FARSKDeviceHandler& small = AddVorn(0, 0, "Drevo-4D");
    VORN3FARSKDeviceHandler& big = AddVorn(0, 0);
    for (auto& u : vorn) {
        u.link->PushInts(15, 21, {8});
        ASSERT_TRUE(u.link->WaitIdle(5000));
    }
    pump.RunPending();
    EXPECT_EQ(IntOf(small.GetDevId(), 15, 21), 4);
    EXPECT_EQ(IntOf(big.GetDevId(), 15, 21), 8);

    PresetFloat(big.GetDevId(), 14, 17, 0.86f);
    vorn[1].link->PushInts(14, 16, {6});
    vorn[1].link->PushInts(14, 26, {3});
    ASSERT_TRUE(vorn[1].link->WaitIdle(5000));
    pump.RunPending();
    // The device's own counts and length are kept as it reports them, and
    // nothing derived from them goes back to it.
    EXPECT_EQ(IntOf(big.GetDevId(), 14, 16), 6);
    EXPECT_EQ(IntOf(big.GetDevId(), 14, 26), 3);
    float len = 0;
    ASSERT_EQ(big.GetObjectValueFloat(static_cast<uint32_t>(big.GetDevId()), 14, 17, len), 0);
    EXPECT_FLOAT_EQ(len, 0.86f);
    for (auto& u : vorn)
        EXPECT_TRUE(u.link->Writes().empty());

    EXPECT_EQ(VORN3FARSKDeviceHandler::ModelElementCount("Drevo-8D"), 8);
    EXPECT_EQ(VORN3FARSKDeviceHandler::ModelElementCount("Drevo12D"), 12);
    EXPECT_EQ(VORN3FARSKDeviceHandler::ModelElementCount("Drevo-D"), 0);
    EXPECT_EQ(VORN3FARSKDeviceHandler::ModelElementCount("Trux8.0"), 0);
}

TEST_F(LineArrayTest, StatesOfTheChainFollowTheLeader)
{
    VORN3FARSKDeviceHandler& leader = AddVorn(1, 1);
    AddVorn(2, 0);
    ScriptedLink& own = *vorn[0].link;
    ScriptedLink& other = *vorn[1].link;
    LogCapture log;
    Online(own);
    Online(other);
    // Reconnect while connected: refused for itself, still asked of the follower.
    EXPECT_EQ(leader.ChangeDeviceState(CDS_RECONNECT, 0), 0);
    EXPECT_EQ(own.reconnects.load(), 0);
    EXPECT_TRUE(log.Has("VORN3FARSKDeviceHandler::ChangeDeviceState: 100 CDS_RECONNECT. ERROR not possible. State= 2"));
    EXPECT_EQ(other.reconnects.load(), 0); // the follower is connected too

    other.state = DeviceLink::LOST;
    EXPECT_EQ(leader.ChangeDeviceState(CDS_RECONNECT, 0), 0);
    EXPECT_EQ(other.reconnects.load(), 1);

    EXPECT_EQ(leader.ChangeDeviceState(CDS_DISCONNECT, 0), 0);
    EXPECT_EQ(own.stops.load(), 1);
    EXPECT_EQ(other.stops.load(), 1);
    EXPECT_EQ(leader.GetReconnectTries(), 0);
    EXPECT_EQ(IntOf(leader.GetDevId(), InternalObject::CLASS, InternalObject::ONLINE), 0);

    EXPECT_EQ(leader.ChangeDeviceState(CDS_PHYSICALDEVICE, 0), -1);
    EXPECT_EQ(leader.ChangeDeviceState(99, 0), -1);
    EXPECT_EQ(leader.RefreshPageResult(7, 0), -1);
    EXPECT_EQ(leader.RefreshPageResult(2, 8), -1);
}

TEST_F(LineArrayTest, ReceivedValuesAreUnpackedAndStored)
{
    VORN3FARSKDeviceHandler& h = AddVorn(0, 0);
    ScriptedLink& l = *vorn[0].link;
    const int D = h.GetDevId();
    Preset(D, 61004, 0, 5);
    l.PushInts(48, 100, {1, 2, 3, 4, 5, 6, 7, 8, 9}); // nine values: dropped whole
    l.PushInts(48, 102, {0x0101});
    l.PushInts(5, 104, {3});
    l.PushInts(5, 4, {12});
    ASSERT_TRUE(l.WaitIdle(5000));
    EXPECT_EQ(IntOf(D, 61004, 0), 5);
    EXPECT_EQ(IntOf(D, 61004, 300), 1);
    EXPECT_EQ(IntOf(D, 61004, 200), 1);
    EXPECT_EQ(IntOf(D, 61004, 301), 0);
    EXPECT_EQ(IntOf(D, 5, 18), 3);
    EXPECT_NE(IntOf(D, 5, 4), 12);
}

TEST_F(LineArrayTest, ExportWritesBothArraysWithTheirElements)
{
    VORN3FARSKDeviceHandler& h = AddVorn(0, 0);
    const int D = h.GetDevId();
    Preset(D, 15, 21, 8);
    PresetFloat(D, 14, 17, 0.8f);
    PresetFloat(D, 14, 12, 0.0f);
    PresetFloat(D, 14, 13, 40.0f);
    Preset(D, 14, 14, 0);
    Preset(D, 14, 18, 0);
    Preset(D, 14, 29, 0);
    UserInt(D, 14, 16, 8);

    GlcConfiguration cfg;
    h.BuildGlc(cfg);
    EXPECT_EQ(cfg.usedSystem, "\"Used System\", \"Drevo-D\", \"Drevo-D\", \"LA\", 2.0, \"Corvanta\"");
    ASSERT_EQ(cfg.boxTypes.size(), 1u);
    EXPECT_EQ(cfg.boxTypes[0]->name, "Drevo-8D");
    ASSERT_EQ(cfg.boxTypes[0]->inputs.size(), 1u);
    const auto& els = cfg.boxTypes[0]->inputs[0]->elements;
    ASSERT_EQ(els.size(), 16u);
    const Expected x = Reference(8, 0.8f, 0.0f, 0, 40.0f, 0, true);
    for (int e = 0; e < 8; ++e) {
        const GlcElement& a = *els[static_cast<size_t>(e)];
        EXPECT_EQ(a.number, e + 1);
        EXPECT_EQ(a.name, std::to_string(e + 1));
        EXPECT_FLOAT_EQ(a.gain, static_cast<float>(x.gains[static_cast<size_t>(e)]) * 0.1f);
        EXPECT_FLOAT_EQ(a.delay, static_cast<float>(x.delays[static_cast<size_t>(e)] / 96000.0 * 1000.0));
        EXPECT_EQ(a.filters.size(), 8u);
        // The second array is off: silent.
        const GlcElement& b = *els[static_cast<size_t>(8 + e)];
        EXPECT_EQ(b.name, std::to_string(e + 1) + "b");
        EXPECT_FLOAT_EQ(b.gain, -200.0f);
        EXPECT_FLOAT_EQ(b.delay, 0.0f);
    }
    EXPECT_EQ(els[0]->filters[2]->type, 10);

    // Through the dialog into the chosen file.
    ui.answers.push_back(dir / "out.xglc");
    EXPECT_EQ(h.ExportGlc(), 0);
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0].proposedName, "Drevo8");
    EXPECT_EQ(ui.dialogs[0].title, "Export XGLC File");
    EXPECT_EQ(ui.dialogs[0].typeName, "XGLC File");
    EXPECT_EQ(ui.dialogs[0].patterns, "*.xglc");
    EXPECT_TRUE(ui.dialogs[0].save);
    std::ifstream in(dir / "out.xglc", std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), h.GlcText());

    // A count larger than the computed arrays: the missing elements are neutral.
    Preset(D, 15, 21, 10);
    GlcConfiguration wide;
    h.BuildGlc(wide);
    const auto& w = wide.boxTypes[0]->inputs[0]->elements;
    ASSERT_EQ(w.size(), 20u);
    EXPECT_FLOAT_EQ(w[9]->gain, 0.0f);
    EXPECT_FLOAT_EQ(w[9]->delay, 0.0f);

    // Cancelled: nothing written; a folder that cannot take the file: the user is told.
    EXPECT_EQ(h.ExportGlc(), -1);
    ui.answers.push_back(dir / "missing" / "out.xglc");
    EXPECT_EQ(h.ExportGlc(), -3);
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(LineArrayTest, RenameAndPresetNames)
{
    VORN3FARSKDeviceHandler& h = AddVorn(0, 0);
    ScriptedLink& l = *vorn[0].link;
    Online(l);
    const int D = h.GetDevId();
    // Choosing an entry shows its name; the user then empties it.
    const uint32_t nameKey = K(InternalObject::CLASS, InternalObject::PRESET_NAME);
    Preset(D, InternalObject::CLASS, InternalObject::PRESET_CHOSEN, 3);
    dispatcher.SetValue<char>(static_cast<uint32_t>(D), &nameKey, std::vector<char>(16, 0), DF_FORCE | DF_STORE_ONLY,
                              nullptr);
    EXPECT_EQ(h.Rename(0), 0);
    EXPECT_TRUE(l.Writes().empty());
    EXPECT_EQ(ui.messages, std::vector<std::string>{"no empty name allowed"});

    Preset(D, InternalObject::CLASS, InternalObject::PRESET_CHOSEN, 0);
    dispatcher.SetValue<char>(static_cast<uint32_t>(D), &nameKey, std::vector<char>(16, 0), DF_FORCE | DF_STORE_ONLY,
                              nullptr);
    EXPECT_EQ(h.Rename(0), 0);
    EXPECT_EQ(WritesTo(l, 5, 12), (std::vector<std::vector<int>>{{0}, {0}}));

    h.ObjectCallback(-2);
    EXPECT_EQ(h.GetActivePreset(), 0);
}

TEST_F(LineArrayTest, ModelTextSetsTheElementCountsAndTheirLists)
{
    VORN3FARSKDeviceHandler& h = AddVorn(0, 0, "Drevo-4D");
    TestDropList list0, list1;
    for (auto [l, obj] : {std::pair{&list0, 16}, {&list1, 26}}) {
        l->SetDispatcher(&dispatcher);
        l->Subscribe(static_cast<uint32_t>(h.GetDevId()), 14, static_cast<uint16_t>(obj));
        l->RegisterAll();
    }
    const int D = h.GetDevId();
    // The arrays' counts as the device holds them.
    Preset(D, 14, 16, 3);
    Preset(D, 14, 26, 2);
    h.RefreshChannelNames(1);
    EXPECT_EQ(IntOf(D, 15, 21), 4);
    EXPECT_EQ(IntOf(D, 15, 20), 400);
    EXPECT_EQ(IntOf(D, 14, 16), 3);
    EXPECT_EQ(IntOf(D, 14, 26), 2);
    const std::vector<std::pair<int, std::string>> one = {{4, "4:Speakers"}};
    EXPECT_EQ(list0.entries, one);
    EXPECT_EQ(list1.entries, one);
    EXPECT_EQ(h.GetPresetCount(), IntOf(D, 5, 4, 24));
    h.Shutdown(false);
}

TEST_F(LineArrayTest, LiveValuesArePolledOncePerHundredTicksAndReconnectsOncePerTen)
{
    VORN3FARSKDeviceHandler& h = AddVorn(0, 0);
    ScriptedLink& l = *vorn[0].link;
    Online(l);
    auto polls = [&] {
        int n = 0;
        for (auto& s : l.SentEntries())
            n += s.op == "read" && s.cls == 6 && s.obj == 4 ? 1 : 0;
        return n;
    };
    for (int i = 0; i < 100; ++i)
        h.PopulateLiveData();
    EXPECT_EQ(polls(), 1);
    std::vector<Entry> poll;
    for (auto& e : Entries(l))
        poll.push_back(e);
    ASSERT_EQ(poll.size(), 18u);
    EXPECT_EQ(poll.front(), (Entry{"read", 6, 80}));
    EXPECT_EQ(poll[9], (Entry{"read", 8, 12}));

    // Not connected: no polling; one reconnect attempt every ten ticks while tries last.
    LogCapture log;
    l.state = DeviceLink::LOST;
    l.reconnectResult = -1;
    h.SetReconnectTries(2);
    h.tickCounter = 0;
    for (int i = 0; i < 9; ++i)
        h.PopulateLiveData();
    EXPECT_EQ(h.GetReconnectTries(), 2);
    h.PopulateLiveData();
    EXPECT_TRUE(log.Has("VORN3FARSKDeviceHandler::PopulateLiveData: Try to reconnect 2"));
    EXPECT_EQ(h.GetReconnectTries(), 1);
    ASSERT_TRUE(WaitUntil([&] { return l.reconnects.load() == 1 && !h.IsReconnectRunning(); }));
    for (int i = 0; i < 30; ++i)
        h.PopulateLiveData();
    ASSERT_TRUE(WaitUntil([&] { return !h.IsReconnectRunning(); }));
    EXPECT_EQ(l.reconnects.load(), 2);
    EXPECT_EQ(h.GetReconnectTries(), 0);
    EXPECT_EQ(polls(), 1);
}

TEST_F(LineArrayTest, EveryLineArrayIsPolledOnItsOwnCountdownAlsoTwoOfOneFamily)
{
    struct Case {
        bool firstTrux, secondTrux;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}, Case{false, true}}) {
        SCOPED_TRACE(std::to_string(c.firstTrux) + "+" + std::to_string(c.secondTrux));
        auto add = [&](bool isTrux) -> std::pair<CDeviceHandler*, ScriptedLink*> {
            if (isTrux) {
                CDeviceHandler* h = &AddTrux();
                return {h, trux.back().link.get()};
            }
            CDeviceHandler* h = &AddVorn(0, 0);
            return {h, vorn.back().link.get()};
        };
        const auto a = add(c.firstTrux), b = add(c.secondTrux);
        Online(*a.second);
        Online(*b.second);
        // 20 s of ticks, both handlers called in the same order each time, as the main window does.
        for (int t = 0; t < 200; ++t) {
            a.first->PopulateLiveData();
            b.first->PopulateLiveData();
        }
        for (ScriptedLink* l : {a.second, b.second}) {
            int levels = 0;
            for (auto& e : l->SentEntries())
                levels += e.op == "read" && e.cls == 6 && e.obj == 81 ? 1 : 0;
            EXPECT_EQ(levels, 2) << (l == a.second ? "first" : "second");
        }
    }
}

TEST_F(LineArrayTest, PresetLoadWaitsForTheDeviceAndReportsATimeout)
{
    VORN3FARSKDeviceHandler& h = AddVorn(0, 0);
    ScriptedLink& l = *vorn[0].link;
    Online(l);
    h.SetStateFlag(2, true);
    EXPECT_EQ(h.ChangeDeviceState(CDS_LOADOUTPRESET, 3), 0);
    EXPECT_EQ(WritesTo(l, 5, 9), (std::vector<std::vector<int>>{{3}}));
    EXPECT_EQ(WritesTo(l, 1, 103).size(), 1u);

    LogCapture log;
    l.ClearSent();
    l.dropFence = l.fenceReads + 1;
    EXPECT_EQ(h.ChangeDeviceState(CDS_LOADOUTPRESET, 4), -2);
    EXPECT_TRUE(WritesTo(l, 1, 103).empty());
    EXPECT_FALSE(h.GetFlags() & CDeviceHandler::FLAG_IN_SYNC);
    EXPECT_TRUE(log.Has("VORN3FARSKDeviceHandler::ChangeDeviceState: CDS_LOADOUTPRESET: Error on loading"));
}

TEST_F(LineArrayTest, MergeCopiesTheVirtualDevicesParametersAndRemovesIt)
{
    VORN3FARSKDeviceHandler& real = AddVorn(0, 0);
    VORN3FARSKDeviceHandler& virt = AddVorn(0, 0);
    virt.SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, true);
    const int R = real.GetDevId(), V = virt.GetDevId();
    // A preset parameter and a system parameter of the device, whatever they are.
    uint32_t presetKey = 0, sysKey = 0;
    const ObjectList* list = InstalledLists().Find(99);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->GetCount(); ++i) {
        const ObjectO& o = (*list)[i];
        if (o.IsVirtual() || o.id >= 60000 || !dynamic_cast<const ObjectT<int>*>(&o) || (o.GetFlagWord() & 0x600))
            continue;
        if (!presetKey && o.IsPreset() && !o.IsSysParam())
            presetKey = o.GetKey();
        if (!sysKey && o.IsSysParam() && !o.IsPreset())
            sysKey = o.GetKey();
    }
    ASSERT_TRUE(presetKey && sysKey);
    const int presetValue = IntOf(R, ObjectKey::Id(presetKey), ObjectKey::Sid(presetKey)) + 1;
    const int sysValue = IntOf(R, ObjectKey::Id(sysKey), ObjectKey::Sid(sysKey)) + 1;
    Preset(V, ObjectKey::Id(presetKey), ObjectKey::Sid(presetKey), presetValue);
    Preset(V, ObjectKey::Id(sysKey), ObjectKey::Sid(sysKey), sysValue);
    Preset(V, InternalObject::CLASS, InternalObject::PRESET, 0);

    EXPECT_EQ(virt.MergeDevice(R), -1); // only a real device merges
    EXPECT_EQ(real.MergeDevice(R), -1); // and only a virtual source
    EXPECT_EQ(real.MergeDevice(V), 0);
    EXPECT_EQ(IntOf(R, ObjectKey::Id(presetKey), ObjectKey::Sid(presetKey)), presetValue);
    EXPECT_EQ(IntOf(R, ObjectKey::Id(sysKey), ObjectKey::Sid(sysKey)), sysValue);
    EXPECT_TRUE(real.GetFlags() & CDeviceHandler::FLAG_SYSTEM_MEMBER);
    // The real device takes the virtual one's place in the view before that one goes.
    EXPECT_EQ(host.viewHandovers, (std::vector<std::pair<int, int>>{{V, R}}));
    EXPECT_TRUE(host.removed.empty());
    pump.RunPending();
    EXPECT_EQ(host.removed, (std::vector<std::pair<int, bool>>{{V, false}}));
}

TEST_F(LineArrayTest, FollowerThatLosesItsLinkSignalsItAndAReconnectRestoresIt)
{
    AddVorn(1, 1);
    VORN3FARSKDeviceHandler& f = AddVorn(2, 0);
    ScriptedLink& l = *vorn[1].link;
    Online(l);
    const int F = f.GetDevId();
    Preset(F, InternalObject::CLASS, InternalObject::COMPANION, 0);
    EXPECT_EQ(f.ChangeDeviceState(CDS_CONNECTIONLOST, 0), 0);
    EXPECT_EQ(IntOf(F, InternalObject::CLASS, InternalObject::COMPANION), 1);
    EXPECT_EQ(IntOf(F, InternalObject::CLASS, InternalObject::ONLINE), 0);
    EXPECT_EQ(f.ChangeDeviceState(CDS_RECONNECTED, 0), 0);
    EXPECT_EQ(IntOf(F, InternalObject::CLASS, InternalObject::ONLINE), 1);
    EXPECT_TRUE(f.GetFlags() & CDeviceHandler::FLAG_IN_SYNC);
    // A follower computes no arrays.
    Preset(F, 15, 21, 8);
    Preset(F, 61050, 1, 77);
    UserInt(F, 14, 16, 8);
    EXPECT_EQ(IntOf(F, 61050, 1), 77);
}

TEST_F(LineArrayTest, FactoryMakesTheLineArrayClassesAndTheTableCoversEveryId)
{
    struct Case {
        int type;
        bool column;
    };
    for (const Case& c : {Case{99, false}, Case{106, false}, Case{125, true}}) {
        SCOPED_TRACE(c.type);
        const int id = 400 + c.type;
        dispatcher.SetObjectList(static_cast<uint32_t>(id), DeviceList(c.type));
        DeviceInfo info;
        info.DevId = id;
        info.Type = c.type;
        ScriptedLink link;
        host.makeLink = [&link] { return std::make_unique<LinkProxy>(&link); };
        std::unique_ptr<CDeviceHandler> h = HandlerFactory::Create(info, &dispatcher, &host);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(dynamic_cast<PELKA_TRUXDeviceHandler*>(h.get()) != nullptr, c.column);
        EXPECT_EQ(dynamic_cast<VORN3FARSKDeviceHandler*>(h.get()) != nullptr, !c.column);
        EXPECT_STREQ(HandlerFactory::Find(c.type)->className,
                     c.column ? "PELKA_TRUXDeviceHandler" : "VORN3FARSKDeviceHandler");
        EXPECT_EQ(h->GetInputCount(), 4);
        EXPECT_EQ(h->GetOutputCount(), c.column ? 18 : 4);
        EXPECT_EQ(h->GetPresetCount(), 24);
        EXPECT_EQ(h->GetSpeakerCount(), 0);
        EXPECT_FALSE(h->HasSpeakerSupport());
        // The copy table: each output's gain and its beam block.
        const int outputs = c.column ? 16 : 8;
        const auto gain = h->cp2.Table().Block(E_GAIN, S_OUT, outputs - 1);
        ASSERT_EQ(gain.size(), 1u);
        EXPECT_EQ(gain[0].id, 26);
        EXPECT_EQ(gain[0].sid, 10 * outputs);
        const auto beam = h->cp2.Table().Block(E_BEAM, S_OUT, 1);
        ASSERT_EQ(beam.size(), 8u);
        EXPECT_EQ(beam.front().id, (c.column ? 16 : 14) + 1);
        EXPECT_EQ(beam.front().sid, 10);
        EXPECT_EQ(beam.back().sid, 17);
        EXPECT_EQ(h->cp2.Table().Block(E_DYNEQ, S_OUT, 0).size(), 16u);
        EXPECT_EQ(h->cp2.Table().Block(E_IIR, S_IN, 1).size(), 60u);
        h.reset();
    }
    // Every id of the range has a class or is refused; ids outside are refused.
    const std::set<int> supported = {99, 106, 112, 114, 118, 120, 121, 125, 126};
    for (int type = 90; type <= 135; ++type)
        EXPECT_EQ(HandlerFactory::Find(type) != nullptr, supported.count(type) == 1) << type;
    LogCapture log;
    LogLevel = LOG_NONE;
    for (int type : {113, 127}) {
        DeviceInfo info;
        info.Type = type;
        EXPECT_EQ(HandlerFactory::Create(info, &dispatcher, &host), nullptr);
        EXPECT_TRUE(log.Has("Orvilla3::GUI_AddDevice: ERROR not supported Type=" + std::to_string(type)));
    }
}

TEST_F(LineArrayTest, SystemElementCarriesTheArraySettingsToAnotherUnit)
{
    VORN3FARSKDeviceHandler& a = AddVorn(0, 0);
    VORN3FARSKDeviceHandler& b = AddVorn(0, 0);
    // The array settings that a system file keeps: whatever the list marks as preset or system parameters.
    std::vector<uint32_t> kept;
    const ObjectList* list = InstalledLists().Find(99);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->GetCount(); ++i) {
        const ObjectO& o = (*list)[i];
        if (o.id == 14 && (o.IsPreset() || o.IsSysParam()) && dynamic_cast<const ObjectT<int>*>(&o))
            kept.push_back(o.GetKey());
    }
    ASSERT_FALSE(kept.empty());
    for (uint32_t k : kept)
        Preset(a.GetDevId(), ObjectKey::Id(k), ObjectKey::Sid(k),
               IntOf(a.GetDevId(), ObjectKey::Id(k), ObjectKey::Sid(k)) + 1);
    const std::string xml = a.ExportSystem();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    const pugi::xml_node device = doc.child("device");
    EXPECT_STREQ(device.attribute("type").value(), "99");
    EXPECT_STREQ(device.attribute("DeviceTypeName").value(), "Drevo-8D");
    EXPECT_EQ(b.ParseSystemXML(device), 0);
    // Unknown parts are skipped and named.
    LogCapture log;
    pugi::xml_document other;
    ASSERT_TRUE(other.load_string("<device type=\"99\"><slots/><head><extra/></head></device>"));
    EXPECT_EQ(b.ParseSystemXML(other.child("device")), 0);
    EXPECT_TRUE(log.Has("VORN3FARSKDeviceHandler::ParseSystemXMLskipping unknown tag 'slots'"));
    EXPECT_TRUE(log.Has("VORN3FARSKDeviceHandler::ParseSystemXMLskipping unknown tag 'extra'"));
    for (uint32_t k : kept)
        EXPECT_EQ(IntOf(b.GetDevId(), ObjectKey::Id(k), ObjectKey::Sid(k)),
                  IntOf(a.GetDevId(), ObjectKey::Id(k), ObjectKey::Sid(k)))
            << ObjectKey::ToText(k);
}
