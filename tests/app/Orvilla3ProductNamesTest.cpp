#include "app/Orvilla3.h"
#include "app/core/ManufacturerIdentity.h"
#include "app/core/PasswordDlg2C.h"
#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"

#include "AppTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class NamesMain : private ProgramGuiThread, public Orvilla3 {
public:
    using Orvilla3::guiTemplates;
    using Orvilla3::Orvilla3;
    using Orvilla3::productNames;
    using Orvilla3::superUserTypes;

    CFactory* AddScreen(int type, const std::string& kind, const std::string& name, const std::string& mode)
    {
        auto f = std::make_unique<CFactory>();
        f->type = type;
        f->guityp = kind;
        f->name = name;
        f->usermode = mode;
        CFactory* raw = f.get();
        guiTemplates.screens.emplace_back(type, std::move(f));
        return raw;
    }
};

// The main window with the login, the run-time key and itself published, all undone afterwards.
struct MainScope {
    explicit MainScope(const std::string& tag) : home(tag), w(prompts)
    {
        oldKey = g_GuiFileKey;
        g_GuiFileKey = "RuntimeKeyOfTheTest";
        g_LoginDlg = &login;
        g_MainWindow = &w;
    }
    ~MainScope()
    {
        g_MainWindow = nullptr;
        g_LoginDlg = nullptr;
        g_GuiFileKey = oldKey;
    }
    void WriteCiphered(const std::string& text)
    {
        std::string out;
        ASSERT_EQ(CryptClass2::CryptData(out, text, g_GuiFileKey), 0);
        ASSERT_TRUE(SaveFileAtomic(home.dir / "productname2.xml$", out));
    }
    ProgramDirScope home;
    RecordingPrompts prompts;
    PasswordDlg2C login;
    NamesMain w;
    std::string oldKey;
};

const std::string kTable =
    "<ProductList><Product><ProductName>Vorn24</ProductName><Type value=\"112\"/>"
    "<UserDevGUI><Name>UserMain</Name></UserDevGUI><ManDevGUI><Name>ManMain</Name><Mode value=\"1\"/></ManDevGUI>"
    "<DebDevGUI><Name>DebMain</Name><Mode value=\"2\"/></DebDevGUI><UserMonGUI><Name>UserMon</Name></UserMonGUI>"
    "<ManMonGUI><Name>ManMon</Name><Mode value=\"1\"/></ManMonGUI><DeviceIconName>v.png</DeviceIconName>"
    "<SuperUser value=\"1\"/></Product>"
    "<Product><ProductName>Trux8.0</ProductName><Type value=\"125\"/></Product></ProductList>";

} // namespace

TEST(Orvilla3Products, TheLoaderFillsTheTableSuperUserTypesIconsAndTheDeviceSystemsLookup)
{
    MainScope s("main_products");
    s.WriteCiphered(kTable);
    fs::create_directories(s.home.dir / "Products" / "Vorn24");
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    ASSERT_TRUE(icon.save(QString::fromStdString((s.home.dir / "Products/Vorn24/v.png").string())));
    s.w.AddScreen(112, "DEVGUI", "UserMain", "user");
    CapturedLog log;
    const int oldLevel = LogLevel.exchange(LOG_INFO);
    s.w.LoadProductNames();
    LogLevel = oldLevel;
    ASSERT_EQ(s.w.productNames.GetCount(), 2);
    EXPECT_TRUE(s.prompts.shown.empty()) << "no message below manufacturer level";
    EXPECT_EQ(s.w.superUserTypes, std::vector<std::string>{"Vorn24"});
    EXPECT_TRUE(Orvilla3::GetProductSuperUser("Vorn24"));
    EXPECT_FALSE(Orvilla3::GetProductSuperUser("Trux8.0"));
    EXPECT_FALSE(Orvilla3::GetProductSuperUser("Unknown"));
    // The icon of the product folder, and none for a type without icon files.
    ASSERT_NE(s.w.productNames[0].Icon, nullptr);
    EXPECT_EQ(static_cast<const QImage*>(s.w.productNames[0].Icon.get())->pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(s.w.productNames[1].Icon, nullptr);
    ProductEntry p;
    ASSERT_TRUE(static_cast<const ProductTable&>(s.w.productNames).FindProduct("Vorn24", p));
    EXPECT_EQ(p.Type, 112);
    EXPECT_EQ(p.iconPath, s.home.dir / "Products/Vorn24/v.png");
    EXPECT_GE(log.Find("CheckGUIs"), 0);
    // The check: every entry dumped, the missing screens reported.
    EXPECT_GE(log.Find("ProductName=Vorn24 DSP= Type=112 UserDevGUI=UserMain UserMonGUI=UserMon "
                       "ManDevGUI=ManMain ManMonGUI=ManMon"),
              0);
    EXPECT_EQ(log.Find("CheckDevGUI: Vorn24 UserGUI=UserMain"), -1);
    EXPECT_GE(log.Find("CheckDevGUI: Vorn24 ManGUI=ManMain not found or wrong dsp type"), 0);
    EXPECT_GE(log.Find("CheckMonGUI: Vorn24 MonGUI=UserMon not found or wrong dsp type"), 0);
    EXPECT_GE(log.Find("CheckMonGUI: Vorn24 MonGUI=ManMon not found or wrong dsp type"), 0);
}

TEST(Orvilla3Products, AtManufacturerLevelTwoMissingFilesAreReported)
{
    MainScope s("main_products_missing");
    s.w.LoadProductNames();
    EXPECT_TRUE(s.prompts.shown.empty());
    s.login.flags = PasswordDlg2C::MANUFACTURER_ACTIVE;
    s.w.LoadProductNames();
    EXPECT_EQ(s.prompts.shown, std::vector<std::string>{"FILE productname2.xml$ not found"});
    EXPECT_EQ(s.w.productNames.GetCount(), 0);
    // The plain table wins at that level.
    s.WriteCiphered(kTable);
    ASSERT_TRUE(
        SaveFileAtomic(s.home.dir / "productname2.xml", "<L><Product><ProductName>Plain</ProductName></Product></L>"));
    s.w.LoadProductNames();
    ASSERT_EQ(s.w.productNames.GetCount(), 1);
    EXPECT_EQ(s.w.productNames[0].ProductName, "Plain");
}

TEST(Orvilla3Products, TheTemplateFollowsTheLevelAndAUserReferenceOnlyFindsItsOwnType)
{
    MainScope s("main_products_templates");
    s.WriteCiphered(kTable);
    s.w.LoadProductNames();
    CFactory* userOther = s.w.AddScreen(999, "DEVGUI", "UserMain", "user");
    CFactory* manOther = s.w.AddScreen(999, "DEVGUI", "ManMain", "manufacturer");
    CFactory* userMon = s.w.AddScreen(112, "MONGUI", "UserMon", "user");
    (void)userOther;
    // The user screen exists only for another type: Mode 0 does not take it.
    EXPECT_EQ(s.w.GetTemplateFactory("Vorn24", 0, 112), nullptr);
    EXPECT_EQ(s.w.GetTemplateFactory("Vorn24", 1, 112), userMon);
    EXPECT_EQ(s.w.GetTemplateFactory("Nobody", 1, 112), nullptr);
    s.login.flags = PasswordDlg2C::MANUFACTURER_ACTIVE;
    EXPECT_EQ(s.w.GetTemplateFactory("Vorn24", 0, 112), manOther) << "Mode 1 accepts any type";
    CFactory* userOwn = s.w.AddScreen(112, "DEVGUI", "UserMain", "user");
    CFactory* deb = s.w.AddScreen(5, "DEVGUI", "DebMain", "debug");
    EXPECT_EQ(s.w.GetTemplateFactory("Vorn24", 0, 112), manOther) << "debug references unused";
    s.login.flags = PasswordDlg2C::DEBUG_ACTIVE;
    EXPECT_EQ(s.w.GetTemplateFactory("Vorn24", 0, 112), deb);
    s.login.flags = 0;
    EXPECT_EQ(s.w.GetTemplateFactory("Vorn24", 0, 112), userOwn);
}
