#include "app/core/ObjectListRows.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

template <class T>
std::unique_ptr<ObjectT<T>> Obj(int id, int sid, std::vector<T> data, std::uint8_t flags = 0, std::uint8_t mark = 0)
{
    auto o = std::make_unique<ObjectT<T>>(static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(sid));
    o->data = std::move(data);
    o->flags = flags;
    o->mark = mark;
    return o;
}

// The marks as text, one letter per column in order ("PKYTML"), "." where unmarked.
std::string Marks(const std::array<bool, OBJECT_MARK_COUNT>& m)
{
    static const char letters[] = "PKYTML";
    std::string s;
    for (int i = 0; i < OBJECT_MARK_COUNT; ++i)
        s += m[static_cast<std::size_t>(i)] ? letters[i] : '.';
    return s;
}

} // namespace

TEST(ObjectListRowsTest, ColumnsHaveTheirHeadingsWidthsAndMarkColours)
{
    std::vector<std::string> headings;
    int width = 0;
    for (const auto& c : kObjectListColumns) {
        headings.push_back(c.heading);
        width += c.width;
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"Index", "Object", "Name", "Type", "Size", "Flags", "Value", "Preset",
                                                  "Speaker", "System", "Setting", "Merging", "LibUpdate Preset0"}));
    EXPECT_EQ(width, 1 + 7 + 50 + 3 + 1 + 8 + 25 + 2 * 5 + 3);
    const auto& m = kObjectListColumns[OLC_MERGING];
    EXPECT_EQ((std::vector<int>{m.r, m.g, m.b}), (std::vector<int>{128, 0, 255}));
    const auto& s = kObjectListColumns[OLC_SETTING];
    EXPECT_EQ((std::vector<int>{s.r, s.g, s.b}), (std::vector<int>{255, 165, 0}));
}

TEST(ObjectListRowsTest, FlagTextHasOneCharacterPerRuleAndTheChannel)
{
    struct Case {
        std::uint8_t flags, mark, in, ch;
        const char* text;
    } cases[] = {
        {0, 0, 0, 0, "O-----0"},
        {OF_READABLE | OF_WRITEABLE, 0, 1, 3, "IRW---3"},
        {OF_VIRTUAL, 0, 0, 127, "O--V--127"},
        {OF_PRESET | OF_SYSPARAM, 0, 0, 0, "O---P-0"},
        {OF_SYSPARAM, OBJECT_MARK_GROUP, 0, 12, "O---SG12"},
        {OF_READABLE, 0xFF & ~OBJECT_MARK_GROUP, 1, 0, "IR----0"},
    };
    for (const Case& c : cases) {
        ObjectT<int> o;
        o.flags = c.flags;
        o.mark = c.mark;
        o.in = c.in;
        o.ch = c.ch;
        EXPECT_EQ(ObjectFlagText(o), c.text);
    }
}

TEST(ObjectListRowsTest, TypeSizeAndValueTextsByValueType)
{
    struct Case {
        std::unique_ptr<ObjectO> object;
        const char *type, *size, *value;
    };
    Case cases[4] = {
        {Obj<int>(1, 2, {3, 0, 12}), "INT", "3", "3,0,12,"},
        {Obj<float>(1, 2, {1.5f, -0.25f}), "FLOAT", "2", "1.5,-0.25,"},
        {Obj<char>(1, 2, {'A', 'b', 0, 'x'}), "CHAR", "4", "Ab"},
        {std::make_unique<ObjectO>(1, 2), "", "", ""},
    };
    for (const Case& c : cases) {
        const ObjectRow r = MakeObjectRow(*c.object, 9, 0, false);
        EXPECT_EQ(r.texts[OLC_INDEX], "9");
        EXPECT_EQ(r.texts[OLC_OBJECT], "Obj(1,2)");
        EXPECT_EQ(r.texts[OLC_TYPE], c.type);
        EXPECT_EQ(r.texts[OLC_SIZE], c.size);
        EXPECT_EQ(r.texts[OLC_VALUE], c.value);
    }
    ObjectT<int> big(65535, 65535);
    EXPECT_EQ(ObjectKeyText(big), "Obj(65535,65535)") << "key halves are unsigned";
}

TEST(ObjectListRowsTest, MarkRulesAndTheMergingOrder)
{
    const std::uint8_t S = OF_SYSPARAM, P = OF_PRESET, V = OF_VIRTUAL;
    const std::uint8_t b0 = OBJECT_MARK_NO_SETTING, b1 = OBJECT_MARK_SPECIAL, b2 = OBJECT_MARK_SPEAKER;
    struct Case {
        int id, sid;
        std::uint8_t flags, mark;
        int preset;
        bool mergeSpecial;
        const char* marks; // Preset, speaKer, sYstem, seTting, Merging, Libupdate
    } cases[] = {
        {1, 1, 0, 0, 0, false, "......"},
        {1, 1, P, 0, 0, false, "P.Y.M."},
        {1, 1, P, b2, 0, false, "PKY..."},
        {1, 1, S, 0, 0, false, "..YTM."},
        {1, 1, S, b0, 0, false, "..Y.M."},
        // A special system parameter merges only with the setting on; its
        // library-update mark does not depend on it.
        {1, 1, S, b1, 0, false, "..YT.L"},
        {1, 1, S, b1, 0, true, "..YTML"},
        {1, 1, S, b0 | b1, 0, false, "..Y..."},
        {1, 1, S | P, b1, 4, false, "P.YT.L"},
        {1, 1, S | P, 0, 4, false, "P.YTM."},
        // With a preset running, only (5, 10) merges among the others.
        {1, 1, P, 0, 4, false, "P.Y..."},
        {5, 10, 0, 0, 4, false, "....M."},
        {5, 10, 0, 0, 0, false, "......"},
        {5, 10, P, 0, 0, false, "P.Y.M."},
        {1, 1, V | S | P, b1 | b2, 0, true, "......"},
    };
    for (const Case& c : cases) {
        ObjectT<int> o(static_cast<std::uint16_t>(c.id), static_cast<std::uint16_t>(c.sid));
        o.flags = c.flags;
        o.mark = c.mark;
        EXPECT_EQ(Marks(ObjectMarks(o, c.preset, c.mergeSpecial)), c.marks)
            << c.id << "," << c.sid << " flags " << int(c.flags) << " mark " << int(c.mark) << " preset " << c.preset;
    }
}

TEST(ObjectListRowsTest, CurrentPresetComesFromTheIntegerObjectFiveTen)
{
    ObjectList list;
    EXPECT_EQ(CurrentPresetNumber(nullptr), 0);
    EXPECT_EQ(CurrentPresetNumber(&list), 0);
    list.AddObject(ObjectKey::Make(5, 10), Obj<int>(5, 10, {}));
    EXPECT_EQ(CurrentPresetNumber(&list), 0) << "no element";
    list.AddObject(ObjectKey::Make(5, 10), Obj<float>(5, 10, {3.f}));
    EXPECT_EQ(CurrentPresetNumber(&list), 0) << "not an integer object";
    list.AddObject(ObjectKey::Make(5, 10), Obj<int>(5, 10, {4, 9}));
    EXPECT_EQ(CurrentPresetNumber(&list), 4);

    // The list's preset decides the merging marks of all its rows.
    list.AddObject(ObjectKey::Make(2, 1), Obj<int>(2, 1, {1}, OF_PRESET));
    const std::vector<ObjectRow> rows = MakeObjectRows(&list, false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].marks[OLC_MERGING - OLC_FIRST_MARK]);
    EXPECT_FALSE(rows[1].marks[OLC_MERGING - OLC_FIRST_MARK]);
    EXPECT_EQ(rows[1].texts[OLC_INDEX], "1");
    EXPECT_TRUE(MakeObjectRows(nullptr, false).empty()) << "a device without a list shows an empty table";
}

TEST(ObjectListRowsTest, ObjectTextsGiveTheirKeys)
{
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t key;
    } cases[] = {
        {"Obj(12,3)", true, 12u + (3u << 16)},
        {"Obj(5,10)", true, 5u + (10u << 16)},
        {"Obj(65535,65535)", true, 0xFFFFFFFFu},
        {"Obj(7)", true, 7u},
        {"Obj(65536,1)", false, 0},
        {"Obj(1,70000)", false, 0},
        {"Obj(,3)", false, 0},
        {"Obj(1,x)", false, 0},
        {"Foo(1,2)", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        std::uint32_t key = 0;
        EXPECT_EQ(ParseObjectKey(c.text, key), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(key, c.key) << c.text;
        }
    }
}

TEST(ObjectListRowsTest, ValueTextsAreReadOrRefusedWhole)
{
    struct Case {
        const char *type, *value;
        ObjectEditStatus status;
        std::vector<int> ints;
        std::vector<float> floats;
        std::vector<char> chars;
    } cases[] = {
        {"INT", "8,,9", OBJECT_EDIT_SEND, {8, 9}, {}, {}},
        {"INT", "5,7,", OBJECT_EDIT_SEND, {5, 7}, {}, {}},
        {"INT", " -3 , +4", OBJECT_EDIT_SEND, {-3, 4}, {}, {}},
        {"INT", "", OBJECT_EDIT_SEND, {}, {}, {}},
        {"INT", "8,x,9", OBJECT_EDIT_REFUSED, {}, {}, {}},
        {"INT", "12abc", OBJECT_EDIT_REFUSED, {}, {}, {}},
        {"INT", "1.5", OBJECT_EDIT_REFUSED, {}, {}, {}},
        {"INT", "99999999999", OBJECT_EDIT_REFUSED, {}, {}, {}},
        {"FLOAT", "1.5,,-2", OBJECT_EDIT_SEND, {}, {1.5f, -2.f}, {}},
        {"FLOAT", "1e3", OBJECT_EDIT_SEND, {}, {1000.f}, {}},
        {"FLOAT", "1.5,abc", OBJECT_EDIT_REFUSED, {}, {}, {}},
        {"FLOAT", "nan", OBJECT_EDIT_REFUSED, {}, {}, {}},
        {"CHAR", "Hi,there", OBJECT_EDIT_SEND, {}, {}, {'H', 'i', ',', 't', 'h', 'e', 'r', 'e'}},
        {"CHAR", "", OBJECT_EDIT_SEND, {}, {}, {}},
        {"", "1,2", OBJECT_EDIT_NONE, {}, {}, {}},
        {"VOID", "1,2", OBJECT_EDIT_NONE, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " '" + c.value + "'");
        ObjectEdit e;
        ASSERT_EQ(ParseObjectEdit("Obj(12,3)", c.type, c.value, e), c.status);
        if (c.status != OBJECT_EDIT_SEND)
            continue;
        EXPECT_EQ(e.key, 12u + (3u << 16));
        EXPECT_EQ(e.ints, c.ints);
        EXPECT_EQ(e.floats, c.floats);
        EXPECT_EQ(e.chars, c.chars);
    }
    ObjectEdit e;
    EXPECT_EQ(ParseObjectEdit("Obj(x)", "INT", "1", e), OBJECT_EDIT_REFUSED) << "a broken object text sends nothing";
}
