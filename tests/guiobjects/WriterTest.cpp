#include "ScreenFixture.h"

#include <gtest/gtest.h>

namespace {

// What a record says, with the records of the objects below it.
struct RecordTree {
    std::string type;
    CInit init;
    std::vector<RecordTree> children;
    bool operator==(const RecordTree&) const = default;
};

std::vector<RecordTree> Trees(const QWidget* ctrl)
{
    std::vector<RecordTree> out;
    for (const QObject* c : ctrl->children()) {
        auto* w = qobject_cast<const QWidget*>(c);
        if (!w)
            continue;
        if (auto* b = dynamic_cast<const CBase*>(w))
            out.push_back({b->GetTypeName(), b->init, Trees(w)});
        else
            for (auto& t : Trees(w))
                out.push_back(std::move(t));
    }
    return out;
}

void PrintTo(const RecordTree& t, std::ostream* os)
{
    *os << t.type << " '" << t.init.name << "' " << t.init.id << "/" << t.init.sid << " key " << t.init.key
        << " params " << t.init.params.GetCount() << " children " << t.children.size();
}

using Writer = ScreenFixture;

const char* const kFixture =
    "<control type=\"GROUP\" id=\"3\" sid=\"17\" name=\"group &amp; co\"><hfill a=\"2\" b=\"-3\"/>"
    "<vfill a=\"4\" b=\"5\"/><param><Color>red</Color><key>12</key></param>"
    "<control type=\"LABEL\" id=\"3\" sid=\"18\" name=\"a&lt;b\"><hcenter a=\"-3\" size=\"40\"/>"
    "<vcenter a=\"-16384\" size=\"16383\"/><param><Unit>dB</Unit><Unit>ms</Unit><Text>x &lt; y &amp; "
    "&quot;z&quot;</Text></param></control>"
    "<control type=\"SLIDER\" id=\"3\" sid=\"19\" name=\"s\"><right a=\"5\" size=\"40\"/><bottom a=\"0\" "
    "size=\"8\"/><param><key>0</key></param></control>"
    "<control type=\"BARLED\" id=\"3\" sid=\"20\" name=\"it's\"><left a=\"-1\" size=\"0\"/><top a=\"1\" "
    "size=\"2\"/></control></control>"
    "<control type=\"TAB\" id=\"9\" sid=\"7\" name=\"tab\"><left a=\"1\" size=\"2\"/><top a=\"3\" size=\"4\"/>"
    "<control type=\"TEXT\" id=\"4\" sid=\"1\" name=\"on page\"><window x=\"1\" w=\"2\" y=\"3\" h=\"4\"/>"
    "<design/></control></control>";

} // namespace

TEST_F(Writer, ReadWriteReadGivesTheSameRecords)
{
    ASSERT_EQ(Read(Doc(kFixture)), 0);
    CFactory& first = *map.GetScreen(0);
    first.uid = 77;
    first.swver = "1.0 <beta>";
    first.hwver = "B&C";
    first.version = "3";
    first.author = "Ann \"Q\" O'Neil";
    first.comment = "line1\nline2 & more";
    const std::string text = first.ToXml();

    DeviceControlMap again;
    again.dispatcher = &d;
    again.SetCreators(&creators);
    ASSERT_EQ(again.ParseXML(text, GUI_PARSE_TEMPLATE, 0, ""), 0) << text;
    ASSERT_EQ(again.GetCount(), 1);
    CFactory& second = *again.GetScreen(0);
    for (auto field : {&listinfo::name, &listinfo::swver, &listinfo::hwver, &listinfo::guityp, &listinfo::usermode,
                       &listinfo::version, &listinfo::author, &listinfo::comment})
        EXPECT_EQ(second.*field, first.*field);
    EXPECT_EQ(second.GetType(), kDevType);
    EXPECT_EQ(second.uid, 77);

    auto before = Trees(&first);
    const auto after = Trees(&second);
    // The slider written by the old slider's keyword reads back as the new one.
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0].children[1].type, "SLIDER2");
    EXPECT_EQ(before[0].children[2].type, "BARGRAPH");
    EXPECT_EQ(after, before);
    EXPECT_EQ(second.ToXml(), text) << "a written screen writes itself the same again";
}

TEST_F(Writer, TheOldSliderIsWrittenAsSliderAndReadsBackAsTheNewOne)
{
    CFactory screen;
    screen.type = kDevType;
    auto* old = new StubObj;
    old->init = CInit(OT_SLIDER, PackPos(ALIGN_RIGHT, 5, 40), PackPos(ALIGN_TOP, 0, 8), "old", 3, 17);
    screen.objects.emplace_back(old->GetKey(), std::unique_ptr<CBase>(old));
    screen.AddChild(old, 0);
    const std::string text = screen.ToXml();
    EXPECT_NE(text.find("type=\"SLIDER\""), std::string::npos);

    ASSERT_EQ(Read(text), 0);
    const CBase& back = *map.GetScreen(0)->objects[0].second;
    EXPECT_EQ(back.init.type, OT_SLIDER2);
    EXPECT_EQ(back.init.x, old->init.x);
}

TEST_F(Writer, DocumentFormAndWhatIsNeverWritten)
{
    ASSERT_EQ(Read(Doc(kFixture, "DEVGUI", "Vorn24", "<settings><dimension w=\"1\"/></settings>")), 0);
    CFactory& s = *map.GetScreen(0);
    s.designMode = true;
    const std::string text = s.ToXml();
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE root>\n<root>\n<guilist>\n", 0), 0u);
    EXPECT_NE(text.find("<desc>Automatically generated</desc>"), std::string::npos);
    EXPECT_EQ(text.find("test screen"), std::string::npos);
    for (const char* never : {"<window", "<design", "<controlgroup", "<settings"})
        EXPECT_EQ(text.find(never), std::string::npos) << never;
    EXPECT_NE(text.find("<left a=\"1\" size=\"2\"/>\n<top a=\"3\" size=\"4\"/>"), std::string::npos)
        << "a window element comes back as left and top";
    EXPECT_NE(text.find("<param>\n<Color>red</Color>\n<key>12</key>\n</param>"), std::string::npos)
        << "the key is the last parameter";
    EXPECT_EQ(text.find("<key>0</key>"), std::string::npos);
}

TEST_F(Writer, ObjectFormsFromTheSmallestUp)
{
    StubObj bare;
    bare.init = CInit(OT_LABEL, LOGPOS_DEFAULT, LOGPOS_DEFAULT, "a", 1, 2);
    EXPECT_EQ(bare.ToXml(), "<control name=\"a\" id=\"1\" sid=\"2\" type=\"LABEL\">\n<left a=\"0\" size=\"0\"/>\n"
                            "<top a=\"0\" size=\"0\"/>\n</control>\n");

    StubObj keyed;
    keyed.init = CInit(OT_EDIT, PackPos(ALIGN_RIGHT, 5, 40), PackPos(ALIGN_SIZE, -3, 2), "k<&>\"'", 3, 4);
    keyed.init.key = 12;
    keyed.init.params.Add("Unit", "dB & <more>");
    keyed.init.params.Add("bad name", "dropped");
    keyed.init.params.Add("Ctl", std::string("a\x01") + "b");
    EXPECT_EQ(keyed.ToXml(),
              "<control name=\"k&lt;&amp;&gt;&quot;&apos;\" id=\"3\" sid=\"4\" type=\"EDIT\">\n"
              "<right a=\"5\" size=\"40\"/>\n<vfill a=\"-3\" b=\"2\"/>\n<param>\n<Unit>dB &amp; &lt;more&gt;</Unit>\n"
              "<Ctl>a\xEF\xBF\xBD"
              "b</Ctl>\n<key>12</key>\n</param>\n</control>\n");
}
