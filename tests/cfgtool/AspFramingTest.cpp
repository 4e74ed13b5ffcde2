// Frames and entries as the tool builds and parses them, without a socket: the
// link is fed bytes directly and its events land in a manager without threads.
#include "ModulePeer.h"

#include "cfgtool/Asp.h"
#include "cfgtool/ConBase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Hex(const std::string& s)
{
    std::string out;
    char b[4];
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, out.empty() ? "%02X" : " %02X", c);
        out += b;
    }
    return out;
}

struct Fed {
    ConBase base{ConBase::Options{false, false}};
    Asp link{&base};
    Fed() { link.id = 7; }

    void Feed(const std::string& s) { link.Feed(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }

    std::vector<ConEvent> Events()
    {
        std::vector<ConEvent> out;
        ConEvent e;
        while (base.GetEvent(e, 1 << 20) == 0)
            out.push_back(e);
        return out;
    }
};

std::string Summary(const std::vector<ConEvent>& events)
{
    std::string s;
    for (auto& e : events)
        s += std::to_string(e.kind) + "/" + std::to_string(e.type) + "(" + std::to_string(e.cls) + "," +
             std::to_string(e.obj) + ")n" + std::to_string(e.count) + "l" + std::to_string(e.length) + " ";
    return s;
}

} // namespace

TEST(AspFrames, WriteOfTwoWordsIsTheThirtyTwoByteFrame)
{
    ConBase base{ConBase::Options{false, false}};
    Asp link(&base);
    const std::int32_t words[] = {-1, static_cast<std::int32_t>(0xFFFF3FF6)};
    EXPECT_EQ(link.WriteInts(2, 3, words, 2), 20);
    EXPECT_EQ(link.BuildFrame(false), 32);
    EXPECT_EQ(Hex(link.FrameBuffer()),
              "DA FE 20 00 00 00 E0 FF 99 08 00 00 00 00 00 00 02 00 03 00 FF FF FF FF F6 3F FF FF 2B F8 FE DA");
    EXPECT_EQ(link.QueuedBytes(), 0);
    EXPECT_EQ(link.BuildFrame(false), 0) << "nothing queued, nothing built";
}

TEST(AspFrames, EncodersWriteTheirHeadBytes)
{
    ConBase base{ConBase::Options{false, false}};
    Asp link(&base);
    const std::uint8_t bytes[] = {'a', 'b', 'c'};
    const float f[] = {1.0f};
    link.RequestI32(1, 2);
    link.RequestI8(0x102, 0x304);
    link.RequestF32(5, 6);
    link.WriteBytes(9, 7, bytes, 3);
    link.WriteFloats(4, 1, f, 1);
    link.WriteRaw(0x1A, 1, 1, bytes, 2);
    link.BuildFrame(false);
    const std::string body = link.FrameBuffer().substr(8, link.FrameBuffer().size() - 12);
    EXPECT_EQ(Hex(body), "18 00 00 00 00 00 00 00 01 00 02 00 "
                         "08 00 00 00 00 00 00 00 02 01 04 03 "
                         "20 00 00 00 00 00 00 00 05 00 06 00 "
                         "89 03 00 00 00 00 00 00 09 00 07 00 61 62 63 "
                         "A1 04 00 00 00 00 00 00 04 00 01 00 00 00 80 3F "
                         "1A 02 00 00 00 00 00 00 01 00 01 00 61 62");
}

TEST(AspFrames, TenRequestsLeaveInOneFrameOf132Bytes)
{
    ConBase base{ConBase::Options{false, false}};
    Asp link(&base);
    for (int i = 0; i < 10; ++i)
        link.RequestI32(1, i);
    EXPECT_TRUE(link.PrepareSend());
    EXPECT_EQ(link.FrameBuffer().size(), 132u);
    EXPECT_EQ(link.FrameBuffer().substr(0, 4), std::string("\xDA\xFE\x84\x00", 4));
}

TEST(AspFrames, AFrameCarriesAtMost2500PayloadBytesAndTheRestFollows)
{
    ConBase base{ConBase::Options{false, false}};
    Asp link(&base);
    std::vector<std::int32_t> words(600); // 2412-byte entries: one per frame
    EXPECT_EQ(link.WriteInts(1, 1, words.data(), 600), 2412);
    EXPECT_EQ(link.WriteInts(1, 2, words.data(), 600), 2412);
    EXPECT_EQ(link.BuildFrame(false), 2424);
    EXPECT_EQ(link.QueuedBytes(), 2412);
    EXPECT_EQ(link.BuildFrame(false), 2424);
    std::vector<std::int32_t> tooMany(623);
    EXPECT_EQ(link.WriteInts(1, 3, tooMany.data(), 623), -1) << "an entry that no frame can carry is refused";
    EXPECT_EQ(link.QueuedBytes(), 0);
}

TEST(AspParser, DeliversEveryEntryWhereverTheFrameIsSplit)
{
    const std::string frame = ModulePeer::Frame(ModulePeer::EntryBytes(0x1A, 1, 3, ModulePeer::IntsPayload({12345})) +
                                                ModulePeer::EntryBytes(0x03, 2, 3, ""));
    for (std::size_t cut = 0; cut <= frame.size(); ++cut) {
        Fed f;
        f.Feed(frame.substr(0, cut));
        f.Feed(frame.substr(cut));
        const auto ev = f.Events();
        ASSERT_EQ(Summary(ev), "2/3(1,3)n1l4 3/0(2,3)n0l0 ") << "cut at " << cut;
        EXPECT_EQ(ev[0].Int(0), 12345);
        EXPECT_EQ(ev[0].device, 7);
    }
}

TEST(AspParser, ResynchronisesOnBrokenInput)
{
    const std::string good = ModulePeer::Frame(ModulePeer::EntryBytes(0x1A, 1, 5, ModulePeer::IntsPayload({1})));
    std::string badEnd = ModulePeer::Frame(ModulePeer::EntryBytes(0x1A, 1, 6, ModulePeer::IntsPayload({2})));
    badEnd[badEnd.size() - 1] = 0x00;
    std::string shortLen = good;
    shortLen[2] = 11;
    std::string longLen = good;
    longLen[2] = static_cast<char>(4121 & 0xFF);
    longLen[3] = static_cast<char>(4121 >> 8);
    // The head claims more payload than the body holds.
    const std::string overrun =
        ModulePeer::Frame(std::string("\x1A\x40\x00\x00\0\0\0\0\x01\x00\x06\x00", 12) + ModulePeer::IntsPayload({2}));
    // Four bytes left after the entry: too few for another head.
    const std::string tail = ModulePeer::Frame(ModulePeer::EntryBytes(0x1A, 1, 6, ModulePeer::IntsPayload({2})) +
                                               std::string("\x1A\0\0\0", 4));
    struct Case {
        const char* name;
        std::vector<std::string> reads;
    } cases[] = {
        {"leading garbage", {"xyz\x01\xFE\xDA\xDA" + good}},
        {"start mark split across reads", {std::string("garbage\xDA"), good.substr(1)}},
        {"lone DA among more than twelve garbage bytes", {std::string(20, 'g') + "\xDA", good.substr(1)}},
        {"bad end mark", {badEnd + good}},
        {"length below 12", {shortLen.substr(0, 8) + good}},
        {"length above the largest frame", {longLen.substr(0, 8) + good}},
        {"entry longer than the body", {overrun + good}},
        {"bytes after the last entry", {tail + good}},
    };
    for (auto& c : cases) {
        Fed f;
        for (auto& r : c.reads)
            f.Feed(r);
        EXPECT_EQ(Summary(f.Events()), "2/3(1,5)n1l4 ") << c.name;
    }
}

TEST(AspParser, MapsCommandsAndTypesToEvents)
{
    struct Case {
        int head;
        std::string payload;
        const char* expected;
    } cases[] = {
        {0x18, "", "0/3(9,9)n0l0 "},
        {0x19, ModulePeer::IntsPayload({1, 2, 3, 4, 5}), "1/3(9,9)n5l20 "},
        {0x99, ModulePeer::IntsPayload({1}), "1/3(9,9)n1l4 "},
        {0x0A, "abcdef", "2/1(9,9)n6l6 "},
        {0x12, "abcd", "2/2(9,9)n2l4 "},
        {0x22, ModulePeer::IntsPayload({0x3F800000}), "2/4(9,9)n1l4 "},
        {0x1C, ModulePeer::IntsPayload({-3}), "4/3(9,9)n1l4 "},
        {0x05, "", "4/0(9,9)n0l0 "},
        {0x1D, ModulePeer::IntsPayload({1, 2}), "4/3(9,9)n2l8 "},
        {0x1E, "", ""},   // command 6: dropped
        {0x2A, "ab", ""}, // unknown type: dropped
    };
    for (auto& c : cases) {
        Fed f;
        f.Feed(ModulePeer::Frame(ModulePeer::EntryBytes(c.head, 9, 9, c.payload)));
        EXPECT_EQ(Summary(f.Events()), c.expected) << "head " << c.head;
    }
}

TEST(AspParser, ErrorEntriesOfAnyPayloadLengthKeepTheEntriesBehindThem)
{
    Fed f;
    f.Feed(ModulePeer::Frame(ModulePeer::EntryBytes(0x04, 2, 1, "") +
                             ModulePeer::EntryBytes(0x1C, 2, 2, ModulePeer::IntsPayload({7, 8})) +
                             ModulePeer::EntryBytes(0x1A, 1, 3, ModulePeer::IntsPayload({99}))));
    const auto ev = f.Events();
    ASSERT_EQ(Summary(ev), "4/0(2,1)n0l0 4/3(2,2)n2l8 2/3(1,3)n1l4 ");
    EXPECT_EQ(ev[1].Int(0), 7);
    EXPECT_EQ(ev[2].Int(0), 99);
}
