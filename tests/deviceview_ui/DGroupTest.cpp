// The group object of the device view: its screen copied from the
// installation's group screen and bound to the group, its packed values and
// view words in the group table, a device's stored entry applied to it, and
// the grouping mode it starts and mirrors.

#include "ViewObjects.h"

#include "deviceview/ui/DGroup.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "devices/GroupValuePacking.h"
#include "guiobjects/CBaseT.h"
#include "guiobjects/CFactory.h"
#include "guiobjects/DeviceControlMap.h"
#include "guiobjects/ObjectCreators.h"
#include "guiobjects/ObjectTypeMap.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include <QLabel>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int G = GroupValuePacking::GROUP_CLASS;
constexpr int B = GroupValuePacking::BAND_CLASS;
constexpr int kTemplateType = 1103;

// A screen control that shows the value of the object it is bound to.
class ValueLabel : public CBaseT<QLabel> {
public:
    bool Init(uint32_t deviceId, const CInit& record) override
    {
        CBase::Init(deviceId, record);
        setText(QString::fromStdString(init.name));
        setAutoFillBackground(true);
        setStyleSheet("background: rgb(230, 230, 160)");
        return true;
    }
    bool Refresh() override
    {
        ++refreshes;
        return true;
    }
    CBase* Clone() override
    {
        auto* o = new ValueLabel;
        o->CopyFrom(*this);
        return o;
    }
    int refreshes = 0;
};

// Counts the group's (62003, 4) notifications it hears.
class SwitchWatcher : public CDispatchObject0, public CDispatchObject<int> {
public:
    SwitchWatcher(CDispatchBase& d, int gid) : CDispatchObject<int>(this)
    {
        SetDispatcher(&d);
        Subscribe(static_cast<std::uint32_t>(gid), G, DGroup::GROUPING);
    }
    ~SwitchWatcher() override { StopDispatch(); }
    void OnDispatch(uint32_t, ObjectT<int>& o, uint32_t) override { heard.push_back(o.data.empty() ? -1 : o.data[0]); }
    std::vector<int> heard;
};

// The group object with its receiver's calls counted.
class CountingGroup : public DGroup {
public:
    using DGroup::DGroup;
    void OnDispatch(uint32_t dev, ObjectT<int>& o, uint32_t flags) override
    {
        if (o.id == G && o.sid == GROUPING)
            ++switchCalls;
        DGroup::OnDispatch(dev, o, flags);
    }
    int switchCalls = 0;
};

struct DGroupTest : ::testing::Test {
    CDispatchBase d;
    ObjectCreatorRegistry creators;
    DeviceControlMap map;
    std::unique_ptr<Orvilla3Test1> editor;
    static constexpr int gid = 4711;
    CFactory* tmpl = nullptr;

    DGroupTest()
    {
        SetGroupTemplate(_GroupInfoGui{});
        // The group's object list, as the group system enters it.
        ObjectList* list = d.AddDevice(gid);
        // The group type's template list, which the screen reader checks its bindings against.
        ObjectList& typeList = d.templates.Add(kTemplateType);
        typeList.type = kTemplateType;
        for (int sid : {4, 10})
            typeList.AddObject(ObjectKey::Make(G, static_cast<std::uint16_t>(sid)),
                               std::make_unique<ObjectT<int>>(G, static_cast<std::uint16_t>(sid)));
        auto addInt = [list](int cls, int obj) {
            auto o = std::make_unique<ObjectT<int>>(static_cast<std::uint16_t>(cls), static_cast<std::uint16_t>(obj));
            o->flags = OF_READABLE | OF_WRITEABLE;
            list->AddObject(ObjectKey::Make(static_cast<std::uint16_t>(cls), static_cast<std::uint16_t>(obj)),
                            std::move(o));
        };
        for (int sid : {1, 2, 4, 5, 6, 10, 11, 12})
            addInt(G, sid);
        for (int obj = 30; obj < 50; ++obj)
            addInt(B, obj);
        creators.RegisterAll(GetObjectTypeId("LABEL"), [] { return new ValueLabel; });
        map.dispatcher = &d;
        map.SetCreators(&creators);
        const std::string label = [](int sid, int x) {
            return "<control type=\"LABEL\" id=\"62003\" sid=\"" + std::to_string(sid) + "\" name=\"l" +
                   std::to_string(sid) + "\"><left a=\"" + std::to_string(x) + "\" size=\"40\"/><top a=\"20\" size=\"20\"/></control>";
        }(10, 0) + [](int sid, int x) {
            return "<control type=\"LABEL\" id=\"62003\" sid=\"" + std::to_string(sid) + "\" name=\"l" +
                   std::to_string(sid) + "\"><left a=\"" + std::to_string(x) + "\" size=\"40\"/><top a=\"20\" size=\"20\"/></control>";
        }(4, 60);
        const std::string doc = "<?xml version=\"1.0\"?>\n<root><guilist><desc>group</desc><head><deviceinfo><type>" +
                                std::to_string(kTemplateType) +
                                "</type><name>NEWGUI</name><guityp>GROUPGUI</guityp><usermode>user</usermode>"
                                "</deviceinfo></head><body>" +
                                label + "</body></guilist></root>";
        EXPECT_EQ(map.ParseXML(doc, GUI_PARSE_TEMPLATE, 0, ""), 0);
        tmpl = map.GetScreen(0);
        editor = std::make_unique<Orvilla3Test1>(&d);
        editor->callbacks.WhenLoadGui = [this](CFactory** out, int, int typeId) {
            loadedTypes.push_back(typeId);
            *out = tmpl;
        };
    }
    ~DGroupTest() override { SetGroupTemplate(_GroupInfoGui{}); }

    _GroupInfoGui Record(const char* name = "Front")
    {
        _GroupInfoGui r;
        r.TypeName = "Group1CH";
        r.Name = name;
        DUID::Make(&r.uid, "G1CH");
        r.Reserved = gid;
        return r;
    }
    // The group object placed on the editor's sheet, as the editor places one.
    template <class T = DGroup> T* Place(const _GroupInfoGui& r, LogicalRect rect = {1, 1.4f, 2, 2.6f})
    {
        auto* g = new T(&d, 1, r, gid);
        g->logicalRect = rect;
        editor->AddObject(g);
        return g;
    }
    void SetInt(int cls, int obj, int v)
    {
        const std::uint32_t key = ObjectKey::Make(static_cast<std::uint16_t>(cls), static_cast<std::uint16_t>(obj));
        d.SetValue<int>(gid, &key, std::vector<int>{v}, 0, nullptr);
    }
    int Int(int cls, int obj)
    {
        std::vector<int> v;
        d.GetValues<int>(gid, ObjectKey::Make(static_cast<std::uint16_t>(cls), static_cast<std::uint16_t>(obj)), v);
        return v.empty() ? INT_MIN : v[0];
    }
    std::vector<int> loadedTypes;
};

std::vector<CBase*> SubscribersOf(CDispatchBase& d, uint32_t dev, int cls, int obj)
{
    std::vector<CBase*> out;
    d.GetSubscribersOf<CBase>(dev, ObjectKey::Make(static_cast<std::uint16_t>(cls), static_cast<std::uint16_t>(obj)),
                              out);
    return out;
}

} // namespace

TEST_F(DGroupTest, TheScreenIsACopyOfTheGroupScreenBoundToTheGroupOnly)
{
    DGroup* g = Place(Record());
    EXPECT_EQ(loadedTypes, std::vector<int>{kTemplateType});
    ASSERT_NE(g->Screen(), nullptr);
    ASSERT_EQ(g->Screen()->objects.size(), 2u);
    for (const auto& [key, o] : g->Screen()->objects) {
        ASSERT_EQ(o->GetSubscriptions().size(), 1u);
        EXPECT_EQ(o->GetSubscriptions()[0].devId, static_cast<uint32_t>(gid)) << o->init.name;
        // The controls are the object's own children, 0.005 m per designed pixel.
        EXPECT_EQ(o->GetCtrl()->parentWidget(), g) << o->init.name;
    }
    for (int sid : {10, 4}) {
        EXPECT_EQ(SubscribersOf(d, gid, G, sid).size(), 1u) << sid;
        EXPECT_TRUE(SubscribersOf(d, 0, G, sid).empty()) << "none stays on the template's device";
    }
    for (const auto& [key, o] : tmpl->objects)
        EXPECT_TRUE(o->GetSubscriptions().empty()) << "the template stays unbound";

    // At 100 pixels per metre the 40-pixel label at x 60 is 20 pixels wide at x 30.
    QWidget* l4 = g->Screen()->objects[1].second->GetCtrl();
    editor->SetZoom(1.0);
    EXPECT_EQ(l4->geometry(), QRect(30, 10, 20, 10));
    editor->SetZoom(2.0);
    EXPECT_EQ(l4->geometry(), QRect(60, 20, 40, 20));
}

TEST_F(DGroupTest, WithoutAGroupScreenTheObjectShowsItsBlackAreaOnly)
{
    tmpl = nullptr;
    DGroup* g = Place(Record());
    EXPECT_EQ(g->Screen(), nullptr);
    editor->SetZoom(1.0);
    const QImage shot = g->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() / 2)), QColor(0, 0, 0));
}

TEST_F(DGroupTest, TheGroupTableGetsThePackedValuesAndFourViewWords)
{
    const _GroupInfoGui r = Record();
    DGroup* g = Place(r, LogicalRect{70, 70.4f, 1.5f, 2.1f});
    EXPECT_GE(GetGroupRegistry().FindUid(r.uid), 0);
    SetInt(G, 10, 250);
    SetInt(G, 11, 1);
    SetInt(G, 12, 3000000);
    SetInt(B, 30, 33);
    SetInt(B, 31, 70000);
    SetInt(B, 32, -1200);
    SetInt(B, 33, 1000);
    std::uint32_t bands[10] = {};
    const GroupValues v = GetGroupRegistry().GetValues(r.uid, bands, 5);
    EXPECT_EQ(v.V0, 1u | (2000000u << 10));
    EXPECT_EQ(v.V1, 200u);
    EXPECT_EQ(bands[0], 60000u | (1u << 16) | (static_cast<std::uint32_t>(-1000) << 21));
    EXPECT_EQ(bands[1], 1000u);
    SetInt(G, 10, -1500);
    EXPECT_EQ(GetGroupRegistry().GetValues(r.uid, nullptr, 0).V1, 0xB50u);

    // A left edge at 70 m is stored as 65000 mm; locked and caption flags travel.
    g->SetLocked(true);
    g->SetShowName(true);
    const std::vector<int> gui = GetGroupRegistry().GetGuiParams(r.uid);
    ASSERT_EQ(gui.size(), 4u) << "the device handlers take the view words only when four come";
    EXPECT_EQ(gui[0], (1500 << 16) | 65000);
    EXPECT_EQ(gui[1], 3);
    EXPECT_EQ(gui[2], 0);
    EXPECT_EQ(gui[3], 0);

    delete g;
    EXPECT_EQ(GetGroupRegistry().FindUid(r.uid), -1) << "a destroyed object leaves the table";
}

TEST_F(DGroupTest, APositionReadFromTheGroupTableIsWrittenBackToTheMillimetre)
{
    // Restoring places the group at the table's millimetres x 0.001; storing
    // must give the same millimetres back, or the group creeps left and up
    // with every import and export and its table checksum changes.
    const _GroupInfoGui r = Record();
    DGroup* g = Place(r);
    int moved = 0;
    for (int mm = 0; mm <= 65000; ++mm) {
        const float m = static_cast<float>(mm) * 0.001f;
        g->logicalRect = LogicalRect{m, m + 0.4f, m, m + 0.6f};
        const std::vector<int> gui = GetGroupRegistry().GetGuiParams(r.uid);
        ASSERT_EQ(gui.size(), 4u);
        if (gui[0] != ((mm << 16) | mm) && ++moved <= 3)
            ADD_FAILURE() << mm << " mm came back as x " << (gui[0] & 0xFFFF) << ", y " << (gui[0] >> 16);
    }
    EXPECT_EQ(moved, 0);
}

TEST_F(DGroupTest, ViewWordsSetLockAndCaption)
{
    struct Case {
        std::vector<int> params;
        bool locked, shown;
    } const cases[] = {
        {{0x00C8012C, 3}, false, false}, // two entries: unlocked, caption hidden
        {{0x00C8012C, 3, 0, 0}, true, true},
        {{0, 1, 0, 0}, true, false},
        {{0, 2, 0, 0}, false, true},
        {{}, false, false},
    };
    DGroup* g = Place(Record());
    for (const Case& c : cases) {
        g->SetLocked(!c.locked);
        g->SetShowName(!c.shown);
        g->SetGUIParameter(c.params);
        EXPECT_EQ(g->IsLocked(), c.locked) << c.params.size();
        EXPECT_EQ(g->IsShowName(), c.shown) << c.params.size();
        EXPECT_EQ(!g->Caption().isHidden(), c.shown) << c.params.size();
    }
}

TEST_F(DGroupTest, ADeviceEntryGivesTheGroupItsModeValuesAndViewWordsAndMakesItTheTemplate)
{
    _GroupInfoGui r = Record();
    r.Mode = 0x74; // four channels
    DGroup* g = Place(r);
    g->SetShowName(true);
    GroupTableEntry e;
    e.id = r.uid;
    e.SetFormat(1, 5);
    e.V0 = GroupTableEntry::PackV0(1, 480);
    e.V1 = GroupTableEntry::PackV1(-30);
    e.bands[2] = GroupTableEntry::PackA(4, 250, -35);
    e.bands[3] = GroupTableEntry::PackB(707);
    e.gui = {0x00C8012C, 1, 0, 0};
    g->ApplyTableEntry(e);

    EXPECT_EQ(g->Record().Mode, 0x29F1u) << "one channel, all four groupings, 5 biquads";
    EXPECT_EQ(GetGroupRegistry().Get(g).Mode, 0x29F1u);
    EXPECT_EQ(GetGroupTemplate().uid, r.uid);
    EXPECT_EQ(Int(G, 6), 5);
    EXPECT_EQ(Int(G, 11), 1);
    EXPECT_EQ(Int(G, 10), -30);
    EXPECT_EQ(Int(G, 12), 480);
    EXPECT_EQ(Int(B, 34), 4);
    EXPECT_EQ(Int(B, 35), 250);
    EXPECT_EQ(Int(B, 36), -35);
    EXPECT_EQ(Int(B, 37), 707);
    EXPECT_EQ(Int(B, 31), 1000) << "a default band";
    EXPECT_TRUE(g->IsLocked());
    EXPECT_FALSE(g->IsShowName());

    // And the group gives the same words back.
    std::uint32_t bands[10] = {};
    const GroupValues v = GetGroupRegistry().GetValues(r.uid, bands, 5);
    EXPECT_EQ(v.V0, e.V0);
    EXPECT_EQ(v.V1, e.V1);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bands[i], e.bands[static_cast<std::size_t>(i)]) << i;
}

TEST_F(DGroupTest, TheGroupingSwitchPutsTheCanvasIntoGroupingModeAndTheModeIsMirroredWithoutEcho)
{
    auto* g = Place<CountingGroup>(Record());
    auto* other = new TestBox(LogicalRect{4, 5, 4, 5});
    editor->AddObject(other);
    SwitchWatcher watcher(d, gid);

    SetInt(G, DGroup::GROUPING, 1);
    EXPECT_EQ(editor->Canvas().GetMode(), 1);
    EXPECT_EQ(editor->Canvas().GetModeObject(), g);
    EXPECT_EQ(editor->InfoField().text(), "grouping");
    EXPECT_EQ(GetGroupTemplate().uid, g->Record().uid) << "the group is the template";
    EXPECT_EQ(other->modes, std::vector<int>{1});
    // The switch set from outside, then the canvas's change written back once
    // with the object as sender: the object heard the first only.
    EXPECT_EQ(watcher.heard, (std::vector<int>{1, 1}));
    EXPECT_EQ(g->switchCalls, 1);
    EXPECT_EQ(Int(G, DGroup::GROUPING), 1);

    // The canvas leaves grouping mode (the editor's command): the switch follows.
    editor->Canvas().SetMode(0, nullptr);
    EXPECT_EQ(Int(G, DGroup::GROUPING), 0);
    EXPECT_EQ(watcher.heard, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(g->switchCalls, 1);

    SetInt(G, DGroup::GROUPING, 1);
    SetInt(G, DGroup::GROUPING, 0);
    EXPECT_EQ(editor->Canvas().GetMode(), 0);
    EXPECT_EQ(g->switchCalls, 3);
}

TEST_F(DGroupTest, TheSelectObjectSelectsTheGroupAlone)
{
    DGroup* g = Place(Record());
    auto* other = new TestBox(LogicalRect{4, 5, 4, 5});
    editor->AddObject(other);
    other->Select(0);
    SetInt(G, DGroup::SELECT, 1);
    ASSERT_EQ(editor->Canvas().selection.size(), 1u);
    EXPECT_EQ(editor->Canvas().selection[0].data(), g);
}

TEST_F(DGroupTest, ACloneHasNoScreenNoTableEntryAndNoGroupUntilPasted)
{
    DGroup* g = Place(Record("Delay line"));
    g->SetShowName(true);
    NewBar_Group entry;
    std::unique_ptr<DCtrl> copy(g->Clone(entry));
    auto* c = dynamic_cast<DGroup*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetDevId(), -1);
    EXPECT_EQ(c->Screen(), nullptr);
    EXPECT_EQ(c->GetName(), "Delay line*");
    EXPECT_EQ(c->logicalRect.left, g->logicalRect.left);
    EXPECT_EQ(GetGroupRegistry().Get(c).Enable, false) << "not listed";
    EXPECT_EQ(c->GetXml().find("<GroupCtrl>"), 0u);
    EXPECT_NE(c->GetXml().find("<Name>Delay line*</Name>"), std::string::npos);
    EXPECT_FALSE(c->Record().uid.IsValid()) << "a copy without a group never carries the source's uid";

    // A copy for which the main window made a group stands for that group.
    NewBar_Group made;
    DUID uid;
    ASSERT_EQ(DUID::Make(&uid, "G1CH"), 0);
    for (int i = 0; i < 4; ++i)
        made.uid[static_cast<std::size_t>(i)] = uid.Word(i);
    made.devId = 4712;
    made.name = "Delay line*";
    std::unique_ptr<DCtrl> ofGroup(g->Clone(made));
    auto* m = dynamic_cast<DGroup*>(ofGroup.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetDevId(), 4712);
    EXPECT_TRUE(m->Record().uid == uid);
    EXPECT_FALSE(m->Record().uid == g->Record().uid);
    EXPECT_EQ(m->GetName(), "Delay line*");
}

TEST_F(DGroupTest, TheGroupElementReadsBackIntoAnObjectOfTheGroup)
{
    _GroupInfoGui r = Record("Stage");
    DGroup* g = Place(r, LogicalRect{2, 2.4f, 3, 3.6f});
    const std::string xml = g->GetXml();
    delete g;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    _GroupInfoGui given;
    given.Reserved = gid;
    given.uid = r.uid;
    DGroup back(&d, 1, given, doc.first_child());
    EXPECT_EQ(back.GetDevId(), gid);
    EXPECT_EQ(back.GetName(), "Stage");
    EXPECT_EQ(back.Record().TypeName, "Group1CH");
    EXPECT_FLOAT_EQ(back.logicalRect.left, 2);
    EXPECT_FLOAT_EQ(back.logicalRect.Height(), 0.6f);
    EXPECT_EQ(back.Record().BiquadCount(), 5);
    EXPECT_EQ(Int(G, 6), 5);
    EXPECT_GE(GetGroupRegistry().FindUid(r.uid), 0);
    ASSERT_NE(back.Screen(), nullptr);
}

namespace {

// A device object as the sheet shows one: a grey box with its name.
class PlainDevice : public TestBox {
public:
    PlainDevice(LogicalRect r, const QString& text) : TestBox(r) { name = text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(90, 90, 100));
        p.setPen(QColor(255, 255, 255));
        p.drawText(rect(), Qt::AlignCenter, name);
    }
};

} // namespace

TEST_F(DGroupTest, InGroupingModeTheSheetShowsTheGroupWithItsScreenBesideTheDevices)
{
    editor->resize(900, 600);
    editor->SetZoom(1.0);
    auto* amp1 = new PlainDevice(LogicalRect{0.5f, 1.5f, 1.0f, 1.6f}, "Amp 1");
    auto* amp2 = new PlainDevice(LogicalRect{0.5f, 1.5f, 2.0f, 2.6f}, "Amp 2");
    editor->AddObject(amp1);
    editor->AddObject(amp2);
    DGroup* g = Place(Record("Front fill"), LogicalRect{2.0f, 3.6f, 1.0f, 2.6f});
    editor->RefreshItems();
    g->SetShowName(true);
    SetInt(G, 10, -60);
    SetInt(G, DGroup::GROUPING, 1);
    editor->show();
    QCoreApplication::processEvents();

    EXPECT_EQ(editor->InfoField().text(), "grouping");
    EXPECT_EQ(amp1->modes, std::vector<int>{1}) << "the devices are told of the grouping mode";
    EXPECT_EQ(amp2->modes, std::vector<int>{1});
    const QImage sheet = editor->Canvas().grab().toImage();
    // The group's area is black where its screen has no control; the devices
    // keep their own look; the caption sits above the group.
    EXPECT_EQ(QColor(sheet.pixel(300, 240)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(sheet.pixel(60, 105)), QColor(90, 90, 100));
    EXPECT_FALSE(g->Caption().isHidden());
    EXPECT_EQ(g->Caption().geometry().bottom() + 1, g->geometry().top());
    if (const QByteArray dir = qgetenv("VELTANO_SHOT_DIR"); !dir.isEmpty())
        editor->grab().save(QString::fromLocal8Bit(dir) + "/i88-group.png");
}
