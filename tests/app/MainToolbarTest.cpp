// The toolbar file, the bars built from it and the program's image list.

#include "TestEvents.h"
#include "app/Orvilla2Img.h"
#include "app/Orvilla3.h"
#include "app/core/ManufacturerIdentity.h"
#include "app/core/PasswordDlg2C.h"

#include "AppTestSupport.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

const fs::path kData = VELTANO_DATA_DIR;
const std::string kErrorPrefix = "Orvilla3::ParseXMLToolbar: XML error: ";

// Records the codes that toolbar clicks run; passes them on when asked.
class ToolbarMain : private ProgramGuiThread, public Orvilla3 {
public:
    using Orvilla3::Orvilla3;
    void RunToolbarCode(int code) override
    {
        ran.push_back(code);
        if (passOn)
            Orvilla3::RunToolbarCode(code);
    }
    std::vector<int> ran;
    bool passOn = false;
};

void WriteFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

void WriteImage(const fs::path& path, int size, Qt::GlobalColor colour)
{
    fs::create_directories(path.parent_path());
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(colour);
    ASSERT_TRUE(img.save(QString::fromStdString(path.string()), "PNG"));
}

std::vector<int> Codes(const Orvilla3& w)
{
    std::vector<int> codes;
    for (const auto& e : w.Toolbar().GetToolbarEntries())
        codes.push_back(e.code);
    return codes;
}

std::vector<std::string> Labels(const Orvilla3& w)
{
    std::vector<std::string> labels;
    for (const auto& e : w.Toolbar().GetToolbarEntries())
        labels.push_back(e.label);
    return labels;
}

bool SamePixels(const QImage& a, const QImage& b)
{
    return !a.isNull() && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// The bar as text: "|" for a separator, else "text=code"; every button's tip
// is its text and it shows an icon.
std::vector<std::string> Describe(const QToolBar& bar)
{
    std::vector<std::string> items;
    for (QAction* a : bar.actions()) {
        if (a->isSeparator()) {
            items.push_back("|");
            continue;
        }
        EXPECT_EQ(a->toolTip(), a->text());
        EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
        items.push_back(a->text().toStdString() + "=" + std::to_string(a->data().toInt()));
    }
    return items;
}

// The login at a level and the installation identity while it lives.
class LoginScope {
public:
    LoginScope(int manufacturerId, bool manufacturerLevel) : oldId_(g_ManufacturerId.load())
    {
        login_.flags = manufacturerLevel ? std::uint32_t(PasswordDlg2C::MANUFACTURER_ACTIVE) : 0u;
        g_LoginDlg = &login_;
        g_ManufacturerId = manufacturerId;
    }
    ~LoginScope()
    {
        g_LoginDlg = nullptr;
        g_ManufacturerId = oldId_;
    }

private:
    PasswordDlg2C login_;
    int oldId_;
};

const std::string kGoodFile = R"(<?xml version="1.0"?>
<!-- buttons -->
<toolbar_user>
  <TB_IMPORTSYS label="Load" image="none.png"/>
  <TB_SEPARATOR label="ignored"/>
  <TB_SCAN label="Scan">some text</TB_SCAN>
  <TB_EXIT/>
</toolbar_user>)";

} // namespace

TEST(Orvilla3ToolbarFile, ParsingAppendsTheKnownElementsOrTellsTheError)
{
    struct Case {
        const char* what;
        std::optional<std::string> content; // nullopt: no file
        int result;
        std::vector<int> codes;
        std::vector<std::string> labels;
        const char* errorPart; // nullptr: no box
    };
    const std::vector<Case> cases = {
        {"good file", kGoodFile, 4, {0, 18, 3, 19}, {"Load", "ignored", "Scan", ""}, nullptr},
        {"only separators",
         "<toolbar_user><TB_SEPARATOR/><TB_SEPARATOR/><TB_SEPARATOR/></toolbar_user>",
         3,
         {18, 18, 18},
         {"", "", ""},
         nullptr},
        {"repeats kept",
         R"(<toolbar_user><TB_SCAN label="a"/><TB_MUTE/><TB_SCAN label="b"/></toolbar_user>)",
         3,
         {3, 15, 3},
         {"a", "", "b"},
         nullptr},
        {"unknown elements skipped whole, known content skipped",
         R"(<toolbar_user><foo><TB_SCAN/><TB_MUTE/></foo><TB_EXIT label="x"><TB_MUTE/></TB_EXIT><tb_scan/></toolbar_user>)",
         1,
         {19},
         {"x"},
         nullptr},
        {"every keyword",
         "<toolbar_user><TB_IMPORTSYS/><TB_EXPORTSYS/><TB_RFN/><TB_SCAN/><TB_STN/><TB_METER/><TB_DEFAULT/>"
         "<TB_IMPORTSYS1/><TB_IMPORTSYS2/><TB_IMPORTSYS3/><TB_IMPORTSYS4/><TB_IMPORTSYS5/><TB_IMPORTSYS6/>"
         "<TB_IMPORTSYS7/><TB_IMPORTSYS8/><TB_MUTE/><TB_UNMUTE/><TB_STOREDEVICE/><TB_SEPARATOR/><TB_EXIT/>"
         "</toolbar_user>",
         20,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
         std::vector<std::string>(20),
         nullptr},
        {"no known keyword", "<?xml version='1.0'?><toolbar_user><a/><b x='1'/></toolbar_user>", 0, {}, {}, nullptr},
        {"trailing text after the root is not read",
         "<toolbar_user><TB_MUTE/></toolbar_user> junk <",
         1,
         {15},
         {""},
         nullptr},
        {"missing file", std::nullopt, -1, {}, {}, "Premature end of document"},
        {"empty file", "", -1, {}, {}, "Premature end of document"},
        {"other root", "<toolbar><TB_SCAN/></toolbar>", -1, {}, {}, "expected tag 'toolbar_user'"},
        {"broken after two entries", "<toolbar_user><TB_SCAN/><TB_MUTE/><TB_EXIT", -1, {3, 15}, {"", ""}, "line 1"},
        {"broken inside an element",
         "<toolbar_user><TB_SCAN/>\n<TB_MUTE><x></TB_MUTE></toolbar_user>",
         -1,
         {3},
         {""},
         "line 2"},
        {"root never closed", "<toolbar_user><TB_SCAN/>", -1, {3}, {""}, "Premature end of document"},
        {"entity declarations refused",
         "<!DOCTYPE t [<!ENTITY e \"TB\">]><toolbar_user><TB_SCAN label=\"&e;\"/></toolbar_user>",
         -1,
         {},
         {},
         "document type declaration"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramDirScope home("toolbar_parse");
        if (c.content)
            WriteFile(home.dir / "toolbar.xml", *c.content);
        RecordingPrompts prompts;
        ToolbarMain w(prompts);
        EXPECT_EQ(w.Toolbar().ParseXMLToolbar("toolbar.xml"), c.result);
        EXPECT_EQ(Codes(w), c.codes);
        EXPECT_EQ(Labels(w), c.labels);
        EXPECT_TRUE(prompts.shown.empty());
        if (c.errorPart) {
            ASSERT_EQ(prompts.warned.size(), 1u);
            EXPECT_EQ(prompts.warned[0].rfind(kErrorPrefix, 0), 0u) << prompts.warned[0];
            EXPECT_NE(prompts.warned[0].find(c.errorPart), std::string::npos) << prompts.warned[0];
        } else {
            EXPECT_TRUE(prompts.warned.empty());
        }
    }
}

TEST(Orvilla3ToolbarFile, EntriesOfAnEarlierFileStayWhenALaterOneFails)
{
    ProgramDirScope home("toolbar_twice");
    WriteFile(home.dir / "good.xml", kGoodFile);
    WriteFile(home.dir / "bad.xml", "<toolbar_user><TB_MUTE/><TB_UNMUTE");
    RecordingPrompts prompts;
    ToolbarMain w(prompts);
    EXPECT_EQ(w.Toolbar().ParseXMLToolbar((home.dir / "good.xml").string()), 4); // an absolute name is taken as it is
    EXPECT_EQ(w.Toolbar().ParseXMLToolbar("bad.xml"), -1);
    EXPECT_EQ(Codes(w), (std::vector<int>{0, 18, 3, 19, 15}));
    EXPECT_EQ(prompts.warned.size(), 1u);
}

TEST(Orvilla3ToolbarFile, AButtonImageComesFromTheProgramFolderThenGrafikThenTheCodesOwn)
{
    enum Source { PROGRAM, GRAFIK, OWN };
    struct Case {
        const char* what;
        bool inProgram, inGrafik;
        const char* attribute; // nullptr: no image attribute
        Source expected;
    };
    const Case cases[] = {
        {"both folders", true, true, "pic.png", PROGRAM},
        {"only Grafik", false, true, "pic.png", GRAFIK},
        {"neither", false, false, "pic.png", OWN},
        {"no attribute", true, true, nullptr, OWN},
        {"empty attribute", true, true, "", OWN},
        {"a path keeps only its last name", true, true, "../../elsewhere/pic.png", PROGRAM},
        {"a folder name is no image", true, true, "Grafik", OWN},
        {"not an image", true, true, "toolbar.xml", OWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramDirScope home("toolbar_image");
        if (c.inProgram)
            WriteImage(home.dir / "pic.png", 5, Qt::red);
        if (c.inGrafik)
            WriteImage(home.dir / "Grafik" / "pic.png", 6, Qt::green);
        const std::string attr = c.attribute ? std::string(" image=\"") + c.attribute + "\"" : "";
        WriteFile(home.dir / "toolbar.xml",
                  "<toolbar_user><TB_SCAN" + attr + "/><TB_SEPARATOR" + attr + "/></toolbar_user>");
        RecordingPrompts prompts;
        ToolbarMain w(prompts);
        ASSERT_EQ(w.Toolbar().ParseXMLToolbar("toolbar.xml"), 2);
        const QImage image = w.Toolbar().GetToolbarEntries()[0].image;
        switch (c.expected) {
        case PROGRAM:
            EXPECT_EQ(image.size(), QSize(5, 5));
            break;
        case GRAFIK:
            EXPECT_EQ(image.size(), QSize(6, 6));
            break;
        case OWN:
            EXPECT_TRUE(SamePixels(image, Orvilla2Img::Get("NetScn")));
            break;
        }
        EXPECT_TRUE(w.Toolbar().GetToolbarEntries()[1].image.isNull()); // a separator has none
        EXPECT_TRUE(prompts.warned.empty());
    }
}

TEST(Orvilla3ToolbarBars, TheButtonsFollowTheFileTheBuiltInListOrTheFixedBar)
{
    const std::vector<std::string> fromFile = {"Load=0", "|", "Scan=3", "=19"}; // exit without a label
    const std::vector<std::string> fixed = {"Scan Network=3", "|", "Meter Bridge=5", "|", "Mute=15",
                                            "UnMute=16",      "|", "Exit=19"};
    const std::vector<std::string> builtIn = {"Import System=0",
                                              "Export System=1",
                                              "|",
                                              "Receive Config from Network=2",
                                              "Scan Network=3",
                                              "Send Config to Network=4",
                                              "|",
                                              "Meter Bridge=5",
                                              "|",
                                              "Default Layout=6",
                                              "|",
                                              "Import System 1=7",
                                              "Import System 2=8",
                                              "Import System 3=9",
                                              "Import System 4=10",
                                              "Import System 5=11",
                                              "Import System 6=12",
                                              "Import System 7=13",
                                              "Import System 8=14",
                                              "|",
                                              "Mute=15",
                                              "UnMute=16",
                                              "|",
                                              "Store Device Param=17",
                                              "|",
                                              "Exit=19"};
    struct Case {
        int manufacturerId;
        bool manufacturerLevel;
        bool builtInBar;
        const std::vector<std::string>& expected;
    };
    const Case cases[] = {
        {0, false, false, fromFile},  {29, false, false, fixed}, {29, true, false, fromFile},
        {28, false, false, fromFile}, {0, false, true, builtIn}, {29, false, true, fixed},
        {29, true, true, builtIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.manufacturerId) + (c.manufacturerLevel ? " manufacturer" : " user") +
                     (c.builtInBar ? " built-in" : " file"));
        ProgramDirScope home("toolbar_bars");
        WriteFile(home.dir / "toolbar.xml", kGoodFile);
        LoginScope login(c.manufacturerId, c.manufacturerLevel);
        RecordingPrompts prompts;
        ToolbarMain w(prompts);
        ASSERT_EQ(w.Toolbar().ParseXMLToolbar("toolbar.xml"), 4);
        QToolBar bar;
        if (c.builtInBar)
            w.Toolbar().DefaultToolBar(bar);
        else
            w.Toolbar().MainToolBar(bar);
        EXPECT_EQ(Describe(bar), c.expected);
    }
}

TEST(Orvilla3ToolbarBars, AChangedLevelRebuildsTheBarOnlyWhereTheLevelDecidesIt)
{
    const std::vector<std::string> fromFile = {"Load=0", "|", "Scan=3", "=19"};
    const std::vector<std::string> fixed = {"Scan Network=3", "|", "Meter Bridge=5", "|", "Mute=15",
                                            "UnMute=16",      "|", "Exit=19"};
    for (int id : {29, 7}) {
        SCOPED_TRACE(id);
        ProgramDirScope home("toolbar_level");
        WriteFile(home.dir / "toolbar.xml", kGoodFile);
        LoginScope login(id, false);
        RecordingPrompts prompts;
        ToolbarMain w(prompts);
        ASSERT_EQ(w.Toolbar().ParseXMLToolbar("toolbar.xml"), 4);
        QToolBar& bar = w.Toolbar().Create(false);
        w.Toolbar().MainToolBar(bar);
        const std::vector<std::string>& user = id == 29 ? fixed : fromFile;
        EXPECT_EQ(Describe(bar), user);
        const QList<QAction*> before = bar.actions();

        g_LoginDlg.load()->flags = PasswordDlg2C::MANUFACTURER_ACTIVE;
        w.FollowAccessLevel();
        EXPECT_EQ(Describe(bar), fromFile);
        if (id != 29) {
            EXPECT_EQ(bar.actions(), before) << "a bar the level does not decide stays as it is";
        }

        g_LoginDlg.load()->flags = 0;
        w.FollowAccessLevel();
        EXPECT_EQ(Describe(bar), user);
        // The rebuilt buttons run their codes.
        QAction* scan = nullptr;
        for (QAction* a : bar.actions())
            if (a->data().toInt() == MainToolbar::TB_SCAN)
                scan = a;
        ASSERT_NE(scan, nullptr);
        scan->trigger();
        EXPECT_EQ(w.ran, std::vector<int>{MainToolbar::TB_SCAN});
    }
}

TEST(Orvilla3ToolbarBars, EveryButtonClickRunsItsCodeAndExitClosesTheWindow)
{
    ProgramDirScope home("toolbar_click");
    RecordingPrompts prompts;
    ToolbarMain w(prompts);
    QToolBar* bar = w.addToolBar("main");
    w.Toolbar().DefaultToolBar(*bar);
    w.resize(2400, 200); // every button on the bar, none in its overflow menu
    w.show();
    ASSERT_TRUE(WaitExposed(&w));

    std::vector<int> expected;
    QAction* exitAction = nullptr;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator())
            continue;
        const int code = a->data().toInt();
        if (code == MainToolbar::TB_EXIT) {
            exitAction = a;
            continue;
        }
        expected.push_back(code);
        QWidget* button = bar->widgetForAction(a);
        ASSERT_NE(qobject_cast<QToolButton*>(button), nullptr) << code;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_EQ(w.ran, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(w.ran, expected);
    EXPECT_TRUE(w.isVisible());

    // Exit reaches the window itself: it closes, which ends its event loop.
    ASSERT_NE(exitAction, nullptr);
    QSignalSpy closed(&w, &Orvilla3::closed);
    w.passOn = true;
    QTest::mouseClick(bar->widgetForAction(exitAction), Qt::LeftButton);
    EXPECT_EQ(w.ran.back(), MainToolbar::TB_EXIT);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(prompts.shown.empty());
}

TEST(Orvilla3ToolbarInstallation, AStartOnACopyOfTheSampleInstallationShowsNoBox)
{
    ProgramDirScope home("toolbar_install");
    fs::copy(kData, home.dir, fs::copy_options::recursive);
    RecordingPrompts prompts;
    ToolbarMain w(prompts);
    w.Init();
    struct Case {
        const char* file;
        int buttons;
    };
    for (const Case c : {Case{"toolbar.xml", 26}, Case{"toolbar_lite.xml", 15}}) {
        SCOPED_TRACE(c.file);
        ToolbarMain fresh(prompts);
        const int count = fresh.Toolbar().ParseXMLToolbar(c.file);
        EXPECT_EQ(count, c.buttons);
        for (const auto& e : fresh.Toolbar().GetToolbarEntries()) {
            if (e.code == MainToolbar::TB_SEPARATOR)
                continue;
            EXPECT_FALSE(e.label.empty()) << e.code;
            EXPECT_FALSE(e.image.isNull()) << e.code;
        }
    }
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_TRUE(prompts.warned.empty());
}

TEST(Orvilla2ImgTest, NamesAndNumbersThatMenusAndTilesUse)
{
    EXPECT_EQ(Orvilla2Img::COUNT, 130);
    const std::pair<int, const char*> numbered[] = {
        {5, "devicon"},    {11, "devtype"},     {15, "remove"},  {16, "reload"},    {17, "invert"},
        {19, "open"},      {20, "save"},        {59, "info_24"}, {91, "reconnect"}, {92, "disconnect"},
        {110, "firmware"}, {115, "libover_24"}, {119, "pen_24"}, {121, "signal"},   {128, "encoder"},
    };
    for (const auto& [index, name] : numbered) {
        EXPECT_STREQ(Orvilla2Img::Name(index), name);
        EXPECT_EQ(Orvilla2Img::Find(name), index);
    }
    // Every name the bars and menus ask for is in the list, once.
    for (const char* name :
         {"LoadSys",     "StoreSys",   "RFN",          "NetScn",       "STN",         "mBridge",
          "sidebar",     "LoadSys1",   "LoadSys8",     "Mute",         "DeMute",      "StoreDevParam",
          "exit_3",      "LoadSys_24", "StoreSys_S",   "exit_3_S",     "clearsys_24", "LoadSys1_24",
          "LoadSys8_24", "devlist_24", "devupdate_24", "libedit_24",   "rename_24",   "syssetting_24",
          "crypt_24",    "NetScn_24",  "AddDev",       "interface_16", "logo_16x16",  "logo_32x32"})
        EXPECT_GE(Orvilla2Img::Find(name), 0) << name;
    for (int i = 0; i < Orvilla2Img::COUNT; ++i) {
        EXPECT_EQ(Orvilla2Img::Find(Orvilla2Img::Name(i)), i) << i;
        EXPECT_FALSE(Orvilla2Img::Get(i).isNull()) << i;
    }
    for (int outside : {-1, 130})
        EXPECT_EQ(Orvilla2Img::Name(outside), nullptr);
    EXPECT_EQ(Orvilla2Img::Find("netscn"), -1);
    EXPECT_TRUE(Orvilla2Img::Get(130).isNull());
    EXPECT_TRUE(Orvilla2Img::Get("nothing").isNull());
    EXPECT_TRUE(Orvilla2Img::Drawn(-1).isNull());
}

TEST(Orvilla2ImgTest, AnInstalledFileReplacesTheDrawnPictureAndABrokenOneDoesNot)
{
    const fs::path folder = FreshTestDir("img_folder");
    WriteImage(folder / "Mute.png", 7, Qt::blue);
    WriteFile(folder / "DeMute.png", "not a picture");
    WriteImage(folder / "mute.png", 9, Qt::red); // names are case-sensitive
    EXPECT_EQ(Orvilla2Img::LoadFolder(folder), 1);
    EXPECT_EQ(Orvilla2Img::Get("Mute").size(), QSize(7, 7));
    EXPECT_TRUE(SamePixels(Orvilla2Img::Get("DeMute"), Orvilla2Img::Drawn(Orvilla2Img::DeMute)));
    EXPECT_TRUE(SamePixels(Orvilla2Img::Get(0), Orvilla2Img::Drawn(0)));
    EXPECT_EQ(Orvilla2Img::LoadFolder(folder / "none"), 0);
    EXPECT_TRUE(SamePixels(Orvilla2Img::Get("Mute"), Orvilla2Img::Drawn(Orvilla2Img::Mute)));

    // The sample installation holds every image of the list as the program
    // draws it (edges may round a little differently).
    EXPECT_EQ(Orvilla2Img::LoadFolder(kData / "Grafik"), Orvilla2Img::COUNT);
    for (int i = 0; i < Orvilla2Img::COUNT; ++i) {
        const QImage a = Orvilla2Img::Get(i).convertToFormat(QImage::Format_ARGB32);
        const QImage b = Orvilla2Img::Drawn(i);
        ASSERT_EQ(a.size(), b.size()) << Orvilla2Img::Name(i);
        int worst = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            }
        EXPECT_LE(worst, 24) << Orvilla2Img::Name(i) << " is not current: run mkicons data/Grafik";
    }
}
