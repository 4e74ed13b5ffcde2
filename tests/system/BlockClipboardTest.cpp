// Copy and paste of DSP blocks through the block clipboard, on a small
// hand-built copy table and two device models: what a copy gathers into
// blocks, what a paste writes where, the retarget rules, and that the
// clipboard never outlives the copier its blocks came through.

#include "foundation/Log.h"
#include "model/CDispatchBase.h"
#include "model/CDispatchObject.h"
#include "model/CDispatchObject0.h"
#include "model/ObjectKey.h"
#include "model/ObjectT.h"
#include "system/BlockClipboard.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <tuple>

namespace {

constexpr uint32_t SRC = 1, DST = 2;

uint32_t K(int id, int sid)
{
    return ObjectKey::Make(static_cast<uint16_t>(id), static_cast<uint16_t>(sid));
}

// Every value change of one device, in order.
struct Writes : CDispatchObject0, CDispatchObject<int>, CDispatchObject<float>, CDispatchObject<char> {
    Writes() : CDispatchObject<int>(this), CDispatchObject<float>(this), CDispatchObject<char>(this) {}
    ~Writes() override { StopDispatch(); }
    void OnDispatch(uint32_t, ObjectT<int>& o, uint32_t) override { keys.push_back(K(o.id, o.sid)); }
    void OnDispatch(uint32_t, ObjectT<float>& o, uint32_t) override { keys.push_back(K(o.id, o.sid)); }
    void OnDispatch(uint32_t, ObjectT<char>& o, uint32_t) override { keys.push_back(K(o.id, o.sid)); }
    std::vector<uint32_t> keys;
};

// Lines of the block log level.
struct BlockLog {
    explicit BlockLog(int level = LOG_DEBUG)
    {
        old = g_DebugLevel.load();
        g_DebugLevel = level;
        SetLogSink([this](std::string_view l) {
            std::lock_guard<std::mutex> g(lock);
            lines.emplace_back(l);
        });
    }
    ~BlockLog()
    {
        SetLogSink(nullptr);
        g_DebugLevel = old;
    }
    bool Has(const std::string& s) const
    {
        std::lock_guard<std::mutex> g(lock);
        return std::find(lines.begin(), lines.end(), s) != lines.end();
    }
    int old;
    mutable std::mutex lock;
    std::vector<std::string> lines;
};

// A device type with 2 inputs and 4 outputs:
//   input EQ: 15 bands of 4 objects at (50 + ch, 10 + 4b ..), object step 4 per band
//   output gain (26, 10 + 10ch), output crossover 2 filters at (60 + ch, 10 + 2b ..)
//   output limiters (28, 19/12/13/14 + 10ch) and (28, 99/92/93/94 + 10ch)
//   output compressor (70 + ch, 1..8), FIR (40 + ch, 100) with its name (9, 200 + ch)
//   48 V mask: one object (30, 1) for every input channel
OBJECT2 FixtureTable()
{
    OBJECT2 t;
    t.inputs = 2;
    t.outputs = 4;
    t.AddTable(E_IIR, 50, S_IN, {10, 11, 12, 13}, 0x04000001, 15, 0);
    t.AddPerChannel(E_GAIN, 26, 10, S_OUT, 0xA00, 0);
    t.AddTable(E_XOVER, 60, S_OUT, {10, 11}, 0x02000001, 2, 0);
    t.AddTable(E_RMSLIM, 28, S_OUT, {19, 12, 13, 14}, 0xA00, 1, 0);
    t.AddTable(E_PEAKLIM, 28, S_OUT, {99, 92, 93, 94}, 0xA00, 1, 0);
    t.AddTable(E_COMP, 70, S_OUT, {1, 2, 3, 4, 5, 6, 7, 8}, 0x1, 1, 0);
    t.AddTable2(E_FIR, S_OUT, {{40, 100, 0x1}, {9, 200, 0x100}}, 1, 0);
    // The mask is copied through its 48 V entries and pasted through the
    // mute entries of band 15 that stand for the same object.
    t.AddPerChannel(E_48V, 30, 1, S_IN, 0, 0);
    for (int c = 0; c < t.inputs; ++c)
        t.Add(E_MUTE, 30, 1, S_IN, c, 0, 15, 0);
    return t;
}

class BlockClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source.SetObjectTable(FixtureTable());
        target.SetObjectTable(FixtureTable());
        const OBJECT2 table = FixtureTable();
        for (uint32_t dev : {SRC, DST}) {
            ObjectList* l = d.AddDevice(dev);
            for (const OBJREC& e : table.Entries()) {
                const uint32_t key = e.Key();
                if (l->Find(key))
                    continue;
                std::unique_ptr<ObjectO> o;
                if (e.Effect == E_FIR && e.Parameter == 0)
                    o = std::make_unique<ObjectT<float>>(e.id, e.sid);
                else if (e.Effect == E_FIR)
                    o = std::make_unique<ObjectT<char>>(e.id, e.sid);
                else if (e.Effect == E_COMP && (e.Parameter == 2 || e.Parameter == 3 || e.Parameter == 6))
                    o = std::make_unique<ObjectT<float>>(e.id, e.sid);
                else
                    o = std::make_unique<ObjectT<int>>(e.id, e.sid);
                o->SetFlag(OF_WRITEABLE, true);
                if (e.Effect == E_FIR)
                    o->SetMaxCount(1024); // coefficients and names vary in length
                l->AddObject(key, std::move(o));
            }
        }
        writes.SetDispatcher(&d);
        writes.Subscribe(DST, 0xFFFF, 0xFFFF);
    }

    template <class T> void Put(uint32_t dev, int id, int sid, std::vector<T> v)
    {
        const uint32_t key = K(id, sid);
        d.SetValue<T>(dev, &key, v, 0, nullptr);
    }
    int Int(uint32_t dev, int id, int sid)
    {
        std::vector<int> v;
        d.GetValues<int>(dev, K(id, sid), v);
        return v.empty() ? -99999 : v[0];
    }

    CDispatchBase d;
    CP2 source, target;
    Writes writes;
};

TEST_F(BlockClipboardTest, AnInputEqualiserCopiesAsFifteenBandsAndPastesSixtyValues)
{
    for (int b = 0; b < 15; ++b)
        for (int p = 0; p < 4; ++p)
            Put<int>(SRC, 50, 10 + 4 * b + p, {100 * b + p + 1});
    BlockClipboard::CopyByObjectTable(source, d, SRC, 0x1010, {E_IIR}, 0);
    // The base block, then one block per band gathering its four entries.
    ASSERT_EQ(BlockClipboard::Effects().size(), 16u);
    const auto* band3 = dynamic_cast<const EFFECT_IIR*>(BlockClipboard::Effects()[4].get());
    ASSERT_NE(band3, nullptr);
    EXPECT_EQ(std::make_tuple(band3->Band, band3->Mode, band3->Freq, band3->Gain, band3->Quality),
              std::make_tuple(3, 301, 302, 303, 304));

    // Into input 1 of the other device: 60 writes at the table's objects of channel 1.
    BlockClipboard::Paste(target, d, DST, 0x1010, {E_IIR}, 1);
    EXPECT_EQ(writes.keys.size(), 60u);
    EXPECT_EQ(Int(DST, 51, 10 + 4 * 3 + 2), 303);
    EXPECT_EQ(Int(DST, 50, 10 + 4 * 3 + 2), 0); // channel 0 untouched
}

TEST_F(BlockClipboardTest, RetargetRulesOfCopyAndPasteModes)
{
    for (int ch = 0; ch < 4; ++ch)
        Put<int>(SRC, 26, 10 + 10 * ch, {ch + 1});
    struct Case {
        int copyMode, copyChannel;
        std::vector<int> copyTypes;
        int pasteMode, pasteChannel;
        std::vector<int> pasteTypes;
        std::map<int, int> gains; // output channel -> gain written to the target
    };
    const std::vector<Case> cases = {
        // one channel into another
        {0x20, 1, {0}, 0x20, 3, {0}, {{3, 2}}},
        // all channels, then one: the same channel
        {0x31, 0, {0}, 0x20, 2, {0}, {{2, 3}}},
        // a paste with the all-channels bit writes each block into its own channel
        {0x20, 1, {0}, 0x21, 5, {0}, {{1, 2}}},
        // the paste's type list chooses among the copied blocks
        {0x20, 1, {0}, 0x20, 3, {E_XOVER}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.copyMode << "/" << c.pasteMode);
        for (int ch = 0; ch < 4; ++ch)
            Put<int>(DST, 26, 10 + 10 * ch, {0});
        BlockClipboard::CopyByObjectTable(source, d, SRC, c.copyMode, c.copyTypes, c.copyChannel);
        BlockClipboard::Paste(target, d, DST, c.pasteMode, c.pasteTypes, c.pasteChannel);
        for (int ch = 0; ch < 4; ++ch) {
            auto it = c.gains.find(ch);
            EXPECT_EQ(Int(DST, 26, 10 + 10 * ch), it == c.gains.end() ? 0 : it->second) << "channel " << ch;
        }
    }
}

TEST_F(BlockClipboardTest, APasteOfOneLimiterTypeTakesOnlyThatLimiter)
{
    Put<int>(SRC, 28, 19, {-50});
    Put<int>(SRC, 28, 99, {-70});
    BlockClipboard::CopyByObjectTable(source, d, SRC, 0x20, {E_RMSLIM, E_PEAKLIM}, 0);
    const std::string before = [] {
        std::string s;
        for (const auto& b : BlockClipboard::Effects())
            s += b->Dump() + "\n";
        return s;
    }();
    BlockClipboard::Paste(target, d, DST, 0x20, {E_RMSLIM}, 0);
    EXPECT_EQ(Int(DST, 28, 19), -50);
    EXPECT_EQ(Int(DST, 28, 99), 0);
    EXPECT_EQ(writes.keys.size(), 4u);
    // Pasting leaves the clipboard as it was.
    std::string after;
    for (const auto& b : BlockClipboard::Effects())
        after += b->Dump() + "\n";
    EXPECT_EQ(after, before);
    // A second copy replaces every block of the first.
    BlockClipboard::CopyByObjectTable(source, d, SRC, 0x20, {E_GAIN}, 0);
    ASSERT_EQ(BlockClipboard::Effects().size(), 2u);
    EXPECT_EQ(BlockClipboard::Effects()[1]->Effect, E_GAIN);
}

TEST_F(BlockClipboardTest, BlockFieldRulesOnReadAndPaste)
{
    // Compressor of output 0: ints and floats in their own objects; an Enable of 5 pastes 1.
    Put<int>(SRC, 70, 1, {-200});
    Put<float>(SRC, 70, 3, {2.5f});
    Put<int>(SRC, 70, 8, {5});
    // FIR of output 1: coefficients and name.
    Put<float>(SRC, 41, 100, {0.5f, 0.25f, 0.125f});
    Put<char>(SRC, 9, 201, {'L', 'o', 'w'});
    BlockClipboard::CopyByObjectTable(source, d, SRC, 0x21, {E_COMP, E_FIR}, 0);
    BlockClipboard::Paste(target, d, DST, 0x21, {0}, 0);

    EXPECT_EQ(Int(DST, 70, 1), -200);
    EXPECT_EQ(Int(DST, 70, 8), 1);
    std::vector<float> f;
    ASSERT_TRUE(d.GetValues<float>(DST, K(70, 3), f));
    EXPECT_FLOAT_EQ(f[0], 2.5f);
    ASSERT_TRUE(d.GetValues<float>(DST, K(41, 100), f));
    EXPECT_EQ(f, (std::vector<float>{0.5f, 0.25f, 0.125f}));
    std::vector<char> name;
    ASSERT_TRUE(d.GetValues<char>(DST, K(9, 201), name));
    EXPECT_EQ(std::string(name.begin(), name.end()), "Low");
    // The FIR block writes its coefficients in one write and its name in a second.
    EXPECT_EQ(std::count(writes.keys.begin(), writes.keys.end(), K(41, 100)), 1);
    EXPECT_EQ(std::count(writes.keys.begin(), writes.keys.end(), K(9, 201)), 1);
}

TEST_F(BlockClipboardTest, FailedReadsKeepTheBlockDefaults)
{
    // A float object where an int is read, and an int object without elements.
    EFFECT_XOVER x;
    OBJREC floatEntry{99, 1, E_XOVER, S_OUT, 0, 0, 0, 1};
    d.GetObjectList(SRC)->AddObject(K(99, 1), std::make_unique<ObjectT<float>>(99, 1));
    EXPECT_EQ(x.ReadFromDataBase(d, SRC, floatEntry), -2);
    EXPECT_EQ(x.Freq, 1000);

    auto empty = std::make_unique<ObjectT<int>>(99, 2);
    empty->data.clear();
    d.GetObjectList(SRC)->AddObject(K(99, 2), std::move(empty));
    int v = 42;
    EXPECT_EQ(EFFECTC::GetDBVal_INT(d, SRC, 99, 2, v), -2);
    EXPECT_EQ(v, 42);
    EXPECT_EQ(EFFECTC::GetDBVal_INT(d, SRC, 99, 3, v), -3);
    EXPECT_EQ(EFFECTC::GetDBVal_INT(d, 77, 99, 2, v), -1);
    EXPECT_EQ(v, 42);
}

TEST_F(BlockClipboardTest, MissingAndAmbiguousTargetsWriteNothingForThatParameter)
{
    BlockLog log(LOG_WARNING);
    // A crossover table without parameter 1, and a gain registered twice for output 0.
    OBJECT2 t;
    t.outputs = 4;
    t.AddTable(E_XOVER, 60, S_OUT, {10}, 0x02000001, 2, 0);
    t.Add(E_GAIN, 26, 10, S_OUT, 0, 0, 0, 0);
    t.Add(E_GAIN, 27, 10, S_OUT, 0, 0, 0, 0);
    CP2 narrow;
    narrow.SetObjectTable(t);
    Put<int>(SRC, 60, 10, {3});
    Put<int>(SRC, 60, 11, {2500});
    Put<int>(SRC, 26, 10, {-30});
    BlockClipboard::CopyByObjectTable(narrow, d, SRC, 0x20, {E_XOVER, E_GAIN}, 0);
    BlockClipboard::Paste(target, d, DST, 0x20, {0}, 0);
    EXPECT_EQ(Int(DST, 60, 10), 3);
    EXPECT_EQ(Int(DST, 60, 11), 0);
    EXPECT_EQ(Int(DST, 26, 10), 0);
    EXPECT_TRUE(log.Has("CP2::Paste: ERROR!!! Count=0 Effect=E_XOVER Section=S_OUT Channel=0 Parameter1 band=0"));
    EXPECT_TRUE(log.Has("<ERROR>EFFECT_GAIN::Paste: ERROR Count=2"));
}

TEST_F(BlockClipboardTest, TheMaskBitOfTheTargetChannelIsSwitched)
{
    // Input 0 has 48 V on, input 1 off; bit 5 stands for a channel the table does not cover.
    Put<int>(SRC, 30, 1, {0x1 | 0x20});
    Put<int>(DST, 30, 1, {0x2 | 0x20});
    BlockClipboard::CopyByObjectTable(source, d, SRC, 0x10, {E_48V}, 0);
    // Stored as a mute block of band 15.
    ASSERT_EQ(BlockClipboard::Effects().size(), 2u);
    EXPECT_EQ(BlockClipboard::Effects()[1]->Effect, E_MUTE);
    EXPECT_EQ(BlockClipboard::Effects()[1]->Band, 15);

    // Channel 0's "on" pasted into channel 1 switches channel 1 on.
    Put<int>(DST, 30, 1, {0x20});
    BlockClipboard::Paste(target, d, DST, 0x10, {E_MUTE}, 1);
    EXPECT_EQ(Int(DST, 30, 1), 0x22);
    // Channel 1's "off" pasted into channel 0 clears only bit 0.
    Put<int>(SRC, 30, 1, {0x1});
    BlockClipboard::CopyByObjectTable(source, d, SRC, 0x10, {E_48V}, 1);
    Put<int>(DST, 30, 1, {0x23});
    BlockClipboard::Paste(target, d, DST, 0x10, {E_MUTE}, 0);
    EXPECT_EQ(Int(DST, 30, 1), 0x22);
}

TEST_F(BlockClipboardTest, UnsupportedTypesAreLoggedAndSkipped)
{
    BlockLog log(LOG_WARNING);
    OBJECT2 t;
    t.outputs = 1;
    t.Add(E_BEAM, 14, 10, S_OUT, 0, 0, 0, 0);
    t.Add(E_GAIN, 26, 10, S_OUT, 0, 0, 0, 0);
    CP2 beam;
    beam.SetObjectTable(t);
    BlockClipboard::CopyByObjectTable(beam, d, SRC, 0x20, {0}, 0);
    EXPECT_TRUE(log.Has("<ERROR>EFFECTC::AddEffect: ERROR !!! Unsupported Effect E_BEAM"));
    ASSERT_EQ(BlockClipboard::Effects().size(), 2u);
    EXPECT_EQ(BlockClipboard::Effects()[1]->Effect, E_GAIN);
}

TEST_F(BlockClipboardTest, BlocksGoWithTheCopierTheyCameThrough)
{
    const int base = CP2::Instances();
    Put<int>(SRC, 26, 10, {-30});
    {
        CP2 gone;
        gone.SetObjectTable(FixtureTable());
        EXPECT_EQ(CP2::Instances(), base + 1);
        BlockClipboard::CopyByObjectTable(gone, d, SRC, 0x20, {E_GAIN}, 0);
        ASSERT_EQ(BlockClipboard::Effects().size(), 2u);
    }
    // Its device removed: the clipboard holds nothing of it, and a paste writes nothing.
    EXPECT_EQ(CP2::Instances(), base);
    EXPECT_TRUE(BlockClipboard::Effects().empty());
    BlockClipboard::Paste(target, d, DST, 0x20, {0}, 0);
    EXPECT_TRUE(writes.keys.empty());

    // A copy through a copier that stays survives another copier's end.
    BlockClipboard::CopyByObjectTable(source, d, SRC, 0x20, {E_GAIN}, 0);
    { CP2 other; }
    EXPECT_EQ(BlockClipboard::Effects().size(), 2u);
}

TEST_F(BlockClipboardTest, LinesAreGatedByTheBlockLogLevel)
{
    Put<int>(SRC, 26, 10, {-30});
    {
        BlockLog quiet(0);
        // The application's level does not open them.
        const int app = LogLevel.exchange(LOG_DEBUG);
        BlockClipboard::CopyByObjectTable(source, d, SRC, 0x20, {E_GAIN}, 0);
        BlockClipboard::Paste(target, d, DST, 0x20, {E_GAIN}, 0);
        LogLevel = app;
        EXPECT_TRUE(quiet.lines.empty());
    }
    BlockLog info(LOG_INFO);
    BlockClipboard::Paste(target, d, DST, 0x20, {E_GAIN}, 0);
    EXPECT_TRUE(info.Has("CP2::Paste: Paste Effects=1"));
    EXPECT_TRUE(info.Has("EFFECT_GAIN::Paste: Obj(26,10) =-30"));
}

} // namespace
