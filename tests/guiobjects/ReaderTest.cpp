#include "ScreenFixture.h"
#include "TestEvents.h"
#include "TestGuiPump.h"
#include "foundation/ManualGuiPump.h"
#include "foundation/ui/QtGuiThread.h"
#include "guiobjects/GuiXml.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <atomic>
#include <thread>

namespace {

std::string Label(const std::string& name, const std::string& inner = "")
{
    if (inner.empty())
        return "<control type=\"LABEL\" id=\"3\" sid=\"17\" name=\"" + name + "\"/>";
    return "<control type=\"LABEL\" id=\"3\" sid=\"17\" name=\"" + name + "\">" + inner + "</control>";
}

} // namespace

using Reader = ScreenFixture;

TEST_F(Reader, TemplateScreenHoldsItsObjectsUnboundInTree)
{
    ASSERT_EQ(Read(Doc(Label("a") + "<control type=\"GROUP\" id=\"3\" sid=\"17\" name=\"g\">" + Label("b") +
                       Label("c") + "</control>")),
              0);
    ASSERT_EQ(map.GetCount(), 1);
    CFactory& s = *map.GetScreen(0);
    EXPECT_EQ(map.screens[0].first, kDevType);
    EXPECT_EQ(s.GetType(), kDevType);
    EXPECT_EQ(s.name, "Vorn24");
    EXPECT_EQ(s.guityp, "DEVGUI");
    EXPECT_EQ(s.GetDispatcher(), &d);
    ASSERT_EQ(s.objects.size(), 4u);
    ExpectScreenInvariant(s);
    auto* g = FindObject<StubGroup>(s, "g");
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->init.hasChildren);
    EXPECT_EQ(FindObject<StubObj>(s, "b")->parentWidget(), g);
    for (const auto& [key, o] : s.objects) {
        EXPECT_TRUE(o->GetSubscriptions().empty()) << "templates subscribe to nothing";
        EXPECT_EQ(o->GetDispatcher(), &d);
        if (auto* label = dynamic_cast<StubBase<QLabel>*>(o.get())) {
            EXPECT_EQ(label->inits, 0) << "templates are not initialised";
        }
    }
}

TEST_F(Reader, AFailedScreenStopsTheDocumentAndEarlierScreensStay)
{
    const std::string text = "<root>" + Screen(Label("ok")) +
                             Screen("<control type=\"NOSUCH\" id=\"3\" sid=\"17\" name=\"bad\"/>", "DEVGUI", "two") +
                             Screen(Label("never"), "DEVGUI", "three") + "</root>";
    EXPECT_EQ(Read(text), GUI_DOC_SCREEN_FAILED);
    ASSERT_EQ(map.GetCount(), 1);
    EXPECT_EQ(map.GetScreen(0)->objects.size(), 1u);
    EXPECT_TRUE(Logged("CFactory::ParseXML0: Error parsing control ret= -8 desc=test screen"));
    EXPECT_TRUE(Logged("Parsing guilist went wrong, -100"));
}

TEST_F(Reader, AFailedControlGroupMemberDropsTheScreen)
{
    EXPECT_EQ(Read(Doc("<controlgroup>" + Label("x") +
                       "<control type=\"LABEL\" id=\"4\" sid=\"1\" name=\"y\"><param/></control>"
                       "<control type=\"TAB2\" id=\"4\" sid=\"1\" name=\"z\"/></controlgroup>")),
              GUI_DOC_SCREEN_FAILED);
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_TRUE(Logged("CFactory::ParseXML0: Error parsing controlgroup ret= -9 desc=test screen"));
    EXPECT_TRUE(Logged("Parsing guilist went wrong, -11"));
}

TEST_F(Reader, MalformedXmlKeepsTheScreensCompletedBeforeTheFault)
{
    const std::string text = "<root>" + Screen(Label("first")) + Screen(Label("second"), "DEVGUI", "two") +
                             "<guilist><body><control type=\"LABEL\" id=\"3\" sid=\"17\" name=\"cut\"></body>";
    EXPECT_EQ(Read(text), GUI_DOC_BAD_XML);
    ASSERT_EQ(map.GetCount(), 2);
    EXPECT_EQ(map.GetScreen(1)->name, "two");
    EXPECT_TRUE(Logged("DeviceControlMap::ParseXML: Error reading the input file!"));

    for (const char* bad : {"", "not xml", "<other/>", "<root><guilist>"}) {
        DeviceControlMap m;
        m.dispatcher = &d;
        m.SetCreators(&creators);
        EXPECT_EQ(m.ParseXML(bad, GUI_PARSE_TEMPLATE, 0, ""), GUI_DOC_BAD_XML) << bad;
        EXPECT_EQ(m.GetCount(), 0) << bad;
    }
}

TEST_F(Reader, ANestedControlThatFailsIsDroppedAndItsParentStays)
{
    EXPECT_EQ(Read(Doc(Label("outer", "<left a=\"1\" size=\"2\"/><control type=\"label\" id=\"3\" sid=\"17\" "
                                      "name=\"inner\"/>" +
                                          Label("kept")))),
              0);
    ASSERT_EQ(map.GetCount(), 1);
    const CFactory& s = *map.GetScreen(0);
    ASSERT_EQ(s.objects.size(), 2u);
    EXPECT_NE(FindObject<StubObj>(s, "outer"), nullptr);
    EXPECT_EQ(FindObject<StubObj>(s, "inner"), nullptr);
    ExpectScreenInvariant(s);
}

TEST_F(Reader, ANestedControlWhoseParametersFailGoesWithWhatWasBuiltBelowIt)
{
    std::string params;
    for (int i = 0; i <= GuiXml::MAX_PARAMS; ++i)
        params += "<p>1</p>";
    DeletedStubs().clear();
    EXPECT_EQ(Read(Doc("<control type=\"GROUP\" id=\"3\" sid=\"17\" name=\"outer\">"
                       "<control type=\"GROUP\" id=\"3\" sid=\"17\" name=\"mid\">" +
                       Label("deep") + "<param>" + params + "</param></control></control>")),
              0);
    const CFactory& s = *map.GetScreen(0);
    ASSERT_EQ(s.objects.size(), 1u);
    EXPECT_EQ(s.objects[0].second->init.name, "outer");
    EXPECT_EQ(DeletedStubs(), (std::vector<std::string>{"deep", "mid"}));
    ExpectScreenInvariant(s);
}

TEST_F(Reader, NoObjectListForTheScreensTypeFailsTheControl)
{
    const std::string text = "<root><guilist><head><deviceinfo><type>555</type></deviceinfo></head><body>" +
                             Label("a") + "</body></guilist></root>";
    EXPECT_EQ(Read(text), GUI_DOC_SCREEN_FAILED);
    EXPECT_TRUE(Logged("CFactory::ParseXMLObject0: No objectlist found for device type 555 id 3 sid 17"));
    EXPECT_TRUE(Logged("ret= -3"));
}

TEST_F(Reader, CreatorIsChosenByTheDataObjectsValueClass)
{
    struct Case {
        uint16_t id, sid;
        ValueClass vc;
        int failCode;
    } cases[] = {
        {3, 17, VC_INT, -8},     {3, 18, VC_GAIN, -6}, {3, 19, VC_QUALI, -7}, {3, 20, VC_TEMP, -6},
        {3, 21, VC_VOLTAGE, -7}, {4, 1, VC_FLOAT, -9}, {9, 7, VC_CHAR, -10},  {99, 99, VC_INT, -5},
    };
    CFactory screen;
    screen.type = kDevType;
    screen.SetDispatcher(&d);
    screen.SetCreators(&creators);
    ObjectCreatorRegistry none;
    CFactory bare;
    bare.type = kDevType;
    bare.SetDispatcher(&d);
    bare.SetCreators(&none);
    GuiReadContext ctx;
    for (const auto& c : cases) {
        pugi::xml_document doc;
        const std::string xml = "<control type=\"LABEL\" id=\"" + std::to_string(c.id) + "\" sid=\"" +
                                std::to_string(c.sid) + "\" name=\"n\"/>";
        ASSERT_TRUE(doc.load_string(xml.c_str()));
        ASSERT_EQ(screen.ParseXMLObject0(doc.first_child(), nullptr, 0, GUI_PARSE_TEMPLATE, ctx), 0);
        auto* made = dynamic_cast<StubObj*>(screen.objects.back().second.get());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->vc, c.vc) << c.id << "/" << c.sid;
        EXPECT_EQ(made->init.id, c.id);
        EXPECT_EQ(made->init.sid, c.sid);
        EXPECT_EQ(bare.ParseXMLObject0(doc.first_child(), nullptr, 0, GUI_PARSE_TEMPLATE, ctx), c.failCode)
            << c.id << "/" << c.sid;
    }
    EXPECT_TRUE(bare.objects.empty());
    ExpectScreenInvariant(screen);
}

TEST_F(Reader, ParametersKeepRepeatedNamesInOrderAndTheKey)
{
    ASSERT_EQ(Read(Doc(Label("p", "<param><Unit>dB</Unit><Color>red</Color><Unit>ms</Unit><Flag/><key>7</key>"
                                  "<!-- note --><empty></empty></param>"))),
              0);
    const CInit& r = map.GetScreen(0)->objects[0].second->init;
    EXPECT_EQ(r.params.GetAll("Unit"), (std::vector<std::string>{"dB", "ms"}));
    EXPECT_EQ(r.params.GetCount(), 5);
    EXPECT_EQ(r.params.GetKey(1), "Color");
    EXPECT_TRUE(r.params.Has("Flag"));
    EXPECT_EQ(r.params.Get("empty", "x"), "");
    EXPECT_EQ(r.key, 7);
}

TEST_F(Reader, PositionElementsAndTheirDefaults)
{
    struct Case {
        const char* elements;
        LogPos x, y;
    } cases[] = {
        {"", {ALIGN_LEFT, 0, 0}, {ALIGN_TOP, 0, 0}},
        {"<left a=\"4\" size=\"30\"/><top a=\"5\" size=\"6\"/>", {ALIGN_LEFT, 4, 30}, {ALIGN_TOP, 5, 6}},
        {"<right a=\"7\" size=\"8\"/><bottom a=\"9\" size=\"10\"/>", {ALIGN_RIGHT, 7, 8}, {ALIGN_BOTTOM, 9, 10}},
        {"<hcenter a=\"-3\" size=\"40\"/><vcenter a=\"2\" size=\"12\"/>",
         {ALIGN_CENTER, -3, 40},
         {ALIGN_CENTER, 2, 12}},
        {"<hfill a=\"2\" b=\"3\"/><vfill a=\"4\" b=\"5\"/>", {ALIGN_SIZE, 2, 3}, {ALIGN_SIZE, 4, 5}},
        {"<left/><vfill b=\"5\"/>", {ALIGN_LEFT, 0, 0}, {ALIGN_SIZE, 0, 5}},
        {"<window x=\"1\" w=\"2\" y=\"3\" h=\"4\"/>", {ALIGN_LEFT, 1, 2}, {ALIGN_TOP, 3, 4}},
        {"<left a=\"1\" size=\"2\"/><right a=\"5\" size=\"6\"/>", {ALIGN_RIGHT, 5, 6}, {ALIGN_TOP, 0, 0}},
    };
    std::string body;
    for (size_t i = 0; i < std::size(cases); ++i)
        body += Label("o" + std::to_string(i), std::string(cases[i].elements) + "<design/>");
    ASSERT_EQ(Read(Doc(body)), 0);
    const CFactory& s = *map.GetScreen(0);
    ASSERT_EQ(s.objects.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(UnpackPos(s.objects[i].second->init.x), cases[i].x) << cases[i].elements;
        EXPECT_EQ(UnpackPos(s.objects[i].second->init.y), cases[i].y) << cases[i].elements;
        EXPECT_TRUE(s.objects[i].second->IsDesign());
    }
}

TEST_F(Reader, WindowValuesCarryOverWithinADocumentOnly)
{
    ASSERT_EQ(Read(Doc(Label("a", "<window x=\"10\" w=\"50\" y=\"1\" h=\"20\"/>") + Label("b", "<window y=\"5\"/>"))),
              0);
    const CFactory& s = *map.GetScreen(0);
    EXPECT_EQ(UnpackPos(s.objects[1].second->init.x), (LogPos{ALIGN_LEFT, 10, 50}));
    EXPECT_EQ(UnpackPos(s.objects[1].second->init.y), (LogPos{ALIGN_TOP, 5, 20}));
    EXPECT_TRUE(Logged("window without x in control 'b' takes 10"));
    EXPECT_TRUE(Logged("window without h in control 'b' takes 20"));

    // The next document starts from 0, whatever the one before left behind.
    ASSERT_EQ(Read(Doc(Label("c", "<window y=\"7\"/>"))), 0);
    const CFactory& t = *map.GetScreen(1);
    EXPECT_EQ(UnpackPos(t.objects[0].second->init.x), (LogPos{ALIGN_LEFT, 0, 0}));
    EXPECT_EQ(UnpackPos(t.objects[0].second->init.y), (LogPos{ALIGN_TOP, 7, 0}));
}

TEST_F(Reader, SettingsUnknownElementsAndTheHead)
{
    const std::string text =
        "<?xml version=\"1.0\"?><!-- before --><root><settings><dimension w=\"300\"/><columns c=\"4\"/>"
        "<other><dimension w=\"1\" h=\"1\"/></other></settings><junk><guilist/></junk>text"
        "<guilist><unknown><body><control type=\"LABEL\" id=\"3\" sid=\"17\" name=\"hidden\"/></body></unknown>"
        "<head><deviceinfo><type>112</type><uid>9</uid><name>N</name><swrev>1.2</swrev><hwrev>3</hwrev>"
        "<guityp>MONGUI</guityp><usermode>user</usermode><extra>x</extra></deviceinfo><version>V</version>"
        "<author>A</author><comment>C</comment><comment></comment><design/></head>"
        "<body><stray>" +
        Label("inside-stray") + "</stray>" +
        Label("x", "<strange><control type=\"LABEL\" id=\"3\" sid=\"17\" name=\"y\"/></strange>") +
        "</body></guilist></root>";
    ASSERT_EQ(Read(text), 0);
    EXPECT_EQ(map.width, 300);
    EXPECT_EQ(map.height, 160);
    EXPECT_EQ(map.columns, 4);
    ASSERT_EQ(map.GetCount(), 1);
    const CFactory& s = *map.GetScreen(0);
    EXPECT_EQ(s.uid, 9);
    EXPECT_EQ(s.swver, "1.2");
    EXPECT_EQ(s.hwver, "3");
    EXPECT_EQ(s.guityp, "MONGUI");
    EXPECT_EQ(s.version, "V");
    EXPECT_EQ(s.author, "A");
    EXPECT_EQ(s.comment, "C") << "an empty element leaves the field";
    EXPECT_TRUE(s.designMode);
    ASSERT_EQ(s.objects.size(), 1u);
    EXPECT_EQ(s.objects[0].second->init.name, "x");
    EXPECT_TRUE(s.objects[0].second->IsDesign()) << "the screen's design flag goes to its objects";
}

TEST_F(Reader, CheckLevelThreeDropsKindsNotListed)
{
    map.SetGuiTypes({"DEVGUI", "MONGUI", "GROUPGUI"});
    const std::string text = "<root>" + Screen(Label("a"), "DEVGUI", "one") + Screen(Label("b"), "ODDGUI", "two") +
                             Screen(Label("c"), "MONGUI", "three") + "</root>";
    EXPECT_EQ(Read(text, 3), 0);
    ASSERT_EQ(map.GetCount(), 2);
    EXPECT_EQ(map.GetScreen(1)->guityp, "MONGUI");
    EXPECT_TRUE(Logged("Parsing guilist. ERROR guitype is missing: , two GuyTyp=ODDGUI"));

    DeviceControlMap lenient;
    lenient.dispatcher = &d;
    lenient.SetCreators(&creators);
    lenient.SetGuiTypes({"DEVGUI"});
    EXPECT_EQ(lenient.ParseXML(text, GUI_PARSE_TEMPLATE, 2, ""), 0);
    EXPECT_EQ(lenient.GetCount(), 3);
}

TEST_F(Reader, TheFileNameNamesEveryScreen)
{
    const std::string text =
        "<root>" + Screen(Label("a"), "DEVGUI", "one") + Screen(Label("b"), "DEVGUI", "two") + "</root>";
    ASSERT_EQ(map.ParseXML(text, GUI_PARSE_TEMPLATE | GUI_PARSE_CIPHERED, 0, "vorn24.xml"), 0);
    ASSERT_EQ(map.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(map.GetScreen(i)->name, "vorn24.xml");
        EXPECT_EQ(map.GetScreen(i)->file, "vorn24.xml");
        EXPECT_TRUE(map.GetScreen(i)->ciphered);
    }
}

TEST_F(Reader, FindGuiWithAndWithoutAny)
{
    const std::string text = "<root>" + Screen(Label("a"), "DEVGUI", "Main", "manufacturer") +
                             Screen(Label("b"), "DEVGUI", "Main", "user") + "</root>";
    ASSERT_EQ(Read(text), 0);
    EXPECT_EQ(map.FindGui(kDevType, "DEVGUI", "Main", false), 1);
    EXPECT_EQ(map.FindGui(kDevType, "DEVGUI", "Main", true), 0);
    EXPECT_EQ(map.FindGui(999, "DEVGUI", "Main", false), -1);
    EXPECT_EQ(map.FindGui(999, "DEVGUI", "Main", true), 0);
    EXPECT_EQ(map.FindGui(kDevType, "devgui", "Main", true), -1);
    EXPECT_EQ(map.FindGui(kDevType, "DEVGUI", "main", false), -1);

    DeviceControlMap onlyMaker;
    onlyMaker.dispatcher = &d;
    onlyMaker.SetCreators(&creators);
    ASSERT_EQ(onlyMaker.ParseXML(Doc(Label("a"), "DEVGUI", "M"), GUI_PARSE_TEMPLATE, 0, ""), 0);
    onlyMaker.GetScreen(0)->usermode = "manufacturer";
    EXPECT_EQ(onlyMaker.FindGui(kDevType, "DEVGUI", "M", false), -1);
    EXPECT_EQ(onlyMaker.FindGui(0, "DEVGUI", "M", true), 0);
}

TEST_F(Reader, AWorkerHandsTheDocumentToTheManualPumpAndWaits)
{
    TestGuiPump pump;
    const std::thread::id gui = std::this_thread::get_id();
    std::atomic<int> result{1};
    std::jthread worker([&] { result = map.ParseXMLOnGuiThread(Doc(Label("a") + Label("b")), 1, 0, "w.xml"); });
    ASSERT_TRUE(WaitUntil([&] { return result != 1; }));
    worker.join();
    EXPECT_EQ(result, 0);
    ASSERT_EQ(map.GetCount(), 1);
    for (const auto& [key, o] : map.GetScreen(0)->objects)
        EXPECT_EQ(dynamic_cast<StubObj*>(o.get())->thread, gui) << "widgets are built on the GUI thread only";
    // On the GUI thread itself the reader runs at once.
    EXPECT_EQ(map.ParseXMLOnGuiThread(Doc(Label("c")), 1, 0, ""), 0);
    EXPECT_EQ(map.GetCount(), 2);
}

TEST_F(Reader, AWorkerHandsTheDocumentToTheQtServiceAndWaits)
{
    QtGuiThread service;
    std::atomic<int> result{1};
    std::jthread worker([&] { result = map.ParseXMLOnGuiThread(Doc(Label("a")), 1, 0, ""); });
    WaitUntil([&] { return result != 1; });
    worker.join();
    EXPECT_EQ(result, 0);
    ASSERT_EQ(map.GetCount(), 1);
    EXPECT_EQ(dynamic_cast<StubObj*>(map.GetScreen(0)->objects[0].second.get())->thread, std::this_thread::get_id());
}

TEST_F(Reader, AWorkerWithoutGuiThreadIsRefusedAndBuildsNothing)
{
    std::atomic<int> result{1};
    std::jthread worker([&] { result = map.ParseXMLOnGuiThread(Doc(Label("a")), 1, 0, "x.xml", 50); });
    worker.join();
    EXPECT_EQ(result, GUI_DOC_NOT_RUN);
    TestGuiPump pump;
    std::jthread late([&] { result = map.ParseXMLOnGuiThread(Doc(Label("a")), 1, 0, "x.xml", 50); });
    late.join();
    EXPECT_EQ(result, GUI_DOC_NOT_RUN) << "the GUI thread never stepped";
    pump.RunPending();
    EXPECT_EQ(map.GetCount(), 0) << "an abandoned document is not read later";
}
