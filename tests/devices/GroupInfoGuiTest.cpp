#include "devices/GroupInfoGui.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// Hands every child of a group object's element to the record, as the group
// object's reader does.
_GroupInfoGui ReadInto(_GroupInfoGui record, const std::string& children)
{
    const std::string text = "<GroupCtrl>" + children + "</GroupCtrl>";
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(text.c_str())) << text;
    for (pugi::xml_node child : doc.document_element().children())
        EXPECT_EQ(record.ParseXML(child), 0);
    return record;
}

_GroupInfoGui Sample()
{
    _GroupInfoGui r;
    r.TypeName = "Group1CH";
    r.Name = "Front <L&R>";
    r.Enable = false;
    r.Mode = 0x74 | (3u << 11);
    r.uid.FromText("[256, 1212363079, 123456, 7]");
    r.TypeId = 1102;
    return r;
}

} // namespace

TEST(GroupInfoGui, DefaultsReadAsOneChannelGroupWithFiveBiquads)
{
    const _GroupInfoGui r;
    EXPECT_TRUE(r.Enable);
    EXPECT_EQ(r.Mode, 0x2871u);
    EXPECT_EQ(r.ChannelCount(), 1);
    EXPECT_EQ(r.BiquadCount(), 5);
    EXPECT_EQ(r.ModeText(), "Count=1 Mute=1 Gain=1 Delay=1 EQ=0");
    EXPECT_EQ(r.uid.Word(0), -1);
    EXPECT_EQ(r.TypeId, 1103);
    EXPECT_EQ(r.Reserved, -1);
}

TEST(GroupInfoGui, WritesSixElementsWithNumbersBesideTheTexts)
{
    EXPECT_EQ(Sample().ToXml(), "<TypeName>Group1CH</TypeName>\n"
                                "<Name>Front &lt;L&amp;R&gt;</Name>\n"
                                "<Enable Enable=\"0\">false</Enable>\n"
                                "<Mode Mode=\"6260\">Count=4 Mute=1 Gain=1 Delay=1 EQ=0</Mode>\n"
                                "<uid>[256, 1212363079, 123456, 7]</uid>\n"
                                "<TypeId TypeId=\"1102\">1102</TypeId>");
}

TEST(GroupInfoGui, RoundTripRestoresEveryFieldIncludingTheBiquadBits)
{
    const _GroupInfoGui written = Sample();
    const _GroupInfoGui read = ReadInto(_GroupInfoGui{}, written.ToXml());
    EXPECT_EQ(read.TypeName, written.TypeName);
    EXPECT_EQ(read.Name, written.Name);
    EXPECT_EQ(read.Enable, written.Enable);
    EXPECT_EQ(read.Mode, written.Mode);
    EXPECT_EQ(read.BiquadCount(), 3);
    EXPECT_TRUE(read.uid == written.uid);
    EXPECT_EQ(read.TypeId, written.TypeId);
}

TEST(GroupInfoGui, FilesWithoutTheNumberAttributesStillRead)
{
    _GroupInfoGui reader;
    reader.Mode = 0x2871; // 5 biquads that the text cannot carry
    const _GroupInfoGui read = ReadInto(reader, "<Enable>false</Enable>"
                                                "<Mode>Count=4 Mute=1 Gain=0 Delay=1 EQ=1</Mode>"
                                                "<TypeId>1102</TypeId>");
    EXPECT_FALSE(read.Enable);
    EXPECT_EQ(read.Mode, 0x2800u | 0x4 | 0x10 | 0x40 | 0x80);
    EXPECT_EQ(read.TypeId, 1102);
}

TEST(GroupInfoGui, UnreadableOrUnknownElementsChangeNothing)
{
    const _GroupInfoGui before = Sample();
    const _GroupInfoGui read = ReadInto(before, "<Enable>maybe</Enable>"
                                                "<Mode>Count=99 Mute=1</Mode>"
                                                "<Mode Mode=\"abc\">Colour=3</Mode>"
                                                "<TypeId>11x</TypeId>"
                                                "<uid>[1, 2, 3]</uid>"
                                                "<Other TypeName=\"x\">y</Other>"
                                                "<!-- note -->");
    EXPECT_EQ(read.Enable, before.Enable);
    EXPECT_EQ(read.Mode, before.Mode);
    EXPECT_EQ(read.TypeId, before.TypeId);
    EXPECT_TRUE(read.uid == before.uid);
    EXPECT_EQ(read.TypeName, before.TypeName);
}

TEST(GroupTemplate, StartsFromTheEditorsFourChannelTemplateAndCanBeReplaced)
{
    InitGroupTemplate();
    _GroupInfoGui t = GetGroupTemplate();
    EXPECT_EQ(t.Name, "4CH Grp");
    EXPECT_FALSE(t.Enable);
    EXPECT_EQ(t.Mode & 0x7FFF, 0x74u);
    EXPECT_EQ(t.ChannelCount(), 4);
    EXPECT_EQ(t.BiquadCount(), 0);
    EXPECT_EQ(t.TypeId, 1103);

    SetGroupTemplate(Sample());
    EXPECT_EQ(GetGroupTemplate().Name, Sample().Name);
    EXPECT_EQ(GetGroupTemplate().Mode, Sample().Mode);
    InitGroupTemplate();
    EXPECT_EQ(GetGroupTemplate().Name, "4CH Grp");
}
