// The handlers of the two- and four-input module families against a
// scripted link: the factory, the connect sequence, the connection states,
// polling, the write filter and the receive rules.

#include "TestWait.h"
#include "VornFixture.h"
#include "model/InternalObjects.h"

#include <set>

namespace {

constexpr int DEV = 21;
constexpr int DEV2 = 22;

} // namespace

// --- factory ---------------------------------------------------------------------

TEST_F(VornTest, FactoryMakesTheClassOfEachSupportedTypeAndRefusesEveryOtherId)
{
    struct Case {
        int type;
        bool fourInputs;
        bool speakers;
    };
    const Case supported[] = {{112, false, false}, {114, false, true}, {118, false, false},
                              {126, false, false}, {120, true, true},  {121, true, true}};
    for (const Case& c : supported) {
        SCOPED_TRACE(c.type);
        CVorn24DeviceHandler& h = Add(100 + c.type, c.type);
        EXPECT_EQ(dynamic_cast<CVorn44DeviceHandler*>(&h) != nullptr, c.fourInputs);
        EXPECT_EQ(h.GetInputCount(), c.fourInputs ? 4 : 0);
        EXPECT_EQ(h.GetOutputCount(), 4);
        EXPECT_EQ(h.HasSpeakerSupport(), c.speakers);
        EXPECT_EQ(h.GetPresetCount(), 24);
        EXPECT_EQ(h.GetSpeakerCount(), c.speakers ? 72 : 0);
        EXPECT_EQ(h.GetSpeakerChangeCounts().size(), c.speakers ? 4u : 0u);
        EXPECT_EQ(h.GetInputDelayCount(), 5);
        // A freshly made handler is a virtual system member until the device system says otherwise.
        EXPECT_TRUE(h.GetFlags() & CDeviceHandler::FLAG_SYSTEM_MEMBER);
    }

    // The ids of the other families (line arrays) belong to their own rows;
    // every other id is refused, logged whatever the log level.
    const std::set<int> familyIds = {99, 106, 112, 114, 118, 120, 121, 125, 126};
    LogCapture log;
    LogLevel = LOG_NONE;
    for (int type : {-1, 0, 98, 100, 105, 113, 119, 122, 127, 128, 1000}) {
        SCOPED_TRACE(type);
        ASSERT_FALSE(familyIds.count(type));
        DeviceInfo info;
        info.Type = type;
        EXPECT_EQ(HandlerFactory::Find(type), nullptr);
        EXPECT_EQ(HandlerFactory::Create(info, &dispatcher, &host), nullptr);
        EXPECT_TRUE(log.Has("Orvilla3::GUI_AddDevice: ERROR not supported Type=" + std::to_string(type)));
    }
    for (int type = HandlerFactory::FIRST_TYPE; type <= HandlerFactory::LAST_TYPE; ++type) {
        if (!familyIds.count(type)) {
            EXPECT_EQ(HandlerFactory::Find(type), nullptr) << type;
        }
    }
    EXPECT_STREQ(HandlerFactory::Find(126)->className, HandlerFactory::Find(112)->className);
    EXPECT_STREQ(HandlerFactory::Find(121)->className, "CVorn44DeviceHandler");
}

TEST_F(VornTest, CopyTablesHoldEveryBlockOfEveryChannel)
{
    struct Case {
        int type;
        int inputs, inputEntries, outputEntries;
    };
    for (const Case& c : {Case{112, 2, 130, 300}, Case{120, 4, 260, 300}}) {
        SCOPED_TRACE(c.type);
        const OBJECT2& t = Add(DEV + c.type, c.type).cp2.Table();
        EXPECT_EQ(t.inputs, c.inputs);
        EXPECT_EQ(t.outputs, 4);
        int in = 0, out = 0;
        for (const auto& e : t.Entries())
            (e.Section == S_IN ? in : out)++;
        EXPECT_EQ(in, c.inputEntries);
        EXPECT_EQ(out, c.outputEntries);
        // Input EQ of the last input: 15 bands of 4 objects on class 50 + ch, object step 4 per band.
        const auto eq = t.Block(E_IIR, S_IN, c.inputs - 1);
        ASSERT_EQ(eq.size(), 60u);
        EXPECT_EQ(eq.back().id, 50 + c.inputs - 1);
        EXPECT_EQ(eq.back().sid, 13 + 4 * 14);
        EXPECT_EQ(eq.back().Band, 14);
        // Output FIR of channel 3: its coefficients and its text.
        const auto fir = t.Block(E_FIR, S_OUT, 3);
        ASSERT_EQ(fir.size(), 2u);
        EXPECT_EQ(std::make_pair(fir[0].id, fir[0].sid), std::make_pair(43, 100));
        EXPECT_EQ(std::make_pair(fir[1].id, fir[1].sid), std::make_pair(9, 203));
        // Output gains are ten objects apart; the dynamic EQ has no object 8.
        EXPECT_EQ(t.Block(E_GAIN, S_OUT, 2)[0].sid, 30);
        for (const auto& e : t.Block(E_DYNEQ, S_OUT, 1))
            EXPECT_NE(e.sid, 8);
    }
}

// --- connect sequence and states ------------------------------------------------

TEST_F(VornTest, ConnectedReadsAndWritesInOrderThenLoadsEverythingAndReadsTheFence)
{
    CVorn24DeviceHandler& h = Add(DEV, 112);
    EXPECT_EQ(h.ChangeDeviceState(CDS_CONNECTED, 0), 0);
    const std::vector<std::string> expected = {"R 5/1",     "R 5/4",    "R 5/5",  "R 100/0", "R 24/1", "R 24/2",
                                               "R 8/1",     "R 8/2",    "R 8/3",  "R 8/20",  "R 8/22", "R 8/30",
                                               "R 8/32",    "R 8/40",   "R 8/42", "R 8/50",  "R 8/52", "W 6/1=1",
                                               "W 1/100=1", "R 0/1000", "R 5/11", "R 0/999"};
    EXPECT_EQ(Sent(Link(DEV)), expected);
    EXPECT_EQ(h.GetFlags() & CDeviceHandler::FLAG_IN_SYNC, CDeviceHandler::FLAG_IN_SYNC);
    EXPECT_FALSE(h.GetFlags() & CDeviceHandler::FLAG_ONLINE) << "online only once every answer is in";
    EXPECT_EQ(h.GetReconnectTries(), 3);
    EXPECT_EQ(TextOf(DEV, InternalObject::CLASS, InternalObject::ADDRESS), "127.0.0.1");
    EXPECT_EQ(IntOf(DEV, InternalObject::CLASS, InternalObject::ONLINE), 0);

    // The fence's error answer comes after every earlier answer: the device
    // is online, and its switches go back as it reported them (here in
    // standby with its outputs off).
    Link(DEV).ClearSent();
    Link(DEV).PushInts(18, 1, {1});
    Link(DEV).PushInts(10, 15, {0});
    Link(DEV).PushError(0, 999, 1);
    Settle(DEV);
    EXPECT_TRUE(h.GetFlags() & CDeviceHandler::FLAG_ONLINE);
    EXPECT_EQ(IntOf(DEV, InternalObject::CLASS, InternalObject::ONLINE), 1);
    EXPECT_EQ(Sent(Link(DEV)), (std::vector<std::string>{"W 10/9=0", "W 10/15=0", "W 18/1=1", "R 5/11"}));
    EXPECT_EQ(h.errorCount.load(), 0) << "the fence's answer is not an error";
}

TEST_F(VornTest, ConnectedWithAViewItemUploadsTheProgramsValuesInsteadOfLoadingEverything)
{
    host.viewItem = true;
    CVorn24DeviceHandler& h = Add(DEV, 114);
    UserSets(DEV, 5, 10, 3);
    Link(DEV).ClearSent();
    h.ChangeDeviceState(CDS_CONNECTED, 0);

    std::set<std::pair<int, int>> uploaded;
    const ObjectList* list = dispatcher.GetObjectList(DEV);
    std::set<std::pair<int, int>> expected;
    for (int i = 0; i < list->GetCount(); ++i) {
        const ObjectO& o = (*list)[i];
        const bool speaker = o.id == 5 && (o.sid == 10 || (o.sid >= 14 && o.sid <= 21));
        if ((speaker || o.IsSysParam()) && o.IsWriteable() && !dynamic_cast<const ObjectT<char>*>(&o))
            expected.insert({o.id, o.sid});
    }
    for (const auto& s : Link(DEV).Writes())
        uploaded.insert({s.cls, s.obj});
    EXPECT_EQ(CountSent(Link(DEV), "ints", 1, 100), 0) << "no load-everything command";
    for (const auto& e : expected)
        EXPECT_TRUE(uploaded.count(e)) << e.first << "/" << e.second;
    EXPECT_TRUE(uploaded.count({5, 10}));
    EXPECT_TRUE(uploaded.count({5, 21}));
    EXPECT_EQ(Sent(Link(DEV)).back(), "R 0/999");
    EXPECT_TRUE(h.GetFlags() & CDeviceHandler::FLAG_IN_SYNC);
}

TEST_F(VornTest, ConnectedWhileOnlineLoadsNothingButStillReadsTheFence)
{
    CVorn24DeviceHandler& h = Add(DEV, 112);
    h.SetFlagBits(CDeviceHandler::FLAG_ONLINE, true);
    LogCapture log;
    h.ChangeDeviceState(CDS_CONNECTED, 0);
    EXPECT_TRUE(log.Has("CVorn24DeviceHandler::ChangeDeviceState: ERR allready online:" + std::to_string(DEV)));
    EXPECT_EQ(CountSent(Link(DEV), "ints", 1, 100), 0);
    EXPECT_EQ(Sent(Link(DEV)).back(), "R 0/999");
    Link(DEV).PushError(0, 999, 1);
    Settle(DEV);
    EXPECT_EQ(IntOf(DEV, InternalObject::CLASS, InternalObject::ONLINE), 1);
}

TEST_F(VornTest, EveryConnectionStateMovesFlagsIndicatorAndLinkAsItShould)
{
    struct Case {
        int state;
        int linkState;
        int result;
        int online, inSync; // expected bits afterwards, -1 unchanged
        int indicator;      // the ONLINE object afterwards, -1 unchanged
        int stops, reconnects;
    };
    const Case cases[] = {
        {CDS_CONNECTIONLOST, DeviceLink::LOST, 0, 0, 0, 0, 0, 0},
        {CDS_RECONNECTED, DeviceLink::CONNECTED, 0, 1, 1, 1, 0, 0},
        {CDS_ANSWERSCOMPLETE, DeviceLink::CONNECTED, -1, 1, -1, 1, 0, 0},
        {CDS_RECONNECT, DeviceLink::LOST, 0, 0, 0, 0, 0, 1},
        {CDS_RECONNECT, DeviceLink::IDLE, 0, 0, 0, 0, 0, 1},
        {CDS_RECONNECT, DeviceLink::CONNECTED, 0, -1, -1, -1, 0, 0},
        {CDS_RELOAD, DeviceLink::CONNECTED, 0, 1, -1, -1, 0, 0},
        {CDS_DISCONNECT, DeviceLink::CONNECTED, 0, 0, 0, 0, 1, 0},
        {CDS_PARAMDIRTY, DeviceLink::CONNECTED, 0, -1, 0, 0, 0, 0},
        {CDS_ONLINE, DeviceLink::CONNECTED, 0, -1, 1, 1, 0, 0},
        {CDS_PHYSICALDEVICE, DeviceLink::CONNECTED, -1, -1, -1, -1, 0, 0},
        {CDS_PUSH, DeviceLink::CONNECTED, 0, -1, 1, 1, 0, 0},
        {CDS_LOADOUTPRESET, DeviceLink::LOST, -3, -1, 0, -1, 0, 0},
        {0, DeviceLink::CONNECTED, -1, -1, -1, -1, 0, 0},
        {14, DeviceLink::CONNECTED, -1, -1, -1, -1, 0, 0},
    };
    int id = DEV;
    for (const Case& c : cases) {
        for (bool startOn : {false, true}) {
            SCOPED_TRACE("state " + std::to_string(c.state) + " link " + std::to_string(c.linkState) +
                         (startOn ? " from on" : " from off"));
            CVorn24DeviceHandler& h = Add(++id, 112);
            h.SetFlagBits(CDeviceHandler::FLAG_ONLINE | CDeviceHandler::FLAG_IN_SYNC, startOn);
            h.SetLocalValueI32(K(InternalObject::CLASS, InternalObject::ONLINE), startOn ? 1 : 0, DF_STORE_ONLY, false);
            Link(id).state = c.linkState;
            EXPECT_EQ(h.ChangeDeviceState(c.state, 0), c.result);
            Settle(id);
            auto bit = [&](uint32_t b, int want) {
                const bool now = h.GetFlags() & b;
                return want < 0 ? now == startOn : now == (want != 0);
            };
            EXPECT_TRUE(bit(CDeviceHandler::FLAG_ONLINE, c.online));
            EXPECT_TRUE(bit(CDeviceHandler::FLAG_IN_SYNC, c.inSync));
            EXPECT_EQ(IntOf(id, InternalObject::CLASS, InternalObject::ONLINE),
                      c.indicator < 0 ? (startOn ? 1 : 0) : c.indicator);
            EXPECT_EQ(Link(id).stops.load(), c.stops);
            EXPECT_EQ(Link(id).reconnects.load(), c.reconnects);
        }
    }
}

TEST_F(VornTest, StateSequencesSendWhatTheDeviceNeeds)
{
    CVorn24DeviceHandler& h = Add(DEV, 112);
    host.maxRetries = 7;
    h.ChangeDeviceState(CDS_RECONNECTED, 0);
    EXPECT_EQ(Sent(Link(DEV)),
              (std::vector<std::string>{"R 1/3", "W 10/15=1", "W 1/100=1", "R 0/1000", "W 6/1=1", "W 18/1=0"}));
    EXPECT_EQ(h.GetReconnectTries(), 7);

    Link(DEV).ClearSent();
    h.ChangeDeviceState(CDS_LOADPRESET, 4);
    EXPECT_EQ(Sent(Link(DEV)), std::vector<std::string>{"W 5/10=4"});
    EXPECT_EQ(IntOf(DEV, 5, 10), 4);

    // The load-out preset waits for the device's fence answer.
    Link(DEV).ClearSent();
    EXPECT_EQ(h.ChangeDeviceState(CDS_LOADOUTPRESET, 6), 0);
    // (5, 9) is stored as a user's change, so the write filter sends it as well as the state.
    // The report the speaker request asks for is followed by its own fence.
    EXPECT_EQ(Sent(Link(DEV)), (std::vector<std::string>{"W 5/9=6", "W 5/9=6", "W 1/103=1", "R 0/1000", "R 0/1000"}));

    // Disconnecting ends the reconnect attempts.
    h.ChangeDeviceState(CDS_DISCONNECT, 0);
    EXPECT_EQ(h.GetReconnectTries(), 0);

    LogCapture log;
    Link(DEV).state = DeviceLink::CONNECTED;
    h.ChangeDeviceState(CDS_RECONNECT, 0);
    EXPECT_TRUE(log.Has("CVorn24DeviceHandler::ChangeDeviceState: " + std::to_string(DEV) +
                        " CDS_RECONNECT. ERROR not possible. State= 2"));
}

TEST_F(VornTest, ALostConnectionCarriesOutAPendingRemovalOnTheGuiThread)
{
    CVorn24DeviceHandler& h = Add(DEV, 112);
    h.removePending = true;
    Link(DEV).state = DeviceLink::LOST;
    h.ChangeDeviceState(CDS_CONNECTIONLOST, 0);
    EXPECT_TRUE(host.deviceCalls.empty()) << "posted, not run inside the state sequence";
    pump.RunPending();
    EXPECT_EQ(host.deviceCalls, std::vector<std::string>{"remove " + std::to_string(DEV) + " tree"});
}

// --- tick ---------------------------------------------------------------------------

TEST_F(VornTest, EveryDeviceIsPolledOnItsOwnCountdownAlsoTwoOfOneClass)
{
    struct Case {
        int typeA, typeB;
    };
    int id = DEV;
    for (const Case& c : {Case{112, 126}, Case{120, 121}, Case{112, 120}}) {
        SCOPED_TRACE(std::to_string(c.typeA) + "+" + std::to_string(c.typeB));
        const int a = ++id, b = ++id;
        CVorn24DeviceHandler& ha = Add(a, c.typeA);
        CVorn24DeviceHandler& hb = Add(b, c.typeB);
        // 20 s of ticks, both handlers called in the same order each time, as the main window does.
        for (int t = 0; t < 200; ++t) {
            ha.PopulateLiveData();
            hb.PopulateLiveData();
        }
        for (int id : {a, b}) {
            EXPECT_EQ(CountSent(Link(id), "read", 6, 90), 20) << id;
            EXPECT_EQ(CountSent(Link(id), "read", 8, 15), 20) << id;
            EXPECT_EQ(CountSent(Link(id), "read", 6, 80), 2) << id;
            EXPECT_EQ(CountSent(Link(id), "read", 6, 4), 2) << id;
        }
    }
}

TEST_F(VornTest, PollsAskForTheLiveObjectsInOrderAndPauseDuringALibraryUpdate)
{
    CVorn24DeviceHandler& h = Add(DEV, 112);
    for (int t = 0; t < 9; ++t)
        h.PopulateLiveData();
    EXPECT_TRUE(Sent(Link(DEV)).empty());
    h.PopulateLiveData();
    EXPECT_EQ(Sent(Link(DEV)), (std::vector<std::string>{"R 6/90", "R 8/12", "R 8/13", "R 8/14", "R 8/15"}));
    Link(DEV).ClearSent();
    for (int t = 0; t < 90; ++t)
        h.PopulateLiveData();
    const auto sent = Sent(Link(DEV));
    const std::vector<std::string> slow = {"R 6/80", "R 6/81", "R 6/82", "R 6/83", "R 6/84",
                                           "R 6/85", "R 6/86", "R 6/87", "R 6/88", "R 6/4"};
    ASSERT_GE(sent.size(), slow.size() + 5);
    EXPECT_EQ(std::vector<std::string>(sent.end() - 15, sent.end() - 5), slow) << "slow poll before the fast one";

    // While a library update runs the countdowns stand still.
    host.libraryUpdate = true;
    Link(DEV).ClearSent();
    const int fast = h.GetFastCountdown(), slowLeft = h.GetSlowCountdown();
    for (int t = 0; t < 300; ++t)
        h.PopulateLiveData();
    EXPECT_TRUE(Sent(Link(DEV)).empty());
    EXPECT_EQ(h.GetFastCountdown(), fast);
    EXPECT_EQ(h.GetSlowCountdown(), slowLeft);
    host.libraryUpdate = false;
    h.PopulateLiveData();
    EXPECT_EQ(h.GetFastCountdown(), fast - 1);

    // A device that is not connected is not asked.
    Link(DEV).state = DeviceLink::LOST;
    Link(DEV).ClearSent();
    for (int t = 0; t < 100; ++t)
        h.PopulateLiveData();
    EXPECT_TRUE(Sent(Link(DEV)).empty());
}

TEST_F(VornTest, NotifyCountdownClearsTheIdentificationSignalAfterTwoFastPolls)
{
    CVorn24DeviceHandler& h = Add(DEV, 112);
    h.SetLocalValueI32(K(60000, 255), 1, DF_STORE_ONLY, false);
    h.SetNotifyCountdown(2000);
    for (int t = 0; t < 10; ++t)
        h.PopulateLiveData();
    EXPECT_EQ(h.GetNotifyCountdown(), 1000);
    EXPECT_EQ(IntOf(DEV, 60000, 255), 1);
    for (int t = 0; t < 10; ++t)
        h.PopulateLiveData();
    EXPECT_EQ(h.GetNotifyCountdown(), 0);
    EXPECT_EQ(IntOf(DEV, 60000, 255), 0);
}

// Quick tries once a second while they last, then one every
// kSlowReconnectSeconds for as long as the device stays lost; none after the
// user's disconnect (no tries) or with automatic reconnect off.
TEST_F(VornTest, TickQueuesReconnectAttemptsWhileTriesAreLeft)
{
    struct Case {
        bool automatic;
        int tries;
        int linkState;
        int attempts;
        int ticks = 50;
    };
    static_assert(CDeviceHandler::kSlowReconnectSeconds == 5, "the slow attempts below come every 50 ticks");
    int id = DEV;
    for (const Case& c : {Case{true, 2, DeviceLink::LOST, 2}, Case{false, 2, DeviceLink::LOST, 0},
                          Case{true, 0, DeviceLink::LOST, 0}, Case{true, 3, DeviceLink::CONNECTED, 0},
                          Case{true, 2, DeviceLink::LOST, 4, 130}, Case{true, 0, DeviceLink::LOST, 0, 130}}) {
        SCOPED_TRACE(std::to_string(c.automatic) + " " + std::to_string(c.tries) + " " + std::to_string(c.linkState));
        CVorn24DeviceHandler& h = Add(++id, 112);
        host.automaticReconnect = c.automatic;
        Link(id).state = c.linkState;
        Link(id).reconnectResult = -1; // every attempt fails, so the next may start
        h.SetReconnectTries(c.tries);
        for (int t = 0; t < c.ticks; ++t) {
            h.PopulateLiveData();
            // An attempt runs on the handler's own job group; the next check waits for it.
            ASSERT_TRUE(WaitUntil([&] { return !h.IsReconnectRunning(); }));
        }
        EXPECT_EQ(Link(id).reconnects.load(), c.attempts);
        EXPECT_EQ(h.reconnectCount.load(), c.attempts);
    }
}
