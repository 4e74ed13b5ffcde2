#include "model/DeviceObjectMap.h"
#include "model/InternalObjects.h"
#include "model/ObjectKey.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"

#include <gtest/gtest.h>

#include <string>

TEST(ObjectDump, ShortDumpShowsValueOrCount)
{
    ObjectT<int> o(9, 220);
    o.SetName("Gain");
    o.SetDtype(DT_GAIN);
    o.data = {-60};
    EXPECT_EQ(o.DumpShort(), "Obj [9/220]($14417929), name \"Gain\", dtype 1 Value=-60\n");
    o.data.clear();
    o.SetName("");
    EXPECT_EQ(o.DumpShort(), "Obj [9/220]($14417929), name \"\", dtype 1 Count=0\n");
    o.data = {1, 2};
    EXPECT_EQ(o.DumpShort(), "Obj [9/220]($14417929), name \"\", dtype 1 Count=2\n");
    EXPECT_EQ(ObjectO(1, 0).DumpShort(), "Obj [1/0]($1), name \"\", dtype 0 ");
}

TEST(ObjectDump, LongDumpOfACharObject)
{
    ObjectT<char> o(9, 1);
    o.SetName("N");
    o.flags = OF_READABLE | OF_WRITEABLE | OF_CLEAN;
    o.in = 1;
    o.ch = 3;
    o.fn = 49;
    o.SetIncId(-2);
    o.SetIncSid(1);
    o.SetMin('a');
    o.SetMax('z');
    o.SetDef('d');
    o.SetInit('i');
    o.SetMaxCount(16);
    o.data = {'A', 'B'};
    EXPECT_EQ(o.Dump(), "Obj [9/1]($65545), name \"N\", dtype 0\n"
                        " readable\n"
                        " writeable\n"
                        "IN datacount: 2 ch: 3 func: 49 inc_id: -2 inc_sid: 1\n"
                        "+++ typeid: ObjectT<char>\n"
                        "min a\nmax z\ndef d\ninit i\n"
                        "maxdatacount 16\n"
                        "data[] = 2\n"
                        "\n [0]=A,B,\n");
}

TEST(ObjectDump, FlagLinesDirtyAndDirection)
{
    struct Case {
        uint8_t flags;
        uint8_t in;
        const char* middle;
    };
    const Case cases[] = {
        {0x7F, 0, " readable\n writeable\n isvirtual\n issysparam\n autosave\n preset\n storable\n dirty\n OUT"},
        {0xFF, 1, " readable\n writeable\n isvirtual\n issysparam\n autosave\n preset\n storable\nIN"},
        {0x80, 0, " OUT"},
        {0x00, 1, " dirty\nIN"},
    };
    for (const Case& c : cases) {
        ObjectO o(2, 3);
        o.flags = c.flags;
        o.in = c.in;
        EXPECT_EQ(o.Dump(), std::string("Obj [2/3]($196610), name \"\", dtype 0\n") + c.middle +
                                " datacount: 0 ch: 0 func: 0 inc_id: 0 inc_sid: 0\n")
            << int(c.flags);
    }
}

TEST(ObjectDump, ElementsStandTenToALine)
{
    ObjectT<int> o(1, 0);
    o.flags = OF_CLEAN;
    o.data.resize(25);
    for (int i = 0; i < 25; ++i)
        o.data[static_cast<size_t>(i)] = i;
    const std::string d = o.Dump();
    const std::string tail = "data[] = 25\n"
                             "\n [0]=0,1,2,3,4,5,6,7,8,9,"
                             "\n [10]=10,11,12,13,14,15,16,17,18,19,"
                             "\n [20]=20,21,22,23,24,\n";
    ASSERT_GE(d.size(), tail.size());
    EXPECT_EQ(d.substr(d.size() - tail.size()), tail);

    ObjectT<float> empty(1, 0);
    empty.data.clear();
    empty.SetDef(0.5f);
    const std::string e = empty.Dump();
    EXPECT_NE(e.find("def 0.5\n"), std::string::npos);
    EXPECT_EQ(e.substr(e.size() - 12), "data[] = 0\n\n");
}

TEST(ObjectDump, ListAndMapDumps)
{
    ObjectList l;
    l.name = "DSP";
    l.uid = 4;
    l.version = "1";
    l.name2 = "second";
    auto o = std::make_unique<ObjectT<int>>(1, 0);
    o->flags = OF_CLEAN;
    const std::string objDump = o->Dump();
    l.AddObject(1, std::move(o));
    const std::string head = "ListInfo:\n name: DSP type: 4294967295 swver:  hwver:  guityp:  usermode:  uid: 4"
                             " version: 1 author:  comment:  name: second\n";
    EXPECT_EQ(l.Dump(false), "ObjectList: " + head + "has elements: 1\n\n");
    EXPECT_EQ(l.Dump(true), "ObjectList: " + head + "has elements: 1\n" + objDump + "\n");

    DeviceObjectMap m;
    m.Add(0xFFFFFFFFu, std::make_unique<ObjectList>(l));
    EXPECT_EQ(m.Dump(), "DeviceObjectMap: \nCount: 1\n[0] = 4294967295" + l.Dump(true) + "\n");
}

TEST(ObjectDump, TheKeyTextNamesClassObjectAndTheJoinedKeyUnsigned)
{
    const struct {
        uint16_t id, sid;
        const char* text;
    } cases[] = {
        {9, 8, "Obj [9/8]($524297)"},
        {0, 0, "Obj [0/0]($0)"},
        {65535, 65535, "Obj [65535/65535]($4294967295)"},
        {InternalObject::CLASS, InternalObject::NAME_COPY, "Obj [60001/15]($1043041)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObjectKey::ToText(ObjectKey::Make(c.id, c.sid)), c.text);
}
