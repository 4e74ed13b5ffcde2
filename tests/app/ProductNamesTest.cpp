#include "app/core/ProductNames.h"
#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

const std::string kKey = "RuntimeKeyTestMaker";

PRODUCTNAMES Read(const std::string& text)
{
    PRODUCTNAMES t;
    EXPECT_TRUE(t.LoadXmlText(text)) << text;
    return t;
}

std::string Doc(const std::string& products, const std::string& root = "ProductList")
{
    return "<?xml version=\"1.0\"?><" + root + ">" + products + "</" + root + ">";
}

} // namespace

TEST(ProductNames, AnyRootIsReadAndOnlyProductChildrenBecomeEntries)
{
    const PRODUCTNAMES t = Read(Doc("<Product><ProductName>A</ProductName></Product><Other><ProductName>X</ProductName>"
                                    "</Other><Product><ProductName>B</ProductName></Product>",
                                    "Whatever"));
    ASSERT_EQ(t.GetCount(), 2);
    EXPECT_EQ(t[0].ProductName, "A");
    EXPECT_EQ(t[1].ProductName, "B");
}

TEST(ProductNames, AbsentOrEmptyElementsKeepTheDefaults)
{
    const PRODUCTNAMES t =
        Read(Doc("<Product><ProductName>A</ProductName><Type/><DeviceIconName></DeviceIconName><Enable/></Product>"));
    ASSERT_EQ(t.GetCount(), 1);
    const PRODUCTNAME& e = t[0];
    EXPECT_EQ(e.Type, 0);
    EXPECT_EQ(e.DeviceIconName, "deficon.png");
    EXPECT_FALSE(e.Enable);
    EXPECT_FALSE(e.SuperUser);
    EXPECT_EQ(e.ExtendedDatas.LogicDimension.cx, 0.5);
    EXPECT_EQ(e.ExtendedDatas.LogicDimension.cy, 0.5);
    EXPECT_EQ(e.ExtendedDatas.Dimension3D.x, 1.0);
    EXPECT_EQ(e.ExtendedDatas.Dimension3D.y, 1.0);
    EXPECT_EQ(e.ExtendedDatas.Dimension3D.z, 1.0);
    EXPECT_EQ(e.UserDevGUI.Name, "");
}

TEST(ProductNames, ABoolIsTrueOnlyForOne)
{
    const std::pair<const char*, bool> cases[] = {
        {"1", true}, {"0", false}, {"true", false}, {"01", false}, {"", false}};
    for (const auto& [value, expected] : cases) {
        const PRODUCTNAMES t = Read(Doc(std::string("<Product><Enable value=\"") + value + "\"/><SuperUser value=\"" +
                                        value + "\"/></Product>"));
        EXPECT_EQ(t[0].Enable, expected) << value;
        EXPECT_EQ(t[0].SuperUser, expected) << value;
    }
}

TEST(ProductNames, TheIconNameIsCutToItsFileNamePart)
{
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\icons\\a.png", "a.png"}, {"../../etc/b.png", "b.png"}, {"c:c.png", "c.png"}, {"d.png", "d.png"}};
    for (const auto& [given, kept] : cases) {
        const PRODUCTNAMES t =
            Read(Doc(std::string("<Product><DeviceIconName>") + given + "</DeviceIconName></Product>"));
        EXPECT_EQ(t[0].DeviceIconName, kept) << given;
    }
}

TEST(ProductNames, FieldsReferencesAndExtendedDataAreRead)
{
    const PRODUCTNAMES t = Read(
        Doc("<Product><ProductName>Vorn24</ProductName><DSPModuleName>Mod</DSPModuleName><Type value=\"112\"/>"
            "<UserDevGUI><Name>U</Name><Typ value=\"0\"/><Mode value=\"0\"/></UserDevGUI>"
            "<ManMonGUI><Name>MM</Name><Typ value=\"1\"/><Mode value=\"1\"/></ManMonGUI>"
            "<DebDevGUI><Typ value=\"0\"/><Mode value=\"2\"/></DebDevGUI>"
            "<ExtendedDatas><LogicDimension cx=\"0.25\" cy=\"2\"/><3D-Dimension><x value=\"3\"/><y value=\"4\"/>"
            "<z value=\"5\"/></3D-Dimension><ImageName>pic.png</ImageName><Language id=\"\"/></ExtendedDatas></Product>"
            "<Product><ExtendedDatas><3D-Dimension x=\"7\" y=\"8\" z=\"9\"/><Language id=\"DE-DE\"/></ExtendedDatas>"
            "</Product>"));
    ASSERT_EQ(t.GetCount(), 2);
    const PRODUCTNAME& e = t[0];
    EXPECT_EQ(e.DSPModuleName, "Mod");
    EXPECT_EQ(e.Type, 112);
    EXPECT_EQ(e.UserDevGUI.Label(), "U");
    EXPECT_EQ(e.ManMonGUI.Label(), "MM@M");
    EXPECT_EQ(e.ManMonGUI.Typ, 1);
    EXPECT_EQ(e.DebDevGUI.Mode, 2);
    EXPECT_EQ(e.ExtendedDatas.LogicDimension.cx, 0.25);
    EXPECT_EQ(e.ExtendedDatas.LogicDimension.cy, 2.0);
    EXPECT_EQ(e.ExtendedDatas.Dimension3D.z, 5.0);
    EXPECT_EQ(e.ExtendedDatas.ImageName, "pic.png");
    EXPECT_EQ(e.ExtendedDatas.Language, 0) << "an empty language id is ignored";
    // The device type record's own form of the dimensions is read as well.
    EXPECT_EQ(t[1].ExtendedDatas.Dimension3D.x, 7.0);
    EXPECT_EQ(t[1].ExtendedDatas.Dimension3D.z, 9.0);
    EXPECT_EQ(CustomDeviceData::LanguageText(t[1].ExtendedDatas.Language), "DE-DE");
}

TEST(ProductNames, TextThatDoesNotParseLeavesTheTable)
{
    PRODUCTNAMES t = Read(Doc("<Product><ProductName>Keep</ProductName></Product>"));
    for (const std::string bad : {"", "<ProductList><Product>", "not xml at all", "<a></b>"}) {
        EXPECT_FALSE(t.LoadXmlText(bad)) << bad;
        ASSERT_EQ(t.GetCount(), 1) << bad;
        EXPECT_EQ(t[0].ProductName, "Keep");
    }
}

TEST(ProductNames, DuplicateNamesAreKeptAndFindGivesTheFirst)
{
    const PRODUCTNAMES t = Read(Doc("<Product><ProductName>A</ProductName><Type value=\"1\"/></Product>"
                                    "<Product><ProductName>B</ProductName></Product>"
                                    "<Product><ProductName>A</ProductName><Type value=\"2\"/></Product>"));
    ASSERT_EQ(t.GetCount(), 3);
    EXPECT_EQ(t.Find("A"), 0);
    EXPECT_EQ(t.Find("B"), 1);
    EXPECT_EQ(t.Find("a"), -1);
    ProductEntry p;
    ASSERT_TRUE(t.FindProduct("A", p));
    EXPECT_EQ(p.Type, 1);
    EXPECT_FALSE(t.FindProduct("C", p));
    PRODUCTNAMES copy;
    copy.Add(PRODUCTNAME());
    copy = t;
    ASSERT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy[2].Type, 2);
}

TEST(ProductNames, WritingSetsTypeNamesKeepsTheOrderAndEscapesText)
{
    PRODUCTNAMES t;
    PRODUCTNAME e;
    e.ProductName = "A<&>\"B";
    e.ExtendedDatas.TypeName = "stale";
    e.ManDevGUI = GUINAME("M", 0, 1);
    t.Add(e);
    const std::string text = t.ToXmlText();
    EXPECT_EQ(t[0].ExtendedDatas.TypeName, e.ProductName);
    EXPECT_NE(text.find("<ProductList>"), std::string::npos);
    EXPECT_NE(text.find("A&lt;&amp;&gt;"), std::string::npos);
    EXPECT_NE(text.find("<3D-Dimension"), std::string::npos) << "written under its own name";
    std::size_t at = 0;
    for (const char* tag :
         {"<ProductName>", "<DSPModuleName", "<Type ", "<UserDevGUI>", "<UserMonGUI>", "<ManDevGUI>", "<ManMonGUI>",
          "<DebDevGUI>", "<DebMonGUI>", "<DeviceIconName>", "<Enable ", "<SuperUser ", "<ExtendedDatas>",
          "<LogicDimension", "<3D-Dimension", "<ImageName", "<TypeName>", "<ControlType", "<Language"}) {
        const std::size_t next = text.find(tag, at);
        ASSERT_NE(next, std::string::npos) << tag << " after " << at << "\n" << text;
        at = next;
    }
    const PRODUCTNAMES back = Read(text);
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back[0].ProductName, e.ProductName);
    EXPECT_EQ(back[0].ExtendedDatas.TypeName, e.ProductName);
    EXPECT_EQ(back[0].ManDevGUI.Label(), "M@M");
}

TEST(ProductNames, TheEncipheredFileRoundTripsAndIsWrittenWhole)
{
    ProgramDirScope home("products_roundtrip");
    PRODUCTNAMES t;
    for (const char* name : {"Vorn24", "Trux8.0"}) {
        PRODUCTNAME e;
        e.ProductName = name;
        e.Type = 120;
        e.Enable = true;
        e.ExtendedDatas.Dimension3D = {2.5, 3.5, 4.5};
        t.Add(e);
    }
    const fs::path file = home.dir / ProductFileCiphered;
    std::string error;
    ASSERT_TRUE(WriteProductTableTo(file, t, kKey, &error)) << error;
    std::string raw;
    ASSERT_TRUE(LoadFileBounded(file, raw, 1 << 20));
    EXPECT_EQ(raw.find("Vorn24"), std::string::npos) << "enciphered";
    PRODUCTNAMES back;
    ASSERT_EQ(LoadProductTableFrom(home.dir, false, kKey, back), ProductLoadResult::Loaded);
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back[1].ProductName, "Trux8.0");
    EXPECT_TRUE(back[1].Enable);
    EXPECT_EQ(back[1].ExtendedDatas.Dimension3D.y, 3.5);
    // A refused key writes nothing over the good file.
    EXPECT_FALSE(WriteProductTableTo(file, t, "short", &error));
    EXPECT_NE(error.find(file.string()), std::string::npos);
    std::string after;
    ASSERT_TRUE(LoadFileBounded(file, after, 1 << 20));
    EXPECT_EQ(after, raw);
}

TEST(ProductNames, TheFilesAreChosenByTheAccessLevel)
{
    struct Case {
        bool plain, ciphered, manufacturer;
        ProductLoadResult result;
        const char* found;
    } cases[] = {
        {true, true, true, ProductLoadResult::Loaded, "plain"},
        {false, true, true, ProductLoadResult::Loaded, "ciphered"},
        {false, false, true, ProductLoadResult::NotFoundMsg, ""},
        {true, true, false, ProductLoadResult::Loaded, "ciphered"},
        {true, false, false, ProductLoadResult::NoFile, ""},
        {false, false, false, ProductLoadResult::NoFile, ""},
    };
    for (const auto& c : cases) {
        ProgramDirScope home("products_levels");
        if (c.plain) {
            ASSERT_TRUE(SaveFileAtomic(home.dir / ProductFilePlain,
                                       Doc("<Product><ProductName>plain</ProductName></Product>")));
        }
        if (c.ciphered) {
            std::string out;
            ASSERT_EQ(CryptClass2::CryptData(out, Doc("<Product><ProductName>ciphered</ProductName></Product>"), kKey),
                      0);
            ASSERT_TRUE(SaveFileAtomic(home.dir / ProductFileCiphered, out));
        }
        PRODUCTNAMES t;
        EXPECT_EQ(LoadProductTableFrom(home.dir, c.manufacturer, kKey, t), c.result);
        EXPECT_EQ(t.GetCount() ? t[0].ProductName : std::string(), c.found) << c.plain << c.ciphered << c.manufacturer;
    }
}

TEST(ProductNames, IconsAndPicturesFollowTheirFallbacksInsideTheInstallation)
{
    const fs::path dir = "/inst";
    std::set<fs::path> present;
    std::vector<fs::path> asked;
    const auto load = [&](const fs::path& p) -> std::shared_ptr<const void> {
        asked.push_back(p);
        return present.count(p) ? std::make_shared<const std::string>(p.string()) : nullptr;
    };
    const auto pathOf = [](const std::shared_ptr<const void>& img) {
        return img ? *static_cast<const std::string*>(img.get()) : std::string("none");
    };
    PRODUCTNAMES t = Read(Doc("<Product><ProductName>A</ProductName><DeviceIconName>a.png</DeviceIconName>"
                              "<ExtendedDatas><ImageName>sub/pa.png</ImageName></ExtendedDatas></Product>"
                              "<Product><ProductName>B</ProductName><ExtendedDatas><ImageName>pb.png</ImageName>"
                              "</ExtendedDatas></Product>"
                              "<Product><ProductName>..</ProductName><ExtendedDatas><ImageName>../../x.png</ImageName>"
                              "</ExtendedDatas></Product>"));
    present = {dir / "Products/A/a.png", dir / "Products/A/pa.png", dir / "Grafik/pb.png", dir / "Grafik/deficon.png"};
    CapturedLog log;
    EXPECT_EQ(t.ImportIcons(dir, load, LOG_WARNING), 0);
    EXPECT_EQ(pathOf(t[0].Icon), "/inst/Products/A/a.png");
    EXPECT_EQ(t[0].Icon, t[0].ExtendedDatas.Icon);
    EXPECT_EQ(t[0].IconPath, dir / "Products/A/a.png");
    EXPECT_EQ(pathOf(t[0].ExtendedDatas.Picture), "/inst/Products/A/pa.png");
    EXPECT_EQ(pathOf(t[1].Icon), "/inst/Grafik/deficon.png");
    EXPECT_EQ(pathOf(t[1].ExtendedDatas.Picture), "/inst/Grafik/pb.png");
    // No default device picture: the third keeps none and is reported.
    EXPECT_EQ(pathOf(t[2].ExtendedDatas.Picture), "none");
    EXPECT_GE(log.Find("ImportIcons: ERROR importing Image for .."), 0);
    for (const auto& p : asked) {
        const std::string s = p.lexically_normal().string();
        EXPECT_EQ(s.rfind("/inst/", 0), 0u) << s;
        EXPECT_EQ(s.find(".."), std::string::npos) << s;
        EXPECT_EQ(s.find("products"), std::string::npos) << "one folder spelling: " << s;
    }
    // With the default device picture in place it is taken; with no icon at all none is left.
    present = {dir / "Grafik/defdevice.png"};
    t.ImportIcons(dir, load, LOG_WARNING);
    EXPECT_EQ(pathOf(t[2].ExtendedDatas.Picture), "/inst/Grafik/defdevice.png");
    EXPECT_EQ(t[0].Icon, nullptr);
    EXPECT_TRUE(t[0].IconPath.empty());
    ProductEntry p;
    ASSERT_TRUE(t.FindProduct("A", p));
    EXPECT_TRUE(p.iconPath.empty());
}

TEST(ProductNames, NamesFromFilesStayInsideTheirFolder)
{
    const fs::path f = "/inst/Grafik";
    const std::pair<const char*, const char*> cases[] = {
        {"a.png", "/inst/Grafik/a.png"},
        {"x/../b.png", "/inst/Grafik/b.png"},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"a\\..", ""},
        {"bad\nname", ""},
        {"C:\\w\\c.png", "/inst/Grafik/c.png"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SafePathInside(f, text), fs::path(expected)) << text;
}

TEST(ProductNames, TemplateReferencesFollowTheAccessLevel)
{
    PRODUCTNAME e;
    e.UserDevGUI.Name = "ud";
    e.ManDevGUI.Name = "md";
    e.DebDevGUI.Name = "dd";
    e.UserMonGUI.Name = "um";
    e.ManMonGUI.Name = "mm";
    e.DebMonGUI.Name = "dm";
    struct Case {
        int kind;
        bool debug, manufacturer;
        std::vector<std::string> names;
    } cases[] = {
        {0, true, true, {"dd", "md", "ud"}}, {0, true, false, {"dd", "md", "ud"}}, {0, false, true, {"md", "ud"}},
        {0, false, false, {"ud"}},           {1, true, false, {"dm", "mm", "um"}}, {1, false, true, {"mm", "um"}},
        {1, false, false, {"um"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        for (const GUINAME* g : TemplateReferences(e, c.kind, c.debug, c.manufacturer))
            names.push_back(g->Name);
        EXPECT_EQ(names, c.names) << c.kind << c.debug << c.manufacturer;
    }
}
