#include "model/ObjectXml.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A single-list document with the given `body` content.
std::string Doc(const std::string& body, const std::string& head = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE root>\r\n<root><objectlist><desc>x</desc><head>" +
           head + "</head><body>" + body + "</body></objectlist></root>";
}

template <class T>
ObjectT<T>& Add(ObjectList& l, uint16_t id, uint16_t sid, std::vector<T> data, uint16_t dtype = DT_PLAIN)
{
    auto o = std::make_unique<ObjectT<T>>(id, sid);
    o->data = std::move(data);
    o->SetDtype(dtype);
    o->flags = OF_READABLE | OF_WRITEABLE | OF_PRESET;
    const uint32_t key = o->GetKey();
    return static_cast<ObjectT<T>&>(*l.AddObject(key, std::move(o)));
}

// Writes the list (full form) and reads it into a fresh list.
ObjectList RoundTrip(const ObjectList& l, bool full = true)
{
    ObjectList back;
    EXPECT_EQ(ParseObjectList(back, WriteObjectList(l, 0xFFFFFFFFu, full, false), 0xFFFFFFFFu, true, LU_METERS), 0);
    return back;
}

bool IsValidUtf8(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (!n || i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

int Read(ObjectList& l, const std::string& body, uint32_t mask = 0xFFFFFFFFu, bool create = true, int unit = LU_METERS)
{
    return ParseObjectList(l, Doc(body), mask, create, unit);
}

} // namespace

TEST(ObjectXml, RunsOfThreeOrMoreBecomeMultiple)
{
    ObjectList l;
    Add<int>(l, 1, 0, {5, 5, 5, 5, 7, 7});
    Add<float>(l, 2, 0, {0.5f, 0.5f, 0.5f, 1.5f});
    const std::string text = WriteObjectList(l, 0xFFFFFFFFu, false, false);
    EXPECT_NE(text.find("<initial><multiple count=\"4\"><int>5</int></multiple><int>7</int><int>7</int></initial>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<multiple count=\"3\"><float>0.5</float></multiple><float>1.5</float>"), std::string::npos);
    ObjectList back = RoundTrip(l, false);
    EXPECT_EQ(back.FindT<int>(1)->data, (std::vector<int>{5, 5, 5, 5, 7, 7}));
    EXPECT_EQ(back.FindT<float>(2)->data, (std::vector<float>{0.5f, 0.5f, 0.5f, 1.5f}));
}

TEST(ObjectXml, TextsAreWrittenAsNumberListsWithTheirZeroBytes)
{
    ObjectList l;
    Add<char>(l, 9, 1, {'A', 'B', 0, 0}, DT_STRING);
    Add<char>(l, 9, 2, {}, DT_STRING);
    const std::string text = WriteObjectList(l, 0xFFFFFFFFu, true, false);
    EXPECT_NE(text.find("dtype=\"string\""), std::string::npos);
    EXPECT_NE(text.find("<initial><string2>65,66,0,0</string2></initial>"), std::string::npos);
    EXPECT_EQ(WriteInitData(*l.Find(ObjectKey::Make(9, 2))), "");
    ObjectList back = RoundTrip(l);
    EXPECT_EQ(back.FindT<char>(ObjectKey::Make(9, 1))->data, (std::vector<char>{'A', 'B', 0, 0}));
    EXPECT_EQ(back.FindT<char>(ObjectKey::Make(9, 1))->dtype(), DT_STRING);
    EXPECT_TRUE(back.FindT<char>(ObjectKey::Make(9, 2))->data.empty());
}

TEST(ObjectXml, ScaledValuesReadAndWriteInSinglePrecision)
{
    struct Case {
        const char* dtype;
        const char* element;
        int stored;
        const char* written;
    };
    const Case cases[] = {
        {"gain", "<float>2.3</float>", 23, "2.3"},
        {"gain", "<float>-6.0</float>", -60, "-6.0"},
        {"gain", "<int>5</int>", 50, "5.0"},
        {"gain", "<float>2,5</float>", 25, "2.5"},
        {"quali", "<float>0.707</float>", 707, "0.707"},
        {"quali", "<int>2</int>", 2000, "2.000"},
        {"temp", "<float>-12.5</float>", -125, "-12.5"},
        {"temp", "<temp>40.1</temp>", 401, "40.1"},
        {"voltage", "<float>0.29</float>", 29, "0.29"},
        {"voltage", "<voltage>23.50</voltage>", 2350, "23.50"},
        {"gain", "<char>A</char>", 650, "65.0"},
        {"quali", "<float>-2.047</float>", -2047, "-2.047"},
        {"quali", "<float>0.2999</float>", 299, "0.299"},
        {"voltage", "<float>-20.47</float>", -2047, "-20.47"},
    };
    for (const Case& c : cases) {
        ObjectList l;
        ASSERT_EQ(Read(l, std::string("<object id=\"1\" sid=\"0\" dtype=\"") + c.dtype +
                              "\"><count>1</count><initial>" + c.element + "</initial></object>"),
                  0);
        auto* o = l.FindT<int>(1);
        ASSERT_NE(o, nullptr) << c.element;
        EXPECT_EQ(o->data, std::vector<int>{c.stored}) << c.dtype << " " << c.element;
        const std::string text = WriteObjectList(l, 0xFFFFFFFFu, false, false);
        EXPECT_NE(text.find(std::string("<float>") + c.written + "</float>"), std::string::npos) << text;
    }
    // Every stored value of each sub-type survives a write and a read.
    for (uint16_t dtype : {DT_GAIN, DT_QUALI, DT_TEMP, DT_VOLTAGE}) {
        ObjectList l;
        std::vector<int> values;
        for (int v = -70000; v <= 70000; v += 7)
            values.push_back(v);
        auto& o = Add<int>(l, 1, 0, values, dtype);
        o.SetDef(123);
        o.SetMin(-70000);
        o.SetMax(70000);
        ObjectList back = RoundTrip(l);
        EXPECT_EQ(back.FindT<int>(1)->data, values) << dtype;
        EXPECT_EQ(back.FindT<int>(1)->def(), 123) << dtype;
        EXPECT_EQ(back.FindT<int>(1)->dtype(), dtype);
    }
}

TEST(ObjectXml, EveryByteRoundTripsInAValidDocument)
{
    ObjectList l;
    std::vector<char> all;
    for (int c = 0; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    auto& o = Add<char>(l, 3, 3, all);
    o.SetDef('\n');
    o.SetMin(static_cast<char>(0x80));
    o.SetMax(' ');
    const std::string text = WriteObjectList(l, 0xFFFFFFFFu, true, false);
    EXPECT_TRUE(IsValidUtf8(text));
    EXPECT_NE(text.find("<char>&lt;</char><char>=</char>"), std::string::npos);
    EXPECT_NE(text.find("<char>\\x20</char>"), std::string::npos);
    ObjectList back = RoundTrip(l);
    auto* b = back.FindT<char>(ObjectKey::Make(3, 3));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->data, all);
    EXPECT_EQ(b->def(), '\n');
    EXPECT_EQ(b->min(), static_cast<char>(0x80));
    EXPECT_EQ(b->max(), ' ');
}

TEST(ObjectXml, CharElementTextForms)
{
    const std::pair<std::string, int> forms[] = {
        {"A", 65},   {"65", 65}, {"7", 55},   {"0x41", 65},  {"\\x41", 65}, {"0X7f", 127}, {"100", 100},
        {"\\n", 10}, {"\\a", 7}, {"\\r", 13}, {"\xE9", -23}, {"&amp;", 38}, {"&#65;", 65}, {"200", -56},
    };
    for (const auto& [text, code] : forms) {
        ObjectList l;
        ASSERT_EQ(Read(l, "<object id=\"1\" dtype=\"char\"><initial><char>" + text + "</char></initial></object>"), 0);
        EXPECT_EQ(l.FindT<char>(1)->data, std::vector<char>{static_cast<char>(code)}) << text;
    }
}

TEST(ObjectXml, CountDefAndInitialFilling)
{
    struct Case {
        const char* content;
        std::vector<int> data;
    };
    const Case cases[] = {
        {"<count>8</count><def><int>9</int></def><initial><int>3</int></initial>", {3, 9, 9, 9, 9, 9, 9, 9}},
        {"<count>8</count><def><int>9</int></def>", {9, 9, 9, 9, 9, 9, 9, 9}},
        {"<count>3</count><def><int>4</int></def><initial><int>1</int><multiple count=\"3\"><def/></multiple>"
         "<int>7</int></initial>",
         {1, 4, 4}},
        {"<count>0</count><initial><int>1</int><int>2</int></initial>", {}},
        {"<count>4</count><max><int>6</int></max><initial><max/><min/><string2>1,,2</string2></initial>", {6, 0, 1, 2}},
        {"<count>5</count><initial><multiple count=\"2\"><string>AB</string></multiple><int>1</int></initial>",
         {65, 66, 65, 66, 1}},
        {"<count>3</count><initial><int>1</int><int> </int><int>3</int></initial>", {1, 0, 3}},
        {"<count>2</count><initial><multiple count=\"2147483647\"><int>5</int></multiple></initial>", {5, 5}},
        // A run whose value cannot be read, or is blank, passes over its
        // positions and keeps what they hold (a new object's one element,
        // then the default the count added); a later run fills its own.
        {"<def><int>9</int></def><count>5</count><initial><int>1</int><multiple count=\"2\"><int>x</int></multiple>"
         "<multiple count=\"2\"><int>4</int></multiple></initial>",
         {1, 9, 9, 4, 4}},
        {"<def><int>9</int></def><count>4</count><initial><multiple count=\"3\"><int> </int></multiple>"
         "<int>2</int></initial>",
         {0, 9, 9, 2}},
        {"<def><int>9</int></def><count>3</count><initial><multiple count=\"2147483647\"><int>q</int></multiple>"
         "<int>2</int></initial>",
         {0, 9, 9}},
        {"<count>2</count><initial><int>1</int><int>2</int><int>3</int><multiple count=\"2\"><int>x</int></multiple>"
         "<int>4</int></initial>",
         {1, 2}},
        {"<count>4</count><initial><multiple count=\"2\"><float>2.5</float></multiple><multiple count=\"2\">"
         "<char>A</char></multiple></initial>",
         {2, 2, 65, 65}},
        {"<count>-5</count>", {0}},
        {"<count>99999999</count>", {0}},
        {"<count>2</count><count>3</count>", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        ObjectList l;
        ASSERT_EQ(Read(l, std::string("<object id=\"1\" dtype=\"int\">") + c.content + "</object>"), 0) << c.content;
        EXPECT_EQ(l.FindT<int>(1)->data, c.data) << c.content;
    }
    ObjectList l;
    ASSERT_EQ(Read(l, "<object id=\"1\" dtype=\"int\"><def><int>4</int></def></object>"), 0);
    EXPECT_EQ(l.FindT<int>(1)->init(), 4); // without `init`, init follows def
}

TEST(ObjectXml, MaskAndCreateChooseWhatIsRead)
{
    ObjectList l;
    auto& preset = Add<int>(l, 1, 0, {1});
    auto& plain = Add<int>(l, 2, 0, {2});
    plain.flags = OF_WRITEABLE;
    const std::string body = "<object id=\"1\" dtype=\"int\"><count>1</count><initial><int>10</int></initial></object>"
                             "<object id=\"2\" dtype=\"int\"><count>1</count><initial><int>20</int></initial></object>"
                             "<object id=\"3\" dtype=\"int\"><count>1</count><initial><int>30</int></initial></object>";
    EXPECT_EQ(Read(l, body, 0x20, false), 0);
    EXPECT_EQ(preset.data, std::vector<int>{10});
    EXPECT_TRUE(preset.IsClean());
    EXPECT_EQ(plain.data, std::vector<int>{2});
    EXPECT_FALSE(plain.IsClean());
    EXPECT_EQ(l.Find(3), nullptr);

    // With create, a new object is kept only when its flag word meets the mask
    // (the clean bit counts).
    EXPECT_EQ(Read(l, body, 0x80, true), 0);
    ASSERT_NE(l.Find(3), nullptr);
    EXPECT_EQ(l.FindT<int>(3)->data, std::vector<int>{30});
    EXPECT_EQ(Read(l, "<object id=\"4\" dtype=\"int\"><preset/></object>", 0x8, true), 0);
    EXPECT_EQ(l.Find(4), nullptr);
}

TEST(ObjectXml, UserFilesChangeOnlyTheValuesOfLiveObjects)
{
    ObjectList l;
    auto& fixed = Add<int>(l, 1, 0, {1, 2, 3, 4});
    fixed.SetMin(0);
    fixed.SetMax(10);
    fixed.SetDef(5);
    auto& text = Add<char>(l, 2, 0, {'a'}, DT_STRING);
    text.SetMaxCount(4);
    const std::string body =
        "<object id=\"1\" name=\"evil\" dtype=\"int\"><sysparam/><ch c=\"5\"/><max><int>99</int></max>"
        "<def><int>7</int></def><maxcount>100</maxcount><count>6</count>"
        "<initial><int>8</int><int>9</int></initial></object>"
        "<object id=\"2\" dtype=\"string\"><count>3</count><initial><string>xyz</string></initial></object>";
    EXPECT_EQ(Read(l, body, 0x20, false), 0);
    EXPECT_EQ(fixed.data, (std::vector<int>{8, 9, 5, 5}));
    EXPECT_EQ(fixed.flags, OF_READABLE | OF_WRITEABLE | OF_PRESET | OF_CLEAN);
    EXPECT_EQ(fixed.max(), 10);
    EXPECT_EQ(fixed.def(), 5);
    EXPECT_EQ(fixed.maxcount(), -1);
    EXPECT_EQ(fixed.ch, 0);
    EXPECT_EQ(fixed.name(), "");
    EXPECT_EQ(text.data, (std::vector<char>{'x', 'y', 'z'}));

    // A library template (create) takes the description.
    EXPECT_EQ(Read(l, body, 0xFFFFFFFFu, true), 0);
    EXPECT_EQ(fixed.data, (std::vector<int>{8, 9, 7, 7, 7, 7}));
    EXPECT_EQ(fixed.max(), 99);
    EXPECT_TRUE(fixed.IsSysParam());
}

TEST(ObjectXml, CopyForm)
{
    ObjectList l;
    auto& src = Add<int>(l, 10, 1, {1, 2, 3}, DT_GAIN);
    src.SetDef(40);
    src.SetMax(120);
    src.SetName("Src");
    const std::string copy = "<object id=\"11\" sid=\"1\" dtype=\"copy\"><copy id=\"10\" sid=\"1\" name=\"Dst\"/>"
                             "<initial><float>1.5</float></initial></object>";
    ASSERT_EQ(Read(l, copy), 0);
    auto* made = l.FindT<int>(ObjectKey::Make(11, 1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "Dst");
    EXPECT_EQ(made->id, 11);
    EXPECT_EQ(made->dtype(), DT_GAIN);
    EXPECT_EQ(made->max(), 120);
    EXPECT_EQ(made->data, (std::vector<int>{15, 40, 40}));

    // A second copy onto the same key replaces the object, keys stay unique.
    ASSERT_EQ(Read(l, "<object id=\"11\" sid=\"1\" dtype=\"copy\"><copy id=\"10\" sid=\"1\"/></object>"), 0);
    EXPECT_EQ(l.GetCount(), 2);
    EXPECT_EQ(l.FindT<int>(ObjectKey::Make(11, 1))->name(), "");

    // No source: the object fails; no `copy` child: the list fails too.
    EXPECT_EQ(Read(l, "<object id=\"12\" dtype=\"copy\"><copy id=\"99\"/></object>"), -1);
    ObjectList l2(l);
    const std::string noCopy = "<objectlist><body><object id=\"13\" dtype=\"copy\"><int>1</int></object>"
                               "<object id=\"14\" dtype=\"int\"/></body></objectlist>";
    pugi::xml_document doc;
    ASSERT_TRUE(LoadObjectXmlDocument(doc, noCopy));
    EXPECT_EQ(ParseDeviceXML(l2, doc.first_child(), 0xFFFFFFFFu, true, LU_METERS), -1);
    EXPECT_EQ(l2.Find(14), nullptr);
}

TEST(ObjectXml, AFailedReadLeavesTheListAsItWas)
{
    ObjectList l;
    EXPECT_EQ(Read(l, "<object id=\"1\" dtype=\"int\"/><object id=\"2\" dtype=\"float\"/>"
                      "<object id=\"3\" dtype=\"double\"/><object id=\"4\" dtype=\"int\"/>"),
              -1);
    EXPECT_EQ(l.GetCount(), 0);
    EXPECT_EQ(Read(l, "<object id=\"5\"/>"), -1);
    EXPECT_EQ(l.GetCount(), 0);

    // A live list: subscribers hold its objects' addresses.
    ObjectList live;
    live.name = "Live";
    auto& gain = Add<int>(live, 1, 0, {1, 2});
    auto& level = Add<float>(live, 2, 0, {0.5f});
    auto& src = Add<int>(live, 3, 0, {7});
    const ObjectList before(live);
    struct Case {
        const char* what;
        bool create;
        std::string body;
        std::string head;
    } cases[] = {
        {"values of live objects, then an unknown dtype", false,
         "<object id=\"1\" dtype=\"int\"><initial><int>9</int><int>9</int></initial></object>"
         "<object id=\"2\" dtype=\"float\"><initial><float>0.25</float></initial></object>"
         "<object id=\"2\" dtype=\"double\"/>",
         ""},
        {"new objects, a description, a copy over a live object and the head, then a failure", true,
         "<object id=\"9\" dtype=\"int\"/><object id=\"10\" dtype=\"char\"/>"
         "<object id=\"1\" dtype=\"int\"><max><int>3</int></max><count>5</count></object>"
         "<object id=\"2\" dtype=\"copy\"><copy id=\"3\" name=\"Dst\"/></object>"
         "<object id=\"11\" dtype=\"copy\"><copy id=\"99\"/></object>",
         "<deviceinfo><name>Changed</name><type>55</type></deviceinfo>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseObjectList(live, Doc(c.body, c.head), 0xFFFFFFFFu, c.create, LU_METERS), -1) << c.what;
        ASSERT_EQ(live.GetCount(), before.GetCount()) << c.what;
        EXPECT_EQ(live.name, "Live") << c.what;
        EXPECT_EQ(live.type, before.type) << c.what;
        for (int i = 0; i < live.GetCount(); ++i) {
            EXPECT_EQ(live.GetKey(i), before.GetKey(i)) << c.what;
            EXPECT_TRUE(live[i].Equals(before[i])) << c.what << ": " << live[i].DumpShort();
            EXPECT_EQ(live[i].flags, before[i].flags) << c.what;
        }
        EXPECT_EQ(live.Find(1), &gain) << c.what;
        EXPECT_EQ(live.Find(2), &level) << c.what;
        EXPECT_EQ(live.Find(3), &src) << c.what;
        EXPECT_EQ(gain.max(), before.FindT<int>(1)->max()) << c.what;
    }

    // Scaled values fit integer objects only.
    Add<float>(l, 7, 0, {0.5f});
    EXPECT_EQ(Read(l, "<object id=\"7\" dtype=\"gain\"/>"), -1);
    EXPECT_EQ(l.FindT<float>(7)->data, (std::vector<float>{0.5f}));
}

TEST(ObjectXml, FullFormRoundTripAndRelativeIds)
{
    ObjectList l;
    l.type = -1;
    l.name = "DSP & Co";
    l.uid = 17;
    l.name2 = "second";
    auto& o = Add<float>(l, 100, 5, {0.25f, -1.5f});
    o.flags = 0x7F;
    o.mark = 0x24;
    o.fn = 49;
    o.ch = 3;
    o.in = 1;
    o.SetIncId(2);
    o.SetIncSid(-1);
    o.SetMin(-2.0f);
    o.SetMax(2.0f);
    o.SetDef(0.125f);
    o.SetInit(1.0f);
    o.SetName("A \"quoted\" <name>\t");
    ObjectList back = RoundTrip(l);
    EXPECT_EQ(back.type, -1);
    EXPECT_EQ(back.name, "DSP & Co");
    EXPECT_EQ(back.uid, 17);
    EXPECT_EQ(back.name2, "second");
    auto* b = back.FindT<float>(ObjectKey::Make(100, 5));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetFlagWord(), o.GetFlagWord() | OF_CLEAN);
    EXPECT_EQ(b->inc_id(), 2);
    EXPECT_EQ(b->inc_sid(), -1);
    EXPECT_EQ(b->name(), o.name());
    EXPECT_EQ(b->data, o.data);
    EXPECT_EQ(b->min(), -2.0f);
    EXPECT_EQ(b->def(), 0.125f);
    EXPECT_EQ(b->init(), 1.0f);

    const std::string full = WriteObjectList(l, 0xFFFFFFFFu, true, false);
    EXPECT_NE(full.find("<fn>firelm</fn>"), std::string::npos);
    EXPECT_NE(full.find("<type>4294967295</type>"), std::string::npos);
    const std::string rel = WriteDeviceXML(l, 0xFFFFFFFFu, false, true);
    EXPECT_NE(rel.find("id=\"94\" sid=\"8\""), std::string::npos) << rel;
    o.SetIncId(0);
    o.SetIncSid(0);
    EXPECT_NE(WriteDeviceXML(l, 0xFFFFFFFFu, false, true).find("id=\"100\" sid=\"5\""), std::string::npos);

    ObjectList f;
    ASSERT_EQ(Read(f, "<object id=\"1\" dtype=\"int\"><fn>firmode</fn><fn>nothing</fn></object>"), 0);
    EXPECT_EQ(f.Find(1)->fn, 49);
}

TEST(ObjectXml, FunctionNamesOfAListReadInAnyOrder)
{
    // More names than a reader keeps at hand, in turns and repeated, with
    // names the table does not hold in between.
    struct Case {
        const char* name;
        int fn;
    };
    const Case cases[] = {{"gain", 1}, {"firelm", 49},  {"mute", 2},  {"nothing", 0},   {"delay", 3},
                          {"iir", 16}, {"firmode", 49}, {"gain", 1},  {"grpname", 128}, {"firelm", 49},
                          {"Gain", 0}, {"mute", 2},     {"gainv", 8}, {"", 0},          {"delay", 3}};
    std::string body;
    for (size_t i = 0; i < std::size(cases); ++i)
        body += "<object id=\"" + std::to_string(i + 1) + "\" dtype=\"int\"><fn>" + cases[i].name + "</fn></object>";
    ObjectList l;
    ASSERT_EQ(Read(l, body), 0);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(l.Find(ObjectKey::Make(static_cast<uint16_t>(i + 1), 0))->fn, cases[i].fn) << cases[i].name;
}

TEST(ObjectXml, LengthObjectsTakeFeet)
{
    struct Case {
        uint16_t id, sid;
        const char* dtype;
        const char* def;
        int unit;
        int expect;
    };
    const Case cases[] = {
        {15, 12, "int", "<int>10</int>", LU_FEET, 33},
        {16, 12, "int", "<int>10</int>", LU_FEET, 10},
        {15, 12, "int", "<int>10</int>", LU_METERS, 10},
        {14, 100, "gain", "<float>10.0</float>", LU_FEET, 330},
        {15, 35, "char", "<int>3</int>", LU_FEET, 10},
        {15, 30, "float", "<float>1.0</float>", LU_FEET, 3},
        // An unreadable repeat leaves the converted value as it is.
        {15, 12, "int", "<int>10</int></def><def><int>x</int>", LU_FEET, 33},
    };
    for (const Case& c : cases) {
        ObjectList l;
        const std::string body = "<object id=\"" + std::to_string(c.id) + "\" sid=\"" + std::to_string(c.sid) +
                                 "\" dtype=\"" + c.dtype + "\"><def>" + c.def + "</def></object>";
        ASSERT_EQ(Read(l, body, 0xFFFFFFFFu, true, c.unit), 0);
        const ObjectO* o = l.Find(ObjectKey::Make(c.id, c.sid));
        ASSERT_NE(o, nullptr);
        double def = 0;
        if (auto* i = dynamic_cast<const ObjectT<int>*>(o))
            def = i->def();
        else if (auto* ch = dynamic_cast<const ObjectT<char>*>(o))
            def = ch->def();
        else if (auto* f = dynamic_cast<const ObjectT<float>*>(o))
            def = f->def();
        EXPECT_EQ(def, c.expect) << c.id << "/" << c.sid << " " << c.dtype;
    }
}

TEST(ObjectXml, MultiListDocuments)
{
    DeviceObjectMap m;
    m.title = "Lib";
    m.intern_version = "LIB_A";
    for (int k = 0; k < 2; ++k) {
        auto& l = m.Add(7);
        l.type = 7;
        l.name = "L" + std::to_string(k);
        Add<int>(l, 1, 0, {k});
    }
    m.Add(0xFFFFFFFFu).type = -1;
    const std::string text = WriteObjectListFile(m, 0xFFFFFFFFu, false);
    DeviceObjectMap back;
    ASSERT_EQ(ParseObjectListFile(back, text, 0xFFFFFFFFu, nullptr, true, LU_METERS), 0);
    EXPECT_EQ(back.title, "Lib");
    EXPECT_EQ(back.intern_version, "LIB_A");
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_EQ(back.GetKey(0), 7u);
    EXPECT_EQ(back[0].name, "L0");
    EXPECT_EQ(back[1].name, "L1");
    EXPECT_EQ(back.GetKey(2), 0xFFFFFFFFu);
    EXPECT_EQ(back[2].type, -1);

    // With a template, each list holds every template object; the clean bit
    // marks exactly those the document held.
    ObjectList templ;
    templ.type = 7;
    Add<int>(templ, 1, 0, {100}).flags |= OF_CLEAN;
    Add<int>(templ, 2, 0, {200}).flags |= OF_CLEAN;
    DeviceObjectMap withTemplate;
    ASSERT_EQ(ParseObjectListFile(withTemplate, text, 0xFFFFFFFFu, &templ, false, LU_METERS), 0);
    ASSERT_EQ(withTemplate.GetCount(), 3);
    EXPECT_EQ(withTemplate[1].FindT<int>(1)->data, std::vector<int>{1});
    EXPECT_TRUE(withTemplate[1].Find(1)->IsClean());
    EXPECT_FALSE(withTemplate[1].Find(2)->IsClean());

    DeviceObjectMap untyped;
    ASSERT_EQ(ParseObjectListFile(untyped, "<root><objectlist/></root>", 0xFFFFFFFFu, &templ, false, LU_METERS), 0);
    EXPECT_EQ(untyped.GetKey(0), 7u); // no type in the element: the template's

    DeviceObjectMap bad;
    EXPECT_EQ(ParseObjectListFile(bad,
                                  "<root><objectlist><body><object id=\"1\" dtype=\"x\"/></body></objectlist>"
                                  "</root>",
                                  0xFFFFFFFFu, nullptr, true, LU_METERS),
              -1);
    EXPECT_EQ(bad.GetCount(), 0);
}

TEST(ObjectXml, ObjectGroupsUnknownElementsAndDeclarations)
{
    // A declared entity is not expanded: no DTD processing.
    const std::string text =
        "<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
        "<!-- c --><root><unknown><object id=\"9\" dtype=\"int\"/></unknown><objectlist><head><deviceinfo>"
        "<type>12</type><name>&b;</name><uid> </uid></deviceinfo></head><body>"
        "<objectgroup name=\"g\"><object id=\"1\" dtype=\"int\"/><note/></objectgroup><opt/>"
        "<object id=\"2\" dtype=\"float\"><opt x=\"1\"/><group/><weird><int>5</int></weird></object>"
        "</body></objectlist></root>";
    ObjectList l;
    l.uid = 3;
    ASSERT_EQ(ParseObjectList(l, text, 0xFFFFFFFFu, true, LU_METERS), 0);
    EXPECT_EQ(l.type, 12);
    EXPECT_EQ(l.uid, 3);
    EXPECT_EQ(l.name.find("aaaaaaaaaa"), std::string::npos);
    EXPECT_NE(l.Find(1), nullptr);
    EXPECT_NE(l.FindT<float>(2), nullptr);
    EXPECT_EQ(l.Find(9), nullptr);
}

TEST(ObjectXml, WrittenTextsAreWellFormedUtf8)
{
    ObjectList l;
    l.comment = std::string("bad \x01 byte \xFF and \xC3\xA9 and \r\n");
    auto& o = Add<int>(l, 1, 0, {1});
    o.SetName(std::string("n\x02\x80"));
    const std::string text = WriteObjectList(l, 0xFFFFFFFFu, true, false);
    EXPECT_TRUE(IsValidUtf8(text));
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(text.c_str()));
    ObjectList back;
    ASSERT_EQ(ParseObjectList(back, text, 0xFFFFFFFFu, true, LU_METERS), 0);
    EXPECT_EQ(back.comment, "bad \xEF\xBF\xBD byte \xC3\xBF and \xC3\xA9 and \r\n");
    EXPECT_EQ(back.Find(1)->name(), "n\xEF\xBF\xBD\xC2\x80");
}

// A text read from a string and the same text handed over as a document that
// keeps every text in a node of its own give the same list: element texts
// beside comments, character data sections, child elements and blanks.
TEST(ObjectXml, TextsReadAlikeWhereverTheParserKeepsThem)
{
    const std::vector<std::string> bodies = {
        // plain, and a text split by a comment
        "<object name=\"a\" id=\"1\" sid=\"0\" dtype=\"int\"><count>2</count><initial><int>5</int>"
        "<int> 6<!-- c -->7 </int></initial></object>",
        // character data before and after a text
        "<object name=\"b\" id=\"2\" sid=\"0\" dtype=\"float\"><count>3</count><initial><float><![CDATA[1.5]]>"
        "</float><float>2.5<![CDATA[9]]></float><float>\n  3,25\n</float></initial></object>",
        // a text before a child element, and a child before a text
        "<object name=\"c\" id=\"3\" sid=\"0\" dtype=\"int\"><count>2</count><initial><int>4<x/>8</int>"
        "<int><x/>9</int></initial><max><int>100</int></max></object>",
        // texts of strings, escapes and blanks
        "<object name=\"d &amp; e\" id=\"4\" sid=\"0\" dtype=\"string\"><count>6</count><maxcount>8</maxcount>"
        "<initial><string>&lt;ab&gt;</string></initial><fn> </fn></object>"
        "<object name=\"e\" id=\"5\" sid=\"0\" dtype=\"char\"><count>1</count><initial><char>\\n</char></initial>"
        "</object>",
        // a copy of an earlier object, and an object group
        "<object name=\"f\" id=\"6\" sid=\"0\" dtype=\"gain\"><count>1</count><min><float>-12.5</float></min>"
        "<initial><float>-3.0</float></initial></object><objectgroup><object id=\"7\" sid=\"1\" dtype=\"copy\">"
        "<copy id=\"6\" sid=\"0\" name=\"g\"/><initial><float>1.5</float></initial></object></objectgroup>",
    };
    for (const std::string& body : bodies) {
        const std::string text = Doc(body, "<deviceinfo><type> 77 </type><name>N<![CDATA[M]]></name></deviceinfo>");
        ObjectList fromText;
        const int r1 = ParseObjectList(fromText, text, 0xFFFFFFFFu, true, LU_METERS);
        pugi::xml_document separate;
        ASSERT_TRUE(separate.load_string(text.c_str(), pugi::parse_default)) << body;
        ObjectList fromNodes;
        const int r2 = ParseObjectList(fromNodes, separate, 0xFFFFFFFFu, true, LU_METERS);
        EXPECT_EQ(r1, 0) << body;
        EXPECT_EQ(r1, r2) << body;
        EXPECT_GT(fromText.GetCount(), 0) << body;
        EXPECT_EQ(fromText.Dump(true), fromNodes.Dump(true)) << body;
        EXPECT_EQ(fromText.type, fromNodes.type);
        EXPECT_EQ(fromText.name, fromNodes.name);
    }
}

TEST(ObjectXml, DecimalTextsReadAsTheGeneralNumberReaderReadsThem)
{
    // The float every text should give: the general reader's double of it
    // (comma taken as the point, a leading plus passed over), in single precision.
    auto expected = [](std::string text) {
        for (char& c : text)
            if (c == ',')
                c = '.';
        size_t from = text.find_first_not_of(" \t\n");
        if (from != std::string::npos && text[from] == '+')
            ++from;
        double v = 0;
        std::from_chars(text.data() + from, text.data() + text.size(), v);
        return static_cast<float>(v);
    };
    std::vector<std::string> texts = {
        "0.1", "-0.0", "0", "5.", "1,5", "1.5.3", "1,5,3", "+2.25", " 7.125 ", "12abc", "0x10", "1e3", "-2.5E-2",
        ".5", "-.5", "123456789012345", "1234567890123456", "0.000000000000001", "9007199254740993",
        "3.4028235e38", "340282356779733661637539395458142568448", "1.17549435e-38", "0.30000000000000004",
        "99999999999999.9", "-214748364.8", "inf", "-nan",
    };
    // Three-decimal steps and fifteen-digit values, as written forms hold them.
    for (int k = -3000; k <= 3000; k += 7)
        texts.push_back(std::to_string(k / 1000) + "." + std::to_string(std::abs(k % 1000) + 1000).substr(1));
    for (uint64_t m = 1; m < 1000000000000000ull; m = m * 7 + 3)
        for (int point : {1, 5, 9, 14})
            if (std::to_string(m).size() > static_cast<size_t>(point)) {
                std::string t = std::to_string(m);
                texts.push_back(t.insert(t.size() - static_cast<size_t>(point), "."));
            }

    std::string body;
    int id = 1;
    for (const std::string& t : texts)
        body += "<object id=\"" + std::to_string(id++) + "\" sid=\"0\" dtype=\"float\"><count>1</count><initial><float>" +
                t + "</float></initial></object>";
    const std::string text = Doc(body);
    ObjectXmlParse onePass, tree;
    tree.treeOnly = true;
    ObjectList a, b;
    ASSERT_EQ(ParseObjectList(a, text, 0xFFFFFFFFu, true, LU_METERS, &onePass), 0);
    ASSERT_EQ(ParseObjectList(b, text, 0xFFFFFFFFu, true, LU_METERS, &tree), 0);
    EXPECT_TRUE(onePass.readInOnePass);
    for (size_t i = 0; i < texts.size(); ++i) {
        const float want = expected(texts[i]);
        const uint32_t key = ObjectKey::Make(static_cast<uint16_t>(i + 1), 0);
        for (const ObjectList* l : {&a, &b}) {
            const auto* o = l->FindT<float>(key);
            ASSERT_NE(o, nullptr) << texts[i];
            const float got = o->data[0];
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(got)) << texts[i];
            else
                EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want)) << texts[i] << " " << got;
        }
    }
}
