#include "foundation/FramedStream.h"
#include "foundation/DevicePorts.h"

#include "TestDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A record with the kinds of fields the settings files hold.
struct Sample {
    std::int32_t number = -5;
    bool flag = true;
    std::string text = "DEVICE";
    std::vector<std::string> slots{"a", "b"};
    void Serialize(FramedStream& s) { s % number % flag % text % slots; }
    bool operator==(const Sample&) const = default;
};

std::string Framed(Sample v)
{
    return StoreFramed([&](FramedStream& s) { v.Serialize(s); });
}

std::uint32_t U32At(const std::string& b, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}

} // namespace

TEST(FramedStream, FrameIsMagicFieldsEndMagicAndByteCount)
{
    std::int32_t v = 0x01020304;
    const std::string b = StoreFramed([&](FramedStream& s) { s % v; });
    ASSERT_EQ(b.size(), 16u);
    EXPECT_EQ(b.substr(0, 4), "data");
    EXPECT_EQ(U32At(b, 4), 0x01020304u); // little-endian
    EXPECT_EQ(b.substr(8, 4), std::string("end\0", 4));
    EXPECT_EQ(U32At(b, 12), 12u); // first magic .. end of the second
}

TEST(FramedStream, RoundTripOfEveryFieldKind)
{
    Sample in;
    in.number = -123456;
    in.flag = false;
    in.text = std::string(300, 'x') + std::string("\0y", 2);
    in.slots = {"", "C:/systems/one.dsy", std::string(255, 'z')};
    Sample out;
    ASSERT_TRUE(LoadFramedInto(Framed(in), out));
    EXPECT_EQ(out, in);
}

TEST(FramedStream, LengthsArePackedInOneOrFiveBytes)
{
    struct Case {
        std::size_t len;
        std::size_t header;
    } cases[] = {{0, 1}, {254, 1}, {255, 5}, {70000, 5}};
    for (const auto& c : cases) {
        std::string text(c.len, 'q');
        FramedStream s;
        s % text;
        EXPECT_EQ(s.Data().size(), c.header + c.len) << c.len;
        FramedStream in(s.Data());
        std::string back;
        in % back;
        EXPECT_FALSE(in.IsError());
        EXPECT_EQ(back, text);
    }
}

TEST(FramedStream, BrokenFramesLeaveTheValuesUnchanged)
{
    const std::string good = Framed(Sample{7, false, "new", {"n"}});
    std::string wrongMagic = good;
    wrongMagic[0] = 'D';
    std::string wrongEnd = good;
    wrongEnd[good.size() - 8] = 'E';
    std::string wrongCount = good;
    wrongCount[good.size() - 4] ^= 1;
    std::string hugeLength = good;
    hugeLength[4 + 4 + 1] = static_cast<char>(0xFF); // the text's length byte: 0xFF + 4 more bytes that lie
    const std::string cases[] = {
        "", "data", good.substr(0, good.size() - 1), good.substr(0, 10), wrongMagic, wrongEnd, wrongCount, hugeLength,
    };
    for (const auto& bytes : cases) {
        Sample keep;
        EXPECT_FALSE(LoadFramedInto(bytes, keep)) << bytes.size();
        EXPECT_EQ(keep, Sample{}) << bytes.size();
    }
}

TEST(FramedStream, BytesAfterTheCountAreIgnored)
{
    // A deciphered file carries the zero padding of its last cipher block.
    Sample in{42, true, "padded", {}};
    Sample out;
    EXPECT_TRUE(LoadFramedInto(Framed(in) + std::string(13, '\0'), out));
    EXPECT_EQ(out, in);
}

TEST(FramedStream, CountsLargerThanTheDataAreRefusedBeforeAllocating)
{
    FramedStream s;
    std::uint32_t claimed = 0x7ffffff0;
    s.Pack(claimed);
    FramedStream in(s.Data());
    std::vector<std::string> v{"old"};
    in % v;
    EXPECT_TRUE(in.IsError());
    EXPECT_TRUE(v.empty());
}

// The bounded readers keep the first maxCount texts, each cut to maxLength,
// read over the rest, and say whether they cut; a list that runs past the
// data is an error, as with %.
TEST(FramedStream, BoundedListsKeepTheirFirstEntriesCutAndReadOverTheRest)
{
    struct Case {
        std::vector<std::string> stored;
        std::size_t maxCount, maxLength;
        std::vector<std::string> kept;
        bool cut;
    };
    const std::vector<Case> cases = {
        {{"a", "bb", "ccc"}, 3, 3, {"a", "bb", "ccc"}, false},
        {{"a", "bb", "ccc"}, 2, 3, {"a", "bb"}, true},
        {{"a", "bb", "ccc"}, 3, 2, {"a", "bb", "cc"}, true},
        {{std::string(300, 'x'), "y"}, 1, 256, {std::string(256, 'x')}, true},
        {std::vector<std::string>(1000, ""), 10, 4, std::vector<std::string>(10, ""), true},
        {{}, 0, 0, {}, false},
    };
    for (const Case& c : cases) {
        FramedStream out;
        std::vector<std::string> stored = c.stored;
        out % stored;
        std::string tail = "end";
        out % tail;
        FramedStream in(out.Data());
        std::vector<std::string> kept{"old"};
        EXPECT_EQ(in.TextList(kept, c.maxCount, c.maxLength), c.cut);
        EXPECT_EQ(kept, c.kept);
        std::string after;
        in % after;
        EXPECT_EQ(after, "end") << "the rest of the list was read over";
        EXPECT_FALSE(in.IsError());
    }
    FramedStream out;
    std::vector<std::string> two{"abc", "def"};
    out % two;
    const std::string shortened = out.Data().substr(0, out.Data().size() - 1);
    FramedStream in(shortened);
    std::vector<std::string> kept{"old"};
    EXPECT_FALSE(in.TextList(kept, 1, 8));
    EXPECT_TRUE(in.IsError());
    EXPECT_TRUE(kept.empty());
}

TEST(FramedStream, FilesAreWrittenWholeAndReadBack)
{
    const auto dir = FreshTestDir("framed");
    Sample in{1, true, "file", {"x"}};
    std::string error;
    ASSERT_TRUE(StoreFramedFile(
        dir / "config.bin", [&](FramedStream& s) { in.Serialize(s); }, &error))
        << error;
    Sample out;
    Sample copy = out;
    EXPECT_TRUE(LoadFramedFile(dir / "config.bin", [&](FramedStream& s) { copy.Serialize(s); }));
    EXPECT_EQ(copy, in);
    EXPECT_FALSE(LoadFramedFile(dir / "missing.bin", [&](FramedStream& s) { out.Serialize(s); }));
    // Into a folder that does not exist: refused, and the message names the path.
    EXPECT_FALSE(StoreFramedFile(
        dir / "no" / "config.bin", [&](FramedStream& s) { in.Serialize(s); }, &error));
    EXPECT_NE(error.find("config.bin"), std::string::npos);
}

TEST(DevicePorts, PortsFollowTheManufacturerId)
{
    struct Case {
        int id;
        int first;
        int second;
    } cases[] = {
        {0, 3000, 3001},     {5, 3005, 3000},          {7, 3007, 3000},
        {-3, 3000, 3001},    {1, 3001, 3000},          {62535, 65535, 3000},
        {62536, 3000, 3001}, {2147483647, 3000, 3001}, {-2147483647 - 1, 3000, 3001},
    };
    for (const auto& c : cases) {
        const DevicePorts p = DevicePortsFromManufacturerId(c.id);
        EXPECT_EQ(p.first, c.first) << c.id;
        EXPECT_EQ(p.second, c.second) << c.id;
    }
}
