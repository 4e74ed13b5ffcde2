// The three containers: the scrolling group's pane size and zoom, the
// splitter's orientation and positions, and a tree of containers read from a
// description, copied for a device and written back.

#include "ControlFixture.h"
#include "TestEvents.h"
#include "guiobjects/CDropListObj.h"
#include "guiobjects/CGroup.h"
#include "guiobjects/CGroupScroller.h"
#include "guiobjects/CSplit.h"
#include "guiobjects/DeviceControlMap.h"
#include "guiobjects/ObjectTypeMap.h"

#include <QScrollBar>
#include <QTest>

namespace {

CInit WithParams(int type, std::vector<std::pair<std::string, std::string>> params)
{
    CInit r(type, LOGPOS_DEFAULT, LOGPOS_DEFAULT, "c", 0, 0);
    for (auto& [k, v] : params)
        r.params.Add(k, v);
    return r;
}

} // namespace

TEST(CGroupScrollerTest, PaneSizeNeedsTwoNumbersAndDropsEmptyParts)
{
    struct Case {
        const char* value;
        bool fill;
        QSize pane;
    } cases[] = {
        {"400,300", false, {400, 300}},
        {"400,,300", false, {400, 300}},
        {",400,300,", false, {400, 300}},
        {"400,300,50", false, {400, 300}},
        {"400", true, {}},
        {"400,", true, {}},
        {"", true, {}},
    };
    for (const Case& c : cases) {
        CGroupScroller s;
        s.Init(0, WithParams(OT_GROUPSCROLLER, {{"PaneSize", c.value}}));
        EXPECT_EQ(s.fillView, c.fill) << c.value;
        EXPECT_EQ(s.IsScrollEnabled(), !c.fill) << c.value;
        if (!c.fill) {
            EXPECT_EQ(s.pane.size(), c.pane) << c.value;
            EXPECT_EQ(s.GetTotal(), c.pane) << c.value;
        }
    }
}

TEST(CGroupScrollerTest, AFillingViewNeverScrollsWhateverItsChildren)
{
    CGroupScroller s;
    s.Init(0, WithParams(OT_GROUPSCROLLER, {{"PaneSize", "400"}}));
    QLabel big("wide");
    s.AddToPane(&big);
    big.setGeometry(0, 0, 2000, 2000);
    s.resize(200, 150);
    s.show();
    // Shown, and the layout requests the showing posted are served: the
    // scroll bars are what the view settled on.
    ASSERT_TRUE(WaitExposed(&s));
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(s.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(s.verticalScrollBar()->isVisible());
    EXPECT_FALSE(s.horizontalScrollBar()->isEnabled());
    EXPECT_EQ(s.pane.size(), s.viewport()->size()) << "the pane covers the view";
    EXPECT_EQ(big.parentWidget(), &s.pane);
    s.SetZoom(2.0f);
    EXPECT_EQ(s.pane.size(), s.viewport()->size()) << "zoom leaves a filling pane to the view";
    big.setParent(nullptr);
}

TEST(CGroupScrollerTest, ZoomScalesTheDesignPaneByTheAbsoluteFactor)
{
    CGroupScroller s;
    s.Init(0, WithParams(OT_GROUPSCROLLER, {{"PaneSize", "400,300"}}));
    s.resize(100, 100);
    struct Step {
        float zoom;
        QSize pane;
    } steps[] = {
        {1.5f, {600, 450}}, {2.0f, {800, 600}}, {2.0f, {800, 600}}, {3.0f, {1200, 900}},
        {0.5f, {200, 150}}, {1.0f, {400, 300}}, {1.1f, {440, 330}},
    };
    for (const Step& st : steps) {
        s.SetZoom(st.zoom);
        EXPECT_EQ(s.pane.size(), st.pane) << st.zoom;
        EXPECT_EQ(s.GetTotal(), st.pane) << st.zoom;
    }
    EXPECT_EQ(s.GetDesignPane(), QSize(400, 300));
}

TEST(CSplitTest, HorizontalWinsOverVerticalAndEmptyValuesKeepTheEvenDivision)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> params;
        Qt::Orientation orientation;
        std::vector<int> positions;
    } cases[] = {
        {{{"Vertical", "3000"}, {"Horizontal", "2500,5000"}}, Qt::Horizontal, {2500, 5000}},
        {{{"Vertical", ""}}, Qt::Vertical, {-1, -1}},
        {{{"Vertical", "7000,,8000"}}, Qt::Vertical, {7000, 8000}},
        {{{"Horizontal", "x,4000"}}, Qt::Horizontal, {-1, 4000}},
        {{{"Horizontal", "12000"}}, Qt::Horizontal, {10000, -1}},
        {{}, Qt::Horizontal, {-1, -1}},
    };
    for (const Case& c : cases) {
        CSplit s;
        EXPECT_TRUE(s.Init(0, WithParams(OT_SPLIT, c.params)));
        EXPECT_EQ(s.orientation(), c.orientation);
        EXPECT_EQ(s.GetPos(0), c.positions[0]);
        EXPECT_EQ(s.GetPos(1), c.positions[1]);
        EXPECT_TRUE(s.Refresh());
    }
}

TEST(CSplitTest, PositionsInTenThousandthsSizeTheQtPanesAndFollowResizes)
{
    CSplit s;
    s.Init(0, WithParams(OT_SPLIT, {{"Horizontal", "2500,7500"}}));
    s.setHandleWidth(4);
    std::vector<std::unique_ptr<CGroup>> panes;
    for (int i = 0; i < 3; ++i) {
        panes.push_back(std::make_unique<CGroup>());
        panes.back()->Init(0, WithParams(OT_GROUP, {}));
        s.AddChild(panes.back().get(), 0);
    }
    ASSERT_EQ(s.count(), 3);
    s.show();
    auto check = [&](int width) {
        s.resize(width, 100);
        QCoreApplication::sendPostedEvents();
        const int total = width - 2 * 4;
        const QList<int> sizes = s.sizes();
        ASSERT_EQ(sizes.size(), 3);
        EXPECT_NEAR(sizes[0], total / 4, 1) << width;
        EXPECT_NEAR(sizes[1], total / 2, 1) << width;
        EXPECT_NEAR(sizes[2], total / 4, 1) << width;
    };
    check(1008);
    check(408);
    for (auto& p : panes)
        p->setParent(nullptr);
}

TEST(CGroupTest, ContainersRefreshToTrueAndNameTheirTypes)
{
    CGroup g;
    CGroupScroller gs;
    CSplit sp;
    EXPECT_TRUE(g.Refresh());
    EXPECT_TRUE(gs.Refresh());
    EXPECT_TRUE(sp.Refresh());
    EXPECT_EQ(g.GetTypeName(), "GROUP");
    EXPECT_EQ(gs.GetTypeName(), "GROUPSCROLLER");
    EXPECT_EQ(sp.GetTypeName(), "SPLIT");
}

namespace {

// A split screen from a description: a scrolling group on the left holding a
// drop list, a plain group on the right.
struct CContainerScreenTest : ControlFixture {
    ObjectCreatorRegistry creators;
    DeviceControlMap map;

    CContainerScreenTest()
    {
        RegisterControlObjects(creators);
        map.dispatcher = &d;
        map.SetCreators(&creators);
    }
    static std::string Body()
    {
        return "<control type=\"SPLIT\" id=\"0\" sid=\"0\" name=\"split\"><hfill a=\"0\" b=\"0\"/><vfill a=\"0\" "
               "b=\"0\"/><param><Horizontal>6000</Horizontal></param>"
               "<control type=\"GROUPSCROLLER\" id=\"0\" sid=\"0\" name=\"scroll\"><param><PaneSize>400,300</PaneSize>"
               "</param><control type=\"DROPLIST\" id=\"3\" sid=\"17\" name=\"list\"><left a=\"10\" size=\"100\"/>"
               "<top a=\"20\" size=\"24\"/><param><AddVal>0/a/1/b/</AddVal></param></control></control>"
               "<control type=\"GROUP\" id=\"0\" sid=\"0\" name=\"group\"/></control>";
    }
    CFactory* Template()
    {
        const std::string doc = "<root><guilist><desc>t</desc><head><deviceinfo><type>" + std::to_string(kType) +
                                "</type><name>n</name><guityp>DEVGUI</guityp></deviceinfo></head><body>" + Body() +
                                "</body></guilist></root>";
        if (map.ParseXML(doc, GUI_PARSE_TEMPLATE, 0, "") != 0 || map.GetCount() != 1)
            return nullptr;
        return map.GetScreen(0);
    }
    template <class O> static O* Find(CFactory& s, const std::string& name)
    {
        for (auto& [key, o] : s.objects)
            if (o->init.name == name)
                return dynamic_cast<O*>(o.get());
        return nullptr;
    }
};

} // namespace

// The screen's users ask its objects for their controls at any time (to hide
// them while the device is away, to walk them): a zoomed control stays where
// the zoom put it, and a resized parent places it by the zoomed words too.
TEST_F(CContainerScreenTest, AZoomedControlStaysZoomedWhenItsControlIsAskedForAndItsParentResized)
{
    CFactory* t = Template();
    ASSERT_NE(t, nullptr);
    CFactory screen;
    screen.resize(600, 300);
    screen.CopyFrom(*t);
    auto* scroll = Find<CGroupScroller>(screen, "scroll");
    auto* list = Find<CDropListObj>(screen, "list");
    ASSERT_TRUE(scroll && list);
    screen.Zoom(1.5f, 1.5f);
    const QRect zoomed(15, 30, 150, 36);
    EXPECT_EQ(list->geometry(), zoomed);
    for (const auto& [key, o] : screen.objects)
        EXPECT_NE(o->GetCtrl(), nullptr);
    EXPECT_EQ(list->geometry(), zoomed) << "asking for the control put it back at its design place";
    scroll->pane.resize(scroll->pane.size() + QSize(10, 10));
    EXPECT_EQ(list->geometry(), zoomed) << "a resized parent placed it by its design words";
    screen.Zoom(1.0f / 1.5f, 1.0f);
    list->GetCtrl();
    EXPECT_EQ(list->geometry(), QRect(10, 20, 100, 24)) << "back to the design";
}

TEST_F(CContainerScreenTest, ATreeOfContainersIsReadCopiedForADeviceAndWrittenBack)
{
    CFactory* t = Template();
    ASSERT_NE(t, nullptr);
    CFactory screen;
    screen.resize(600, 300);
    screen.CopyFrom(*t);
    screen.RetargetDevice(kDev);
    auto* split = Find<CSplit>(screen, "split");
    auto* scroll = Find<CGroupScroller>(screen, "scroll");
    auto* list = Find<CDropListObj>(screen, "list");
    ASSERT_TRUE(split && scroll && list && Find<CGroup>(screen, "group"));
    EXPECT_EQ(split->count(), 2) << "each child is a pane";
    split->SetErrorMark(DF_ERROR);
    EXPECT_EQ(split->count(), 2) << "the error mark became a pane";
    EXPECT_EQ(split->widget(0), scroll) << "in the order of the description";
    EXPECT_EQ(split->GetPos(0), 6000);
    EXPECT_EQ(list->parentWidget(), &scroll->pane) << "the scroller's child lies on its pane";
    EXPECT_FALSE(scroll->fillView);
    EXPECT_EQ(scroll->pane.size(), QSize(400, 300));
    EXPECT_EQ(list->GetCount(), 2);

    // The copy is live for the device.
    Publish<int>(kInt, {1});
    EXPECT_EQ(list->currentText(), "b");

    // Zoom steps of the settings dialog: absolute factors.
    screen.Zoom(1.5f, 1.5f);
    screen.Zoom(2.0f / 1.5f, 2.0f);
    EXPECT_EQ(scroll->pane.size(), QSize(800, 600)) << "twice the design, like every other object";
    EXPECT_EQ(list->geometry(), QRect(20, 40, 200, 48));

    const std::string xml = screen.WriteXML0();
    for (const char* part : {"type=\"SPLIT\"", "<Horizontal>6000</Horizontal>", "type=\"GROUPSCROLLER\"",
                             "<PaneSize>400,300</PaneSize>", "type=\"DROPLIST\"", "type=\"GROUP\""})
        EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
    // The list is written inside the scroller, the scroller inside the split.
    EXPECT_LT(xml.find("GROUPSCROLLER"), xml.find("DROPLIST"));
    EXPECT_LT(xml.find("DROPLIST"), xml.find("type=\"GROUP\""));
}
