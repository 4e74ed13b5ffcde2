// The copy table of a device type: keys and their collisions, the
// registration strides, lookups, the filtered table a copy takes, names and
// the text form, and one table shared by the handlers of a layout.

#include "devices/OBJECT2.h"
#include "NullHandlerHost.h"
#include "ScriptedLink.h"
#include "devices/CDeviceHandler.h"
#include "devices/HandlerFactory.h"
#include "foundation/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct BlockLines {
    explicit BlockLines(int level)
    {
        old = g_DebugLevel.exchange(level);
        SetLogSink([this](std::string_view l) {
            std::lock_guard<std::mutex> g(lock);
            lines.emplace_back(l);
        });
    }
    ~BlockLines()
    {
        SetLogSink(nullptr);
        g_DebugLevel = old;
    }
    int Count(const std::string& s) const
    {
        std::lock_guard<std::mutex> g(lock);
        return static_cast<int>(std::count(lines.begin(), lines.end(), s));
    }
    int old;
    mutable std::mutex lock;
    std::vector<std::string> lines;
};

} // namespace

TEST(Object2Table, KeysCollideOnTheObjectAndTheFieldsModuloTheirWidths)
{
    BlockLines log(LOG_WARNING);
    struct Case {
        int section, channel, parameter, band, no;
        bool refused;
    };
    // Each case is added after an entry (26,10) of section 1, channel 0, all else 0.
    const Case cases[] = {
        {1, 256, 0, 0, 0, true}, // channel is 8 bits wide
        {17, 0, 0, 0, 0, true},  // section is 4 bits wide
        {1, 0, 256, 0, 0, true}, // parameter 8 bits
        {1, 0, 0, 0, 16, true},  // No 4 bits
        {1, 1, 0, 0, 0, false},  // the same object for another channel (one mask for every channel)
        {2, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        OBJECT2 t;
        ASSERT_EQ(t.Add(E_GAIN, 26, 10, 1, 0, 0, 0, 0), 0);
        EXPECT_EQ(t.Add(E_MUTE, 26, 10, c.section, c.channel, c.parameter, c.band, c.no), c.refused ? -1 : 0)
            << c.section << "/" << c.channel;
        EXPECT_EQ(t.GetCount(), c.refused ? 1 : 2);
        if (!c.refused) { // entries keep their values unmasked
            EXPECT_EQ(t.Entries().back().Section, c.section);
        }
    }
    EXPECT_EQ(log.Count("OBJECT2::Add: ERROR Obj(26,10)"), 4);
}

TEST(Object2Table, RegistrationsWalkChannelsBandsAndListsAndCountRefusals)
{
    OBJECT2 t;
    t.inputs = 2;
    // Two inputs, 15 bands of four objects: id step 1 per channel, sid step 4 per band.
    EXPECT_EQ(t.AddTable(E_IIR, 50, S_IN, {10, 11, 12, 13}, 0x04000001, 15, 0), 0);
    ASSERT_EQ(t.GetCount(), 120);
    const OBJREC& e = t.Entries()[60 + 4 * 3 + 2]; // channel 1, band 3, parameter 2
    EXPECT_EQ(std::make_tuple(e.id, e.sid, e.Channel, e.Band, e.Parameter), std::make_tuple(51, 24, 1, 3, 2));
    // Again: every entry refused and counted.
    EXPECT_EQ(t.AddTable(E_IIR, 50, S_IN, {10, 11, 12, 13}, 0x04000001, 15, 0), 120);

    // Nothing for 0 bands, an empty list, a section without channels or outside 1..3.
    EXPECT_EQ(t.AddTable(E_XOVER, 60, S_IN, {10, 11}, 0, 0, 0), 0);
    EXPECT_EQ(t.AddTable(E_XOVER, 60, S_IN, {}, 0, 2, 0), 0);
    EXPECT_EQ(t.AddTable(E_XOVER, 60, S_OUT, {10}, 0, 2, 0), 0);
    EXPECT_EQ(t.AddPerChannel(E_GAIN, 1, 1, S_UNDEF, 1, 0), 0);
    EXPECT_EQ(t.GetCount(), 120);

    // Per channel: the band steps are not used; AddTable2 takes each triple's own stride.
    OBJECT2 o;
    o.outputs = 3;
    EXPECT_EQ(o.AddPerChannel(E_GAIN, 26, 10, S_OUT, 0xFFFF0A00, 0), 0);
    EXPECT_EQ(o.Entries()[2].sid, 30);
    EXPECT_EQ(o.Entries()[2].id, 26);
    EXPECT_EQ(o.AddTable2(E_FIR, S_OUT, {{40, 100, 0x1}, {9, 200, 0x100}}, 1, 0), 0);
    const auto fir = o.Block(E_FIR, S_OUT, 2);
    ASSERT_EQ(fir.size(), 2u);
    EXPECT_EQ(std::make_pair(fir[0].id, fir[0].sid), std::make_pair(42, 100));
    EXPECT_EQ(std::make_pair(fir[1].id, fir[1].sid), std::make_pair(9, 202));
    EXPECT_EQ(fir[1].Parameter, 1);
}

TEST(Object2Table, LookupsFindExactlyOneEntry)
{
    BlockLines log(LOG_WARNING);
    OBJECT2 t;
    t.outputs = 2;
    t.Add(E_GAIN, 26, 10, S_OUT, 0, 0, 0, 0);
    t.Add(E_GAIN, 27, 10, S_OUT, 1, 0, 0, 0);
    t.Add(E_GAIN, 28, 10, S_OUT, 1, 0, 0, 0 + 0); // same fields as the entry before, other object
    CP2 cp2;
    cp2.SetObjectTable(t);
    EXPECT_EQ(t.FindObjects(E_GAIN, S_OUT, 1, 0, 0, 0), (std::vector<int>{1, 2}));

    const OBJREC* one = cp2.GetObjectByIdx(E_GAIN, S_OUT, 0, 0, 0, 0);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->id, 26);
    EXPECT_EQ(cp2.GetObjectByIdx(E_GAIN, S_OUT, 1, 0, 0, 0), nullptr);
    EXPECT_EQ(cp2.GetObjectByIdx(E_GAIN, S_IN, 0, 3, 0, 0), nullptr);
    EXPECT_EQ(log.Count("CP2::Paste: ERROR!!! Count=2 Effect=E_GAIN Section=S_OUT Channel=1 Parameter0 band=0"), 1);
    EXPECT_EQ(log.Count("CP2::Paste: ERROR!!! Count=0 Effect=E_GAIN Section=S_IN Channel=0 Parameter3 band=0"), 1);
    // The copier holds a copy: changing the given table later changes nothing.
    t.Add(E_MUTE, 1, 1, S_OUT, 0, 0, 0, 0);
    EXPECT_EQ(cp2.Table().GetCount(), 3);
}

TEST(Object2Table, TheTemplateTableTakesWhatACopyOfModeTypesAndChannelSelects)
{
    OBJECT2 t;
    t.inputs = 2;
    t.outputs = 4;
    t.AddPerChannel(E_GAIN, 100, 10, S_IN, 1, 0);
    t.AddTable(E_XOVER, 60, S_OUT, {10, 11}, 0x02000001, 2, 0);
    t.AddTable(E_RMSLIM, 28, S_OUT, {19}, 0xA00, 1, 0);
    t.AddTable(E_PEAKLIM, 28, S_OUT, {99}, 0xA00, 1, 0);
    t.Add(E_MODE, 5, 1, S_UNDEF, 0, 0, 0, 0);
    struct Case {
        int mode;
        std::vector<int> types;
        int channel;
        int count;
    };
    const Case cases[] = {
        {0x31, {0}, 0, 2 + 16 + 4 + 4 + 1}, // every input and output entry, and the sectionless one
        {0x20, {7}, 3, 4},                  // only output 3's crossover
        {0x20, {8, 9}, 1, 2},
        {0x1020, {9}, 2, 1}, // other bits carried, not examined
        {0x10, {}, 0, 0},    // an empty list matches nothing
        {0x40, {5, 0}, 0, 1}, // a 0 anywhere matches every type; S_UNDEF passes any mode
    };
    for (const Case& c : cases) {
        OBJECT2 out;
        out.Add(E_GAIN, 1, 1, S_IN, 0, 0, 0, 0); // replaced, not appended to
        EXPECT_EQ(t.MakeTemplateTable(out, c.mode, c.types, c.channel), 0);
        EXPECT_EQ(out.GetCount(), c.count) << std::hex << c.mode;
    }
    OBJECT2 xo;
    t.MakeTemplateTable(xo, 0x20, {7}, 3);
    for (const OBJREC& e : xo.Entries())
        EXPECT_EQ(std::make_tuple(e.Effect, e.Channel, e.id), std::make_tuple(int(E_XOVER), 3, 63));
}

TEST(Object2Table, NamesAndTheTextForm)
{
    EXPECT_EQ(EffectName(E_BEAM), "E_BEAM");
    EXPECT_EQ(EffectName(E_COMP), "E_COMP");
    EXPECT_EQ(EffectName(19), "E_MODE");
    EXPECT_EQ(EffectName(20), "E_20");
    EXPECT_EQ(EffectName(-1), "E_-1");
    EXPECT_EQ(SectionName(S_BUS), "S_BUS");
    EXPECT_EQ(SectionName(4112), "S_4112");

    OBJECT2 t;
    t.inputs = 1;
    t.AddTable(E_IIR, 50, S_IN, {10, 11}, 0, 1, 0);
    EXPECT_EQ(t.ToString(), "OBJECT2: \n"
                            "Obj(50,10) Effect=E_IIR Section=S_IN Channel=0 Band=0 Parameter=0 No=0\n"
                            "Obj(50,11) Effect=E_IIR Section=S_IN Channel=0 Band=0 Parameter=1 No=0\n");
}

namespace {
struct UnconnectedHost : NullHandlerHost {
    std::unique_ptr<DeviceLink> CreateLink() override { return std::make_unique<ScriptedLink>(); }
};
} // namespace

TEST(Object2Table, HandlersOfOneFamilyAndLayoutShareOneTableBuiltOnce)
{
    UnconnectedHost host;
    // Types of one handler family and channel layout share; other layouts
    // hold tables of their own.
    const std::vector<std::vector<int>> layouts = {{112, 114, 118, 126}, {120, 121}, {99, 106}, {125}};
    std::vector<std::vector<std::unique_ptr<CDeviceHandler>>> made;
    for (const std::vector<int>& types : layouts) {
        made.emplace_back();
        for (int type : types)
            for (int copy = 0; copy < 2; ++copy) {
                DeviceInfo info;
                info.DevId = 100 + type * 2 + copy;
                info.Type = type;
                made.back().push_back(HandlerFactory::Create(info, nullptr, &host));
                ASSERT_NE(made.back().back(), nullptr) << type;
            }
    }
    std::vector<std::string> texts;
    for (size_t l = 0; l < made.size(); ++l) {
        const CP2& first = made[l].front()->cp2;
        EXPECT_GT(first.Table().GetCount(), 0) << l;
        for (const auto& h : made[l])
            EXPECT_TRUE(h->cp2.SharesTable(first)) << "layout " << l << " type " << h->GetInfo().Type;
        for (size_t o = 0; o < l; ++o)
            EXPECT_FALSE(made[o].front()->cp2.SharesTable(first)) << o << " " << l;
        texts.push_back(first.Table().ToString());
    }
    EXPECT_NE(texts[0], texts[1]) << "two and four inputs";
    EXPECT_NE(texts[2], texts[3]) << "eight and sixteen outputs";

    // With every handler gone the tables go too; the next handler builds the same one again.
    made.clear();
    for (size_t l = 0; l < layouts.size(); ++l) {
        DeviceInfo info;
        info.DevId = 1;
        info.Type = layouts[l].back();
        std::unique_ptr<CDeviceHandler> again = HandlerFactory::Create(info, nullptr, &host);
        EXPECT_EQ(again->cp2.Table().ToString(), texts[l]) << l;
    }

    // A table set by value stays the copier's own.
    OBJECT2 t;
    t.AddPerChannel(E_GAIN, 26, 10, S_OUT, 0xA00, 0);
    CP2 a, b;
    a.SetObjectTable(t);
    b.SetObjectTable(t);
    EXPECT_FALSE(a.SharesTable(b));
    EXPECT_EQ(a.Table().ToString(), t.ToString());
}
