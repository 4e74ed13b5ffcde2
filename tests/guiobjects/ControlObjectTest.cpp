#include "ControlFixture.h"

#include "guiobjects/CDelay2Obj.h"
#include "guiobjects/CEditObj.h"
#include "guiobjects/ObjectTypeMap.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <typeinfo>

using spec_dataobj::gain;
using spec_dataobj::quali;
using spec_dataobj::temp;
using spec_dataobj::voltage;

namespace {

template <class T> void ExpectCreated(int id, const std::type_info& type)
{
    std::unique_ptr<CBase> o(CreateObject<T>(id));
    ASSERT_NE(o, nullptr) << id;
    EXPECT_EQ(typeid(*o), type) << id;
    EXPECT_TRUE(o->GetSubscriptions().empty()) << "created unbound";
    EXPECT_FALSE(o->IsAttached());
}

} // namespace

TEST(ControlObjectTable, AnswersEveryIdWithItsClassForEachValueTypeAndNullElsewhere)
{
    for (int id = -1; id <= 46; ++id) {
        std::unique_ptr<CBase> o(CreateObject<int>(id));
        const bool landed = id == OT_LABEL || id == OT_BUTTONOPTION || id == OT_IIRDIAGRAM || id == OT_FIRDIAGRAM ||
                            id == OT_XOVDIAGRAM || id == OT_LIMEXPDIAGRAM || id == OT_FIRVIEWER || id == OT_BUTTON ||
                            id == OT_MUX2TO2 || id == OT_ARRAYCTRL || id == OT_GROUP || id == OT_GROUPSCROLLER ||
                            id == OT_SPLIT || id == OT_DROPLIST || id == OT_PRESET || id == OT_SLIDER ||
                            id == OT_SLIDER2 || id == OT_ANALOGMETER || id == OT_METER || id == OT_BARGRAPH ||
                            id == OT_DEVICEMETER || id == OT_EDITTEXT || id == OT_EDITHEX || id == OT_MONOBITMAP ||
                            id == OT_IMAGE || id == OT_BEAMV2 || id == OT_BEAMV2_OLD || id == OT_NSTATEBUTTON ||
                            id == OT_TRANSBUTTON || id == OT_TAB || id == OT_STATIC || id == OT_TEXT ||
                            id == OT_VALUETABLE || id == OT_TIMEDIAGRAM || id == OT_UIPMETER || id == OT_STATICMETER ||
                            id == OT_EDIT || id == OT_DELAY || id == OT_DELAY2;
        EXPECT_EQ(o != nullptr, landed) << id;
        EXPECT_EQ(HasControlClass(id), landed) << id;
    }
    ExpectCreated<char>(OT_LABEL, typeid(CLabelObj<char>));
    ExpectCreated<gain>(OT_EDIT, typeid(CEditObj<gain>));
    ExpectCreated<char>(OT_DELAY, typeid(CDelayObj<char>));
    ExpectCreated<float>(OT_DELAY2, typeid(CDelay2Obj));
    ExpectCreated<int>(OT_LABEL, typeid(CLabelObj<int>));
    ExpectCreated<float>(OT_LABEL, typeid(CLabelObj<float>));
    ExpectCreated<gain>(OT_LABEL, typeid(CLabelObj<gain>));
    ExpectCreated<quali>(OT_LABEL, typeid(CLabelObj<quali>));
    ExpectCreated<temp>(OT_LABEL, typeid(CLabelObj<temp>));
    ExpectCreated<voltage>(OT_LABEL, typeid(CLabelObj<voltage>));
    ExpectCreated<char>(OT_BUTTONOPTION, typeid(CButtonOptionObj<char>));
    ExpectCreated<float>(OT_BUTTONOPTION, typeid(CButtonOptionObj<float>));
    ExpectCreated<voltage>(OT_BUTTONOPTION, typeid(CButtonOptionObj<voltage>));
    EXPECT_EQ(GetObjectTypeId("SLIDER"), 5);
    EXPECT_EQ(GetObjectTypeId("LABEL"), OT_LABEL);
    EXPECT_EQ(GetObjectTypeId("BUTTONOPTION"), OT_BUTTONOPTION);
}

TEST(ControlObjectTable, RegistersOneCreatorPerValueClassWithTheReadersRegistry)
{
    ObjectCreatorRegistry r;
    RegisterControlObjects(r);
    const std::type_info* labels[VALUE_CLASS_COUNT] = {
        &typeid(CLabelObj<int>),     &typeid(CLabelObj<gain>),  &typeid(CLabelObj<quali>), &typeid(CLabelObj<temp>),
        &typeid(CLabelObj<voltage>), &typeid(CLabelObj<float>), &typeid(CLabelObj<char>)};
    for (int vc = 0; vc < VALUE_CLASS_COUNT; ++vc) {
        std::unique_ptr<CBase> o(r.Create(OT_LABEL, static_cast<ValueClass>(vc)));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(typeid(*o), *labels[vc]) << vc;
        EXPECT_TRUE(r.Has(OT_EDIT, static_cast<ValueClass>(vc)));
    }
    EXPECT_EQ(std::unique_ptr<CBase>(r.Create(OT_BUTTONOPTION, VC_QUALI))->GetTypeName(), "BUTTONOPTION");
}

// --- label -------------------------------------------------------------------

using LabelTest = ControlFixture;

TEST_F(LabelTest, ShowsItsNameAfterInitThenEveryValueInItsTypesForm)
{
    CLabelObj<voltage> l;
    Bind(l, Record(OT_LABEL, kVolt, "Supply"));
    EXPECT_EQ(l.text(), "Supply") << "the name replaces the value Init pulled";
    Publish<int>(kVolt, {1234});
    EXPECT_EQ(l.text(), "12.34");
    l.Refresh();
    EXPECT_EQ(l.text(), "12.34");

    struct Case {
        uint32_t key;
        std::function<CBase*()> make;
        std::function<void()> publish;
        const char* shown;
    } cases[] = {
        {kGain, [] { return new CLabelObj<gain>; }, [&] { Publish<int>(kGain, {-5}); }, "-0.5"},
        {kTemp, [] { return new CLabelObj<temp>; }, [&] { Publish<int>(kTemp, {215}); }, "21.5"},
        {kQuali, [] { return new CLabelObj<quali>; }, [&] { Publish<int>(kQuali, {1}); }, "0.001"},
        {kTriple, [] { return new CLabelObj<int>; },
         [&] {
             Publish<int>(kTriple, {1, 2, 3});
         },
         "123"},
        {kFloat, [] { return new CLabelObj<float>; }, [&] { Publish<float>(kFloat, {2.5f}); }, "2.5"},
        {kChar, [] { return new CLabelObj<char>; },
         [&] {
             Publish<char>(kChar, {'A', 'B', '\0', 'C'});
         },
         "AB"},
        {kChar, [] { return new CLabelObj<char>; },
         [&] {
             Publish<char>(kChar, {'<', 'b', '>', '\0'});
         },
         "<b>"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CBase> o(c.make());
        o->SetDispatcher(&d);
        o->Init(kDev, Record(OT_LABEL, c.key, "n"));
        o->RegisterAll();
        auto* label = dynamic_cast<QLabel*>(o.get());
        o->Refresh();
        c.publish();
        EXPECT_EQ(label->text().toStdString(), c.shown);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    EXPECT_TRUE(handler.entries.empty()) << "received values never return as writes";
}

TEST_F(LabelTest, TakesNoFocusSoAClickLeavesItWhereItWas)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* l = new CLabelObj<int>;
    l->setParent(&window);
    l->move(0, 40);
    l->resize(80, 20);
    Bind(*l, Record(OT_LABEL, kInt, "n"));
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QTest::mouseClick(l, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(l->focusPolicy(), Qt::NoFocus);
}

TEST_F(LabelTest, KeepsNoRangeNorReadOnlyAndAnswersZero)
{
    CLabelObj<int> l;
    CInit r = Record(OT_LABEL, kInt, "");
    r.params.Add("SetMax", "50");
    r.params.Add("SetMin", "10");
    r.params.Add("AddVal", "1/a/");
    Bind(l, r);
    EXPECT_EQ(l.text(), "") << "no name: empty until a value comes";
    EXPECT_EQ(l.GetValue(), 0);
    EXPECT_EQ(l.GetMax(), 0);
    EXPECT_EQ(l.GetMin(), 0);
    EXPECT_EQ(l.SetLabel("x"), 0);
    EXPECT_EQ(l.GetTypeName(), "LABEL");
}

TEST_F(LabelTest, RefreshSkipsAMissingListKeyOrElementTypeAndShowsTheStoredValue)
{
    CLabelObj<int> other;
    Bind(other, Record(OT_LABEL, kFloat, "float key"), kDev);
    other.Refresh();
    EXPECT_EQ(other.text(), "float key") << "an int label never reads a float object";
    CLabelObj<int> missing;
    Bind(missing, Record(OT_LABEL, ObjectKey::Make(99, 9), "none"), kDev);
    missing.Refresh();
    EXPECT_EQ(missing.text(), "none");
    EXPECT_TRUE(Logged("'none' (id 99, sid 9)", "no such data object"));
    CLabelObj<int> caption;
    Bind(caption, Record(OT_LABEL, ObjectKey::Make(0, 0), "caption"), kDev);
    EXPECT_EQ(caption.text(), "caption");
    EXPECT_FALSE(Logged("'caption' (id 0, sid 0)", "no such data object")) << "a caption binds nothing on purpose";
    CLabelObj<int> noList;
    Bind(noList, Record(OT_LABEL, kInt, "no list"), 555);
    EXPECT_TRUE(noList.Refresh());
    EXPECT_EQ(noList.text(), "no list");
    CLabelObj<int> triple;
    Bind(triple, Record(OT_LABEL, kTriple, "t"));
    triple.Refresh();
    EXPECT_EQ(triple.text(), "123");
}

TEST_F(LabelTest, AnErrorFlagMarksTheLabelAndTheNextValueClearsIt)
{
    CLabelObj<int> l;
    Bind(l, Record(OT_LABEL, kInt, "n"));
    Publish<int>(kInt, {5}, kDev, DF_ERROR);
    EXPECT_FALSE(l.GetInfoLabel().testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(!l.GetInfoLabel().text().isEmpty() || !l.GetInfoLabel().pixmap().isNull());
    Publish<int>(kInt, {6});
    EXPECT_TRUE(l.GetInfoLabel().testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(l.text(), "6");
}

TEST_F(LabelTest, FollowsTheValueASecondObjectWritesButNeverHearsItsOwn)
{
    // Two labels of one parameter, as on two screens of one device.
    CLabelObj<gain> a, b;
    Bind(a, Record(OT_LABEL, kGain, "a"));
    Bind(b, Record(OT_LABEL, kGain, "b"));
    a.SetValue(gain{15});
    EXPECT_EQ(a.text(), "1.5");
    EXPECT_EQ(b.text(), "1.5") << "the other object follows";
    ASSERT_EQ(handler.entries.size(), 1u);
    EXPECT_EQ(handler.entries[0].key, kGain);
    EXPECT_EQ(handler.entries[0].values, std::vector<double>{15});
    std::vector<int> stored;
    d.GetValues<int>(kDev, kGain, stored);
    EXPECT_EQ(stored, std::vector<int>{15});
}

// --- option ------------------------------------------------------------------

using OptionTest = ControlFixture;

TEST_F(OptionTest, ShowsOnForItsOnValueOnlyAndClicksWriteOnAndOff)
{
    CButtonOptionObj<int> o;
    o.resize(60, 20);
    Bind(o, Record(OT_BUTTONOPTION, kInt, "Mute"));
    EXPECT_TRUE(o.Caption().text().isEmpty()) << "the element's name is never shown";
    for (auto [v, on] : {std::pair{1, true}, {0, false}, {2, false}, {1, true}}) {
        Publish<int>(kInt, {v});
        EXPECT_EQ(o.isChecked(), on) << v;
    }
    EXPECT_TRUE(handler.entries.empty()) << "values shown are never written back";
    QTest::mouseClick(&o, Qt::LeftButton);
    QTest::mouseClick(&o, Qt::LeftButton);
    ASSERT_EQ(handler.entries.size(), 2u);
    EXPECT_EQ(handler.entries[0].values, std::vector<double>{0});
    EXPECT_EQ(handler.entries[1].values, std::vector<double>{1});
    EXPECT_TRUE(o.isChecked());
}

TEST_F(OptionTest, ATaggedOptionWritesOneUnitInItsStoredForm)
{
    CButtonOptionObj<gain> o;
    o.resize(60, 20);
    Bind(o, Record(OT_BUTTONOPTION, kGain, "g"));
    QTest::mouseClick(&o, Qt::LeftButton);
    QTest::mouseClick(&o, Qt::LeftButton);
    ASSERT_EQ(handler.entries.size(), 2u);
    EXPECT_EQ(handler.entries[0].values, std::vector<double>{10});
    EXPECT_EQ(handler.entries[1].values, std::vector<double>{0});
    EXPECT_EQ(o.GetMax().value, 1000) << "the range came with the refresh, maximum after minimum";
    EXPECT_EQ(o.GetMin().value, -1000);
}

TEST_F(OptionTest, OnAndOffValuesFromTheDescription)
{
    CButtonOptionObj<int> o;
    o.resize(60, 20);
    CInit r = Record(OT_BUTTONOPTION, kInt, "m");
    r.params.Add("SetValue", "5");
    r.params.Add("SetValue2", "3");
    r.params.Add("SetLabel", "Mute");
    Bind(o, r);
    EXPECT_EQ(o.Caption().text(), "Mute");
    for (int v : {3, 4}) {
        Publish<int>(kInt, {v});
        EXPECT_FALSE(o.isChecked()) << v;
    }
    QTest::mouseClick(&o, Qt::LeftButton);
    QTest::mouseClick(&o, Qt::LeftButton);
    ASSERT_EQ(handler.entries.size(), 2u);
    EXPECT_EQ(handler.entries[0].values, std::vector<double>{5});
    EXPECT_EQ(handler.entries[1].values, std::vector<double>{3});
}

TEST_F(OptionTest, ABitOptionSwitchesOneBitOfTheHeldValue)
{
    CButtonOptionObj<int> o;
    o.resize(60, 20);
    CInit r = Record(OT_BUTTONOPTION, kInt, "b");
    r.params.Add("bit_elem", "2");
    Bind(o, r);
    Publish<int>(kInt, {1});
    EXPECT_FALSE(o.isChecked());
    QTest::mouseClick(&o, Qt::LeftButton);
    QTest::mouseClick(&o, Qt::LeftButton);
    ASSERT_EQ(handler.entries.size(), 2u);
    EXPECT_EQ(handler.entries[0].values, std::vector<double>{5});
    EXPECT_EQ(handler.entries[1].values, std::vector<double>{1});
    Publish<int>(kInt, {4});
    EXPECT_TRUE(o.isChecked());
    Publish<int>(kInt, {3});
    EXPECT_FALSE(o.isChecked());

    CButtonOptionObj<char> c;
    CInit rc = Record(OT_BUTTONOPTION, kChar, "c");
    rc.params.Add("bit_elem", "0");
    Bind(c, rc);
    Publish<char>(kChar, {'A', 'x', 'y', 'z'});
    EXPECT_TRUE(c.isChecked()) << "A is 0x41";
    Publish<char>(kChar, {'B', 'x', 'y', 'z'});
    EXPECT_FALSE(c.isChecked());
}

TEST_F(OptionTest, ABitOutsideTheTypesWidthMeansNoBitWithALogLine)
{
    CButtonOptionObj<char> o;
    CInit r = Record(OT_BUTTONOPTION, kChar, "wide");
    r.params.Add("bit_elem", "8");
    Bind(o, r);
    EXPECT_EQ(o.bit_elem, -1);
    EXPECT_TRUE(Logged("'wide' (id 9, sid 7)", "\"bit_elem\""));
    CButtonOptionObj<int> i;
    CInit ri = Record(OT_BUTTONOPTION, kInt, "forty");
    ri.params.Add("bit_elem", "40");
    Bind(i, ri);
    EXPECT_EQ(i.bit_elem, -1);
    Publish<int>(kInt, {1});
    EXPECT_TRUE(i.isChecked()) << "compares the whole value";
}

TEST_F(OptionTest, AFloatOptionIsOffForNaN)
{
    CButtonOptionObj<float> o;
    Bind(o, Record(OT_BUTTONOPTION, kFloat, "f"));
    Publish<float>(kFloat, {1.0f});
    EXPECT_TRUE(o.isChecked());
    Publish<float>(kFloat, {std::numeric_limits<float>::quiet_NaN()});
    EXPECT_FALSE(o.isChecked());
}

TEST_F(OptionTest, OnlyAGestureWritesNeitherDispatchRefreshNorProgrammaticState)
{
    CButtonOptionObj<int> o;
    o.resize(60, 20);
    Bind(o, Record(OT_BUTTONOPTION, kInt, "g"));
    QSignalSpy toggled(&o, &QAbstractButton::toggled);
    Publish<int>(kInt, {1});
    o.Refresh();
    o.Set(false);
    o.setChecked(true);
    EXPECT_TRUE(handler.entries.empty());
    QTest::mouseClick(&o, Qt::LeftButton);
    EXPECT_EQ(handler.entries.size(), 1u);
}

TEST_F(OptionTest, ElemOutsideTheElementsShowsAndWritesNothing)
{
    CButtonOptionObj<int> o;
    o.resize(60, 20);
    CInit r = Record(OT_BUTTONOPTION, kTriple, "e");
    r.params.Add("elem", "99");
    Bind(o, r);
    EXPECT_TRUE(Logged("'e' (id 3, sid 31)", "\"elem\""));
    Publish<int>(kTriple, {1, 1, 1});
    EXPECT_FALSE(o.isChecked());
    QTest::mouseClick(&o, Qt::LeftButton);
    EXPECT_TRUE(handler.entries.empty());

    CButtonOptionObj<int> two;
    CInit r2 = Record(OT_BUTTONOPTION, kTriple, "two");
    r2.params.Add("elem", "2");
    Bind(two, r2);
    Publish<int>(kTriple, {0, 0, 1});
    EXPECT_TRUE(two.isChecked());
    two.resize(60, 20);
    QTest::mouseClick(&two, Qt::LeftButton);
    ASSERT_EQ(handler.entries.size(), 1u);
    EXPECT_EQ(handler.entries[0].values, (std::vector<double>{0, 0, 0})) << "element 2 written";
}

TEST_F(OptionTest, ReadonlyBlocksEveryWrite)
{
    CButtonOptionObj<int> o;
    o.resize(60, 20);
    CInit r = Record(OT_BUTTONOPTION, kInt, "ro");
    r.params.Add("Readonly", "");
    Bind(o, r);
    EXPECT_TRUE(o.IsReadOnly());
    QTest::mouseClick(&o, Qt::LeftButton);
    o.OnToggle(true);
    o.SetValue(1);
    EXPECT_TRUE(handler.entries.empty());
    EXPECT_FALSE(o.isChecked()) << "shows the stored value again";
}

TEST_F(OptionTest, AWriteToAnObjectTheModelHoldsAsNotWriteableSendsNothingAndShowsTheStoredValue)
{
    CButtonOptionObj<int> o;
    o.resize(60, 20);
    CInit r = Record(OT_BUTTONOPTION, kReadOnly, "fixed");
    r.params.Add("SetValue", "4");
    Bind(o, r);
    EXPECT_TRUE(o.isChecked());
    QTest::mouseClick(&o, Qt::LeftButton);
    EXPECT_TRUE(handler.entries.empty());
    EXPECT_TRUE(o.isChecked()) << "the stored 4 again";
    EXPECT_EQ(o.GetValue(), 4);
    EXPECT_TRUE(Logged("'fixed' (id 3, sid 30)", "not writeable"));
}

TEST_F(OptionTest, ImagesComeOnlyFromInsideTheInstallation)
{
    CButtonOptionObj<int> o;
    CInit r = Record(OT_BUTTONOPTION, kInt, "img");
    r.params.Add("Imagepath", "../../etc/passwd");
    r.params.Add("Imagepath2", "/etc/hostname");
    Bind(o, r);
    EXPECT_FALSE(o.HasImage());
    EXPECT_TRUE(Logged("'img' (id 3, sid 17)", "\"Imagepath\""));
    EXPECT_TRUE(Logged("'img' (id 3, sid 17)", "\"Imagepath2\""));
}

TEST_F(OptionTest, CloneGivesTheSameClassValueTypeAndFollowsTheSourcesDevice)
{
    CButtonOptionObj<quali> o;
    CInit r = Record(OT_BUTTONOPTION, kQuali, "q");
    r.params.Add("SetValue", "0.5");
    Bind(o, r, kDev2);
    std::unique_ptr<CButtonOptionObj<quali>> c(o.Clone());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(typeid(*c), typeid(CButtonOptionObj<quali>));
    EXPECT_EQ(c->onValue.value, 500);
    ASSERT_EQ(c->GetSubscriptions().size(), 1u);
    EXPECT_EQ(c->GetSubscriptions()[0].devId, kDev2);
    Publish<int>(kQuali, {500}, kDev2);
    EXPECT_TRUE(c->isChecked());
    CLabelObj<char> l;
    Bind(l, Record(OT_LABEL, kChar, "c"));
    std::unique_ptr<CBase> lc(static_cast<CBase&>(l).Clone());
    EXPECT_EQ(typeid(*lc), typeid(CLabelObj<char>));
}

// --- descriptions ------------------------------------------------------------

#include "StubObjects.h"
#include "guiobjects/DeviceControlMap.h"

namespace {

struct BadDescription : ControlFixture {
    ObjectCreatorRegistry creators;
    DeviceControlMap map;
    CFactory screen;

    BadDescription()
    {
        RegisterStubs(creators);
        RegisterControlObjects(creators);
        map.dispatcher = &d;
        map.SetCreators(&creators);
    }
    int Read(const std::string& body)
    {
        const int r = map.ParseXML("<root><guilist><desc>bad</desc><head><deviceinfo><type>" + std::to_string(kType) +
                                       "</type><name>n</name><guityp>DEVGUI</guityp></deviceinfo></head><body>" + body +
                                       "</body></guilist></root>",
                                   GUI_PARSE_TEMPLATE, 0, "");
        if (map.GetCount() > 0) {
            screen.CopyFrom(*map.GetScreen(0));
            screen.RetargetDevice(kDev);
        }
        return r;
    }
    template <class O> O* Find(const std::string& name)
    {
        for (auto& [key, o] : screen.objects)
            if (o->init.name == name)
                return dynamic_cast<O*>(o.get());
        return nullptr;
    }
};

} // namespace

TEST_F(BadDescription, IsBuiltAsFarAsPossibleWithOneLineNamingElementAndParameter)
{
    const std::string body =
        "<control type=\"GROUP\" id=\"3\" sid=\"17\" name=\"grp\"><left a=\"0\" size=\"300\"/><top a=\"0\" "
        "size=\"200\"/>"
        "<control type=\"NOSUCH\" id=\"3\" sid=\"17\" name=\"unknown\"/>"
        "<control type=\"LABEL\" id=\"99\" sid=\"9\" name=\"missing\"/>"
        "<control type=\"LABEL\" id=\"3\" sid=\"18\" name=\"numberless\"><param><SetMax>lots</SetMax><elem>x</elem>"
        "</param></control>"
        "<control type=\"BUTTONOPTION\" id=\"3\" sid=\"17\" name=\"far\"><param><elem>99</elem></param></control>"
        "<control type=\"BUTTONOPTION\" id=\"3\" sid=\"17\" name=\"wide\"><param><bit_elem>40</bit_elem></param>"
        "</control>"
        "<control type=\"BUTTONOPTION\" id=\"3\" sid=\"17\" name=\"img\"><param><Imagepath>../../x.png</Imagepath>"
        "</param></control></control>";
    EXPECT_EQ(Read(body), 0);
    EXPECT_EQ(screen.objects.size(), 6u) << "everything but the unknown keyword";
    struct Case {
        const char* element;
        const char* param;
    } cases[] = {
        {"'unknown' (id 3, sid 17) type 'NOSUCH'", "left out"},
        {"'missing' (id 99, sid 9)", "no such data object"},
        {"'numberless' (id 3, sid 18)", "\"SetMax\""},
        {"'numberless' (id 3, sid 18)", "\"elem\""},
        {"'far' (id 3, sid 17)", "\"elem\""},
        {"'wide' (id 3, sid 17)", "\"bit_elem\""},
        {"'img' (id 3, sid 17)", "\"Imagepath\""},
    };
    for (const auto& c : cases) {
        int n = 0;
        for (const auto& l : log)
            n += l.find(c.element) != std::string::npos && l.find(c.param) != std::string::npos;
        EXPECT_EQ(n, 1) << c.element << " " << c.param;
    }
    // What was built works: the option far from its element shows nothing, the others follow values.
    auto* wide = Find<CButtonOptionObj<int>>("wide");
    ASSERT_NE(wide, nullptr);
    Publish<int>(kInt, {1});
    EXPECT_TRUE(wide->isChecked());
    EXPECT_FALSE(Find<CButtonOptionObj<int>>("far")->isChecked());
    auto* numberless = Find<CLabelObj<spec_dataobj::gain>>("numberless");
    ASSERT_NE(numberless, nullptr);
    Publish<int>(kGain, {25});
    EXPECT_EQ(numberless->text(), "2.5");
    EXPECT_EQ(numberless->elem, 0);
}

namespace {

// An option that records the range calls and every change it receives.
struct CountingOption : CButtonOptionObj<spec_dataobj::gain> {
    std::vector<std::string> calls;
    int received = 0;
    void SetMin(spec_dataobj::gain v) override
    {
        calls.push_back("min " + std::to_string(v.value));
        CButtonOptionObj::SetMin(v);
    }
    void SetMax(spec_dataobj::gain v) override
    {
        calls.push_back("max " + std::to_string(v.value));
        CButtonOptionObj::SetMax(v);
    }
    void OnDispatch(uint32_t dev, ObjectT<int>& o, uint32_t flags) override
    {
        ++received;
        CButtonOptionObj::OnDispatch(dev, o, flags);
    }
};

} // namespace

TEST_F(OptionTest, TheRangeFlagSetsMinimumThenMaximumAndOnlyThatFlagTouchesTheRange)
{
    CountingOption o;
    Bind(o, Record(OT_BUTTONOPTION, kGain, "r"));
    o.calls.clear();
    Publish<int>(kGain, {5});
    EXPECT_TRUE(o.calls.empty());
    Publish<int>(kGain, {5}, kDev, DF_REFRESH);
    EXPECT_EQ(o.calls, (std::vector<std::string>{"min -1000", "max 1000"}));
}

TEST_F(OptionTest, TheSenderIsNeverToldOfItsOwnWriteWhileItsPeersAre)
{
    CountingOption a, b;
    a.resize(60, 20);
    Bind(a, Record(OT_BUTTONOPTION, kGain, "a"));
    Bind(b, Record(OT_BUTTONOPTION, kGain, "b"));
    const int aBefore = a.received, bBefore = b.received;
    QTest::mouseClick(&a, Qt::LeftButton);
    EXPECT_EQ(a.received, aBefore);
    EXPECT_EQ(b.received, bBefore + 1);
    EXPECT_TRUE(b.isChecked());
    ASSERT_EQ(handler.entries.size(), 1u);
    EXPECT_EQ(handler.entries[0].values, std::vector<double>{10});
}
