// The editor's "GUI-Objects" element: only free objects in list order,
// read back through the registered object kinds.
#include "deviceview/ui/BeschriftungCtrl.h"
#include "deviceview/ui/BildCtrl.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "deviceview/ui/PictureCodec.h"
#include "deviceview/ui/RackCtrl.h"

#include "foundation/Log.h"
#include "model/CDispatchBase.h"

#include <QTableWidget>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

namespace {

// An object of a device: it travels with its device, not in the element.
class DeviceBox : public DCtrl {
public:
    explicit DeviceBox(int id) : DCtrl(id) { logicalRect = LogicalRect{0, 1, 0, 1}; }
    std::string GetTypeKeyword() const override { return "AmpCtrl"; }
    std::string ToXml() const override { return {}; }
};

class ViewXml : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetViewScale(100.0f);
        SetLogSink([this](std::string_view l) { log.emplace_back(l); });
    }
    void TearDown() override { SetLogSink(nullptr); }

    int Parse(Orvilla3Test1& e, const std::string& text)
    {
        EXPECT_TRUE(doc.load_string(text.c_str())) << text;
        return e.ParseXML(doc.child("GUI-Objects"));
    }
    std::vector<std::string> Types(const Orvilla3Test1& e) const
    {
        std::vector<std::string> out;
        for (const auto& p : e.objects)
            if (p)
                out.push_back(p->GetTypeKeyword());
        return out;
    }
    std::vector<std::string> ChildNames(const std::string& xml)
    {
        pugi::xml_document d;
        EXPECT_TRUE(d.load_string(xml.c_str())) << xml;
        std::vector<std::string> out;
        for (pugi::xml_node c : d.child("GUI-Objects").children())
            if (c.type() == pugi::node_element)
                out.emplace_back(c.name());
        return out;
    }

    CDispatchBase dispatch;
    pugi::xml_document doc;
    std::vector<std::string> log;
};

TEST_F(ViewXml, ALabelAndARackWriteTwoElementsInListOrderAndReadBackTheSame)
{
    Orvilla3Test1 editor(&dispatch);
    EXPECT_EQ(editor.ToXml(), "<GUI-Objects></GUI-Objects>");
    auto* label = new BeschriftungCtrl;
    label->SetName("Delay line");
    label->logicalRect = LogicalRect{1, 2, 1, 1.5f};
    auto* rack = new RackCtrl(6);
    rack->logicalRect = LogicalRect{3, 3.6f, 4, 5};
    editor.AddObject(label);
    editor.AddObject(rack);
    rack->SetName("Amp rack");
    const std::string xml = editor.ToXml();
    EXPECT_EQ(ChildNames(xml), (std::vector<std::string>{"TextCtrl", "RackCtrl"}));
    EXPECT_NE(xml.find("</TextCtrl>\n<RackCtrl UnitCount=\"6\">"), std::string::npos) << xml;

    Orvilla3Test1 other(&dispatch);
    EXPECT_EQ(Parse(other, xml), 0);
    ASSERT_EQ(Types(other), (std::vector<std::string>{"TextCtrl", "RackCtrl"}));
    auto* l = qobject_cast<BeschriftungCtrl*>(other.objects[0].data());
    auto* r = qobject_cast<RackCtrl*>(other.objects[1].data());
    EXPECT_EQ(l->GetName(), "Delay line");
    EXPECT_EQ(r->unitCount, 6);
    EXPECT_EQ(r->GetName(), "Amp rack");
    EXPECT_EQ(r->logicalRect, rack->logicalRect);
    // On the canvas, at the current scale, and listed.
    EXPECT_EQ(l->parentWidget(), &other.Canvas());
    EXPECT_EQ(r->geometry(), QRect(300, 400, 60, 100));
    EXPECT_EQ(other.ItemsGrid().rowCount(), 2) << "the captions have no row";
    EXPECT_EQ(other.ItemsGrid().item(1, 3)->text(), "Amp rack");
    EXPECT_EQ(other.ToXml(), xml);
}

TEST_F(ViewXml, DeviceObjectsAreNotWrittenIntoTheElement)
{
    Orvilla3Test1 editor(&dispatch);
    editor.AddObject(new DeviceBox(5));
    auto* label = new BeschriftungCtrl;
    label->SetName("FOH");
    editor.AddObject(label);
    const std::string xml = editor.ToXml();
    EXPECT_EQ(ChildNames(xml), std::vector<std::string>{"TextCtrl"});

    Orvilla3Test1 other(&dispatch);
    Parse(other, xml);
    EXPECT_EQ(Types(other), std::vector<std::string>{"TextCtrl"});
}

TEST_F(ViewXml, TheUnitCountIsTakenFromTheAttributeAndHeldToOneToTwenty)
{
    const std::pair<std::string, int> cases[] = {{"<RackCtrl/>", 2},
                                                 {"<RackCtrl UnitCount=\"0\"/>", 1},
                                                 {"<RackCtrl UnitCount=\"25\"/>", 20},
                                                 {"<RackCtrl UnitCount=\"7\"><UnitCount>3</UnitCount></RackCtrl>", 7}};
    for (const auto& [element, units] : cases) {
        Orvilla3Test1 editor(&dispatch);
        Parse(editor, "<GUI-Objects>" + element + "</GUI-Objects>");
        ASSERT_EQ(editor.objects.size(), 1u) << element;
        EXPECT_EQ(qobject_cast<RackCtrl*>(editor.objects[0].data())->unitCount, units) << element;
    }
}

TEST_F(ViewXml, UnknownElementsAreSkippedWithALogLine)
{
    Orvilla3Test1 editor(&dispatch);
    const int level = LogLevel;
    LogLevel = LOG_NOTE;
    Parse(editor, "<GUI-Objects><GroupCtrl><devid>3</devid></GroupCtrl>text<!-- c --><TextCtrl><Name>A</Name>"
                  "</TextCtrl></GUI-Objects>");
    LogLevel = level;
    EXPECT_EQ(Types(editor), std::vector<std::string>{"TextCtrl"});
    bool logged = false;
    for (const std::string& l : log)
        logged |= l.find("Orvilla3Test1::ParseXML: skipping unknown tag 'GroupCtrl'") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(ViewXml, AnEmptyElementChangesNothingAndRefreshesTheItemList)
{
    Orvilla3Test1 editor(&dispatch);
    auto* label = new BeschriftungCtrl;
    editor.objects.emplace_back(label);
    editor.Canvas().Add(*label);
    ASSERT_EQ(editor.ItemsGrid().rowCount(), 0);
    EXPECT_EQ(Parse(editor, "<GUI-Objects></GUI-Objects>"), 0);
    EXPECT_EQ(editor.objects.size(), 1u);
    EXPECT_EQ(editor.ItemsGrid().rowCount(), 1);
    EXPECT_EQ(editor.ItemsGrid().item(0, 2)->text(), "TextCtrl");
}

TEST_F(ViewXml, ARejectedLabelLeavesNothingBehind)
{
    Orvilla3Test1 editor(&dispatch);
    const int before = static_cast<int>(editor.Canvas().children().size());
    Parse(editor, "<GUI-Objects><TextCtrl></TextCtrl><TextCtrl>just text</TextCtrl></GUI-Objects>");
    EXPECT_TRUE(editor.objects.empty());
    EXPECT_EQ(static_cast<int>(editor.Canvas().children().size()), before);
    EXPECT_EQ(editor.ItemsGrid().rowCount(), 0);
}

TEST_F(ViewXml, ObjectsReadAreAddedToThoseInTheViewAndNeverAnswerForADevice)
{
    Orvilla3Test1 editor(&dispatch);
    editor.AddObject(new DeviceBox(5));
    Parse(editor, "<GUI-Objects><TextCtrl><devid>5</devid></TextCtrl><BitmapCtrl><devid>5</devid></BitmapCtrl>"
                  "</GUI-Objects>");
    EXPECT_EQ(Types(editor), (std::vector<std::string>{"AmpCtrl", "TextCtrl", "BitmapCtrl"}));
    EXPECT_EQ(editor.FindByDevId(5), 0);
    editor.RemoveDevId(5);
    EXPECT_EQ(Types(editor), (std::vector<std::string>{"TextCtrl", "BitmapCtrl"})) << "only the device's object goes";
    EXPECT_EQ(editor.FindByDevId(5), -1);
    EXPECT_EQ(editor.FindByDevId(-1), -1);
}

TEST_F(ViewXml, AnotherObjectKindJoinsTheReaderByItsElementName)
{
    Orvilla3Test1 editor(&dispatch);
    editor.objectKinds.Register("AmpCtrl", [](const pugi::xml_node& e) -> std::unique_ptr<DCtrl> {
        return std::make_unique<DeviceBox>(e.attribute("id").as_int());
    });
    Parse(editor, "<GUI-Objects><AmpCtrl id=\"9\"/><RackCtrl/></GUI-Objects>");
    EXPECT_EQ(Types(editor), (std::vector<std::string>{"AmpCtrl", "RackCtrl"}));
    EXPECT_EQ(editor.FindByDevId(9), 0);
}

} // namespace

// An element with more objects than a view holds is refused whole, with a
// log line, before any object is made; the view keeps what it had.
TEST_F(ViewXml, MoreObjectsThanAViewHoldsAreRefusedWhole)
{
    Orvilla3Test1 editor(&dispatch);
    editor.AddObject(new RackCtrl(2));
    std::string text = "<GUI-Objects>";
    for (int i = 0; i <= DeviceViewItems::MAX_VIEW_OBJECTS; ++i)
        text += "<RackCtrl/>";
    text += "</GUI-Objects>";
    EXPECT_EQ(Parse(editor, text), -1);
    EXPECT_EQ(Types(editor), std::vector<std::string>{"RackCtrl"});
    bool logged = false;
    for (const std::string& l : log)
        logged |= l.find("more than the view holds") != std::string::npos;
    EXPECT_TRUE(logged);
}

// The pictures of one element take their pixels from one budget: past it a
// picture is left out with the reason, and a picture after it that still
// fits, and every other object, are read. The budget is in decoded pixels:
// white space that makes the pictures' text long buys nothing.
TEST_F(ViewXml, PicturesShareOneBudgetAndOnePastItIsLeftOutWithTheReason)
{
    // 5000 x 4000 pixels, plain: 20 million pixels from a text of a few tens of kB.
    QImage big(5000, 4000, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    const std::string bigText = PictureCodec::Encode(big);
    big = QImage();
    QImage small(100, 100, QImage::Format_RGB32);
    small.fill(Qt::red);
    const std::string padding(8u << 20, ' ');
    const auto picture = [&](const char* name, const std::string& text) {
        return std::string("<BitmapCtrl><Name>") + name + "</Name><Bild>" + text + padding + "</Bild></BitmapCtrl>";
    };
    ASSERT_LT(3 * 20'000'000LL, PictureCodec::ViewPixels);
    ASSERT_GT(4 * 20'000'000LL, PictureCodec::ViewPixels);
    Orvilla3Test1 editor(&dispatch);
    ASSERT_EQ(Parse(editor, "<GUI-Objects>" + picture("A", bigText) + picture("B", bigText) +
                                picture("X", bigText) + picture("C", bigText) +
                                picture("D", PictureCodec::Encode(small)) + "<RackCtrl/></GUI-Objects>"),
              0);
    ASSERT_EQ(Types(editor), (std::vector<std::string>{"BitmapCtrl", "BitmapCtrl", "BitmapCtrl", "BitmapCtrl",
                                                       "BitmapCtrl", "RackCtrl"}));
    std::vector<QSize> sizes;
    for (int i = 0; i < 5; ++i)
        sizes.push_back(qobject_cast<BildCtrl*>(editor.objects[i].data())->picture.size());
    EXPECT_EQ(sizes, (std::vector<QSize>{QSize(5000, 4000), QSize(5000, 4000), QSize(5000, 4000), QSize(0, 0),
                                         QSize(100, 100)}));
    EXPECT_NE(qobject_cast<BildCtrl*>(editor.objects[3].data())->PictureError().indexOf("pixels left"), -1);
    bool named = false;
    for (const std::string& l : log)
        named |= l.find("picture 'C' not shown") != std::string::npos;
    EXPECT_TRUE(named);
}
