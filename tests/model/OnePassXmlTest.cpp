// The one-pass reader of object lists against the document reader: every
// document of the table is read both ways in each use of the text readers,
// and the result code, the message, the budget left and everything read must
// be the same. The table also says which documents the one-pass reader reads
// itself and which it must leave to the document reader.

#include "model/ObjectXml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kAllFlags = 0xFFFFFFFFu;

std::string ReadDataFile(const std::string& name)
{
    std::ifstream in(std::string(VELTANO_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const char kProlog[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE root>\r\n";

std::string Doc(const std::string& body, const std::string& head = "<deviceinfo><type>5</type></deviceinfo>")
{
    return kProlog + std::string("<root><objectlist><head>") + head + "</head><body>" + body +
           "</body></objectlist></root>\n";
}

const char kInt[] = "<object name=\"A\" id=\"1\" sid=\"2\" dtype=\"int\"><preset/><count>2</count>"
                    "<initial><int>7</int><int>8</int></initial></object>";

template <class T> void Add(ObjectList& l, uint16_t id, uint16_t sid, std::vector<T> data, uint16_t dtype, int maxcount)
{
    auto o = std::make_unique<ObjectT<T>>(id, sid);
    o->data = std::move(data);
    o->SetDtype(dtype);
    o->SetMaxCount(maxcount);
    o->flags = OF_READABLE | OF_WRITEABLE | (id % 2 ? OF_PRESET : 0);
    o->ch = static_cast<uint8_t>(id % 4);
    o->SetIncId(static_cast<int8_t>(id % 3));
    o->fn = 49;
    o->SetName("Obj \xC3\xA4 " + std::to_string(id));
    const uint32_t key = o->GetKey();
    l.AddObject(key, std::move(o));
}

// A list of every element type and scaled sub-type, with runs of equal values.
ObjectList Sample()
{
    ObjectList l;
    l.type = 4711;
    l.name = "Sample";
    l.comment = "a comment";
    Add<int>(l, 1, 1, {1, 1, 1, 1, -5}, DT_PLAIN, -1);
    Add<int>(l, 2, 1, {-120, 0, 60}, DT_GAIN, 8);
    Add<int>(l, 3, 1, {707}, DT_QUALI, -1);
    Add<int>(l, 4, 1, {250, 251}, DT_TEMP, -1);
    Add<int>(l, 5, 1, {1200}, DT_VOLTAGE, -1);
    Add<float>(l, 6, 1, {0.25f, 0.25f, 0.25f, -1.5f}, DT_PLAIN, -1);
    Add<char>(l, 7, 1, {'a', '\n', '\x7F', static_cast<char>(0xE4)}, DT_PLAIN, -1);
    Add<char>(l, 8, 1, {'H', 'i', 0, 0}, DT_STRING, 16);
    Add<int>(l, 10, 3, {3}, DT_PLAIN, -1); // a length object
    return l;
}

struct Case {
    const char* what;
    std::string text;
    bool onePass; // read by the one-pass reader when it creates objects
};

std::vector<Case> Cases()
{
    const ObjectList sample = Sample();
    DeviceObjectMap map;
    map.title = "Two lists";
    map.Add(4711, std::make_unique<ObjectList>(sample));
    auto other = std::make_unique<ObjectList>(sample);
    other->type = 12;
    map.Add(12, std::move(other));
    auto big = [](int id) {
        return "<object id=\"" + std::to_string(id) + "\" dtype=\"int\"><count>1048576</count></object>";
    };
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep = "<x>" + deep + "</x>";
    // The full form as written with every occurrence of each `from` made its
    // `to`: the objects' children in the writers' order and form up to
    // there, in another form from there on.
    const std::string full = WriteObjectList(sample, kAllFlags, true, false);
    auto written = [&](std::initializer_list<std::pair<std::string, std::string>> changes) {
        std::string text = full;
        for (const auto& [from, to] : changes) {
            const std::string before = text;
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
            EXPECT_NE(text, before) << from;
        }
        return text;
    };
    const size_t objectAt = full.find("<object ");
    const std::string firstObject = full.substr(objectAt, full.find("</object>") + 9 - objectAt);
    return {
        {"the full form as written", WriteObjectList(sample, kAllFlags, true, false), true},
        {"the short relative form as written", WriteObjectList(sample, kAllFlags, false, true), true},
        {"a multi-list document as written", WriteObjectListFile(map, kAllFlags, true), true},
        {"the installed lists", ReadDataFile("Veltano_NoDante.xml"), true},
        {"the virtual objects", ReadDataFile("virtobj.xml"), true},
        {"the group objects", ReadDataFile("groupobj.xml"), true},
        {"comments in prolog, between elements and after the root",
         kProlog + std::string("<!-- a -->") +
             Doc("<!-- b -->" + std::string(kInt) + "<!---->").substr(sizeof kProlog - 1) + "<!-- c -- d -->\n",
         true},
        {"self-closed elements",
         kProlog + std::string("<root><objectlist/><objectlist><body/></objectlist><objectlist><body>"
                               "<object id=\"3\" dtype=\"float\"/></body></objectlist></root>"),
         true},
        {"a self-closed root", kProlog + std::string("<root/>"), true},
        {"object groups, a nested one passed over",
         Doc("<objectgroup>" + std::string(kInt) +
             "<objectgroup><object id=\"4\" dtype=\"int\"/></objectgroup></objectgroup>"),
         true},
        {"quotes, blanks and line ends inside tags",
         Doc("<object\r\n id = '3'\tsid='1' dtype='gain' ><min><float>-3.5</float></min ><count>1</count></object  >"),
         true},
        {"unknown elements with texts and attributes",
         Doc("<foo a=\"1\"><bar>t</bar></foo>" + std::string(kInt), "<x y='2'>z</x><deviceinfo><type>3</type>"
                                                                    "<name>  Na me  </name></deviceinfo>"),
         true},
        {"the same key twice", Doc(std::string(kInt) + kInt), true},
        {"a text with a tab and bytes beyond ASCII",
         Doc(kInt, "<deviceinfo><name>a\tb \xC3\xA4\xFF</name></deviceinfo><comment>a > b</comment>"), true},
        {"CR LF in a text", Doc(kInt, "<comment>a\r\nb</comment>"), false},
        {"a reference in a text", Doc("<object id=\"1\" dtype=\"char\"><initial><char>&amp;</char></initial></object>"),
         false},
        {"a character reference in an attribute", Doc("<object id=\"1\" name=\"a&#65;\" dtype=\"int\"/>"), false},
        {"a tab in an attribute", Doc("<object id=\"1\" name=\"a\tb\" dtype=\"int\"/>"), false},
        {"CDATA", Doc("<object id=\"1\" dtype=\"int\"><initial><int><![CDATA[5]]></int></initial></object>"), false},
        {"a comment beside a text",
         Doc("<object id=\"1\" dtype=\"int\"><initial><int>5<!--x--></int></initial></object>"), false},
        {"a document type with an internal subset",
         "<!DOCTYPE root [<!ENTITY e \"v\">]>" + Doc(kInt).substr(sizeof kProlog - 1), false},
        {"a text beside child elements", Doc("<object id=\"1\" dtype=\"int\">x<count>1</count></object>"), false},
        {"a text in the body", Doc(std::string(kInt) + "stray"), false},
        {"the copy form",
         Doc(std::string(kInt) + "<object id=\"5\" dtype=\"copy\"><copy id=\"1\" sid=\"2\" name=\"C\"/></object>"),
         false},
        {"an end tag that does not match", Doc("<object id=\"1\" dtype=\"int\"></objekt>"), false},
        {"an element left open", Doc(kInt).substr(0, Doc(kInt).size() - 8), false},
        {"text after the root", Doc(kInt) + "x", false},
        {"an element after the root", Doc(kInt) + "<root/>", false},
        {"a processing instruction inside the root", Doc("<?pi x?>" + std::string(kInt)), false},
        {"a byte-order mark", "\xEF\xBB\xBF" + Doc(kInt), false},
        {"a NUL in a comment", Doc(kInt) + std::string("<!-- \0 -->", 10), false},
        {"an element name beyond ASCII", Doc("<\xC3\xA4/>" + std::string(kInt)), false},
        {"nesting deeper than any list", Doc(deep + kInt), false},
        {"a declaration after a comment", "<!-- c -->" + Doc(kInt), false},
        {"two document types", "<!DOCTYPE root>" + Doc(kInt), false},
        {"an element name that starts with a colon", Doc("<:a/>" + std::string(kInt)), false},
        {"no root element", kProlog + std::string("<list/>"), false},
        {"no element at all", "", false},
        {"counts past the budget", Doc(big(1) + big(2)), false},
        {"an unknown dtype", Doc(std::string(kInt) + "<object id=\"3\" dtype=\"double\"/>"), false},
        {"the written form with a mark", written({{"<out/>", "<mark m=\"3\"/><in/>"}}), true},
        {"the written form with blanks between children", written({{"<ch c=", "\n <ch c="}}), true},
        {"the written form with attributes in single quotes", written({{"inc_sid=\"", "inc_sid='0' x=\""}}), true},
        {"the written form with an unknown child", written({{"<count>", "<x a=\"1\">t</x><count>"}}), true},
        {"the written form with temp elements",
         written({{"<def><float>", "<def><temp>"}, {"</float></def>", "</temp></def>"}}), true},
        {"the written form with value elements of another kind",
         written({{"</float></def>", "</float><int>4</int></def>"}}), true},
        {"the written form with blank values", written({{"<init><int>0</int>", "<init><int> </int>"}}), true},
        {"the written form with a comment in the initial values", written({{"<initial>", "<initial><!-- c -->"}}),
         true},
        {"the written form with references in the initial values",
         written({{"<multiple count=\"4\"><int>1</int>", "<multiple count=\"4\"><def/>"}}), true},
        {"the written form with a count that is no number", written({{"<count>5</count>", "<count>5x</count>"}}),
         true},
        {"the written form with an end tag with a blank", written({{"</object>", "</object >"}}), true},
        {"the written form with the same object twice",
         Doc(firstObject + firstObject.substr(0, firstObject.find("<count>")) + "<count>2</count></object>"), true},
        {"a scaled value for a float object",
         Doc("<object id=\"3\" dtype=\"float\"/><object id=\"3\" dtype=\"gain\"/>"), false},
    };
}

struct Mode {
    const char* what;
    bool file;
    bool create;
    uint32_t mask;
    int unit;
    bool templ;
    bool expectOnePass; // the table's column holds for this mode
};

const Mode kModes[] = {
    {"one list, creating", false, true, kAllFlags, LU_METERS, false, true},
    {"one list, values only", false, false, kAllFlags, LU_METERS, false, false},
    {"one list, preset objects, in feet", false, true, OF_PRESET, LU_FEET, false, false},
    {"lists, creating", true, true, kAllFlags, LU_METERS, false, true},
    {"lists from a template, in feet", true, true, kAllFlags, LU_FEET, true, false},
    {"lists from a template, values only", true, false, OF_PRESET, LU_METERS, true, false},
};

struct Outcome {
    int result;
    std::string error;
    size_t unitsLeft;
    bool onePass;
    int threads;
    std::string written;
    std::string dump;
};

// The document reader, the one-pass reader on one thread, and the one-pass
// reader made to split every body, however short, into four runs.
enum class Reader { Tree, OnePass, Split };

Outcome Read(const std::string& text, const Mode& mode, Reader reader)
{
    ObjectXmlParse parse("case.xml");
    parse.treeOnly = reader == Reader::Tree;
    if (reader == Reader::OnePass)
        parse.parallelBytes = SIZE_MAX;
    if (reader == Reader::Split) {
        parse.parallelBytes = 0;
        parse.parallelThreads = 4;
    }
    Outcome out;
    if (mode.file) {
        const ObjectList templ = Sample();
        DeviceObjectMap map;
        map.comment = "kept unless read";
        out.result =
            ParseObjectListFile(map, text, mode.mask, mode.templ ? &templ : nullptr, mode.create, mode.unit, &parse);
        out.written = WriteObjectListFile(map, kAllFlags, true);
        for (int i = 0; i < map.GetCount(); ++i)
            out.dump += map[i].Dump(true);
    } else {
        ObjectList list;
        list.name = "kept unless read";
        out.result = ParseObjectList(list, text, mode.mask, mode.create, mode.unit, &parse);
        out.written = WriteObjectList(list, kAllFlags, true, false);
        out.dump = list.Dump(true);
    }
    out.error = parse.error;
    out.unitsLeft = parse.UnitsLeft();
    out.onePass = parse.readInOnePass;
    out.threads = parse.threadsUsed;
    return out;
}

// Every reader gives the same outcome as the document reader; the outcome of
// the one-pass reader on one thread.
Outcome ReadAllWays(const std::string& text, const Mode& mode)
{
    const Outcome tree = Read(text, mode, Reader::Tree);
    EXPECT_FALSE(tree.onePass);
    Outcome fast;
    for (Reader reader : {Reader::OnePass, Reader::Split}) {
        SCOPED_TRACE(reader == Reader::Split ? "split" : "one thread");
        const Outcome o = Read(text, mode, reader);
        EXPECT_EQ(o.result, tree.result);
        EXPECT_EQ(o.error, tree.error);
        EXPECT_EQ(o.unitsLeft, tree.unitsLeft);
        EXPECT_EQ(o.written, tree.written);
        EXPECT_EQ(o.dump, tree.dump);
        if (reader == Reader::OnePass) {
            EXPECT_EQ(o.threads, 1);
            fast = o;
        } else {
            EXPECT_EQ(o.onePass, fast.onePass);
        }
    }
    return fast;
}

// `count` objects with keys from `first` on, some of them preset objects.
std::string Objects(int first, int count)
{
    std::string s;
    for (int id = first; id < first + count; ++id)
        s += "<object name=\"O" + std::to_string(id) + "\" id=\"" + std::to_string(id) + "\" sid=\"1\" dtype=\"" +
             (id % 3 ? "int" : "gain") + "\">" + (id % 2 ? "<preset/>" : "") +
             "<count>2</count><initial><int>" + std::to_string(id) + "</int><int>-3</int></initial></object>\n";
    return s;
}

} // namespace

TEST(OnePassXml, ReadsAsTheDocumentReaderDoes)
{
    for (const Case& c : Cases()) {
        for (const Mode& mode : kModes) {
            SCOPED_TRACE(std::string(c.what) + " / " + mode.what);
            const Outcome fast = ReadAllWays(c.text, mode);
            if (mode.expectOnePass) {
                EXPECT_EQ(fast.onePass, c.onePass);
            }
        }
    }
}

TEST(OnePassXml, ReadsTheSampleListsWithContent)
{
    // The comparison above holds only if the reads find something: the
    // installed lists must give lists of objects both ways.
    const Outcome lists = Read(ReadDataFile("Veltano_NoDante.xml"), kModes[3], Reader::OnePass);
    EXPECT_EQ(lists.result, 0);
    EXPECT_TRUE(lists.onePass);
    EXPECT_GT(lists.dump.size(), 100000u);
}

TEST(OnePassXml, LeavesListsWithObjectsAndCheckedListsToTheDocumentReader)
{
    // A list that already holds objects cannot be restored cheaply, and a
    // check of each list is called once per list by the document reader only.
    ObjectList list;
    ASSERT_EQ(ParseObjectList(list, Doc(kInt), kAllFlags, true, LU_METERS), 0);
    ObjectXmlParse again;
    ASSERT_EQ(ParseObjectList(list, Doc(kInt), kAllFlags, true, LU_METERS, &again), 0);
    EXPECT_FALSE(again.readInOnePass);

    int calls = 0;
    ObjectXmlParse checked;
    checked.acceptList = [&](const ObjectList&, std::string&) { return ++calls > 0; };
    DeviceObjectMap map;
    ASSERT_EQ(ParseObjectListFile(map, Doc(kInt), kAllFlags, nullptr, true, LU_METERS, &checked), 0);
    EXPECT_FALSE(checked.readInOnePass);
    EXPECT_EQ(calls, 1);
}

TEST(OnePassXml, ReadsLargeBodiesOnSeveralThreadsAsOneReaderDoes)
{
    const std::string many = Objects(1, 200);
    const std::string big = "<object id=\"900\" dtype=\"int\"><count>600000</count></object>";
    const std::string huge = "<object id=\"901\" dtype=\"int\"><count>1048576</count></object>";
    const std::string tail = Objects(201, 200);
    struct SplitCase {
        const char* what;
        std::string text;
        bool split; // the (last) body read on several threads, into one list, creating
    };
    const SplitCase cases[] = {
        {"many objects", Doc(many), true},
        {"many objects with a head after the body",
         kProlog + std::string("<root><objectlist><body>") + many +
             "</body><head><comment>c</comment></head></objectlist></root>",
         true},
        {"a second list read into the same list",
         kProlog + std::string("<root><objectlist><body>") + tail + "</body></objectlist><objectlist><body>" + many +
             "</body></objectlist></root>",
         false},
        {"a key of an early run read again at the end", Doc(many + Objects(1, 1)), false},
        // Read without being kept where a mask leaves it out: one reader
        // updates the object an earlier run kept, so the runs cannot be read apart.
        {"a key of an early run read again at the end, outside the mask",
         Doc(many + "<object id=\"1\" sid=\"1\" dtype=\"int\"><count>2</count></object>"), false},
        {"a key read twice within a run", Doc(Objects(1, 1) + many), true},
        {"an object group", Doc(many + "<objectgroup>" + Objects(500, 2) + "</objectgroup>" + tail), false},
        {"a comment between objects", Doc(Objects(1, 1) + "<!-- c -->" + many), true},
        // Larger than the rest: some run starts inside them.
        {"a comment holding object tags", Doc(many + "<!-- " + Objects(1000, 600) + " -->" + tail), false},
        {"objects nested in an object",
         Doc(many + "<object id=\"600\" dtype=\"int\">" + Objects(1000, 600) + "</object>" + tail), false},
        {"an object over a run's share of the budget", Doc(many + big + tail), false},
        {"objects past the whole budget", Doc(many + huge + huge + tail), false},
        {"a text between objects", Doc(many + "stray" + tail), false},
        {"the copy form", Doc(many + "<object id=\"5\" dtype=\"copy\"><copy id=\"1\" sid=\"1\"/></object>" + tail),
         false},
        {"an unknown dtype", Doc(many + "<object id=\"3\" dtype=\"double\"/>" + tail), false},
        {"text after the root, left to the document reader", Doc(many) + "x", false},
        {"the body cut short", Doc(many + tail).substr(0, Doc(many + tail).size() - 40), false},
        {"no end tag of the body", kProlog + std::string("<root><objectlist><body>") + many, false},
    };
    for (const SplitCase& c : cases) {
        for (const Mode& mode : kModes) {
            SCOPED_TRACE(std::string(c.what) + " / " + mode.what);
            ReadAllWays(c.text, mode);
            const Outcome split = Read(c.text, mode, Reader::Split);
            if (&mode == &kModes[0]) {
                EXPECT_TRUE(!c.split || split.onePass);
                EXPECT_EQ(split.threads, c.split ? 4 : 1);
            }
        }
    }
    // The default threshold leaves a short body to one thread.
    ObjectList list;
    ObjectXmlParse parse;
    ASSERT_EQ(ParseObjectList(list, Doc(many), kAllFlags, true, LU_METERS, &parse), 0);
    EXPECT_EQ(list.GetCount(), 200);
    EXPECT_EQ(parse.threadsUsed, 1);
}
