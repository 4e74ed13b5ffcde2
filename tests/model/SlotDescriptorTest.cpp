#include "model/LibraryFolder.h"
#include "model/SlotDescriptor.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(SlotDescriptorTest, SplitsOnTheFirstTwoCommasKeepingEmptyFields)
{
    struct Case {
        const char* text;
        std::optional<int> slot;
        const char* path;
        const char* comment;
        int fields;
    };
    const Case cases[] = {
        {"3,/home/u/live.cprs,front of house", 3, "/home/u/live.cprs", "front of house", 3},
        // An empty path keeps the comment in its own place.
        {"3,,front of house", 3, "", "front of house", 3},
        // Commas in the comment survive.
        {"0,/p/set.cset,left, right, centre", 0, "/p/set.cset", "left, right, centre", 3},
        {"7,,", 7, "", "", 3},
        {"25,/p/a.cspk", 25, "/p/a.cspk", "", 2},
        {"12", 12, "", "", 1},
        {"", std::nullopt, "", "", 1},
        // The handler's own export form reads back with its folder as the path.
        {"4,/opt/veltano,Vorn24 Preset Objectliste XML first shot", 4, "/opt/veltano",
         "Vorn24 Preset Objectliste XML first shot", 3},
        {" 5 ,x,y", 5, "x", "y", 3},
        {"+6,x,y", 6, "x", "y", 3},
        {"-1,x,y", -1, "x", "y", 3},
        {"abc,x,y", std::nullopt, "x", "y", 3},
        {"3x,x,y", std::nullopt, "x", "y", 3},
        {"99999999999,x,y", std::nullopt, "x", "y", 3},
        {",3,y", std::nullopt, "3", "y", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SlotDescriptor d = SlotDescriptor::Read(c.text);
        EXPECT_EQ(d.slot, c.slot);
        EXPECT_EQ(d.path, c.path);
        EXPECT_EQ(d.comment, c.comment);
        EXPECT_EQ(d.fields, c.fields);
    }
    EXPECT_EQ(SlotDescriptor::Read("-1,x,y").SlotOrNone(), -1);
    EXPECT_EQ(SlotDescriptor::Read("abc").SlotOrNone(), -1);
    EXPECT_EQ(SlotDescriptor::Read("0,,").SlotOrNone(), 0);
}

TEST(SlotDescriptorTest, WrittenDescriptorsReadBackFieldForField)
{
    struct Case {
        int slot;
        const char* path;
        const char* comment;
    };
    const Case cases[] = {{0, "", ""}, {3, "", "only a comment"}, {33, "/a/b c/d.cspk", "x, y,, z"},
                          {1, "C:\\presets\\p.cprs", ""}};
    for (const Case& c : cases) {
        const std::string text = SlotDescriptor::Write(c.slot, c.path, c.comment);
        SCOPED_TRACE(text);
        const SlotDescriptor d = SlotDescriptor::Read(text);
        EXPECT_EQ(d.slot, c.slot);
        EXPECT_EQ(d.path, c.path);
        EXPECT_EQ(d.comment, c.comment);
        EXPECT_EQ(d.fields, 3);
    }
    EXPECT_EQ(SlotDescriptor::Write(3, "", "c"), "3,,c");
}

TEST(LibraryFolderTest, OnlyAPlainTypeNameChoosesAFolderInsideProducts)
{
    const std::filesystem::path home = "/opt/veltano";
    struct Case {
        const char* name;
        const char* expected; // relative to Products, empty: no folder
    };
    const Case cases[] = {{"Vorn24", "Vorn24"}, {"Trux8.0", "Trux8.0"},     {"../../etc", "etc"},
                          {"a\\b", "b"},        {"x/", ""},                 {"..", ""},
                          {".", ""},            {"", ""},                   {"bad\x01name", ""},
                          {"del\x7f", ""},      {"C:evil", ""},             {"sp ace", "sp ace"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = LibraryFolder(home, c.name);
        if (*c.expected)
            EXPECT_EQ(folder, (home / "Products" / c.expected).lexically_normal());
        else
            EXPECT_TRUE(folder.empty()) << folder;
        EXPECT_EQ(LibraryFolderName(c.name).empty(), *c.expected == 0);
    }
    EXPECT_TRUE(LibraryFolder({}, "Vorn24").empty());
}

} // namespace
