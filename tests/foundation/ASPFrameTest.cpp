#include "foundation/ASPFrameParser.h"
#include "foundation/ASPPacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Hex(const std::string& text)
{
    Bytes out;
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            i++;
            continue;
        }
        out.push_back(std::uint8_t(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

const Bytes kKeepAlive = Hex("DA FE 18 00 00 00 E8 FF 18 00 00 00 00 00 00 00 00 00 00 00 E8 FF FE DA");
const Bytes kWrite5_10 = Hex("DA FE 1C 00 00 00 E4 FF 19 04 00 00 00 00 00 00 05 00 0A 00 03 00 00 00 D1 FF FE DA");

// One entry as the parser delivered it, copied out of the receive buffer.
struct Seen {
    int head, cls, obj;
    Bytes payload;
    bool operator==(const Seen&) const = default;
};

// Feeds the stream to a parser in slices of `chunk` bytes, keeping the
// unconsumed tail as a connection's receive buffer does.
struct Feeder {
    ASPFrameParser parser;
    Bytes buffer;
    std::vector<Seen> seen;

    void Feed(const Bytes& data, std::size_t chunk)
    {
        for (std::size_t at = 0; at < data.size(); at += chunk) {
            std::size_t n = std::min(chunk, data.size() - at);
            buffer.insert(buffer.end(), data.begin() + long(at), data.begin() + long(at + n));
            std::size_t used = parser.Parse(buffer.data(), buffer.size(), [&](const std::uint8_t* f, int len) {
                ASPFrameParser::ForEachEntry(f, len, [&](const ASPPacket& e) {
                    seen.push_back(
                        {e.GetHead(), e.GetClass(), e.GetObject(), Bytes(e.GetData(), e.GetData() + e.GetLength())});
                });
            });
            buffer.erase(buffer.begin(), buffer.begin() + long(used));
        }
    }
};

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST(ASPFrame, BuildsTheKeepAliveAndAWriteByteForByte)
{
    ASPFrameWriter w;
    ASSERT_TRUE(w.Add(ASP_HEAD_READ, 0, 0));
    EXPECT_EQ(w.Finish(), kKeepAlive);
    ASSERT_TRUE(w.AddInts(ASP_HEAD_WRITE_INTS, 5, 10, {3}));
    EXPECT_EQ(w.Finish(), kWrite5_10);
}

TEST(ASPFrame, ChecksumIsTheNegatedSixteenBitSum)
{
    EXPECT_EQ(ASPChecksum(nullptr, 0), 0);
    const std::uint8_t one[] = {0x01};
    EXPECT_EQ(ASPChecksum(one, 1), 0xFFFF);
    // 300 bytes of 0xFF sum to 76500, which wraps past 65536.
    Bytes many(300, 0xFF);
    EXPECT_EQ(ASPChecksum(many.data(), many.size()), std::uint16_t(65536 - (76500 % 65536)));
}

TEST(ASPFrame, EntryAccessorsAndElementCounts)
{
    struct Case {
        int head;
        int length;
        int command, type, count;
    } cases[] = {
        {0x19, 8, ASP_CMD_WRITE, ASP_TYPE_INT, 2},  {0x22, 12, ASP_CMD_VALUE, ASP_TYPE_FLOAT, 3},
        {0x0A, 5, ASP_CMD_VALUE, ASP_TYPE_BYTE, 5}, {0x12, 6, ASP_CMD_VALUE, ASP_TYPE_WORD, 3},
        {0x2C, 7, ASP_CMD_ERROR, 0x28, 7},          {0x03, 0, ASP_CMD_ACK, 0, 0},
    };
    for (const Case& c : cases) {
        std::uint8_t head[12];
        ASPPacket::WriteHead(head, c.head, c.length, 0x1234, 0xBEEF);
        ASPPacket e(head);
        SCOPED_TRACE(c.head);
        EXPECT_EQ(e.GetCommand(), c.command);
        EXPECT_EQ(e.GetType(), c.type);
        EXPECT_EQ(e.GetLength(), c.length);
        EXPECT_EQ(e.GetCount(), c.count);
        EXPECT_EQ(e.GetClass(), 0x1234);
        EXPECT_EQ(e.GetObject(), 0xBEEF);
    }
    // The 24-bit length uses all three bytes.
    std::uint8_t head[12];
    ASPPacket::WriteHead(head, 0x09, 0x012345, 1, 2);
    EXPECT_EQ(ASPPacket(head).GetLength(), 0x012345);
}

TEST(ASPFrame, WriterRefusesAnEntryThatDoesNotFit)
{
    ASPFrameWriter w;
    Bytes big(ASP_MAX_PAYLOAD + 1, 0);
    EXPECT_FALSE(w.Add(ASP_HEAD_WRITE_BYTES, 1, 1, big.data(), int(big.size())));
    ASSERT_TRUE(w.Add(ASP_HEAD_WRITE_BYTES, 1, 1, big.data(), ASP_MAX_PAYLOAD));
    Bytes f = w.Finish();
    EXPECT_EQ(int(f.size()), ASP_MAX_FRAME);
}

namespace {

Bytes FrameOf(std::initializer_list<std::pair<int, Bytes>> entries)
{
    ASPFrameWriter w;
    int obj = 1;
    for (const auto& [head, payload] : entries)
        w.Add(head, 7, obj++, payload.data(), int(payload.size()));
    return w.Finish();
}

Bytes WithLength(Bytes f, int length)
{
    ASPPutU16(f.data() + 2, std::uint16_t(length));
    return f;
}

} // namespace

TEST(ASPFrameParser, TableOfStreams)
{
    const Bytes empty = FrameOf({});
    const Bytes twoEntries = FrameOf({{0x1A, {1, 0, 0, 0, 2, 0, 0, 0}}, {0x0A, {'h', 'i'}}});
    Bytes badChecksums = kWrite5_10;
    badChecksums[6] ^= 0x55;
    badChecksums[24] ^= 0x55;
    Bytes badEnd = kKeepAlive;
    badEnd[23] = 0xDB;
    Bytes overrun = kWrite5_10; // the entry claims 5 payload bytes, the body holds 4
    overrun[9] = 5;
    const Bytes big = FrameOf({{0x0A, Bytes(3976, 0x5A)}});
    ASSERT_EQ(big.size(), 4000u);

    struct Case {
        const char* name;
        Bytes stream;
        std::size_t chunk;
        int frames;        // complete frames
        int entries;       // entries delivered
        long long skipped; // bytes skipped as bad
    } cases[] = {
        {"minimal frame delivers nothing", empty, 100, 1, 0, 0},
        {"wrong checksums are accepted", badChecksums, 100, 1, 1, 0},
        {"length 11 refused", Concat({WithLength(kKeepAlive, 11), kKeepAlive}), 100, 1, 1, 24},
        {"length 4121 refused", Concat({WithLength(kKeepAlive, 4121), kKeepAlive}), 100, 1, 1, 24},
        {"bad end mark", Concat({badEnd, kKeepAlive}), 100, 1, 1, 24},
        {"entry overruns the body", Concat({overrun, kKeepAlive}), 100, 1, 1, 28},
        {"garbage before a frame", Concat({Hex("00 DA FE 05 00 FE"), kKeepAlive}), 100, 1, 1, 6},
        {"two frames in one read", Concat({kKeepAlive, twoEntries}), 1000, 2, 3, 0},
        {"one-byte reads", Concat({twoEntries, kWrite5_10}), 1, 2, 3, 0},
        {"4000-byte frame over 1500-byte reads", Concat({big, kKeepAlive}), 1500, 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Feeder f;
        f.Feed(c.stream, c.chunk);
        EXPECT_EQ(f.parser.GetFrames(), c.frames);
        EXPECT_EQ(int(f.seen.size()), c.entries);
        EXPECT_EQ(f.parser.GetErrors(), c.skipped);
        EXPECT_TRUE(f.buffer.empty());
    }
}

TEST(ASPFrameParser, DeliversEntriesInOrderWithTheirPayload)
{
    Feeder f;
    f.Feed(Concat({FrameOf({{0x1A, {1, 0, 0, 0, 2, 0, 0, 0}}, {0x0A, {'h', 'i'}}}), kWrite5_10}), 7);
    std::vector<Seen> want = {
        {0x1A, 7, 1, {1, 0, 0, 0, 2, 0, 0, 0}}, {0x0A, 7, 2, {'h', 'i'}}, {0x19, 5, 10, {3, 0, 0, 0}}};
    EXPECT_EQ(f.seen, want);
}

TEST(ASPFrameParser, IncompleteFrameWaitsForItsLastByte)
{
    Feeder f;
    Bytes head(kWrite5_10.begin(), kWrite5_10.end() - 1);
    f.Feed(head, head.size());
    EXPECT_EQ(f.parser.GetFrames(), 0);
    EXPECT_EQ(f.buffer.size(), head.size());
    EXPECT_EQ(f.parser.GetNeeded(), int(kWrite5_10.size()));
    f.Feed({kWrite5_10.back()}, 1);
    EXPECT_EQ(f.parser.GetFrames(), 1);
    EXPECT_EQ(f.parser.GetErrors(), 0);
}
