// The product manager's rules: names, labels, rows of entries and the folder
// work of a save, on a folder of the test's own.

#include "app/core/ProductManagerRules.h"

#include "TestDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(ProductManagerRulesTest, TheNameFilterLetsThroughLettersDigitsDashAndUnderscore)
{
    for (char c : std::string("azAZ09-_"))
        EXPECT_EQ(ProductNameFilter(c), c) << c;
    for (char c : std::string(" .*/\\:@\t\x7f\0", 10))
        EXPECT_EQ(ProductNameFilter(c), 0) << int(c);
    EXPECT_EQ(ProductNameFilter(static_cast<char>(0xE4)), 0);

    const std::vector<std::pair<std::string, bool>> names = {
        {"Vorn24-SP", true}, {"a", true},        {std::string(16, 'x'), true}, {std::string(17, 'x'), false},
        {"", false},         {"Trux8.0", false}, {"Vorn24*", false},           {"..", false},
        {"a/b", false}};
    for (const auto& [name, ok] : names)
        EXPECT_EQ(IsValidProductName(name), ok) << name;
}

TEST(ProductManagerRulesTest, SetFromLabelReadsNameAndMode)
{
    struct Case {
        std::string label;
        int modeBefore;
        std::string name;
        int mode;
    };
    const std::vector<Case> cases = {
        {"Screen", 2, "Screen", 0},    {"Screen@M", 0, "Screen", 1},
        {"Screen@D", 0, "Screen", 2},  {"Screen@Mx", 0, "Screen", 1},
        {"Screen@X", 2, "Screen", 2},  {"Screen@X", 1, "Screen", 1},
        {"a@b@c", 1, "a@b@c", 0},      {"@Screen@M", 0, "Screen", 1},
        {"Screen@", 1, "Screen@", 0},  {"", 1, "", 0},
        {"Screen@@D", 0, "Screen", 2},
    };
    for (const Case& c : cases) {
        GUINAME g("old", 1, c.modeBefore);
        g.SetFromLabel(c.label, 0);
        EXPECT_EQ(g.Name, c.name) << c.label;
        EXPECT_EQ(g.Mode, c.mode) << c.label;
        EXPECT_EQ(g.Typ, 0) << c.label;
    }
}

const std::vector<ProductModule> kModules = {{"Drevo-8D", 107}, {"Base", 99}, {"Vorn24", 114}};

TEST(ProductManagerRulesTest, RowsShowTypeNinetyNineForLowAndUnknownTypes)
{
    struct Case {
        int type;
        int shownType;
        int pos;
        std::string module;
    };
    const std::vector<Case> cases = {
        {114, 114, 2, "Vorn24"}, {107, 107, 0, "Drevo-8D"}, {12, 99, 1, "Base"},
        {99, 99, 1, "Base"},     {500, 500, 1, "Base"},
    };
    for (const Case& c : cases) {
        PRODUCTNAME e;
        e.ProductName = "P";
        e.Type = c.type;
        e.DSPModuleName = "before";
        e.ManDevGUI = GUINAME("Man", 0, 1);
        e.DebMonGUI = GUINAME("Deb", 1, 2);
        const ProductGridRow row = ProductRowFromEntry(e, kModules);
        EXPECT_EQ(e.Type, c.shownType) << c.type;
        EXPECT_EQ(row.typeIndex, c.shownType) << c.type;
        EXPECT_EQ(row.modulePos, c.pos) << c.type;
        EXPECT_EQ(e.DSPModuleName, c.module) << c.type;
        EXPECT_EQ(row.labels[2], "Man@M");
        EXPECT_EQ(row.labels[5], "Deb@D");
    }
    PRODUCTNAME e;
    e.Type = 300;
    e.DSPModuleName = "kept";
    EXPECT_EQ(ProductRowFromEntry(e, {{"Only", 114}}).modulePos, -1);
    EXPECT_EQ(e.DSPModuleName, "kept") << "no module found: the name stays";
}

TEST(ProductManagerRulesTest, ChoiceListsSplitScreensByKindAndLevel)
{
    const std::vector<ProductScreen> screens = {{"DEVGUI", "user", "Dev"},          {"MONGUI", "user", "Mon"},
                                                {"DEVGUI", "manufacturer", "DevM"}, {"MONGUI", "manufacturer", "MonM"},
                                                {"DEVGUI", "debug", "DevD"},        {"GROUPGUI", "user", "Group"}};
    const ProductChoiceLists l = BuildProductChoiceLists(kModules, screens);
    EXPECT_EQ(l.modules, (std::vector<std::string>{"Drevo-8D", "Base", "Vorn24"}));
    EXPECT_EQ(l.userDevice, (std::vector<std::string>{"Dev"}));
    EXPECT_EQ(l.userMonitor, (std::vector<std::string>{"Mon"}));
    EXPECT_EQ(l.manDevice, (std::vector<std::string>{"Dev", "DevM@M", "DevD"}));
    EXPECT_EQ(l.manMonitor, (std::vector<std::string>{"Mon", "MonM@M"}));
}

// A program folder with "Grafik/deficon.png" and one product folder per name.
struct ProductHome {
    explicit ProductHome(const std::vector<std::string>& products) : dir(FreshTestDir("productrules"))
    {
        fs::create_directories(dir / "Grafik");
        std::ofstream(dir / "Grafik" / "deficon.png") << "icon";
        for (const std::string& p : products) {
            fs::create_directories(dir / "Products" / p);
            std::ofstream(dir / "Products" / p / "pic.png") << p;
        }
    }
    bool Has(const std::string& rel) const { return fs::exists(dir / rel); }
    fs::path dir;
};

PRODUCTNAMES Table(const std::vector<std::pair<std::string, int>>& entries)
{
    PRODUCTNAMES t;
    for (const auto& [name, type] : entries) {
        PRODUCTNAME e;
        e.ProductName = name;
        e.Type = type;
        t.Add(e);
    }
    return t;
}

std::vector<ProductGridRow> Rows(PRODUCTNAMES& t)
{
    std::vector<ProductGridRow> rows;
    for (int i = 0; i < t.GetCount(); ++i)
        rows.push_back(ProductRowFromEntry(t[i], kModules));
    return rows;
}

TEST(ProductManagerRulesTest, CheckRefusesNamesThatWouldBecomeBadFolders)
{
    PRODUCTNAMES t = Table({{"Trux8.0", 114}, {"Vorn24", 114}});
    std::vector<ProductGridRow> rows = Rows(t);
    EXPECT_EQ(CheckProductRows(rows, t), "") << "an installed name that is not renamed needs no folder work";

    t.Add(NewProductEntry());
    rows.push_back(DuplicateProductRow(rows[1]));
    EXPECT_EQ(rows[2].name, "Vorn24*");
    EXPECT_NE(CheckProductRows(rows, t).find("\"Vorn24*\" (row 3)"), std::string::npos) << CheckProductRows(rows, t);

    rows[2].name = "Vorn24";
    EXPECT_NE(CheckProductRows(rows, t).find("used twice"), std::string::npos);
    rows[2].name = "Vorn24-B";
    EXPECT_EQ(CheckProductRows(rows, t), "");

    rows[0].name = "../Grafik";
    EXPECT_NE(CheckProductRows(rows, t).find("\"../Grafik\" (row 1)"), std::string::npos);
    rows[0].name = "";
    EXPECT_NE(CheckProductRows(rows, t), "");
    rows.pop_back();
    rows[0].name = "Trux8";
    EXPECT_NE(CheckProductRows(rows, t).find("no longer matches"), std::string::npos);
}

TEST(ProductManagerRulesTest, SaveMovesRenamedFoldersAndMakesNewOnesWithTheIcon)
{
    ProductHome home({"Vorn24", "Drevo-8D"});
    PRODUCTNAMES t = Table({{"Vorn24", 114}, {"Drevo-8D", 12}});
    t[0].ExtendedDatas.ImageName = "C:\\pics\\vorn.png";
    std::vector<ProductGridRow> rows = Rows(t);
    rows[0].name = "Vorn24-New";
    rows[0].enable = true;
    rows[0].superUser = true;
    rows[0].labels = {"U", "UM", "M@M", "MM", "D@D", "DM@D"};
    t.Add(NewProductEntry());
    rows.push_back(NewProductRow());
    rows[2].name = "Fresh";
    t.Add(t[1]);
    t[3].NewEntry = 1;
    rows.push_back(DuplicateProductRow(rows[1]));
    rows[3].name = "Drevo-8D-2";
    ASSERT_EQ(CheckProductRows(rows, t), "");

    EXPECT_EQ(ApplyProductRows(t, rows, kModules, home.dir), std::vector<std::string>{});

    EXPECT_FALSE(home.Has("Products/Vorn24"));
    EXPECT_TRUE(home.Has("Products/Vorn24-New/pic.png")) << "the folder moved with its files";
    EXPECT_TRUE(home.Has("Products/Fresh/deficon.png"));
    EXPECT_TRUE(home.Has("Products/Drevo-8D/pic.png")) << "the original of a duplicate keeps its folder";
    EXPECT_TRUE(home.Has("Products/Drevo-8D-2/deficon.png"));

    EXPECT_EQ(t[0].ProductName, "Vorn24-New");
    EXPECT_EQ(t[0].Type, 114);
    EXPECT_EQ(t[0].DSPModuleName, "Vorn24");
    EXPECT_EQ(t[0].ExtendedDatas.ImageName, "vorn.png");
    EXPECT_TRUE(t[0].Enable);
    EXPECT_TRUE(t[0].SuperUser);
    EXPECT_EQ(t[0].ManDevGUI.Label(), "M@M");
    EXPECT_EQ(t[0].DebMonGUI.Label(), "DM@D");
    EXPECT_EQ(t[0].UserDevGUI.Label(), "U");
    EXPECT_EQ(t[1].Type, 99) << "a low type is saved with the module of type 99";
    EXPECT_EQ(t[1].DSPModuleName, "Base");
    EXPECT_EQ(t[2].ProductName, "Fresh");
    EXPECT_EQ(t[2].Type, 99) << "a new row without module";
    EXPECT_EQ(t[2].DSPModuleName, "");
    EXPECT_EQ(t[2].NewEntry, 0) << "its folder exists now";
    EXPECT_EQ(t[3].NewEntry, 0);
}

TEST(ProductManagerRulesTest, FailedFolderWorkIsReportedPerEntry)
{
    ProductHome home({"A", "B"});
    PRODUCTNAMES t = Table({{"A", 114}, {"B", 114}, {"bad/name", 114}});
    std::vector<ProductGridRow> rows = Rows(t);
    rows[0].name = "B2";
    fs::create_directories(home.dir / "Products" / "B2"); // the target is taken
    rows[2].name = "C";
    t.Add(NewProductEntry());
    rows.push_back(NewProductRow());
    rows[3].name = "New";
    fs::remove(home.dir / "Grafik" / "deficon.png");

    const std::vector<std::string> failures = ApplyProductRows(t, rows, kModules, home.dir);
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_NE(failures[0].find("target exists"), std::string::npos) << failures[0];
    EXPECT_NE(failures[1].find("no folder name"), std::string::npos) << failures[1];
    EXPECT_NE(failures[2].find("deficon.png"), std::string::npos) << failures[2];
    EXPECT_TRUE(home.Has("Products/A/pic.png")) << "nothing moved over the taken folder";
    EXPECT_EQ(t[3].NewEntry, 1) << "without its icon the entry stays new, so a later save retries";
}

TEST(ProductManagerRulesTest, DropNewEntriesKeepsTheOthersInOrder)
{
    PRODUCTNAMES t = Table({{"A", 114}, {"B", 114}});
    t.Add(NewProductEntry());
    PRODUCTNAME copy = t[0];
    copy.NewEntry = 1;
    t.Add(copy);
    t.Add(Table({{"C", 114}})[0]);
    DropNewProductEntries(t);
    ASSERT_EQ(t.GetCount(), 3);
    EXPECT_EQ(t[0].ProductName, "A");
    EXPECT_EQ(t[1].ProductName, "B");
    EXPECT_EQ(t[2].ProductName, "C");
}

} // namespace
