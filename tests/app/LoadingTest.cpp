#include "TestEvents.h"
#include "app/Orvilla3.h"
#include "app/VersionDlgC.h"
#include "app/core/InstalledFiles.h"
#include "app/core/ManufacturerIdentity.h"
#include "app/core/PasswordDlg2C.h"
#include "foundation/CryptClass2.h"
#include "foundation/FolderListing.h"
#include "foundation/SecretSettings.h"
#include "foundation/ui/QtGuiThread.h"
#include "guiobjects/CFactory.h"
#include "guiobjects/DeviceControlMap.h"
#include "model/LengthUnit.h"

#include "AppTestSupport.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

TEST(InstalledFileChoiceTest, EachStepTriesItsFilesByLevel)
{
    using C = InstalledFileChoice;
    struct Case {
        InstalledStep step;
        bool debug;
        std::vector<C> files;
    } cases[] = {
        {InstalledStep::VirtualObjects, false, {{"virtobj.xml$", true, true}}},
        {InstalledStep::VirtualObjects, true, {{"virtobj.xml", false, false}, {"virtobj.xml$", true, true}}},
        {InstalledStep::ObjectList, false, {{"Veltano_NoDante.xml", false, true}}},
        {InstalledStep::ObjectList, true, {{"Veltano_NoDante.xml", false, false}, {"dspobj.xml$", true, true}}},
        {InstalledStep::GroupObjects, false, {{"groupobj.xml$", true, true}}},
        {InstalledStep::GroupObjects, true, {{"groupobj.xml", false, false}, {"groupobj.xml$", true, true}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseInstalledFiles(c.step, c.debug), c.files) << static_cast<int>(c.step) << " debug=" << c.debug;
}

TEST(InstalledFileChoiceTest, GuiFilesEncipheredInAnyCaseAlwaysPlainOnlyAtHigherLevels)
{
    struct Case {
        const char* name;
        bool higher;
        int flags;
    } cases[] = {
        {"screen.xml$", false, 0x1001}, {"SCREEN.XML$", false, 0x1001}, {"a.Xml$", true, 0x1001},
        {"screen.xml", false, 0},       {"screen.xml", true, 1},        {"style.XML", true, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GuiFileReadFlags(c.name, c.higher), c.flags) << c.name << " " << c.higher;
    EXPECT_EQ(GuiFileTitle("DevMain.XML$"), "DevMain");
    EXPECT_EQ(GuiFileTitle("dir/a.b.xml"), "a.b");
    EXPECT_TRUE(MatchesFilePatterns("*.xml *.xml$", "A.XML$"));
    EXPECT_TRUE(MatchesFilePatterns("*.xml *.xml$", "b.xml"));
    EXPECT_FALSE(MatchesFilePatterns("*.xml *.xml$", "b.xml.bak"));
}

TEST(InstalledFileChoiceTest, OldGuiNamesAndTheSafeFileNameRule)
{
    EXPECT_EQ(OldGuiScreenName("M1,Monitor of the left side"), "M1");
    EXPECT_EQ(OldGuiScreenName(",,Main"), "Main");
    EXPECT_EQ(OldGuiScreenName(",,"), "");
    EXPECT_EQ(OldGuiFileName("M1", "MONGUI", "user"), "M1_MONGUI.xml");
    EXPECT_EQ(OldGuiFileName("Main", "DEVGUI", "manufacturer"), "Main_MDEVGUI.xml");
    EXPECT_EQ(OldGuiFileName("Main", "DEVGUI", "debug"), "Main_DDEVGUI.xml");
    for (const char* bad : {"", "..", ".", "a/b", "a\\b", "../x", "a b", "a.b", "x\n"})
        EXPECT_FALSE(IsSafeScreenFileName(bad)) << bad;
    for (const char* good : {"M1", "Dev_Main-2"})
        EXPECT_TRUE(IsSafeScreenFileName(good)) << good;
}

// Records on which thread each box was shown.
class ThreadPrompts : public RecordingPrompts {
public:
    void Information(const std::string& text) override
    {
        if (QThread::currentThread() != qApp->thread())
            offGuiThread = true;
        RecordingPrompts::Information(text);
    }
    std::atomic<bool> offGuiThread{false};
};

class LoadingMain : public Orvilla3 {
public:
    using Orvilla3::guiTemplates;
    using Orvilla3::Orvilla3;
};

void CopyData(const fs::path& to)
{
    const fs::path data = fs::path(VELTANO_DATA_DIR);
    fs::copy(data, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The main window on a copy of the sample installation at one access level.
struct LoadingScope {
    LoadingScope(const std::string& tag, uint32_t level) : home(tag)
    {
        CopyData(home.dir);
        SecretSettings::Reload();
        oldFileKey = g_FileKey;
        oldGuiKey = g_GuiFileKey;
        g_FileKey = SecretSettings::Current()->FileKey();
        g_GuiFileKey = SecretSettings::Current()->RuntimeFileKey("Veltano Sample");
        login.flags = level;
        g_LoginDlg = &login;
        w = std::make_unique<LoadingMain>(prompts);
        g_MainWindow = w.get();
        VersionDlgC::SetStepPauseMs(1);
    }
    ~LoadingScope()
    {
        g_MainWindow = nullptr;
        w.reset();
        g_LoginDlg = nullptr;
        g_FileKey = oldFileKey;
        g_GuiFileKey = oldGuiKey;
        VersionDlgC::SetStepPauseMs(200);
    }
    // Runs the job on a worker while the GUI thread keeps serving; watches the
    // version window as the user would see it.
    void RunJob()
    {
        std::atomic<bool> done{false};
        std::thread job([&] {
            w->LoadingXMLFiles();
            done = true;
        });
        EXPECT_TRUE(WaitUntil(
            [&] {
                VersionDlgC* d = w->GetVersionDlg();
                if (d->isVisible() && !d->IsClosable()) {
                    sawProgressWindow = true;
                    d->close(); // refused while loading
                    if (!d->isVisible())
                        closedWhileLoading = true;
                }
                return done.load();
            },
            kTestWaitLong));
        job.join();
        QApplication::processEvents();
    }
    QtGuiThread gui;
    ProgramDirScope home;
    ThreadPrompts prompts;
    PasswordDlg2C login;
    std::unique_ptr<LoadingMain> w;
    std::string oldFileKey, oldGuiKey;
    bool sawProgressWindow = false;
    bool closedWhileLoading = false;
};

std::vector<std::string> StepLines(const CapturedLog& log)
{
    std::vector<std::string> out;
    for (const auto& l : log.Lines())
        for (const char* s : {"LoadingVirtual Objects", "Loading Objects", "Loading Group Objects",
                              "Analyzing GUI Directory", "Importing style", "Init Library", "Reading Libraries"})
            if (l.find(s) != std::string::npos && l.size() < std::string(s).size() + 40)
                out.push_back(l);
    return out;
}

} // namespace

TEST(LoadingXMLFilesTest, TheSampleInstallationLoadsAtEveryLevelWithoutANotice)
{
    struct Case {
        const char* tag;
        uint32_t level;
    } cases[] = {
        {"load_user", 0},
        {"load_manufacturer", PasswordDlg2C::MANUFACTURER_ACTIVE},
        {"load_debug", PasswordDlg2C::DEBUG_ACTIVE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const int oldLevel = LogLevel.load();
        LogLevel = LOG_DEBUG;
        CapturedLog log;
        LoadingScope s(c.tag, c.level);
        s.RunJob();
        LogLevel = oldLevel;

        EXPECT_TRUE(s.prompts.shown.empty()) << (s.prompts.shown.empty() ? "" : s.prompts.shown[0]);
        EXPECT_TRUE(s.sawProgressWindow);
        EXPECT_FALSE(s.closedWhileLoading);
        EXPECT_FALSE(s.w->GetVersionDlg()->isVisible()) << "the window closes at the end";
        EXPECT_TRUE(s.w->GetVersionDlg()->IsClosable());
        EXPECT_FALSE(s.w->testAttribute(Qt::WA_TransparentForMouseEvents)) << "the mouse is given back";

        ASSERT_NE(s.w->GetVirtualObjectList(), nullptr);
        const ObjectList* virt = s.w->GetVirtualObjectList();
        ASSERT_GT(virt->GetCount(), 0);
        for (int i = 0; i < virt->GetCount(); ++i)
            EXPECT_TRUE((*virt)[i].IsVirtual());
        // Every per-type list holds the virtual objects; its own objects count as not yet set.
        CDispatchBase& d = s.w->System().GetDispatcher();
        const ObjectList* vorn = d.templates.Find(112);
        ASSERT_NE(vorn, nullptr);
        EXPECT_NE(vorn->Find(virt->GetKey(0)), nullptr);
        for (int i = 0; i < vorn->GetCount(); ++i) {
            if (!(*vorn)[i].IsVirtual()) {
                EXPECT_FALSE((*vorn)[i].IsClean()) << vorn->GetKey(i);
            }
        }
        EXPECT_EQ(s.w->GetDspTypeName(112), vorn->name);
        EXPECT_FALSE(s.w->GetDspTypeName(112).empty());

        EXPECT_EQ(log.Find("' not found"), -1);
        const int missing = log.Find("not found or wrong dsp type");
        EXPECT_EQ(missing, -1) << log.Lines()[std::max(missing, 0)];
        // Every screen of the installation is read, named after its file: one
        // per file, and one per group type in the files of the group screens
        // (the system's groups and the device view's group objects).
        int described = 0;
        for (const auto& e : fs::directory_iterator(s.home.dir / "#GUI"))
            described += e.path().extension() == ".xml$";
        EXPECT_GT(described, 0);
        EXPECT_EQ(s.w->guiTemplates.GetCount(), described + 2);
        for (int type : {1102, 1103}) {
            EXPECT_GE(s.w->guiTemplates.FindGui(type, "GROUPGUI", "NEWGUI", false), 0) << type;
            EXPECT_GE(s.w->guiTemplates.FindGui(type, "GROUPGUI", "Group1CH", false), 0) << type;
        }
        EXPECT_GE(s.w->guiTemplates.FindGui(112, "DEVGUI", "Vorn24", false), 0);
        EXPECT_EQ(log.Find("Could not parse"), -1);
        EXPECT_EQ(log.Find("ERROR on reading style.xml"), -1);
        EXPECT_GE(log.Find("Orvilla3::LoadingXMLFiles: DONE"), 0);
        const auto steps = StepLines(log);
        ASSERT_EQ(steps.size(), 7u);
        EXPECT_NE(steps.front().find("LoadingVirtual Objects"), std::string::npos);
        EXPECT_NE(steps.back().find("Reading Libraries"), std::string::npos);
        EXPECT_EQ(s.w->GetVersionDlg()->progress->value(), 6) << "steps 0 to 6 of 10";
        EXPECT_EQ(s.w->GetVersionDlg()->progress->maximum(), 10);
    }
}

TEST(LoadingXMLFilesTest, AMissingVirtualObjectFileIsToldOnTheGuiThreadAndTheStepsCountOneLower)
{
    CapturedLog log;
    LoadingScope s("load_novirt", 0);
    fs::remove(s.home.dir / "virtobj.xml$");
    s.RunJob();
    ASSERT_EQ(s.prompts.shown.size(), 1u);
    EXPECT_EQ(s.prompts.shown[0], "File '" + (s.home.dir / "virtobj.xml$").string() + "' not found");
    EXPECT_FALSE(s.prompts.offGuiThread) << "message boxes belong to the GUI thread";
    EXPECT_EQ(s.w->GetVirtualObjectList(), nullptr);
    EXPECT_GE(log.Find("Orvilla3::ImportObjectList: ERROR no VirtualObjectList available"), 0);
    EXPECT_EQ(s.w->GetVersionDlg()->progress->value(), 5);
    EXPECT_FALSE(s.w->GetVersionDlg()->isVisible());
}

TEST(LoadingXMLFilesTest, GuiFolderListingMatchesBothFormsAndSkipsSubFolders)
{
    ProgramDirScope home("load_find");
    fs::create_directories(home.dir / "sub");
    for (const char* n : {"A.XML$", "b.xml", "c.txt", "sub/d.xml"})
        std::ofstream(home.dir / n) << "12345";
    Orvilla3::GuiFileMap files, folders;
    ASSERT_TRUE(Orvilla3::FindGuiFiles(home.dir.string() + "/", "*.xml *.xml$", files, folders));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].first, "a.xml$");
    EXPECT_EQ(files[0].second.name, "A.XML$");
    EXPECT_EQ(files[0].second.size, 5);
    EXPECT_EQ(files[0].second.ToString().rfind("FI: A.XML$  5 bytes ", 0), 0u);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].first, "sub");
    Orvilla3::GuiFileMap none;
    EXPECT_FALSE(Orvilla3::FindGuiFiles((home.dir / "missing").string() + "/", "*.xml", none, none));
}

TEST(LoadingXMLFilesTest, TheFirstListOfATypeNamesItAndTheLengthUnitComesFromTheSettings)
{
    const int oldUnit = GetLengthUnit().load();
    {
        LoadingScope s("load_dup", PasswordDlg2C::DEBUG_ACTIVE);
        // A second list of type 99 under another name, after the first.
        std::ifstream in(s.home.dir / "Veltano_NoDante.xml");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const auto b = text.find("<objectlist>");
        const auto e = text.find("</objectlist>", b) + std::string("</objectlist>").size();
        std::string second = text.substr(b, e - b);
        for (std::size_t p; (p = second.find("<name>Drevo-8D</name>")) != std::string::npos;)
            second.replace(p, 21, "<name>Second</name>");
        text.insert(e, second);
        std::ofstream(s.home.dir / "Veltano_NoDante.xml", std::ios::trunc) << text;
        std::ofstream(s.home.dir / "veltano.ini", std::ios::app) << "LengthUnit=Feet\n";

        s.RunJob();
        EXPECT_EQ(s.w->GetDspTypeName(99), "Drevo-8D");
        EXPECT_EQ(GetLengthUnit().load(), LU_FEET);
        EXPECT_TRUE(s.prompts.shown.empty());
    }
    LoadingScope meters("load_meters", 0);
    meters.RunJob();
    EXPECT_EQ(GetLengthUnit().load(), LU_METERS) << "no LengthUnit setting means metres";
    GetLengthUnit() = oldUnit;
}

TEST(LoadingXMLFilesTest, EveryInstalledScreenIsAControlSurfaceBoundToItsDeviceTypesObjects)
{
    LoadingScope s("load_bindings", PasswordDlg2C::DEBUG_ACTIVE);
    s.RunJob();
    ASSERT_TRUE(s.prompts.shown.empty());
    CDispatchBase& d = s.w->System().GetDispatcher();
    std::set<std::string> kinds;
    ASSERT_GT(s.w->guiTemplates.GetCount(), 0);
    for (int i = 0; i < s.w->guiTemplates.GetCount(); ++i) {
        const int type = s.w->guiTemplates.screens[size_t(i)].first;
        CFactory* screen = s.w->guiTemplates.GetScreen(i);
        SCOPED_TRACE("screen " + std::to_string(i) + " of type " + std::to_string(type));
        const ObjectList* list = d.templates.Find(type);
        ASSERT_NE(list, nullptr);
        int bound = 0;
        for (const auto& [id, o] : screen->GetObjects()) {
            kinds.insert(o->GetTypeName());
            if (o->init.id == 0 && o->init.sid == 0)
                continue;
            ++bound;
            EXPECT_NE(list->Find(o->init.ObjectKey()), nullptr)
                << o->init.name << " binds (" << o->init.id << "," << o->init.sid << ")";
        }
        EXPECT_GE(bound, 6) << "a control surface, not a placeholder";
    }
    // The installation shows the kinds of objects a device screen is made of.
    for (const char* kind :
         {"GROUP",         "TAB",        "METER",       "BARGRAPH",    "SLIDER2",     "BUTTONOPTION", "BUTTON",
          "DROPLIST",      "PRESET",     "EDITTEXT",    "EDITHEX",     "LABEL",       "STATIC",       "TEXT",
          "NSTATEBUTTON",  "VALUETABLE", "ANALOGMETER", "STATICMETER", "TIMEDIAGRAM", "UIPMETER",     "XOVDIAGRAM",
          "LIMEXPDIAGRAM", "IIRDIAGRAM", "DEVICEMETER", "TRANSBUTTON"})
        EXPECT_EQ(kinds.count(kind), 1u) << kind;
}

TEST(LoadingXMLFilesTest, LoadingAgainReplacesTheScreensReadBefore)
{
    LoadingScope s("load_again", PasswordDlg2C::DEBUG_ACTIVE);
    s.RunJob();
    const int count = s.w->guiTemplates.GetCount();
    ASSERT_GT(count, 0);
    std::vector<std::pair<int, std::string>> first;
    for (int i = 0; i < count; ++i)
        first.emplace_back(s.w->guiTemplates.screens[size_t(i)].first, s.w->guiTemplates.GetScreen(i)->name);
    s.RunJob();
    ASSERT_EQ(s.w->guiTemplates.GetCount(), count) << "the same screens once, not twice";
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(s.w->guiTemplates.screens[size_t(i)].first, first[size_t(i)].first) << i;
        EXPECT_EQ(s.w->guiTemplates.GetScreen(i)->name, first[size_t(i)].second) << i;
    }
    EXPECT_TRUE(s.prompts.shown.empty());
}

TEST(LoadingXMLFilesTest, LoadingAgainReplacesTheObjectListsReadBefore)
{
    LoadingScope s("load_lists_again", PasswordDlg2C::DEBUG_ACTIVE);
    s.RunJob();
    CDispatchBase& d = s.w->System().GetDispatcher();
    int count = 0;
    {
        auto g = d.Lock();
        count = d.templates.GetCount();
    }
    ASSERT_GT(count, 0);
    // The installation changed between the two loadings: type 99 renamed.
    const fs::path file = s.home.dir / "Veltano_NoDante.xml";
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const auto p = text.find("<name>Drevo-8D</name>");
    ASSERT_NE(p, std::string::npos);
    text.replace(p, 21, "<name>Drevo-8D Mk2</name>");
    std::ofstream(file, std::ios::trunc) << text;

    s.RunJob();
    {
        auto g = d.Lock();
        EXPECT_EQ(d.templates.GetCount(), count) << "each type's list once, not once per loading";
        const ObjectList* list = d.templates.Find(99);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->name, "Drevo-8D Mk2") << "the list read last is the one in use";
    }
    EXPECT_EQ(s.w->GetDspTypeName(99), "Drevo-8D Mk2");
    EXPECT_TRUE(s.prompts.shown.empty());
}

TEST(LoadingXMLFilesTest, LoadingAgainReadsTheVirtualObjectsIntoTheListLookupsFind)
{
    LoadingScope s("load_virt_again", PasswordDlg2C::DEBUG_ACTIVE);
    s.RunJob();
    CDispatchBase& d = s.w->System().GetDispatcher();
    ObjectList* first = s.w->GetVirtualObjectList();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(d.GetObjectList(0), first);
    int count = 0;
    {
        auto g = d.Lock();
        count = first->GetCount();
    }
    ASSERT_GT(count, 0);
    // Whoever holds one of its objects still holds it after the loading.
    const ObjectO* held = &(*first)[0];
    const uint32_t key = first->GetKey(0);

    s.RunJob();
    s.RunJob();
    EXPECT_EQ(s.w->GetVirtualObjectList(), first) << "device 0 keeps the one list";
    EXPECT_EQ(d.GetObjectList(0), s.w->GetVirtualObjectList()) << "the list in use is the one lookups find";
    auto g = d.Lock();
    EXPECT_EQ(first->GetCount(), count);
    EXPECT_EQ(first->Find(key), held);
    for (int i = 0; i < first->GetCount(); ++i)
        EXPECT_TRUE((*first)[i].IsVirtual()) << first->GetKey(i);
    EXPECT_TRUE(s.prompts.shown.empty());
}

// After the start-up load the version window is the about box of Help ▸
// "About": it ends on "OK", on Return and on Escape.
TEST(LoadingXMLFilesTest, AfterLoadingTheAboutBoxClosesOnOkReturnAndEscape)
{
    LoadingScope s("about", 0);
    // Opening the window starts the program's own loading job; the box is
    // tried once that job has ended, as a user meets it.
    s.w->show();
    WaitUntil([&] { return s.w->GetWorker().Unfinished() == 0; }, kTestWaitLong);
    ASSERT_EQ(s.w->GetWorker().Unfinished(), 0) << "the loading job did not end";
    QApplication::processEvents();
    VersionDlgC* d = s.w->GetVersionDlg();
    ASSERT_TRUE(d->IsClosable());
    const struct {
        const char* how;
        std::function<void()> press;
    } cases[] = {
        {"OK", [d] { QTest::mouseClick(d->ok, Qt::LeftButton); }},
        {"Return", [d] { QTest::keyClick(d, Qt::Key_Return); }},
        {"Escape", [d] { QTest::keyClick(d, Qt::Key_Escape); }},
    };
    for (const auto& c : cases) {
        bool pressed = false, stuck = false;
        QTimer press, guard;
        press.setSingleShot(true);
        guard.setSingleShot(true);
        QObject::connect(&press, &QTimer::timeout, d, [&] {
            EXPECT_TRUE(d->isVisible()) << c.how;
            EXPECT_TRUE(d->isModal()) << c.how;
            // The window system must hand the box the user's clicks and keys.
            ASSERT_NE(d->windowHandle(), nullptr);
            EXPECT_FALSE(d->windowHandle()->flags() & Qt::WindowTransparentForInput) << c.how;
            EXPECT_FALSE(d->manufac->isHidden()) << c.how;
            pressed = true;
            c.press();
        });
        // Ends the box should the key not: the test fails instead of hanging.
        QObject::connect(&guard, &QTimer::timeout, d, [&] {
            if (d->isVisible()) {
                stuck = true;
                d->done(0);
            }
        });
        press.start(50);
        guard.start(5000);
        s.w->ShowAbout();
        EXPECT_TRUE(pressed) << c.how;
        EXPECT_FALSE(stuck) << c.how << " did not close the about box";
        EXPECT_FALSE(d->isVisible()) << c.how;
    }
}

TEST(LoadingXMLFilesTest, ADescriptionTooLargeForItsSizeIsRefusedWithItsLineAndTheRestOfTheInstallationLoads)
{
    const int oldLevel = LogLevel.load();
    LogLevel = LOG_DEBUG;
    CapturedLog log;
    // At the debug level plain descriptions are read beside the enciphered ones.
    LoadingScope s("load_budget", PasswordDlg2C::DEBUG_ACTIVE);
    const std::string bomb =
        "<?xml version=\"1.0\"?>\n<root>\n<guilist><desc>bomb</desc><head><deviceinfo><type>112</type>"
        "<name>Bomb</name><guityp>DEVGUI</guityp><usermode>user</usermode></deviceinfo></head>\n<body>\n"
        "<control type=\"ARRAYCTRL\" id=\"3\" sid=\"17\" name=\"Tbl\"><param><Cols>256</Cols><Rows>4096</Rows>"
        "</param></control>\n</body></guilist>\n</root>\n";
    {
        std::ofstream f(s.home.dir / "#GUI" / "Bomb.xml", std::ios::binary);
        f << bomb;
    }
    s.RunJob();
    LogLevel = oldLevel;

    const std::string why = "Bomb, line 5: control 'Tbl' type 'ARRAYCTRL' asks for a table of 256 columns x 4096 "
                            "rows: more than a description of " +
                            std::to_string(bomb.size()) + " bytes may make";
    EXPECT_GE(log.Find("GUI description refused: " + why), 0);
    EXPECT_GE(log.Find("Bomb.xml: " + why), 0) << "the loading job names the file and why";
    EXPECT_EQ(s.w->guiTemplates.FindGui(112, "DEVGUI", "Bomb", true), -1);
    // Every installed screen is read as before.
    int described = 0;
    for (const auto& e : fs::directory_iterator(s.home.dir / "#GUI"))
        described += e.path().extension() == ".xml$";
    // Two files hold the screens of both group types.
    EXPECT_EQ(s.w->guiTemplates.GetCount(), described + 2);
    EXPECT_TRUE(s.prompts.shown.empty());
}

TEST(LoadingXMLFilesTest, EveryInstalledScreenSpendsLittleOfItsBudget)
{
    LoadingScope s("load_spent", PasswordDlg2C::DEBUG_ACTIVE);
    s.RunJob();
    int read = 0;
    double largest = 0;
    std::string largestName;
    for (const auto& e : fs::directory_iterator(s.home.dir / "#GUI")) {
        if (e.path().extension() != ".xml$")
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string text;
        ASSERT_EQ(CryptClass2::CryptData(text, bytes, g_GuiFileKey), 0) << e.path();
        DeviceControlMap map;
        map.dispatcher = &s.w->System().GetDispatcher();
        ASSERT_EQ(map.ParseXML(text, GUI_PARSE_TEMPLATE, 3, e.path().stem().string()), 0) << e.path();
        ASSERT_GT(map.lastBudget, 0u);
        const double share = static_cast<double>(map.lastBudgetSpent) / static_cast<double>(map.lastBudget);
        if (share > largest) {
            largest = share;
            largestName = e.path().filename().string();
        }
        ++read;
    }
    EXPECT_GT(read, 0);
    // Far inside: a quarter of the budget at most.
    EXPECT_LT(largest, 0.25) << largestName;
    std::printf("largest share of its budget an installed screen spends: %.1f%% (%s)\n", 100 * largest,
                largestName.c_str());
}
