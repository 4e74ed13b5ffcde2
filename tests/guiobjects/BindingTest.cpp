#include "ScreenFixture.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

std::vector<CBase*> SubscribersOf(CDispatchBase& d, uint32_t dev, uint32_t key)
{
    std::vector<CBase*> out;
    d.GetSubscribersOf<CBase>(dev, key, out);
    return out;
}

struct Binding : ScreenFixture {
    CFactory* tmpl = nullptr;

    Binding()
    {
        // A group with two labels, a container whose labels sit on its inner
        // page, an edit field and a label at the right edge.
        const std::string body =
            "<control type=\"GROUP\" id=\"3\" sid=\"17\" name=\"g\"><left a=\"10\" size=\"200\"/>"
            "<top a=\"10\" size=\"100\"/>"
            "<control type=\"LABEL\" id=\"3\" sid=\"18\" name=\"g1\"><left a=\"5\" size=\"50\"/><top a=\"5\" "
            "size=\"20\"/></control>"
            "<control type=\"LABEL\" id=\"3\" sid=\"19\" name=\"g2\"><right a=\"5\" size=\"50\"/><bottom a=\"5\" "
            "size=\"20\"/></control></control>"
            "<control type=\"TAB\" id=\"3\" sid=\"17\" name=\"tab\"><left a=\"220\" size=\"150\"/><top a=\"10\" "
            "size=\"100\"/>"
            "<control type=\"LABEL\" id=\"4\" sid=\"1\" name=\"p1\"><hfill a=\"2\" b=\"2\"/><top a=\"2\" "
            "size=\"20\"/></control>"
            "<control type=\"EDIT\" id=\"3\" sid=\"20\" name=\"p2\"><hcenter a=\"0\" size=\"60\"/><vcenter a=\"0\" "
            "size=\"20\"/></control></control>"
            "<control type=\"EDIT\" id=\"3\" sid=\"21\" name=\"e\"><left a=\"10\" size=\"29\"/><top a=\"120\" "
            "size=\"33\"/></control>"
            "<control type=\"TEXT\" id=\"9\" sid=\"7\" name=\"r\"><right a=\"10\" size=\"40\"/><top a=\"120\" "
            "size=\"20\"/></control>";
        EXPECT_EQ(Read(Doc(body)), 0);
        tmpl = map.GetScreen(0);
    }
};

} // namespace

TEST_F(Binding, CopyOntoADeviceSubscribesEveryObjectForThatDeviceOnly)
{
    CFactory screen;
    screen.resize(400, 200);
    screen.CopyFrom(*tmpl);
    EXPECT_EQ(screen.GetDispatcher(), &d) << "taken from the template";
    EXPECT_EQ(screen.GetType(), -1) << "the head is not copied";
    ASSERT_EQ(screen.objects.size(), tmpl->objects.size());
    ExpectScreenInvariant(screen);

    // The container's objects went onto the copy's own page.
    auto* tab = FindObject<StubTab>(screen, "tab");
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(FindObject<StubObj>(screen, "p1")->parentWidget(), tab->page);
    EXPECT_NE(FindObject<StubObj>(screen, "p1")->parentWidget(), FindObject<StubObj>(*tmpl, "p1")->parentWidget());
    // Parents come before their children in the list.
    EXPECT_EQ(screen.objects[0].second->init.name, "g");
    EXPECT_EQ(screen.objects[1].second->init.name, "g1");

    // Clones ran Init and are subscribed for device 0 until retargeted.
    for (const auto& [key, o] : screen.objects) {
        ASSERT_EQ(o->GetSubscriptions().size(), 1u);
        EXPECT_EQ(o->GetSubscriptions()[0].devId, 0u);
    }
    EXPECT_EQ(SubscribersOf(d, 0, ObjectKey::Make(3, 18)).size(), 1u);

    ASSERT_EQ(screen.RetargetDevice(12), 0);
    for (const auto& [key, o] : screen.objects) {
        const uint32_t k = ObjectKey::Make(o->init.id, o->init.sid);
        EXPECT_EQ(o->GetSubscriptions()[0].devId, 12u);
        const auto on12 = SubscribersOf(d, 12, k);
        EXPECT_NE(std::find(on12.begin(), on12.end(), o.get()), on12.end()) << o->init.name;
        EXPECT_TRUE(SubscribersOf(d, 0, k).empty()) << o->init.name;
    }
    EXPECT_EQ(FindObject<StubObj>(screen, "g1")->refreshes, 1) << "retargeted objects pull their values";
    // The template itself stays unbound.
    for (const auto& [key, o] : tmpl->objects)
        EXPECT_TRUE(o->GetSubscriptions().empty());
}

TEST_F(Binding, ClearDeletesChildrenBeforeTheirParentsAndRebuildingWorks)
{
    CFactory screen;
    screen.CopyFrom(*tmpl);
    screen.RetargetDevice(12);
    DeletedStubs().clear();
    screen.Clear();
    EXPECT_TRUE(screen.objects.empty());
    for (QWidget* w : screen.findChildren<QWidget*>())
        EXPECT_EQ(dynamic_cast<CBase*>(w), nullptr) << "an object stayed in the tree";
    EXPECT_EQ(DeletedStubs(), (std::vector<std::string>{"r", "e", "p2", "p1", "tab", "g2", "g1", "g"}));
    EXPECT_TRUE(SubscribersOf(d, 12, ObjectKey::Make(3, 18)).empty());
    screen.Clear();

    screen.CopyFrom(*tmpl);
    screen.RetargetDevice(5);
    EXPECT_EQ(screen.objects.size(), 8u);
    ExpectScreenInvariant(screen);
}

TEST_F(Binding, CloneOfAScreenAndCloneChildrenWithoutSource)
{
    std::unique_ptr<CFactory> copy(tmpl->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<intptr_t>(copy->GetKey()), -1);
    EXPECT_EQ(copy->GetDispatcher(), &d);
    EXPECT_EQ(copy->objects.size(), 8u);
    ExpectScreenInvariant(*copy);

    FactoryObjects none;
    EXPECT_EQ(CFactory::CloneChildren(none, copy.get(), nullptr), GUI_NO_SOURCE);
    EXPECT_EQ(CFactory::CloneChildren(none, nullptr, tmpl), GUI_NO_SOURCE);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(RetargetObjects(3, nullptr), -1);
}

TEST_F(Binding, ZoomScalesFromTheDesignSoZoomsNeverCompound)
{
    CFactory screen;
    screen.resize(400, 200);
    screen.CopyFrom(*tmpl);
    screen.show();
    std::vector<QRect> design;
    for (const auto& [key, o] : screen.objects)
        design.push_back(dynamic_cast<QWidget*>(o.get())->geometry());
    auto* e = FindObject<StubObj>(screen, "e");
    EXPECT_EQ(e->geometry(), QRect(10, 120, 29, 33));

    screen.Zoom(1.5f, 1.5f);
    EXPECT_EQ(screen.GetZoomScale(), 1.5f);
    EXPECT_EQ(e->geometry(), QRect(15, 180, 43, 49)) << "29 x 1.5 and 33 x 1.5 truncated";
    EXPECT_EQ(FindObject<StubGroup>(screen, "g")->geometry(), QRect(15, 15, 300, 150));
    // Anchored objects stay anchored: 10 from the right edge, 1.5 times wider.
    EXPECT_EQ(FindObject<StubObj>(screen, "r")->geometry(), QRect(400 - 15 - 60, 180, 60, 30));
    EXPECT_EQ(e->zooms, (std::vector<float>{1.5f}));

    screen.Zoom(1.0f / 1.5f, 1.0f);
    for (size_t i = 0; i < screen.objects.size(); ++i)
        EXPECT_EQ(dynamic_cast<QWidget*>(screen.objects[i].second.get())->geometry(), design[i])
            << screen.objects[i].second->init.name;
    EXPECT_EQ(e->zooms, (std::vector<float>{1.5f, 1.0f})) << "told the absolute scale";

    // Resizing a zoomed screen keeps the anchors.
    screen.Zoom(2.0f, 2.0f);
    screen.resize(800, 400);
    EXPECT_EQ(FindObject<StubObj>(screen, "r")->geometry(), QRect(800 - 20 - 80, 240, 80, 40));
}

TEST(ScaleTruncated, TruncatesAfterATolerance)
{
    EXPECT_EQ(ScaleTruncated(29, 1.5), 43);
    EXPECT_EQ(ScaleTruncated(-3, 1.5), -4);
    EXPECT_EQ(ScaleTruncated(43, 1.0 / 1.5), 28);
    EXPECT_EQ(ScaleTruncated(100, 0.29), 29) << "28.999999999999996 is 29";
    EXPECT_EQ(ScaleTruncated(7, 0.1 * 3), 2);
    EXPECT_EQ(ScaleTruncated(-100, 0.29), -29);
}

TEST_F(Binding, SecondBeamBroadcastsReachEditObjectsOnly)
{
    CFactory screen;
    screen.CopyFrom(*tmpl);
    screen.BroadcastSecondBeamIndex(4);
    screen.BroadcastEnableForBeam(4, true);
    for (const auto& [key, o] : screen.objects) {
        auto* s = dynamic_cast<StubObj*>(o.get());
        if (!s)
            continue;
        const bool edit = s->GetTypeName() == "EDIT";
        EXPECT_EQ(s->beamIndex, edit ? 4 : -1) << s->init.name;
        EXPECT_EQ(s->beamEnable, edit ? std::make_pair(4, 1) : std::make_pair(-1, -1)) << s->init.name;
    }
    EXPECT_EQ(FindObject<StubObj>(screen, "p2")->beamIndex, 4) << "also inside a container";
}

TEST_F(Binding, ObjectsReadForADeviceAreInitialisedAndRegistered)
{
    d.SetObjectList(12, std::make_unique<ObjectList>(*d.templates.Find(kDevType)));
    CFactory screen;
    screen.type = kDevType;
    screen.SetDispatcher(&d);
    screen.SetCreators(&creators);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<control type=\"LABEL\" id=\"3\" sid=\"18\" name=\"bound\"/>"));
    GuiReadContext ctx;
    ASSERT_EQ(screen.ParseXMLObject0(doc.first_child(), nullptr, 12, 0, ctx), 0);
    auto* o = FindObject<StubObj>(screen, "bound");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->inits, 1);
    EXPECT_EQ(o->vc, VC_GAIN);
    EXPECT_EQ(SubscribersOf(d, 12, ObjectKey::Make(3, 18)), std::vector<CBase*>{o});
}
