#include "model/ObjectXml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// `n` objects of distinct sids, each asking for `count` elements.
std::string HugeCounts(int n, int count)
{
    std::string body;
    for (int i = 0; i < n; ++i)
        body += "<object id=\"1\" sid=\"" + std::to_string(i) + "\" dtype=\"int\"><count>" + std::to_string(count) +
                "</count></object>\n";
    return "<root>\n<objectlist><body>\n" + body + "</body></objectlist></root>";
}

ObjectList Template(int objects)
{
    ObjectList t;
    t.type = 7;
    for (int i = 0; i < objects; ++i) {
        auto o = std::make_unique<ObjectT<int>>(static_cast<uint16_t>(1 + i % 100), static_cast<uint16_t>(i / 100));
        o->data.assign(4, 0);
        const uint32_t key = o->GetKey();
        t.AddObject(key, std::move(o));
    }
    return t;
}

} // namespace

TEST(ObjectXmlBudget, ManyLargeCountsAreRefusedBeforeTheyAreAllocated)
{
    // 1400 objects of 2^20 elements would be 5.6 GB from 100 kB of text.
    const std::string text = HugeCounts(1400, 1 << 20);
    ObjectXmlParse parse("presets.xml");
    ObjectList list;
    EXPECT_EQ(ParseObjectList(list, text, 0xFFFFFFFFu, true, LU_METERS, &parse), -1);
    // The base lets the first large object through; the second one is on line 4.
    EXPECT_EQ(parse.error.rfind("presets.xml, line 4: <count>", 0), 0u) << parse.error;

    DeviceObjectMap map;
    map.title = "kept";
    EXPECT_EQ(ParseObjectListFile(map, text, 0xFFFFFFFFu, nullptr, true, LU_METERS), -1);
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.title, "kept");
}

TEST(ObjectXmlBudget, WhatATextMayAllocateGrowsWithItsSize)
{
    struct Case {
        int objects;
        int count;
        int result;
    } cases[] = {
        {1, kMaxXmlElementCount, 0}, // one object at the largest count: the base pays
        {200, 30, 0},                // counts as the installed lists have them
        {3, kMaxXmlElementCount, -1},
        {100, 100000, -1},
    };
    for (const Case& c : cases) {
        ObjectList list;
        EXPECT_EQ(ParseObjectList(list, HugeCounts(c.objects, c.count), 0xFFFFFFFFu, true, LU_METERS), c.result)
            << c.objects << " x " << c.count;
    }
}

TEST(ObjectXmlBudget, ACountGoingUpAndDownPaysForEveryGrowth)
{
    std::string counts;
    for (int i = 0; i < 40; ++i)
        counts += "<count>0</count><count>1048576</count>";
    const std::string text =
        "<root><objectlist><body><object id=\"1\" dtype=\"char\">" + counts + "</object></body></objectlist></root>";
    ObjectList list;
    ObjectXmlParse parse;
    EXPECT_EQ(ParseObjectList(list, text, 0xFFFFFFFFu, true, LU_METERS, &parse), -1);
    EXPECT_NE(parse.error.find("<count>"), std::string::npos);
}

TEST(ObjectXmlBudget, EveryListBehindATemplatePaysForTheTemplateCopy)
{
    const ObjectList templ = Template(2000);
    std::string lists;
    for (int i = 0; i < 10000; ++i)
        lists += "<objectlist/>";
    DeviceObjectMap map;
    ObjectXmlParse parse("library.xml");
    EXPECT_EQ(ParseObjectListFile(map, "<root>" + lists + "</root>", 0xFFFFFFFFu, &templ, true, LU_METERS, &parse),
              -1);
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(parse.error.rfind("library.xml, line 1: <objectlist>", 0), 0u) << parse.error;

    // A library of a few entries behind the same template is read.
    DeviceObjectMap few;
    EXPECT_EQ(ParseObjectListFile(few, "<root><objectlist/><objectlist/><objectlist/></root>", 0xFFFFFFFFu, &templ,
                                  true, LU_METERS),
              0);
    EXPECT_EQ(few.GetCount(), 3);
    EXPECT_EQ(few[2].GetCount(), 2000);
}

TEST(ObjectXmlBudget, CopyFormsPayForTheObjectTheyCopy)
{
    std::string body = "<object id=\"1\" dtype=\"char\"><count>1000000</count></object>";
    for (int i = 1; i < 40; ++i)
        body += "<object id=\"2\" sid=\"" + std::to_string(i) + "\" dtype=\"copy\"><copy id=\"1\" sid=\"0\"/></object>";
    ObjectList list;
    EXPECT_EQ(ParseObjectList(list, "<root><objectlist><body>" + body + "</body></objectlist></root>", 0xFFFFFFFFu,
                              true, LU_METERS),
              -1);
}

TEST(ObjectXmlBudget, AnEmbeddedElementIsBoundedByItsOwnContent)
{
    pugi::xml_document doc;
    ASSERT_TRUE(LoadObjectXmlDocument(doc, HugeCounts(50, 1 << 20)));
    ObjectList list;
    EXPECT_EQ(ParseDeviceXML(list, doc.child("root").child("objectlist"), 0xFFFFFFFFu, true, LU_METERS), -1);
}

TEST(ObjectXmlBudget, EachListIsCheckedAsSoonAsItIsRead)
{
    std::string lists;
    for (int i = 0; i < 6; ++i)
        lists += "<objectlist><head><deviceinfo><type>" + std::to_string(i) + "</type></deviceinfo></head></objectlist>\n";
    ObjectXmlParse parse("lib.xml");
    int seen = 0;
    parse.acceptList = [&](const ObjectList& l, std::string& why) {
        ++seen;
        if (l.type == 2) {
            why = "Incompatible library type";
            return false;
        }
        return true;
    };
    DeviceObjectMap map;
    EXPECT_EQ(ParseObjectListFile(map, "<root>\n" + lists + "</root>", 0xFFFFFFFFu, nullptr, true, LU_METERS, &parse),
              -1);
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(parse.error, "lib.xml, line 4: Incompatible library type");
    EXPECT_EQ(map.GetCount(), 0);
}
