// What the module handlers write to the device for a change of the model
// (write filter, input links, mode words), what they make of received values,
// and their merge, system element, names and smaller operations.

#include "VornFixture.h"

#include "foundation/SharedRoutines.h"
#include "model/DispatchFlags.h"
#include "model/InternalObjects.h"

#include <thread>

namespace {

constexpr int DEV = 31;

struct Change {
    int cls, obj, value;
    uint32_t flags;
};

} // namespace

class VornFilterTest : public VornTest {
protected:
    // Writes the device got for one change, as "W cls/obj=value".
    std::vector<std::string> WritesFor(int devId, const Change& c)
    {
        Link(devId).ClearSent();
        const uint32_t key = K(c.cls, c.obj);
        dispatcher.SetValue<int>(static_cast<uint32_t>(devId), &key, std::vector<int>{c.value}, c.flags, nullptr);
        return Sent(Link(devId));
    }
    // Values delivered as the device sends them, on the link's thread.
    void Receive(int devId, int cls, int obj, std::vector<int> values)
    {
        Link(devId).PushInts(cls, obj, std::move(values));
        Settle(devId);
    }
    void SetModel(int devId, int cls, int obj, std::vector<int> values)
    {
        ObjectList* list = dispatcher.GetObjectList(static_cast<uint32_t>(devId));
        auto g = dispatcher.Lock();
        if (auto* o = list->FindT<int>(K(cls, obj)))
            o->data = std::move(values);
    }
    // Writes of objects that a reset names (the limiters' computed objects, sid 9 mod 10, left out).
    static size_t Resets(const std::vector<std::string>& sent)
    {
        size_t n = 0;
        for (const std::string& w : sent)
            if (w.rfind("W 28/", 0) != 0 || w.back() != '9')
                ++n;
        return n;
    }
    int MaxOf(int devId, int cls, int obj)
    {
        auto o = dispatcher.CopyObject(static_cast<uint32_t>(devId), K(cls, obj));
        auto* t = dynamic_cast<ObjectT<int>*>(o.get());
        return t ? t->max() : INT_MIN;
    }
};

// --- write filter --------------------------------------------------------------------

TEST_F(VornFilterTest, WriteFilterSendsTheUsersChangesOnly)
{
    Add(DEV, 112);
    struct Case {
        Change change;
        std::vector<std::string> writes;
    };
    const Case cases[] = {
        {{26, 10, -30, 0}, {"W 26/10=-30"}},
        {{26, 10, -31, DF_STORE_ONLY}, {}},               // received or derived: never sent back
        {{26, 10, -32, DF_RECEIVED | DF_STORE_ONLY}, {}}, // received
        {{20, 10, 5, 0}, {}},                             // class 20 is never written
        {{22, 10, 1, 0}, {}},                             // class 22 below 14 is not
        {{22, 14, 1, 0}, {"W 22/14=1"}},
        {{24, 11, 100, 0}, {}},
        {{24, 15, 100, 0}, {"W 24/15=100"}},
        {{62001, 10, 7, 0}, {"W 7/10=7"}}, // the group object goes to (7, 10)
        {{61003, 10, 0, 0}, {}},           // internal objects never reach the device
        {{InternalObject::CLASS, InternalObject::ONLINE, 1, DF_STORE_ONLY}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.change.cls) + "/" + std::to_string(c.change.obj) + " flags " +
                     std::to_string(c.change.flags));
        EXPECT_EQ(WritesFor(DEV, c.change), c.writes);
    }
}

TEST_F(VornFilterTest, ModeWordsAreUnpackedIntoFieldsAndPackedBackFromThem)
{
    Add(DEV, 112);
    // Received words are unpacked (and not written back).
    Receive(DEV, 7, 70, {0x44332211});
    Receive(DEV, 7, 72, {(5 << 0) | (6 << 6) | (7 << 12) | (8 << 18) | (63 << 24)});
    const int bytes[] = {0x11, 0x22, 0x33, 0x44};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(IntOf(DEV, 61008, 14 + i), bytes[i]) << i;
    const int fields[] = {5, 6, 7, 8, 63};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(IntOf(DEV, 61008, 22 + i), fields[i]) << i;
    EXPECT_TRUE(Link(DEV).Writes().empty());

    // A field changed on the screen replaces its byte (or 6 bits) of the word, which goes to the device.
    EXPECT_EQ(WritesFor(DEV, {61008, 16, 0x1AA, 0}), std::vector<std::string>{"W 7/70=" + std::to_string(0x44AA2211)});
    EXPECT_EQ(IntOf(DEV, 7, 70), 0x44AA2211);
    EXPECT_EQ(WritesFor(DEV, {61008, 23, 65, 0}),
              std::vector<std::string>{"W 7/72=" + std::to_string(5 | (1 << 6) | (7 << 12) | (8 << 18) | (63 << 24))});
    EXPECT_EQ(WritesFor(DEV, {61008, 50, 1, 0}), std::vector<std::string>{}) << "other fields change nothing";

    // Copy on one device, paste on another of the class: the four words go over and out.
    CVorn24DeviceHandler& other = Add(DEV + 1, 126);
    (void)other;
    SetModel(DEV, 7, 71, {0x01020304});
    SetModel(DEV, 7, 73, {99});
    WritesFor(DEV, {61008, 101, 1, 0});
    const auto pasted = WritesFor(DEV + 1, {61008, 102, 1, 0});
    EXPECT_EQ(pasted, (std::vector<std::string>{"W 7/70=" + std::to_string(0x44AA2211),
                                                "W 7/71=" + std::to_string(0x01020304), "W 7/72=" +
                                                std::to_string(5 | (1 << 6) | (7 << 12) | (8 << 18) | (63 << 24)),
                                                "W 7/73=99"}));
    EXPECT_EQ(IntOf(DEV + 1, 61008, 18), 4) << "the pasted words are unpacked too";

    // The four-input modules keep a clipboard of their own.
    Add(DEV + 2, 120);
    Add(DEV + 3, 121);
    SetModel(DEV + 2, 7, 73, {1234});
    WritesFor(DEV + 2, {61008, 101, 1, 0});
    EXPECT_EQ(WritesFor(DEV + 3, {61008, 102, 1, 0}).back(), "W 7/73=1234");
    EXPECT_EQ(WritesFor(DEV + 1, {61008, 102, 1, 0}).back(), "W 7/73=99");

    // Reset puts the words back to their defaults and sends them.
    const auto reset = WritesFor(DEV, {61008, 100, 1, 0});
    EXPECT_EQ(reset.size(), 4u);
    EXPECT_EQ(IntOf(DEV, 7, 70), 0);
}

TEST_F(VornFilterTest, TheInputLinkMirrorsTheUsersChangesToThePartnerInput)
{
    Add(DEV, 112);
    UserSets(DEV, 61003, 10, 1);
    struct Case {
        Change change;
        std::vector<std::string> writes;
        int partnerCls;
    };
    const Case cases[] = {
        {{51, 15, 7, 0}, {"W 51/15=7", "W 50/15=7"}, 50},
        {{50, 29, 3, 0}, {"W 50/29=3", "W 51/29=3"}, 51},
        {{51, 30, 4, 0}, {"W 51/30=4"}, -1}, // outside the linked EQ objects
        {{101, 20, 1, 0}, {"W 101/20=1", "W 100/20=1"}, 100},
        {{100, 30, 250, 0}, {"W 100/30=250", "W 101/30=250"}, 101},
        {{100, 31, 1, 0}, {"W 100/31=1"}, -1},
        {{51, 16, 2, DF_STORE_ONLY}, {}, -1}, // a handler's change is not mirrored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.change.cls) + "/" + std::to_string(c.change.obj));
        EXPECT_EQ(WritesFor(DEV, c.change), c.writes);
        if (c.partnerCls > 0) {
            EXPECT_EQ(IntOf(DEV, c.partnerCls, c.change.obj), c.change.value);
        }
    }
    LogCapture log;
    EXPECT_EQ(WritesFor(DEV, {51, 17, 9, 0x400}), std::vector<std::string>{"W 51/17=9"});
    EXPECT_TRUE(log.Has("CVorn24DeviceHandler::DeviceObjectCallback: ERROR not from device"));

    // Link off: nothing is mirrored.
    UserSets(DEV, 61003, 10, 0);
    EXPECT_EQ(WritesFor(DEV, {51, 15, 8, 0}), std::vector<std::string>{"W 51/15=8"});
}

TEST_F(VornFilterTest, FourInputModulesLinkInputs3And4OnTheirOwnSwitch)
{
    Add(DEV, 120);
    struct Case {
        int link1, link2;
        Change change;
        std::vector<std::string> writes;
    };
    const Case cases[] = {
        {0, 1, {53, 12, 5, 0}, {"W 53/12=5", "W 52/12=5"}},
        {0, 1, {51, 12, 5, 0}, {"W 51/12=5"}},
        {1, 0, {53, 12, 6, 0}, {"W 53/12=6"}},
        {1, 1, {100, 30, 40, 0}, {"W 100/30=40", "W 101/30=40"}},
        {1, 1, {103, 10, -60, 0}, {"W 103/10=-60", "W 102/10=-60"}},
        {1, 1, {52, 20, 3, 0}, {"W 52/20=3", "W 53/20=3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.link1) + std::to_string(c.link2) + " " + std::to_string(c.change.cls) + "/" +
                     std::to_string(c.change.obj));
        UserSets(DEV, 61003, 10, c.link1);
        UserSets(DEV, 61003, 11, c.link2);
        EXPECT_EQ(WritesFor(DEV, c.change), c.writes);
    }
    LogCapture log;
    UserSets(DEV, 61003, 10, 1);
    WritesFor(DEV, {52, 12, 1, 0x400});
    EXPECT_TRUE(log.Has("CVorn24DeviceHandler::DeviceObjectCallback: ERROR not from device"));
    UserSets(DEV, 61003, 10, 0);
    WritesFor(DEV, {52, 12, 1, 0x400});
    EXPECT_TRUE(log.Has("VORN3DeviceHandler::DeviceObjectCallback: ERROR not from device"));
}

// --- receive rules ----------------------------------------------------------------------

TEST_F(VornFilterTest, ModuleBlocksAreStoredByTheirValueCount)
{
    struct Case {
        int type;
        int obj;
        std::vector<int> values;
        std::vector<std::pair<int, int>> stored; // (61004, sid) = value
    };
    const Case cases[] = {
        {112, 101, {-20, 0, 5, 10}, {{0, 100}, {1, 0}, {100, -25}, {101, -50}}},
        {112, 100, {1, 2, 3, 4, 5, 6, 7}, {{0, 1}, {1, 2}, {100, 3}, {101, 4}, {102, 5}, {103, 6}}},
        {112, 100, {1, 2, 3, 4, 5}, {}},
        {112, 100, {1, 2}, {}},
        {120, 100, {1, 2, 3, 4, 5, 6, 7, 8}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {100, 5}, {101, 6}, {102, 7}, {103, 8}}},
        {120, 100, {1, 2, 3, 4, 5, 6, 7}, {{0, 1}, {1, 2}, {100, 3}, {101, 4}, {102, 5}, {103, 6}}},
        {120, 101, {1, 2, 3, 4}, {{0, -5}, {1, -10}, {100, -15}, {101, -20}}},
        {120, 100, {1, 2, 3, 4, 5}, {}},
    };
    int id = DEV;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " (48, " + std::to_string(c.obj) + ") x" +
                     std::to_string(c.values.size()));
        Add(++id, c.type);
        const std::vector<int> sids = c.type >= 120 ? std::vector<int>{0, 1, 2, 3, 100, 101, 102, 103}
                                                    : std::vector<int>{0, 1, 100, 101, 102, 103};
        for (int s : sids)
            SetModel(id, 61004, s, {777});
        const int block = IntOf(id, 48, c.obj);
        Receive(id, 48, c.obj, c.values);
        std::map<int, int> want;
        for (auto [s, v] : c.stored)
            want[s] = v;
        for (int s : sids)
            EXPECT_EQ(IntOf(id, 61004, s), want.count(s) ? want[s] : 777) << s;
        EXPECT_EQ(IntOf(id, 48, c.obj), block) << "the block itself is not stored";
    }
}

TEST_F(VornFilterTest, ReceivedValuesBecomeTheInternalObjectsAndAreNeverSentBack)
{
    CVorn24DeviceHandler& h = Add(DEV, 114);
    // Status bits.
    Receive(DEV, 48, 102, {0xA5});
    const int low[] = {1, 0, 1, 0}, high[] = {0, 1, 0, 1};
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(IntOf(DEV, 61004, 300 + b), low[b]);
        EXPECT_EQ(IntOf(DEV, 61004, 200 + b), high[b]);
    }
    Receive(DEV, 48, 103, {(1 << 0) | (1 << 5) | (1 << 7) | (1 << 13) | (1 << 19)});
    EXPECT_EQ(IntOf(DEV, 60007, 10), 1);
    EXPECT_EQ(IntOf(DEV, 60007, 21), 1);
    EXPECT_EQ(IntOf(DEV, 61005, 11), 0);
    EXPECT_EQ(IntOf(DEV, 61005, 103), 1);
    EXPECT_EQ(IntOf(DEV, 61005, 201), 1);
    EXPECT_EQ(IntOf(DEV, 61005, 303), 1);

    // Output sums arrive as one int and are kept as four bytes, lowest first.
    Receive(DEV, 34, 10, {0x04030201});
    std::vector<char> sum;
    dispatcher.GetValues<char>(DEV, K(34, 10), sum);
    EXPECT_EQ(sum, (std::vector<char>{1, 2, 3, 4}));

    // Names arrive as ints, four characters each.
    Receive(DEV, 9, 12, StringToInts4B("Club Night"));
    EXPECT_EQ(TextOf(DEV, 9, 12), "Club Night");

    // Speaker reports of the outputs are the channel's speaker objects.
    Receive(DEV, 5, 101, {80});
    EXPECT_EQ(IntOf(DEV, 5, 15), 80);
    EXPECT_NE(IntOf(DEV, 5, 101), 80);

    // Delay maxima: the inputs' delay objects and the outputs' delays take the device's limits.
    Receive(DEV, 24, 1, {4800});
    EXPECT_EQ(MaxOf(DEV, 24, 10), 4800);
    EXPECT_EQ(MaxOf(DEV, 24, 11), 4800);
    EXPECT_EQ(MaxOf(DEV, 100, 30), 4800);
    EXPECT_EQ(MaxOf(DEV, 101, 30), 4800);
    Receive(DEV, 24, 2, {9600});
    EXPECT_EQ(MaxOf(DEV, 24, 17), 9600);

    // The level copy, and the active preset that also becomes the internal PRESET object.
    Receive(DEV, 8, 10, {-12});
    EXPECT_EQ(IntOf(DEV, 60007, 26), -12);
    Receive(DEV, 5, 11, {3});
    EXPECT_EQ(IntOf(DEV, InternalObject::CLASS, InternalObject::PRESET), 3);
    EXPECT_EQ(h.GetActivePresetNumber(), 3);

    // Speaker test: four channels; a channel not active shows state 0 whatever it reports.
    auto word = [](int active, int state, int res) { return (active << 28) | (state << 24) | res; };
    Receive(DEV, 21, 39, {word(1, 2, 640), word(0, 5, 700), word(3, 1, 0), word(0, 0, 12)});
    const int states[] = {2, 0, 1, 0}, res[] = {640, 700, 0, 12};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(IntOf(DEV, 60006, 100 + c), states[c]) << c;
        EXPECT_EQ(IntOf(DEV, 60006, 200 + c), res[c]) << c;
    }
    // A report of another size changes nothing.
    SetModel(DEV, 60006, 100, {9});
    ObjectT<int> three(21, 39);
    three.data = {word(1, 2, 640), word(1, 2, 640), word(1, 2, 640)};
    h.DeviceObjectCallback(DEV, three, DF_STORE_ONLY);
    EXPECT_EQ(IntOf(DEV, 60006, 100), 9);

    // Floats of the dynamic EQ block: elements 8 to 11 go to (90 + c, 8), cut toward zero.
    std::thread transport([&] {
        h.OnReadFloat(48, 104, {0, 0, 0, 0, 0, 0, 0, 0, 1.9f, -2.7f, 3.0f, 0.2f});
    });
    transport.join();
    const int dyn[] = {1, -2, 3, 0};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(IntOf(DEV, 90 + c, 8), dyn[c]);

    // Nothing of all this went back to the device.
    EXPECT_TRUE(Link(DEV).Writes().empty());
    // The controls see the received values at the next tick, on the GUI thread.
    EXPECT_GT(h.GetPendingKeyCount(), 0);
    h.PopulateLiveData();
    EXPECT_EQ(h.GetPendingKeyCount(), 0);
}

TEST_F(VornFilterTest, FourInputModulesKeepTheSpeakerReportUnderBothKeysAndAllInputMaxima)
{
    Add(DEV, 120);
    Receive(DEV, 5, 102, {9});
    EXPECT_EQ(IntOf(DEV, 5, 16), 9);
    EXPECT_EQ(IntOf(DEV, 5, 102), 9);
    Receive(DEV, 24, 1, {2400});
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(MaxOf(DEV, 24, 10 + k), 2400) << k;
        EXPECT_EQ(MaxOf(DEV, 100 + k, 30), 2400) << k;
    }
}

TEST_F(VornFilterTest, ErrorsAndAcknowledgementsAreCountedAndStoreAnswersReported)
{
    CVorn24DeviceHandler& h = Add(DEV, 112);
    LogCapture log;
    struct Case {
        int cls, obj;
        int errors;
        int storeStatus;
        int storeDetail;
    };
    const Case cases[] = {
        {18, 1, 0, -7, 0},     // standby errors are ignored
        {0, 0, 0, -7, 0},      // keep-alive answers too
        {0, 5, 1, -7, 0},
        {5, 12, 1, 1001, 3},   // a refused store is reported to the library transfers, with the device's code
        {26, 10, 1, -7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cls) + "/" + std::to_string(c.obj));
        h.SetStoreReply(-7, 0);
        const int before = h.errorCount.load();
        Link(DEV).PushError(c.cls, c.obj, 3);
        Settle(DEV);
        EXPECT_EQ(h.errorCount.load() - before, c.errors);
        EXPECT_EQ(h.GetStoreReply().first, c.storeStatus);
        EXPECT_EQ(h.GetStoreReply().second, c.storeDetail);
    }
    EXPECT_TRUE(log.Has("CVorn24DeviceHandler::OnError Obj(26,10) Errorcode=3"));
    std::thread t([&] { h.OnAck(5, 13); });
    t.join();
    EXPECT_EQ(h.GetStoreReply().first, 0);
    EXPECT_EQ(h.ackCount.load(), 1);
}

// --- presets, names, resets ---------------------------------------------------------------

TEST_F(VornFilterTest, PresetLoadsAndRenamesSendTheDeviceItsCommands)
{
    CVorn24DeviceHandler& h = Add(DEV, 112);
    h.presetSlot = 3;
    h.LoadPreset(0);
    EXPECT_EQ(Sent(Link(DEV)), (std::vector<std::string>{"W 5/10=3", "W 1/101=1", "R 0/1000", "R 5/11"}));

    Link(DEV).ClearSent();
    SetModel(DEV, InternalObject::CLASS, InternalObject::PRESET_CHOSEN, {3});
    h.SetLocalChars(K(InternalObject::CLASS, InternalObject::PRESET_NAME), StringToChars("Stage", 16), DF_STORE_ONLY,
                    true);
    h.Rename(0);
    const auto sent = Sent(Link(DEV), true);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].substr(0, 6), "W 9/12");
    EXPECT_EQ(sent[1], "W 5/12=3");
    EXPECT_EQ(sent[2], "W 5/12=0");
    EXPECT_EQ(TextOf(DEV, 9, 12), "Stage");
    EXPECT_EQ(TextOf(DEV, InternalObject::CLASS, InternalObject::PRESET_SHOWN), "Stage");

    // An empty name is refused with a message and nothing is sent.
    Link(DEV).ClearSent();
    h.SetLocalChars(K(InternalObject::CLASS, InternalObject::PRESET_NAME), std::vector<char>(16, 0), DF_STORE_ONLY,
                    true);
    h.Rename(0);
    EXPECT_TRUE(Sent(Link(DEV)).empty());
    EXPECT_EQ(ui.messages.back(), "no empty name allowed");

    // A received preset name becomes the active preset's name when it is the active preset's.
    Receive(DEV, 5, 11, {3});
    Receive(DEV, 9, 12, StringToInts4B("Matinee"));
    pump.RunPending();
    EXPECT_EQ(TextOf(DEV, InternalObject::CLASS, InternalObject::PRESET_SHOWN), "Matinee");
    Receive(DEV, 9, 13, StringToInts4B("Other"));
    EXPECT_EQ(TextOf(DEV, InternalObject::CLASS, InternalObject::PRESET_SHOWN), "Matinee");
    EXPECT_EQ(h.GetLibraryEntryLabel().at(3), "Matinee");
    EXPECT_EQ(h.GetLibraryEntryLabel().size(), 24u);
}

TEST_F(VornFilterTest, BlockResetsPutTheBlocksObjectsBackAndSendThem)
{
    CVorn24DeviceHandler& h = Add(DEV, 112);
    struct Case {
        int kind, channel, result;
        std::vector<std::string> firstWrites;
        size_t count;
    };
    const Case cases[] = {
        {4, 1, 0, {"W 61/11", "W 61/15", "W 61/10", "W 61/14"}, 4},
        {9, 2, 0, {"W 28/30", "W 28/32", "W 28/33", "W 28/110", "W 28/112", "W 28/113"}, 6},
        {10, 0, 0, {"W 80/10", "W 80/11", "W 80/12", "W 80/13", "W 80/14"}, 40},
        {11, 1, 0, {"W 51/10"}, 60},
        {0, 0, 0, {}, 0},
        {7, 0, -1, {}, 0},
        {12, 0, -1, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.channel));
        Link(DEV).ClearSent();
        EXPECT_EQ(h.ResetBlock(c.kind, c.channel), c.result);
        // Resets of limiter objects also send the limiter values computed from them.
        const auto sent = Sent(Link(DEV), false);
        EXPECT_EQ(Resets(sent), c.count);
        size_t at = 0;
        for (const std::string& w : sent)
            if (at < c.firstWrites.size() && w == c.firstWrites[at])
                ++at;
        EXPECT_EQ(at, c.firstWrites.size()) << "in this order";
    }
    // A whole output: its EQ, crossover, limiters and dynamic EQ, then the single objects.
    Link(DEV).ClearSent();
    h.ResetBlock(2, 3);
    const auto sent = Sent(Link(DEV), false);
    ASSERT_GE(sent.size(), 6u);
    EXPECT_EQ(sent.front(), "W 83/10");
    EXPECT_EQ(std::vector<std::string>(sent.end() - 5, sent.end()),
              (std::vector<std::string>{"W 26/40", "W 26/41", "W 22/17", "W 34/13", "W 6/13"}));
}

TEST_F(VornFilterTest, MuteAllModeRecordAndSpeakerExportMenu)
{
    struct Case {
        int type;
        int mutes;
    };
    int id = DEV;
    for (const Case& c : {Case{112, 2}, Case{121, 4}}) {
        SCOPED_TRACE(c.type);
        CVorn24DeviceHandler& h = Add(++id, c.type);
        h.SetMuteAll(true);
        std::vector<std::string> want;
        for (int i = 0; i < c.mutes; ++i)
            want.push_back("W 22/" + std::to_string(10 + i) + "=1");
        EXPECT_EQ(Sent(Link(id)), want);

        // A short mode record gives 0 for its missing values.
        ModeRecord r;
        SetModel(id, 7, 23, {4, 5});
        EXPECT_EQ(h.GetModeRecord(r), 0);
        EXPECT_EQ(std::vector<int>(r.values, r.values + 6), (std::vector<int>{4, 5, 0, 0, 0, 0}));
        EXPECT_EQ(r.devId, id);
        EXPECT_EQ(r.serial, 1000 + id);
        EXPECT_EQ(r.name, "Dev" + std::to_string(id));

        const auto menu = h.ShowSpeakerExportMenu();
        ASSERT_EQ(menu.size(), 4u);
        EXPECT_EQ(menu[3].text, "Export Speaker channel 4 to File");
    }
    // A device without a mode record.
    auto list = DeviceList(112);
    list->RemoveObject(K(7, 23));
    CVorn24DeviceHandler& h = Add(++id, 112, true, std::move(list));
    ModeRecord r;
    EXPECT_EQ(h.GetModeRecord(r), -1);
    EXPECT_EQ(std::vector<int>(r.values, r.values + 6), (std::vector<int>{0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(h.SetDeviceMode(3), 0);
    EXPECT_EQ(Sent(Link(id)).back(), "W 7/22=3");
}

// --- merge and system element ------------------------------------------------------------

class VornMergeTest : public VornFilterTest {
protected:
    static constexpr int VIRT = 41, REAL = 42;

    // A virtual device whose values differ from the defaults: the last preset,
    // a preset object, a system parameter and the mode words, which are
    // special system parameters (flag-word mark 0x200).
    void AddVirtual(int lastPreset)
    {
        auto list = DeviceList(112);
        ASSERT_TRUE(list->Find(K(7, 71))->GetFlagWord() & 0x200);
        ASSERT_FALSE(list->Find(K(8, 1))->GetFlagWord() & 0x200);
        Add(VIRT, 112, false, std::move(list));
        SetModel(VIRT, 8, 1, {150});
        SetModel(VIRT, InternalObject::CLASS, InternalObject::PRESET, {lastPreset});
        SetModel(VIRT, 5, 10, {lastPreset});
        SetModel(VIRT, 7, 70, {0x1234});
        SetModel(VIRT, 7, 71, {0x5678});
        SetModel(VIRT, 100, 30, {480}); // a preset object
        ObjectList* virt = dispatcher.GetObjectList(VIRT);
        auto g = dispatcher.Lock();
        virt->FindT<char>(K(9, 8))->data = StringToChars("FOH Left", 16);
    }
};

TEST_F(VornMergeTest, MergeWithALastPresetLoadsItAndThenWritesTheStoredSystemParametersAndPresetValues)
{
    AddVirtual(5);
    CVorn24DeviceHandler& h = Add(REAL, 112);
    EXPECT_EQ(h.MergeDevice(VIRT), 0);
    const auto sent = Sent(Link(REAL));
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 4),
              (std::vector<std::string>{"W 5/9=5", "W 5/9=5", "W 1/103=1", "R 0/1000"}));
    EXPECT_EQ(IntOf(REAL, 8, 1), 150);
    EXPECT_NE(IntOf(REAL, 7, 71), 0x5678) << "special parameters only with the manufacturer setting";
    EXPECT_EQ(IntOf(REAL, 5, 10), 5);
    EXPECT_EQ(IntOf(REAL, 100, 30), 480) << "the stored preset values follow the loaded preset";
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "W 100/30=480"), 1);
    EXPECT_EQ(TextOf(REAL, 9, 8), "FOH Left");
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "W 8/1=150"), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "W 7/70=" + std::to_string(0x1234)), 0);
    EXPECT_TRUE(h.GetFlags() & CDeviceHandler::FLAG_SYSTEM_MEMBER);
    // The real device takes the virtual one's place in the view before that one goes.
    EXPECT_EQ(host.deviceCalls,
              (std::vector<std::string>{"groups 41->42", "view 41->42", "group values 42", "select 42"}));
    pump.RunPending();
    EXPECT_EQ(host.deviceCalls.back(), "remove 41") << "the virtual device goes after the merge";
}

TEST_F(VornMergeTest, MergeWithoutAPresetCopiesPresetObjectsAndSpecialParametersWhenAllowed)
{
    host.mergeSpecial = true;
    AddVirtual(0);
    CVorn24DeviceHandler& h = Add(REAL, 112);
    EXPECT_EQ(h.MergeDevice(VIRT), 0);
    EXPECT_EQ(CountSent(Link(REAL), "ints", 5, 9), 0);
    EXPECT_EQ(IntOf(REAL, 100, 30), 480);
    EXPECT_EQ(IntOf(REAL, 8, 1), 150);
    EXPECT_EQ(IntOf(REAL, 7, 71), 0x5678);
}

TEST_F(VornMergeTest, MergeRefusesAVirtualTargetAndAMissingOrRealSource)
{
    AddVirtual(5);
    CVorn24DeviceHandler& real = Add(REAL, 112);
    CVorn24DeviceHandler& other = Add(REAL + 1, 112);
    CVorn24DeviceHandler& virt = *devices.at(VIRT).h;
    EXPECT_EQ(virt.MergeDevice(REAL), -1);
    EXPECT_EQ(real.MergeDevice(999), -1);
    EXPECT_EQ(real.MergeDevice(REAL + 1), -1);
    EXPECT_EQ(real.MergeDevice(REAL), -1);
    (void)other;
    EXPECT_TRUE(Link(REAL).Writes().empty());
    EXPECT_TRUE(host.deviceCalls.empty());
}

TEST_F(VornMergeTest, SystemElementCarriesTheGroupObjectsAndKeepsStoredDerivedValues)
{
    // Values a device holds that no template default gives: a group table
    // entry and a group slot (objects marked for grouping), and values that
    // the handler usually derives from others (the limiter threshold from its
    // level, the amplifier voltage from its type), stored as they were.
    struct Case {
        int cls, obj, value;
    } cases[] = {{16, 10, 0x77}, {100, 1, 0x77}, {101, 11, -40}, {28, 10, 33},
                 {28, 19, 250},  {8, 25, 900},   {8, 29, 11}};
    for (int type : {112, 120}) {
        // Fresh ids per type: a device added again under an id drops its list.
        const int from = type == 112 ? 60 : 70, to = from + 1, fresh = from + 2;
        for (int id : {from, to, fresh})
            Add(id, type, false);
        for (const Case& c : cases) {
            std::vector<int> v = IntsOf(from, c.cls, c.obj);
            ASSERT_FALSE(v.empty()) << type << " " << c.cls << "/" << c.obj;
            v[0] = c.value;
            SetModel(from, c.cls, c.obj, v);
        }
        const std::string text = devices.at(from).h->ExportSystem();
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(text.c_str()));
        ASSERT_EQ(devices.at(to).h->ParseSystemXML(doc.child("device")), 0);
        for (const Case& c : cases) {
            EXPECT_EQ(IntsOf(to, c.cls, c.obj), IntsOf(from, c.cls, c.obj)) << type << " " << c.cls << "/" << c.obj;
            EXPECT_NE(IntsOf(fresh, c.cls, c.obj), IntsOf(from, c.cls, c.obj))
                << "a default: " << c.cls << "/" << c.obj;
        }
        // Past the opening tag and the connection record, which name each device.
        auto pastOwnRecord = [](const std::string& s) {
            const auto conn = s.find("<conninfo");
            return conn == std::string::npos ? s.substr(s.find('>')) : s.substr(s.find("/>", conn) + 2);
        };
        const std::string back = devices.at(to).h->ExportSystem();
        EXPECT_EQ(pastOwnRecord(back), pastOwnRecord(text)) << type << ": read back to the same text";
    }
}

TEST_F(VornMergeTest, SystemElementRoundTripsTheSystemAndPresetValues)
{
    AddVirtual(7);
    CVorn24DeviceHandler& four = Add(50, 120, false);
    const std::string two = devices.at(VIRT).h->ExportSystem();
    EXPECT_NE(two.find("<slots/><head>"), std::string::npos);
    EXPECT_EQ(four.ExportSystem().find("<slots"), std::string::npos);
    EXPECT_EQ(two.find("<device type=\"112\" DeviceTypeName=\"Vorn24\" DeviceName=\"Dev41\">"), 0u);

    // Read back into a fresh virtual device of the type.
    CVorn24DeviceHandler& copy = Add(51, 112, false);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(two.c_str()));
    LogCapture log;
    EXPECT_EQ(copy.ParseSystemXML(doc.child("device")), 0);
    EXPECT_EQ(IntOf(51, 7, 70), 0x1234);
    EXPECT_EQ(IntOf(51, 100, 30), 480);
    EXPECT_EQ(IntOf(51, InternalObject::CLASS, InternalObject::PRESET), 7);
    EXPECT_TRUE(log.Has("CVorn24DeviceHandler::ParseSystemXMLskipping unknown tag 'slots'"));

    // An object list that breaks off after some objects changes none of them.
    CVorn24DeviceHandler& other = Add(52, 112, false);
    std::string broken = two;
    const size_t at = broken.rfind("dtype=\"");
    ASSERT_NE(at, std::string::npos);
    broken.insert(at + 7, "bogus");
    pugi::xml_document bad;
    ASSERT_TRUE(bad.load_string(broken.c_str()));
    const int before = IntOf(52, 7, 70);
    EXPECT_EQ(other.ParseSystemXML(bad.child("device")), -1);
    EXPECT_TRUE(log.Has("Could not parse device preset"));
    EXPECT_EQ(IntOf(52, 7, 70), before);
    EXPECT_NE(before, 0x1234);
}

TEST_F(VornFilterTest, ChannelNamesTakeTheDevicesCountsAndSetUpTheGroupSlots)
{
    struct Case {
        int type;
        int inputs;
    };
    int id = DEV;
    for (const Case& c : {Case{114, 2}, Case{121, 4}}) {
        SCOPED_TRACE(c.type);
        CVorn24DeviceHandler& h = Add(++id, c.type);
        SetModel(id, 5, 4, {12});
        SetModel(id, 5, 5, {30});
        SetModel(id, 100, 0, {7});
        SetModel(id, 7, 70, {5});
        h.RefreshChannelNames(0);
        EXPECT_EQ(h.GetPresetCount(), 12);
        EXPECT_EQ(h.GetSpeakerCount(), 30);
        EXPECT_EQ(h.GetInputDelayCount(), 7);
        EXPECT_EQ(h.GetLibrarySpeakerCount(), 72) << "the library keeps the constructor's count";
        EXPECT_EQ(IntOf(id, 7, 70), 5) << "only a full refresh resets the mode words";
        const CGroupAllocation& slots = h.GetGroupAllocation();
        ASSERT_EQ(slots.GetChannelCount(), c.inputs);
        EXPECT_EQ(slots.GetSlotCount(), 5);
        EXPECT_EQ(slots.Channel(c.inputs - 1).groupSlots.front().idKey, K(100 + c.inputs - 1, 1));
        EXPECT_EQ(slots.Channel(c.inputs - 1).bands.size(), 10u);
        EXPECT_EQ(h.GetGroupInfos().size(), 10u);

        Link(id).ClearSent();
        h.RefreshChannelNames(1);
        EXPECT_EQ(IntOf(id, 7, 70), 0);
        EXPECT_EQ(CountSent(Link(id), "ints", 7, 70), 1) << "the reset mode words go to the device";
        // A missing count leaves the member as it was.
        auto list = DeviceList(c.type);
        list->RemoveObject(K(5, 4));
        CVorn24DeviceHandler& bare = Add(id + 100, c.type, true, std::move(list));
        bare.RefreshChannelNames(0);
        EXPECT_EQ(bare.GetPresetCount(), 24);
    }
}

TEST_F(VornFilterTest, LibraryNamesAreStoredAndReloadedOnARealDeviceOnly)
{
    CVorn24DeviceHandler& h = Add(DEV, 114);
    EXPECT_EQ(h.WriteLibraryName(2, 30, "Sub 18"), 0);
    const auto sent = Sent(Link(DEV));
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].substr(0, 6), "W 9/39");
    EXPECT_EQ(std::vector<std::string>(sent.begin() + 1, sent.end()),
              (std::vector<std::string>{"W 5/12=0", "W 5/32=30", "W 1/100=1", "R 0/1000"}));
    EXPECT_EQ(TextOf(DEV, 9, 39), "Sub 18");
    EXPECT_EQ(h.GetLibraryEntryName().at(30), "Sub 18");
    EXPECT_EQ(h.GetLibraryEntryName().size(), 72u);

    CVorn24DeviceHandler& v = Add(DEV + 1, 114, false);
    EXPECT_EQ(v.WriteLibraryName(0, 25, "Top 12"), 0);
    EXPECT_TRUE(Sent(Link(DEV + 1)).empty());
    EXPECT_EQ(TextOf(DEV + 1, 9, 34), "Top 12");

    LogCapture log;
    h.ObjectCallback(-2);
    EXPECT_TRUE(log.Has("CVorn24DeviceHandler::ObjectCallback: Invalid Preset Nr: -2"));
    h.UpdatePresetName(30);
    EXPECT_EQ(h.presetSlot, 30);
    v.UpdatePresetName(0);
    EXPECT_EQ(TextOf(DEV + 1, InternalObject::CLASS, InternalObject::PRESET_NAME), "-------------");
}

namespace {

// A delay control: takes the device's limit, and notes on which thread.
class MaxControl : public CDispatchObject0, public HandlerMaxCtrl {
public:
    ~MaxControl() override { StopDispatch(); }
    void SetMax(int max) override
    {
        maxima.push_back(max);
        onGui = onGui && IsGuiThread();
    }
    std::vector<int> maxima;
    bool onGui = true;
};

// The preset table: notes its cells and on which thread they were set.
class PresetTable : public CDispatchObject0, public HandlerArrayCtrl {
public:
    ~PresetTable() override { StopDispatch(); }
    void SetCell(int row, int column, const std::string& text) override
    {
        cells.push_back(std::to_string(row) + "/" + std::to_string(column) + "=" + text);
        onGui = onGui && IsGuiThread();
    }
    void SetCellPair(int, int) override {}
    std::vector<std::string> cells;
    bool onGui = true;
};

} // namespace

TEST_F(VornFilterTest, AReceivedPresetNameReachesThePresetTableOnTheGuiThread)
{
    Add(DEV, 112);
    pump.RunPending();
    PresetTable table;
    table.SetDispatcher(&dispatcher);
    table.Subscribe(DEV, InternalObject::CLASS, InternalObject::PRESET_LIST);
    Receive(DEV, 9, 10, StringToInts4B("Warm Up"));
    pump.RunPending();
    EXPECT_EQ(table.cells, std::vector<std::string>{"0/1=Warm Up"});
    EXPECT_TRUE(table.onGui);
}

TEST_F(VornFilterTest, ReceivedLimitsReachTheControlsOnTheGuiThread)
{
    Add(DEV, 112);
    MaxControl delay;
    delay.SetDispatcher(&dispatcher);
    delay.Subscribe(DEV, 24, 10);
    Link(DEV).PushInts(24, 1, {3000});
    ASSERT_TRUE(Link(DEV).WaitIdle(5000));
    EXPECT_TRUE(delay.maxima.empty()) << "not on the transport thread";
    pump.RunPending();
    EXPECT_EQ(delay.maxima, std::vector<int>{3000});
    EXPECT_TRUE(delay.onGui);
}

TEST_F(VornFilterTest, TheDevicesNameIsTheTextBeforeItsPaddingAndBothInputsGroup)
{
    CVorn24DeviceHandler& h = Add(DEV, 112);
    // A received name block: the record's name is the text, not the 16 bytes with their zeros.
    Receive(DEV, 9, 8, StringToInts4B("Delay Tower"));
    pump.RunPending();
    EXPECT_EQ(h.GetInfo().UserName, "Delay Tower");
    EXPECT_EQ(h.GetInfo().UserName.size(), 11u);

    // Group objects of the second input reach the group sums although the
    // family's input count answers 0.
    h.RefreshChannelNames(0);
    LogCapture log;
    UserSets(DEV, 101, 11, -40);
    EXPECT_FALSE(log.Has("CDeviceHandler::DoGroup: ERROR channel"));
}
