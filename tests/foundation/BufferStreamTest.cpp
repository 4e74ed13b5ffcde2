#include "foundation/BufferStream.h"

#include <gtest/gtest.h>

#include <vector>

TEST(BufferStream, WritesReadsSeeksAndResizes)
{
    BufferStream s;
    s.Put("abcdef", 6);
    EXPECT_EQ(s.GetPos(), 6u);
    EXPECT_EQ(s.GetSize(), 6u);
    s.Seek(2);
    char buf[8] = {};
    EXPECT_EQ(s.Get(buf, 8), 4u) << "reads stop at the end";
    EXPECT_STREQ(buf, "cdef");
    s.Seek(300); // past the end: grows, with room to spare
    EXPECT_EQ(s.GetSize(), 300u);
    EXPECT_GE(s.GetCapacity(), 300u + 256u);
    s.SetSize(3); // the position follows a shrink
    EXPECT_EQ(s.GetPos(), 3u);
    EXPECT_EQ(s.GetSize(), 3u);
}

TEST(BufferStream, PickDataTakesTheWrittenBytesAndLeavesTheStreamEmpty)
{
    BufferStream s;
    s.Put("0123456789", 10);
    s.Seek(4);
    s.SetLoading();
    std::vector<std::uint8_t> recycle;
    recycle.reserve(4096);
    std::vector<std::uint8_t> got = s.PickData(std::move(recycle));
    EXPECT_EQ(got, (std::vector<std::uint8_t>{'0', '1', '2', '3'})) << "the bytes before the position";
    EXPECT_EQ(s.GetPos(), 0u);
    EXPECT_EQ(s.GetSize(), 0u);
    EXPECT_FALSE(s.IsLoading());
    s.Put("x", 1);
    EXPECT_EQ(s.Data()[0], 'x');

    s.SetData({7, 8, 9});
    EXPECT_EQ(s.GetSize(), 3u);
    EXPECT_EQ(s.GetPos(), 0u);
}
