#include "HandlerFixture.h"
#include "TestWait.h"
#include "model/InternalObjects.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

} // namespace

TEST_F(HandlerTest, CommandTable)
{
    LogCapture log;
    // Disconnected: "load everything" reports it; the other writes are dropped silently (0).
    EXPECT_EQ(handler->CControl(1, 0, 0), -3);
    EXPECT_EQ(handler->CControl(4, 0, 0), 0);
    Connect();

    struct Case {
        int cmd, obj;
    };
    for (const Case& c : {Case{1, 100}, Case{4, 101}, Case{5, 102}, Case{6, 103}}) {
        link->ClearSent();
        EXPECT_EQ(handler->CControl(c.cmd, 9, 9), 0) << c.cmd;
        auto w = link->Writes();
        ASSERT_EQ(w.size(), 1u) << c.cmd;
        EXPECT_EQ(w[0].cls, 1);
        EXPECT_EQ(w[0].obj, c.obj);
        EXPECT_EQ(w[0].ints, std::vector<int>{1});
    }
    // A failed write is reported.
    link->failWrites = true;
    EXPECT_EQ(handler->CControl(1, 0, 0), -1);
    EXPECT_EQ(handler->CControl(5, 0, 0), -1);
    link->failWrites = false;

    // Stop and reconnect pass negative results on, positive ones become 0.
    link->stopResult = 1;
    EXPECT_EQ(handler->CControl(2, 0, 0), 0);
    link->stopResult = -1;
    EXPECT_EQ(handler->CControl(2, 0, 0), -1);
    link->reconnectResult = -3;
    EXPECT_EQ(handler->CControl(3, 0, 0), -3);

    EXPECT_EQ(handler->CControl(7, 0, 0), -1);
    EXPECT_TRUE(log.Has("CDeviceHandler::CControl: NOT SUPPORTED COMMAND devid=7 message=7"));
}

TEST_F(HandlerTest, WaitIsAnsweredOnlyByItsOwnFence)
{
    EXPECT_EQ(handler->Wait(1000), -3);
    EXPECT_EQ(handler->GetWaitResult(), -3);
    link->state = DeviceLink::CONNECTING;
    EXPECT_EQ(handler->Wait(1000), -3);
    Connect();

    // Wait(0) sends the fence read and gives up at once. The answer comes
    // later than the look at it, however long this thread is held up between
    // sending and looking on a loaded machine.
    link->fenceDelayMs = TestWaitInt(500);
    EXPECT_EQ(handler->Wait(0), -2);
    EXPECT_EQ(link->SentEntries().back().cls, 0);
    EXPECT_EQ(link->SentEntries().back().obj, 1000);
    ASSERT_TRUE(link->WaitIdle(5000)); // its late answer has come by now
    link->fenceDelayMs = 5;

    // Off the GUI thread: answered.
    int result = 0;
    std::thread t([&] { result = handler->Wait(5000); });
    t.join();
    EXPECT_EQ(result, 1);

    // A timed-out fence whose answer comes late must not satisfy the next wait.
    link->fenceDelayMs = 300;
    const int first = link->fenceReads + 1;
    link->dropFence = first + 1; // the second fence read is never answered
    std::thread t2([&] {
        EXPECT_EQ(handler->Wait(20), -2);
        const auto start = Clock::now();
        EXPECT_EQ(handler->Wait(800), -2); // the first fence's answer arrives meanwhile
        EXPECT_GE(MsSince(start), 700);
    });
    t2.join();
}

TEST_F(HandlerTest, AFenceSentBeforeTheNewsOfItsLinkIsAnsweredAndOneOfALostLinkHoldsNothingBack)
{
    // The link is up and a fence read goes out on it; the link's report that
    // it connected arrives after the read, and the answer after that.
    link->state = DeviceLink::CONNECTED;
    link->fenceDelayMs = 200;
    int result = 0;
    std::thread t([&] { result = handler->Wait(5000); });
    WaitUntil([&] { return link->fenceReads.load() != 0; });
    EXPECT_EQ(link->fenceReads.load(), 1) << "the wait sent its fence read";
    link->ConChange(DeviceLink::CON_CONNECTED);
    t.join();
    EXPECT_EQ(result, 1);

    // A fence read left unanswered when its link is lost does not hold back
    // the fences of the next link.
    link->dropFence = link->fenceReads + 1;
    EXPECT_EQ(handler->Wait(20), -2);
    link->Lose();
    link->GoOnline();
    ASSERT_TRUE(link->WaitIdle(5000));
    pump.RunPending();
    link->fenceDelayMs = 5;
    std::thread t2([&] { result = handler->Wait(5000); });
    t2.join();
    EXPECT_EQ(result, 1);
}

TEST_F(HandlerTest, WaitOnGuiThreadServesEventsAndRefusesASecondWait)
{
    Connect();
    link->fenceDelayMs = 100;
    int nested = 0;
    bool ran = false;
    PostToGui([&] {
        ran = true;
        nested = handler->Wait(100);
    });
    EXPECT_EQ(handler->Wait(5000), 1);
    EXPECT_TRUE(ran);
    EXPECT_EQ(nested, -1);
}

TEST_F(HandlerTest, ConnectionChangesArePostedToTheGuiThread)
{
    link->GoOnline();
    ASSERT_TRUE(link->WaitIdle(5000));
    // The transport thread sets the online flag; the state waits for the GUI thread.
    EXPECT_TRUE(handler->GetFlags() & CDeviceHandler::FLAG_ONLINE);
    EXPECT_TRUE(handler->States().empty());
    pump.RunPending();
    EXPECT_EQ(handler->States(), (std::vector<std::pair<int, int>>{{CDS_RECONNECTED, 0}}));

    // One lost link may bring two notices: both are passed on.
    link->Lose();
    link->ConChange(DeviceLink::CON_LOST);
    link->ConChange(9); // unknown: only logged
    ASSERT_TRUE(link->WaitIdle(5000));
    EXPECT_FALSE(handler->GetFlags() & CDeviceHandler::FLAG_ONLINE);
    pump.RunPending();
    EXPECT_EQ(handler->States(), (std::vector<std::pair<int, int>>{
                                     {CDS_RECONNECTED, 0}, {CDS_CONNECTIONLOST, 0}, {CDS_CONNECTIONLOST, 0}}));
    for (bool onGui : handler->stateOnGui)
        EXPECT_TRUE(onGui);
}

TEST_F(HandlerTest, TheUsersWritesALostLinkNeverSentGoFirstWhenItIsBackUnlessEditedAgain)
{
    auto intWrite = [](int cls, int obj, int v) {
        ASPEntryCopy e;
        e.bytes.resize(ASP_ENTRY_HEAD + 4);
        ASPPacket::WriteHead(e.bytes.data(), ASP_HEAD_WRITE_INTS, 4, cls, obj);
        ASPPutU32(e.bytes.data() + ASP_ENTRY_HEAD, std::uint32_t(v));
        return e;
    };
    Connect();
    // The user's changes on the live page: their writes wait in the batch.
    handler->SetLocalValueI32(K(3, 10), 1, 0, false);
    handler->SetLocalValueI32(K(3, 11), 1, 0, false);
    handler->SetLocalValueI32(K(3, 12), 1, 0, false);
    // The link goes; on the offline page the user sets one of them again.
    link->state = DeviceLink::LOST;
    handler->SetLocalValueI32(K(3, 12), 2, 0, false);
    // The batch comes back: the user's writes, the program's own (2, 5),
    // and two writes of (3, 10), of which the later counts.
    link->HandBack({intWrite(3, 10, 1), intWrite(2, 5, 9), intWrite(3, 11, 1), intWrite(3, 12, 1), intWrite(3, 10, 3)});
    link->ConChange(DeviceLink::CON_LOST);
    ASSERT_TRUE(link->WaitIdle(5000));
    pump.RunPending();

    link->ClearSent();
    link->GoOnline();
    ASSERT_TRUE(link->WaitIdle(5000));
    pump.RunPending();
    handler->SendOfflineEdits();
    std::vector<std::pair<int, std::vector<int>>> sent;
    for (const ScriptedLink::Sent& w : link->Writes())
        sent.emplace_back(w.cls * 1000 + w.obj, w.ints);
    const std::vector<std::pair<int, std::vector<int>>> want = {{3011, {1}}, {3010, {3}}, {3012, {2}}};
    EXPECT_EQ(sent, want);
}

TEST_F(HandlerTest, AChangeWhoseWriteTheLinkRefusedBecauseItWentMeanwhileIsSentWhenItIsBack)
{
    Connect();
    link->loseAtWrite = true;
    handler->SetLocalValueI32(K(3, 10), 5, 0, false);
    EXPECT_TRUE(link->Writes().empty());
    link->ConChange(DeviceLink::CON_LOST);
    ASSERT_TRUE(link->WaitIdle(5000));
    pump.RunPending();
    link->GoOnline();
    ASSERT_TRUE(link->WaitIdle(5000));
    pump.RunPending();
    handler->SendOfflineEdits();
    const auto w = link->Writes();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].cls * 1000 + w[0].obj, 3010);
    EXPECT_EQ(w[0].ints, std::vector<int>{5});
}

TEST_F(HandlerTest, ReconnectAttemptsAreBoundedAndSwitchable)
{
    LogCapture log;
    link->reconnectResult = -3;
    handler->SetReconnectTries(2);
    // An attempt has ended once it logged its outcome; a successful one
    // stays "running", so that flag cannot tell.
    auto outcomes = [&] { return log.Count("ReconnectThread: Reconnected:") + log.Count("ReconnectThread: ERROR ="); };
    auto second = [&](bool automatic) {
        const int before = outcomes();
        bool queued = false;
        for (int i = 0; i < 10; ++i)
            queued = handler->ReconnectCheck(automatic) || queued;
        if (queued)
            EXPECT_TRUE(WaitUntil([&] { return outcomes() > before; }));
        return queued;
    };
    EXPECT_FALSE(second(false)); // automatic reconnect off: no attempt
    EXPECT_TRUE(second(true));
    EXPECT_TRUE(second(true));
    EXPECT_FALSE(second(true)); // tries used up
    EXPECT_EQ(link->reconnects, 2);
    EXPECT_EQ(handler->reconnectCount, 2);
    EXPECT_TRUE(log.Has("KavroDeviceHandler::ReconnectThread: ERROR =-3 ETHER:127.0.0.1"));

    // A successful attempt stays "running" until the family handles the reconnection.
    link->reconnectResult = 0;
    handler->SetReconnectTries(1);
    EXPECT_TRUE(second(true));
    EXPECT_TRUE(handler->IsReconnectRunning());
    EXPECT_TRUE(log.Has("CDeviceHandler::ReconnectThread: Reconnected: ETHER:127.0.0.1"));
}

TEST_F(HandlerTest, ReceivedValuesArePublishedOncePerTickAndNeverSentBack)
{
    Connect();
    TestIntControl control;
    control.SetDispatcher(&dispatcher);
    control.Subscribe(DEV, 2, 5);

    link->PushInts(2, 5, {11});
    link->PushInts(2, 5, {12});
    link->PushInts(2, 5, {13});
    ASSERT_TRUE(link->WaitIdle(5000));
    std::vector<int> stored;
    ASSERT_TRUE(dispatcher.GetValues<int>(DEV, K(2, 5), stored));
    EXPECT_EQ(stored, std::vector<int>{13});
    EXPECT_TRUE(control.shown.empty()) << "controls must not hear a value on the transport thread";
    EXPECT_EQ(handler->GetPendingKeyCount(), 1);

    // The 100 ms tick publishes it once, on the GUI thread.
    SetTimeCallback(-100, [this] { handler->PopulateLiveData(); }, this);
    pump.AdvanceTime(100);
    EXPECT_EQ(control.shown, std::vector<int>{13});
    EXPECT_TRUE(control.onGui);
    pump.AdvanceTime(100);
    EXPECT_EQ(control.shown.size(), 1u);
    KillTimeCallback(this);

    // Nothing received went back to the device, and the family never saw it as a change.
    EXPECT_TRUE(link->Writes().empty());
    for (const auto& n : handler->Notes())
        EXPECT_NE(n, "object 2/5");

    // A change made by the user is sent.
    control.SendValue(DEV, K(2, 5), {20}, 0, true);
    auto w = link->Writes();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].ints, std::vector<int>{20});
}

TEST_F(HandlerTest, WriteRouting)
{
    Connect();
    // An internal command calls its operation and never reaches the family or the device.
    handler->SetLocalValueI32(K(InternalObject::CLASS, InternalObject::LOAD_PRESET_1), 1, 0, false);
    EXPECT_EQ(handler->Notes(), std::vector<std::string>{"LoadPreset 1"});

    // The user's choice of a preset (a page's list writes (5, 10)) loads it as
    // the command does; the value received, copied back or set by the handler
    // itself loads nothing, and neither does slot 0.
    const size_t before = handler->Notes().size();
    handler->SetLocalValueI32(K(5, 10), 3, DF_DROPLIST_WRITE, false);
    int slot = 4;
    for (const uint32_t flags : {DF_STORE_ONLY, DF_RECEIVED | DF_STORE_ONLY, DF_STORED, DF_DERIVED})
        handler->SetLocalValueI32(K(5, 10), slot++, flags, false);
    handler->SetLocalValueI32(K(5, 10), 0, 0, false);
    std::vector<std::string> loads;
    const auto notes = handler->Notes();
    for (size_t i = before; i < notes.size(); ++i)
        if (notes[i].rfind("LoadPreset", 0) == 0)
            loads.push_back(notes[i]);
    EXPECT_EQ(loads, std::vector<std::string>{"LoadPreset 3"});
    link->ClearSent();

    // Four-byte objects of class 34 go out as one int, first byte lowest; other sizes not at all.
    const size_t notesBefore34 = handler->Notes().size();
    handler->SetLocalChars(K(34, 1), {0x01, 0x02, 0x03, 0x04}, 0, false);
    handler->SetLocalChars(K(34, 2), {0x01, 0x02, 0x03}, 0, false);
    handler->SetLocalChars(K(34, 1), {0x05, 0x06, 0x07, 0x08}, DF_STORE_ONLY, false);
    auto w = link->Writes();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].cls, 34);
    EXPECT_EQ(w[0].ints, std::vector<int>{0x04030201});
    EXPECT_EQ(handler->Notes().size(), notesBefore34) << "class 34 never reaches the family";

    // Names (class 9) go out packed into ints; other texts as bytes up to the first zero.
    link->ClearSent();
    std::vector<char> name(16, 0);
    std::string("Stage left").copy(name.data(), 10);
    handler->SetLocalChars(K(9, 8), name, 0, false);
    handler->SetLocalChars(K(11, 1), {'a', 'b', 0, 'c', 0, 0, 0, 0}, 0, false);
    w = link->Writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].op, "ints");
    EXPECT_EQ(w[0].ints, (std::vector<int>{0x67617453, 0x656c2065, 0x7466, 0}));
    EXPECT_EQ(w[1].op, "string");
    EXPECT_EQ(w[1].chars, (std::vector<char>{'a', 'b'}));

    // Floats go to the family's float writer.
    link->ClearSent();
    handler->SetLocalFloats(K(4, 1), {0.5f}, 0, false);
    EXPECT_EQ(link->Writes().size(), 1u);
}

TEST_F(HandlerTest, SpeakerAssignmentPausesOnlyWhenItSends)
{
    // Disconnected: the single-value write returns without pausing, the vector
    // form after the pause. A pause serves the GUI thread's events, so work
    // posted before a call tells whether it paused, whatever the machine's load.
    bool servedEarly = false;
    PostToGui([&] { servedEarly = true; });
    EXPECT_EQ(handler->SendWriteI32(5, 14, 3), 0);
    EXPECT_FALSE(servedEarly) << "no pause without sending";
    pump.RunPending();
    auto t = Clock::now();
    EXPECT_EQ(handler->SendWrite(5, 15, std::vector<int>{3}), 0);
    EXPECT_GE(MsSince(t), 120);

    Connect();
    bool served = false;
    PostToGui([&] { served = true; });
    t = Clock::now();
    EXPECT_EQ(handler->SendWriteI32(5, 14, 3), 0);
    EXPECT_GE(MsSince(t), 120);
    EXPECT_TRUE(served) << "the pause on the GUI thread serves its events";
    EXPECT_EQ(link->Writes().size(), 1u);
    bool servedLate = false;
    PostToGui([&] { servedLate = true; });
    handler->SendWriteI32(5, 22, 3);
    EXPECT_FALSE(servedLate) << "only the speaker assignment pauses";
    pump.RunPending();
}

TEST_F(HandlerTest, InitDeviceSendsTheNameOnlyWhenAsked)
{
    Connect();
    handler->InitDevice("Left", false, false);
    EXPECT_TRUE(link->Writes().empty());
    std::vector<char> name;
    ASSERT_TRUE(dispatcher.GetValues<char>(DEV, K(9, 8), name));
    EXPECT_EQ(name.size(), 16u);
    EXPECT_EQ(std::string(name.data()), "Left");
    EXPECT_EQ(handler->GetInfo().UserName, "Left");

    handler->InitDevice("Right", true, false);
    auto w = link->Writes();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].cls, 9);
    EXPECT_EQ(w[0].obj, 8);
    EXPECT_EQ(w[0].ints.size(), 4u);
    std::vector<char> copy;
    ASSERT_TRUE(dispatcher.GetValues<char>(DEV, K(InternalObject::CLASS, InternalObject::NAME_COPY), copy));
    EXPECT_EQ(std::string(copy.data()), "Right");
    EXPECT_EQ(host.calls.back(), "title Right");
}

TEST_F(HandlerTest, StandbyRestoresTheMutesSetBeforeIt)
{
    handler->withMutes = true;
    Connect();
    handler->SetLocalValueI32(K(3, 11), 1, DF_STORE_ONLY, true); // channel 1 muted by the user
    link->ClearSent();

    handler->SetStandby(true);
    handler->SetStandby(true); // twice: must not take the standby mutes for the user's
    std::vector<int> v;
    for (int c = 0; c < 4; ++c) {
        ASSERT_TRUE(dispatcher.GetValues<int>(DEV, K(3, 10 + c), v));
        EXPECT_EQ(v[0], 1) << c;
    }
    link->ClearSent();
    handler->SetStandby(false);
    for (int c = 0; c < 4; ++c) {
        ASSERT_TRUE(dispatcher.GetValues<int>(DEV, K(3, 10 + c), v));
        EXPECT_EQ(v[0], c == 1 ? 1 : 0) << c;
    }
    auto w = link->Writes();
    ASSERT_EQ(w.size(), 6u);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(w[c].ints, std::vector<int>{c == 1 ? 1 : 0}) << c;
    EXPECT_EQ(w[4].cls, 18);
    EXPECT_EQ(w[4].ints, std::vector<int>{0});
    EXPECT_EQ(w[5].cls, 10);
    EXPECT_EQ(w[5].obj, 15);
    EXPECT_EQ(w[5].ints, std::vector<int>{1});
}

TEST_F(HandlerTest, BroadcastNotifyMatchesTheMacAndHighlightsForTwoSeconds)
{
    TestIntControl signal;
    signal.SetDispatcher(&dispatcher);
    signal.Subscribe(DEV, 60000, 255);
    host.treeRow = 3;

    handler->BroadcastNotify(0xc50a0b0c, 0x001c); // another device
    handler->BroadcastNotify("00:1b:c5:0a:0b:0d");
    EXPECT_TRUE(signal.shown.empty());

    handler->BroadcastNotify(0xc50a0b0c, 0x001b);
    EXPECT_EQ(signal.shown, std::vector<int>{1});
    EXPECT_EQ(handler->GetNotifyCountdown(), 2000);
    EXPECT_EQ(host.highlights, (std::vector<std::pair<int, bool>>{{3, true}}));
    pump.AdvanceTime(1000);
    handler->BroadcastNotify(0xc50a0b0c, 0x001b); // again while highlighted: the countdown restarts
    EXPECT_EQ(host.highlights.size(), 1u);
    pump.AdvanceTime(1500);
    EXPECT_EQ(host.highlights.size(), 1u);
    pump.AdvanceTime(500);
    EXPECT_EQ(host.highlights.back(), std::make_pair(3, false));
    EXPECT_EQ(signal.shown.back(), 0);
    EXPECT_EQ(handler->GetHighlightCountdown(), 0);

    handler->BroadcastNotify("00:1b:c5:0a:0b:0c");
    EXPECT_EQ(signal.shown.back(), 1);

    // A virtual device ignores announcements.
    handler->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, true);
    const size_t before = signal.shown.size();
    handler->BroadcastNotify(0xc50a0b0c, 0x001b);
    handler->BroadcastNotify("00:1b:c5:0a:0b:0c");
    EXPECT_EQ(signal.shown.size(), before);
}

TEST_F(HandlerTest, DestructionWithCallbacksInFlightIsSafe)
{
    Connect();
    std::atomic<bool> stop{false};
    std::vector<std::thread> transports;
    for (int t = 0; t < 2; ++t)
        transports.emplace_back([&, t] {
            int i = 0;
            while (!stop)
                link->DeliverInts(2, 5, {t * 100000 + i++});
        });
    while (handler->reads < 200)
        std::this_thread::yield();
    handler.reset();
    EXPECT_TRUE(link->killed);
    // The far end goes on delivering: nothing reaches the handler any more.
    const int readsAfter = g_familyReads.load();
    LetTimePass(20);
    EXPECT_EQ(g_familyReads.load(), readsAfter);
    stop = true;
    for (auto& t : transports)
        t.join();
    pump.RunPending(); // posted work of the dead handler is dropped
    EXPECT_EQ(dispatcher.GetObjectList(DEV), nullptr);
}
