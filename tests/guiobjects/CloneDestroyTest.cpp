// One template screen for many devices: clones of the control objects, the
// screen's copy, clear and zoom with real objects, and their destruction.

#include "ControlFixture.h"
#include "StubObjects.h"
#include "TestEvents.h"

#include "guiobjects/DeviceControlMap.h"
#include "guiobjects/ObjectTypeMap.h"

#include <QTest>

#include <cstdlib>
#include <typeinfo>

using spec_dataobj::gain;
using spec_dataobj::quali;
using spec_dataobj::temp;
using spec_dataobj::voltage;

namespace {

template <class O> void ExpectCloneForms(O& source)
{
    std::unique_ptr<O> covariant(source.Clone());
    ASSERT_NE(covariant, nullptr);
    EXPECT_EQ(typeid(*covariant), typeid(O));
    std::unique_ptr<CBase> base(static_cast<CBase&>(source).Clone());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(typeid(*base), typeid(O));
    EXPECT_EQ(base->init, source.init);
}

template <class T> void ExpectBothClasses()
{
    CLabelObj<T> l;
    ExpectCloneForms(l);
    CButtonOptionObj<T> o;
    ExpectCloneForms(o);
}

// A label whose copy cannot be made.
class UncopyableLabel : public CLabelObj<int> {
public:
    CLabelObj<int>* Clone() override { return nullptr; }
};

struct Screens : ControlFixture {
    ObjectCreatorRegistry creators;
    DeviceControlMap map;

    Screens()
    {
        RegisterStubs(creators);
        RegisterControlObjects(creators);
        creators.Register(OT_LABEL, VC_TEMP, [] { return new UncopyableLabel; });
        map.dispatcher = &d;
        map.SetCreators(&creators);
        const std::string body =
            "<control type=\"GROUP\" id=\"3\" sid=\"17\" name=\"grp\"><left a=\"7\" size=\"300\"/><top a=\"7\" "
            "size=\"200\"/>" +
            Ctl("LABEL", kGain, "g", 5, 5) + Ctl("BUTTONOPTION", kInt, "o", 5, 40) + Ctl("LABEL", kChar, "c", 5, 75) +
            "</control>" + Ctl("LABEL", kTemp, "broken", 320, 5) + Ctl("LABEL", kVolt, "v", 320, 40);
        EXPECT_EQ(map.ParseXML("<root><guilist><desc>t</desc><head><deviceinfo><type>" + std::to_string(kType) +
                                   "</type><name>n</name><guityp>DEVGUI</guityp></deviceinfo></head><body>" + body +
                                   "</body></guilist></root>",
                               GUI_PARSE_TEMPLATE, 0, ""),
                  0);
    }
    static std::string Ctl(const char* type, uint32_t key, const char* name, int x, int y)
    {
        return std::string("<control type=\"") + type + "\" id=\"" + std::to_string(ObjectKey::Id(key)) + "\" sid=\"" +
               std::to_string(ObjectKey::Sid(key)) + "\" name=\"" + name + "\"><left a=\"" + std::to_string(x) +
               "\" size=\"60\"/><top a=\"" + std::to_string(y) + "\" size=\"24\"/></control>";
    }
    CFactory* Template() { return map.GetScreen(0); }
    template <class O> static O* Find(CFactory& s, const std::string& name)
    {
        for (auto& [key, o] : s.objects)
            if (o->init.name == name)
                return dynamic_cast<O*>(o.get());
        return nullptr;
    }
    std::unique_ptr<CFactory> For(uint32_t dev)
    {
        auto s = std::make_unique<CFactory>();
        s->resize(400, 220);
        s->CopyFrom(*Template());
        s->RetargetDevice(dev);
        return s;
    }
};

} // namespace

TEST(Cloning, EveryFormGivesExactlyTheSourcesClassAndValueType)
{
    ExpectBothClasses<char>();
    ExpectBothClasses<int>();
    ExpectBothClasses<float>();
    ExpectBothClasses<gain>();
    ExpectBothClasses<quali>();
    ExpectBothClasses<temp>();
    ExpectBothClasses<voltage>();
}

using CloneSubscriptions = ControlFixture;

TEST_F(CloneSubscriptions, FollowTheSourcesFirstDeviceOrNoneUntilRetargeted)
{
    // A template object: no subscription, so its clone holds device 0.
    CLabelObj<gain> tmpl;
    tmpl.init = Record(OT_LABEL, kGain, "t");
    tmpl.SetDispatcher(&d);
    std::unique_ptr<CLabelObj<gain>> c(tmpl.Clone());
    ASSERT_EQ(c->GetSubscriptions().size(), 1u);
    EXPECT_EQ(c->GetSubscriptions()[0].devId, 0u);
    EXPECT_EQ(c->GetSubscriptions()[0].Key(), kGain);
    c->SetDeviceId(kDev);
    Publish<int>(kGain, {25});
    c->Refresh();
    EXPECT_EQ(c->text(), "2.5");

    CLabelObj<gain> moved;
    Bind(moved, Record(OT_LABEL, kGain, "m"));
    moved.SetDeviceId(kDev2);
    moved.Subscribe(kDev, 3, 30);
    std::unique_ptr<CLabelObj<gain>> mc(moved.Clone());
    ASSERT_EQ(mc->GetSubscriptions().size(), 1u) << "one subscription, on the first's device";
    EXPECT_EQ(mc->GetSubscriptions()[0].devId, kDev2);
    EXPECT_EQ(mc->GetSubscriptions()[0].Key(), kGain);
    Publish<int>(kGain, {-15}, kDev2);
    EXPECT_EQ(mc->text(), "-1.5");
}

TEST_F(Screens, ATemplateCopiedForTwoDevicesFollowsEachDeviceAlone)
{
    auto a = For(kDev);
    auto b = For(kDev2);
    EXPECT_EQ(a->GetKey(), static_cast<uintptr_t>(-1)) << "a copy's head is not copied";
    ASSERT_EQ(a->objects.size(), 5u) << "everything but the object that cannot be copied";
    EXPECT_TRUE(Logged("'broken' (id 3, sid 20)", "could not be copied"));
    // Map order: the group before its children.
    EXPECT_EQ(a->objects[0].second->init.name, "grp");
    EXPECT_EQ(a->objects[1].second->init.name, "g");
    for (auto& [key, o] : a->objects)
        EXPECT_EQ(key, reinterpret_cast<uintptr_t>(static_cast<CDispatchObject0*>(o.get()))) << "the full address";

    Publish<int>(kGain, {35}, kDev2);
    EXPECT_EQ(Find<CLabelObj<gain>>(*b, "g")->text(), "3.5");
    EXPECT_EQ(Find<CLabelObj<gain>>(*a, "g")->text(), "0.0") << "device A heard nothing";
    auto* optionA = Find<CButtonOptionObj<int>>(*a, "o");
    optionA->window()->show();
    QTest::mouseClick(optionA, Qt::LeftButton);
    ASSERT_EQ(handler.entries.size(), 1u);
    EXPECT_EQ(handler.entries[0].dev, kDev);
    std::vector<int> va, vb;
    d.GetValues<int>(kDev, kInt, va);
    d.GetValues<int>(kDev2, kInt, vb);
    EXPECT_EQ(va, std::vector<int>{1});
    EXPECT_EQ(vb, std::vector<int>{0});
    EXPECT_FALSE(Find<CButtonOptionObj<int>>(*b, "o")->isChecked());

    FactoryObjects none;
    EXPECT_EQ(CFactory::CloneChildren(none, a.get(), nullptr), GUI_NO_SOURCE);
    EXPECT_TRUE(none.empty());
}

TEST_F(Screens, ClearDeletesLastAddedFirstAndEveryObjectUnregistersBeforeItGoes)
{
    auto s = For(kDev);
    const int live = CBase::LiveCount();
    const size_t n = s->objects.size();
    std::vector<CBase*> subscribers;
    d.GetSubscribersOf<CBase>(kDev, kGain, subscribers);
    EXPECT_EQ(subscribers.size(), 1u);
    s.reset();
    EXPECT_EQ(CBase::LiveCount(), live - static_cast<int>(n) - 1);
    d.GetSubscribersOf<CBase>(kDev, kGain, subscribers);
    EXPECT_TRUE(subscribers.empty());
    Publish<int>(kGain, {5}); // reaches nobody, crashes nothing
}

// Counts the polish requests an object receives.
class PolishRequests : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        count += e->type() == QEvent::PolishRequest;
        return false;
    }
};

TEST_F(Screens, ClearingAScreenBuiltBeforeTheEventLoopRanDeliversThePendingPolishRequestsFirst)
{
    // Two screens built in one go, as a system read builds them: no event
    // loop has run, so every widget still has its polish request pending.
    auto a = For(kDev);
    auto b = For(kDev2);
    auto* gb = Find<CLabelObj<gain>>(*b, "g");
    ASSERT_NE(gb, nullptr);
    PolishRequests seen;
    gb->installEventFilter(&seen);
    const int live = CBase::LiveCount();
    const size_t n = a->objects.size();
    a->Clear();
    EXPECT_TRUE(a->objects.empty());
    EXPECT_EQ(CBase::LiveCount(), live - static_cast<int>(n));
    EXPECT_EQ(seen.count, 1) << "what the loop would have delivered next, once";
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.count, 1) << "nothing left for the loop";
    // The other screen works on as before.
    Publish<int>(kGain, {35}, kDev2);
    EXPECT_EQ(gb->text(), "3.5");
    std::vector<CBase*> subscribers;
    d.GetSubscribersOf<CBase>(kDev, kGain, subscribers);
    EXPECT_TRUE(subscribers.empty());
    d.GetSubscribersOf<CBase>(kDev2, kGain, subscribers);
    EXPECT_EQ(subscribers.size(), 1u);
}

TEST_F(Screens, DeletingOneObjectLeavesTheOthersWorkingAndItsControlLeavesTheParent)
{
    auto s = For(kDev);
    auto* g = Find<CLabelObj<gain>>(*s, "g");
    QWidget* parent = g->parentWidget();
    ASSERT_NE(parent, nullptr);
    std::unique_ptr<CBase> owned;
    for (auto it = s->objects.begin(); it != s->objects.end(); ++it)
        if (it->second.get() == g) {
            owned = std::move(it->second);
            s->objects.erase(it);
            break;
        }
    ASSERT_NE(owned, nullptr);
    owned.reset();
    for (QObject* c : parent->children())
        EXPECT_NE(c, static_cast<QObject*>(static_cast<QLabel*>(g))) << "its control left the parent";
    std::vector<CBase*> subscribers;
    d.GetSubscribersOf<CBase>(kDev, kGain, subscribers);
    EXPECT_TRUE(subscribers.empty());
    Publish<int>(kVolt, {1234});
    EXPECT_EQ(Find<CLabelObj<voltage>>(*s, "v")->text(), "12.34");
}

TEST_F(Screens, ZoomScalesFontsFromTheirSizeAndRectanglesFromTheirRecord)
{
    auto s = For(kDev);
    auto* v = Find<CLabelObj<voltage>>(*s, "v");
    v->fontSize = 13;
    v->SetZoom(1.5f);
    EXPECT_EQ(v->font().pixelSize(), 19);
    v->SetZoom(1.5f);
    EXPECT_EQ(v->font().pixelSize(), 19) << "the factor held changes nothing";
    v->SetZoom(2.0f);
    EXPECT_EQ(v->font().pixelSize(), 26) << "absolute, never compounded";

    std::vector<QRect> before;
    for (auto& [key, o] : s->objects)
        before.push_back(dynamic_cast<QWidget*>(o.get())->geometry());
    s->Zoom(1.5f, 1.5f);
    auto* grp = Find<QWidget>(*s, "grp");
    EXPECT_EQ(grp->geometry().left(), 10) << "7 x 1.5";
    EXPECT_EQ(Find<CButtonOptionObj<int>>(*s, "o")->zoom, 1.5f);
    s->Zoom(1.0f / 1.5f, 1.0f);
    for (size_t i = 0; i < s->objects.size(); ++i)
        EXPECT_EQ(dynamic_cast<QWidget*>(s->objects[i].second.get())->geometry(), before[i]) << i;
}

TEST_F(Screens, SetLabelAnswersPerClass)
{
    auto s = For(kDev);
    auto* l = Find<CLabelObj<gain>>(*s, "g");
    auto* o = Find<CButtonOptionObj<int>>(*s, "o");
    EXPECT_EQ(l->SetLabel("Level"), 0);
    EXPECT_EQ(l->text(), "Level");
    EXPECT_EQ(o->SetLabel("Level"), 0);
    EXPECT_TRUE(o->Caption().text().isEmpty());
}

TEST_F(Screens, OneTemplateOnTwoDevicesSideBySide)
{
    QWidget window;
    window.resize(1000, 360);
    auto a = For(kDev);
    auto b = For(kDev2);
    a->setParent(&window);
    b->setParent(&window);
    a->setGeometry(0, 0, 400, 220);
    b->setGeometry(420, 0, 580, 340);
    b->Zoom(1.5f, 1.5f);
    Publish<int>(kGain, {-35}, kDev);
    Publish<int>(kGain, {60}, kDev2);
    Publish<int>(kVolt, {2301}, kDev2);
    Publish<int>(kInt, {1}, kDev2);
    EXPECT_EQ(Find<CLabelObj<gain>>(*a, "g")->text(), "-3.5");
    EXPECT_EQ(Find<CLabelObj<gain>>(*b, "g")->text(), "6.0");
    EXPECT_TRUE(Find<CButtonOptionObj<int>>(*b, "o")->isChecked());
    EXPECT_FALSE(Find<CButtonOptionObj<int>>(*a, "o")->isChecked());
    if (const char* dir = std::getenv("VELTANO_SHOT_DIR")) {
        window.show();
        ReadyForShot(&window);
        window.grab().save(QString::fromUtf8(dir) + "/template-two-devices.png");
    }
    a->setParent(nullptr);
    b->setParent(nullptr);
}
