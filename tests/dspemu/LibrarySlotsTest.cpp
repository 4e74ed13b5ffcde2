// The emulated device's numbered preset and speaker libraries, driven over
// loopback as the program drives them: load and store commands, the answers
// to the store commands, and the values a load sends back.

#include "EmuClient.h"
#include "TestWait.h"
#include "dspemu/Emulator.h"
#include "dspemu/LibrarySlots.h"
#include "dspemu/ObjectListSource.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <chrono>
#include <map>

using namespace dspemu;

namespace {

constexpr std::uint32_t kDspProc = 0x100, kSpkLib = 0x400;
constexpr int kPresets = 3, kSpeakers = 2; // preset slots 0-3, speaker slots 4-5

void Add(ObjectList& l, int cls, int obj, int value, std::uint8_t flags, std::uint32_t marks = 0, int ch = 0,
         int incSid = 0)
{
    auto o = std::make_unique<ObjectT<int>>(std::uint16_t(cls), std::uint16_t(obj));
    o->flags = flags;
    o->SetFlagWord(o->GetFlagWord() | marks | (std::uint32_t(ch) << 24));
    o->SetIncSid(std::int8_t(incSid));
    o->data = {value};
    const std::uint32_t key = o->GetKey();
    l.AddObject(key, std::move(o));
}

// A device with two preset parameters, a setting, a DSP setting, a speaker
// parameter on four outputs and the library commands.
std::unique_ptr<ObjectList> DeviceList()
{
    constexpr std::uint8_t RW = OF_READABLE | OF_WRITEABLE;
    auto l = std::make_unique<ObjectList>();
    Add(*l, 20, 1, 1, RW | OF_PRESET);
    Add(*l, 20, 2, 2, RW | OF_PRESET);
    Add(*l, 20, 3, 3, RW | OF_PRESET | OF_VIRTUAL); // the program's only
    Add(*l, 7, 1, 4, RW | OF_SYSPARAM);
    Add(*l, 7, 2, 5, RW | OF_SYSPARAM, kDspProc);
    for (int c = 0; c < 4; c++)
        Add(*l, 30, 1 + c, 100 + c, RW, kSpkLib, c, 1);
    Add(*l, 5, 4, kPresets, OF_READABLE);
    Add(*l, 5, 5, kSpeakers, OF_READABLE);
    for (int obj : {10, 11, 12, 13, 14, 15, 16, 17})
        Add(*l, 5, obj, 0, RW);
    for (int obj : {100, 101, 102, 103})
        Add(*l, 1, obj, 0, RW);
    return l;
}

std::vector<std::uint8_t> SlotInt(std::int32_t v)
{
    std::vector<std::uint8_t> b(4);
    ASPPutU32(b.data(), std::uint32_t(v));
    return b;
}

struct Request {
    ASPFrameWriter w;
    Request& Write(int cls, int obj, std::int32_t v)
    {
        w.AddInts(ASP_HEAD_WRITE_INTS, cls, obj, {v});
        return *this;
    }
    Request& Read(int cls, int obj)
    {
        w.Add(ASP_HEAD_READ, cls, obj);
        return *this;
    }
    std::vector<std::uint8_t> Frame() { return w.Finish(); }
};

struct LibrarySlotsTest : ::testing::Test {
    Emulator emu;
    EmuDevice* dev = nullptr;
    std::unique_ptr<EmuClient> client;

    void SetUp() override
    {
        dev = emu.AddDevice();
        ASSERT_NE(dev, nullptr) << emu.Error();
        auto list = DeviceList();
        dev->Objects().Clear();
        dev->Objects().Load(ObjectDefsFromList(*list));
        dev->EnableLibrary(LibraryLayoutFromList(*list));
        ASSERT_TRUE(emu.Start());
        client = std::make_unique<EmuClient>(dev->Port());
        ASSERT_TRUE(client->Connected());
    }

    // Sends one frame ending in a fence read and returns every entry up to the
    // fence's answer.
    std::vector<EmuEntry> Exchange(Request r)
    {
        client->Send(r.Read(0, 1000).Frame());
        std::vector<EmuEntry> got;
        const bool answered = WaitUntil([&] {
            for (auto& e : client->ReadEntries(1, 200))
                got.push_back(e);
            return !got.empty() && got.back().cls == 0 && got.back().obj == 1000;
        });
        if (!answered)
            ADD_FAILURE() << "no fence answer";
        return got;
    }
    int Live(int cls, int obj)
    {
        auto v = dev->Objects().GetInts(cls, obj);
        return v.empty() ? -999 : v[0];
    }
    static std::vector<EmuEntry> Of(const std::vector<EmuEntry>& all, int head)
    {
        std::vector<EmuEntry> out;
        for (const auto& e : all)
            if (e.head == head)
                out.push_back(e);
        return out;
    }
};

TEST(LibraryLayout, FlagWordsChooseWhatEachLibraryKeeps)
{
    auto list = DeviceList();
    const LibraryLayout l = LibraryLayoutFromList(*list);
    EXPECT_EQ(l.setting, (std::vector<ObjectRef>{{7, 1}}));               // the DSP setting stays out
    EXPECT_EQ(l.preset, (std::vector<ObjectRef>{{20, 1}, {20, 2}}));      // the virtual one stays out
    EXPECT_EQ(l.speaker, (std::vector<ObjectRef>{{30, 1}}));              // output 0's objects
    EXPECT_EQ(l.speakerStep, (std::vector<ObjectRef>{{0, 1}}));
    EXPECT_EQ(l.outputs, 4);
}

TEST_F(LibrarySlotsTest, StoredPresetsComeBackWhenLoadedAndTheLoadSendsTheirValues)
{
    // Two presets stored with different values, then the working values changed.
    for (auto [slot, value] : {std::pair{1, 11}, std::pair{2, 22}}) {
        auto got = Exchange(std::move(Request().Write(20, 1, value).Write(5, 12, slot)));
        ASSERT_EQ(Of(got, ASP_CMD_ACK | ASP_TYPE_INT).size(), 1u);
    }
    Exchange(std::move(Request().Write(20, 1, 99)));

    for (auto [slot, value] : {std::pair{1, 11}, std::pair{2, 22}}) {
        SCOPED_TRACE(slot);
        auto got = Exchange(std::move(Request().Write(5, 10, slot).Write(1, 101, 1)));
        EXPECT_EQ(Live(20, 1), value);
        EXPECT_EQ(Live(5, 11), slot); // the active preset
        // The load's answer carries the preset objects, before the fence's answer.
        const auto values = Of(got, ASP_CMD_VALUE | ASP_TYPE_INT);
        ASSERT_EQ(values.size(), 2u);
        EXPECT_EQ(values[0], (EmuEntry{ASP_CMD_VALUE | ASP_TYPE_INT, 20, 1, SlotInt(value)}));
        EXPECT_EQ(values[1].obj, 2);
    }
    // A slot never stored holds what the device held when it was made.
    Exchange(std::move(Request().Write(5, 10, 3)));
    EXPECT_EQ(Live(20, 1), 1);
    // Slot 0 keeps the device setting, not the preset objects.
    Exchange(std::move(Request().Write(7, 1, 44).Write(5, 12, 0)));
    EXPECT_EQ(dev->Library()->SlotValue(0, 7, 1)->Count(), 1);
    EXPECT_FALSE(dev->Library()->SlotValue(0, 20, 1).has_value());
    EXPECT_FALSE(dev->Library()->SlotValue(1, 7, 1).has_value());
}

TEST_F(LibrarySlotsTest, StoreCommandsNamingSlotsTheDeviceLacksAreRefused)
{
    struct Case {
        int obj, slot;
        bool stored;
    };
    const Case cases[] = {{12, -1, false}, {12, 0, true},  {12, kPresets, true},     {12, kPresets + 1, false},
                          {13, kPresets, false}, {13, kPresets + 1, true}, {13, kPresets + kSpeakers, true},
                          {13, kPresets + kSpeakers + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.obj) + "/" + std::to_string(c.slot));
        auto got = Exchange(std::move(Request().Write(5, c.obj, c.slot)));
        ASSERT_EQ(got.size(), 2u);
        if (c.stored)
            EXPECT_EQ(got[0], (EmuEntry{ASP_CMD_ACK | ASP_TYPE_INT, 5, c.obj, {}}));
        else
            EXPECT_EQ(got[0], (EmuEntry{ASP_CMD_ERROR | ASP_TYPE_INT, 5, c.obj, SlotInt(ERR_NO_SLOT)}));
    }
}

TEST_F(LibrarySlotsTest, SlotCountsAClientWritesAreTakenWithinTheirBound)
{
    // Counts at the ends of the int range: no slot arithmetic may overflow,
    // and no client can make the device keep millions of slots.
    constexpr int kMax = LibrarySlots::MAX_SLOTS;
    struct Case {
        int presets, speakers, obj, slot;
        bool stored;
    };
    const Case cases[] = {
        {2147483647, 2147483647, 13, 2147483647, false}, {2147483647, 2147483647, 13, kMax + 1, true},
        {2147483647, 2147483647, 12, kMax + 1, false},   {2147483647, 2147483647, 12, kMax, true},
        {-2147483647 - 1, 5, 13, 1, true},                {-2147483647 - 1, 5, 12, 1, false},
        {3, -2147483647 - 1, 13, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.presets) + "/" + std::to_string(c.speakers) + " slot " + std::to_string(c.slot));
        auto got = Exchange(std::move(Request()
                                          .Write(5, LibrarySlots::PRESET_COUNT, c.presets)
                                          .Write(5, LibrarySlots::SPEAKER_COUNT, c.speakers)
                                          .Write(5, c.obj, c.slot)));
        std::vector<EmuEntry> answers;
        for (const auto& e : got)
            if (e.cls == 5 && e.obj == c.obj)
                answers.push_back(e);
        ASSERT_EQ(answers.size(), 1u);
        if (c.stored)
            EXPECT_EQ(answers[0], (EmuEntry{ASP_CMD_ACK | ASP_TYPE_INT, 5, c.obj, {}}));
        else
            EXPECT_EQ(answers[0], (EmuEntry{ASP_CMD_ERROR | ASP_TYPE_INT, 5, c.obj, SlotInt(ERR_NO_SLOT)}));
    }
}

TEST_F(LibrarySlotsTest, SpeakerSlotsHoldOutputZerosSpeakerAndLoadOntoAnyOutput)
{
    Exchange(std::move(Request().Write(30, 1, 77).Write(5, 13, kPresets + 2)));
    Exchange(std::move(Request().Write(30, 1, 55)));
    // Output 2 gets the stored speaker, output 0 keeps its own.
    auto got = Exchange(std::move(Request().Write(5, 16, kPresets + 2).Write(1, 103, 1)));
    EXPECT_EQ(Live(30, 3), 77);
    EXPECT_EQ(Live(30, 1), 55);
    // The speaker reload sends the speaker objects of every output.
    std::map<int, int> sent;
    for (const auto& e : Of(got, ASP_CMD_VALUE | ASP_TYPE_INT))
        if (e.cls == 30)
            sent[e.obj] = e.Int();
    EXPECT_EQ(sent, (std::map<int, int>{{1, 55}, {2, 101}, {3, 77}, {4, 103}}));
    // A speaker number outside the speaker slots loads nothing.
    Exchange(std::move(Request().Write(5, 14, 1)));
    EXPECT_EQ(Live(30, 1), 55);
}

TEST_F(LibrarySlotsTest, StoreAnswersAsConfiguredAndInOrder)
{
    // Refused: an error with the configured code, the slot unchanged.
    dev->SetStoreAnswer(StoreAnswer::Error, -9014001);
    auto got = Exchange(std::move(Request().Write(20, 1, 31).Write(5, 12, 1)));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (EmuEntry{ASP_CMD_ERROR | ASP_TYPE_INT, 5, 12, SlotInt(-9014001)}));
    EXPECT_EQ(dev->Library()->SlotValue(1, 20, 1)->bytes, SlotInt(1));

    // Silent: no answer to the store, but the fence is still answered.
    dev->SetStoreAnswer(StoreAnswer::Silence);
    got = Exchange(std::move(Request().Write(5, 12, 1)));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].obj, 1000);

    // Delayed: the acknowledgement leaves late, and what was asked after it
    // waits behind it.
    constexpr int kDelay = 300;
    dev->SetStoreAnswer(StoreAnswer::Ack, ERR_STORE, kDelay);
    const auto start = std::chrono::steady_clock::now();
    client->Send(Request().Write(5, 12, 2).Frame());
    client->Send(Request().Read(0, 1000).Frame());
    got = client->ReadEntries(2, kTestWait);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].head, ASP_CMD_ACK | ASP_TYPE_INT);
    EXPECT_EQ(got[1].obj, 1000);
    EXPECT_GE(took, std::chrono::milliseconds(kDelay));
}

// Only the k-th store is refused (or dropped); those before and after it are
// stored and acknowledged, and a new plain answer ends the counting.
TEST_F(LibrarySlotsTest, OnlyTheKthStoreGetsTheChosenAnswer)
{
    struct Case {
        StoreAnswer answer;
        bool answered;
    };
    for (const Case c : {Case{StoreAnswer::Error, true}, Case{StoreAnswer::Silence, false}}) {
        SCOPED_TRACE(c.answered ? "error" : "silence");
        dev->SetStoreAnswerAt(3, c.answer, -9014001);
        for (int k = 1; k <= 5; ++k) {
            // Five stores over the three preset slots; the third store names slot 3.
            const int slot = 1 + (k - 1) % kPresets;
            auto got = Exchange(std::move(Request().Write(20, 1, 40 + k).Write(5, 12, slot)));
            const auto acks = Of(got, ASP_CMD_ACK | ASP_TYPE_INT);
            // The fence read is answered with an error entry too: only the store's count.
            std::vector<EmuEntry> errors;
            for (const auto& e : Of(got, ASP_CMD_ERROR | ASP_TYPE_INT))
                if (e.cls == 5)
                    errors.push_back(e);
            if (k != 3) {
                EXPECT_EQ(acks.size(), 1u) << k;
                EXPECT_TRUE(errors.empty()) << k;
                EXPECT_EQ(dev->Library()->SlotValue(slot, 20, 1)->bytes, SlotInt(40 + k)) << k;
            } else {
                EXPECT_TRUE(acks.empty());
                ASSERT_EQ(errors.size(), c.answered ? 1u : 0u);
                if (c.answered) {
                    EXPECT_EQ(errors[0], (EmuEntry{ASP_CMD_ERROR | ASP_TYPE_INT, 5, 12, SlotInt(-9014001)}));
                    EXPECT_NE(dev->Library()->SlotValue(3, 20, 1)->bytes, SlotInt(43)) << "a refused store keeps the slot";
                }
            }
        }
        EXPECT_EQ(dev->StoreCount(), 5);
    }
    // Every store alike again.
    dev->SetStoreAnswer(StoreAnswer::Ack);
    for (int slot = 1; slot <= kPresets; ++slot)
        EXPECT_EQ(Of(Exchange(std::move(Request().Write(5, 12, slot))), ASP_CMD_ACK | ASP_TYPE_INT).size(), 1u);
    dev->SetStoreAnswer(StoreAnswer::Error);
    for (int slot = 1; slot <= kPresets; ++slot) {
        const auto got = Exchange(std::move(Request().Write(5, 12, slot)));
        EXPECT_EQ(std::count_if(got.begin(), got.end(),
                                [](const EmuEntry& e) { return e.head == (ASP_CMD_ERROR | ASP_TYPE_INT) && e.cls == 5; }),
                  1);
    }
}

TEST_F(LibrarySlotsTest, LoadEverythingSendsEveryObject)
{
    auto got = Exchange(std::move(Request().Write(1, 100, 1)));
    std::size_t values = 0;
    for (const auto& e : got)
        values += (e.head & 7) == ASP_CMD_VALUE;
    EXPECT_EQ(values, dev->Objects().Size());
}

} // namespace

// A device that keeps a slot table with its presets: a store marks the slot,
// makes it the active preset and is sent to every connection.
TEST_F(LibrarySlotsTest, AStoreMarksTheSlotTableAndReachesEveryConnection)
{
    dev->Objects().Define({5, LibrarySlots::SLOT_TABLE, 0x08, kPresets + 1, {}});
    EmuClient other(dev->Port());
    ASSERT_TRUE(other.Connected());
    ASSERT_TRUE(dev->WaitForConnections(2, TestWaitInt(kTestWait)));
    EXPECT_FALSE(dev->Library()->IsSlotUsed(2));
    // Everything up to the store's value sent after it, on both connections.
    auto storeAndHear = [&](int slot) {
        client->Send(Request().Write(5, 12, slot).Frame());
        bool acked = false;
        bool heard[2] = {false, false};
        WaitUntil([&] {
            EmuClient* clients[2] = {client.get(), &other};
            for (int c = 0; c < 2; ++c)
                for (auto& e : clients[c]->ReadEntries(1, 50)) {
                    acked = acked || (c == 0 && e.head == (ASP_CMD_ACK | ASP_TYPE_INT));
                    heard[c] = heard[c] || (e.head == (ASP_CMD_VALUE | ASP_TYPE_INT) && e.cls == 5 && e.obj == 12 &&
                                            e.Int() == slot);
                }
            return acked && heard[0] && heard[1];
        });
        EXPECT_TRUE(acked) << slot;
        EXPECT_TRUE(heard[0]) << slot;
        EXPECT_TRUE(heard[1]) << "the other program hears the store without asking";
    };
    storeAndHear(2);
    EXPECT_TRUE(dev->Library()->IsSlotUsed(2));
    EXPECT_FALSE(dev->Library()->IsSlotUsed(1));
    EXPECT_EQ(Live(5, 11), 2);
    // A slot the table cannot hold is stored but not marked.
    dev->Objects().SetInts(5, 4, {kPresets + 5});
    storeAndHear(kPresets + 3);
    EXPECT_FALSE(dev->Library()->IsSlotUsed(kPresets + 3));
    EXPECT_EQ(Live(5, 11), kPresets + 3);
}
