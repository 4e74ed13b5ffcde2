// The edit, delay and fixed-unit delay objects on a dispatcher with a
// recorder in the handler's place.

#include "guiobjects/CEditObj.h"
#include "ControlFixture.h"
#include "ImageSetFixture.h"
#include "TestEvents.h"
#include "controls/engine/DelayUnits.h"
#include "guiobjects/CDelay2Obj.h"
#include "guiobjects/CDelayObj.h"
#include "guiobjects/CFactory.h"
#include "guiobjects/LogPos.h"
#include "guiobjects/ObjectTypeMap.h"
#include "model/InternalObjects.h"
#include "model/LengthUnit.h"
#include "model/ValueRegistry.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

struct EditFixture : ControlFixture {
    static constexpr uint32_t kDelay = ObjectKey::Make(24, 14), kRate = ObjectKey::Make(10, 10),
                              kLength = ObjectKey::Make(15, 12), kIp = ObjectKey::Make(3, 40),
                              kCharDelay = ObjectKey::Make(24, 15), kGainDelay = ObjectKey::Make(24, 16),
                              kSignal = ObjectKey::Make(InternalObject::CLASS, 3);
    // 192.168.1.10 as the device's signed word.
    static constexpr int kAddress = static_cast<int>(0xC0A8010Au);

    QWidget window;
    QWidget* other = new QWidget(&window);

    EditFixture()
    {
        for (uint32_t dev : {kDev, kDev2}) {
            ObjectList* l = d.GetObjectList(dev);
            auto g = d.Lock();
            auto addInt = [&](uint32_t key, std::vector<int> v, int lo, int hi, uint16_t dtype = DT_PLAIN) {
                auto o = std::make_unique<ObjectT<int>>(ObjectKey::Id(key), ObjectKey::Sid(key));
                o->data = std::move(v);
                o->SetMin(lo);
                o->SetMax(hi);
                o->SetDtype(dtype);
                o->flags = OF_READABLE | OF_WRITEABLE;
                l->AddObject(key, std::move(o));
            };
            addInt(kDelay, {96}, 0, 96000);
            addInt(kRate, {96000}, 0, 200000);
            addInt(kLength, {25}, 0, 1000);
            addInt(kIp, {kAddress}, INT_MIN, INT_MAX);
            addInt(kGainDelay, {960}, 0, 960000, DT_GAIN);
            addInt(kSignal, {5}, 0, 100);
            auto c = std::make_unique<ObjectT<char>>(24, 15);
            c->data = {10};
            c->SetMin(0);
            c->SetMax(127);
            c->flags = OF_READABLE | OF_WRITEABLE;
            l->AddObject(kCharDelay, std::move(c));
        }
        window.setFocusPolicy(Qt::StrongFocus);
        other->setFocusPolicy(Qt::StrongFocus);
        window.resize(400, 200);
        other->setGeometry(0, 190, 10, 10);
    }

    // A record of the type for the key, h pixels high, with parameters.
    static CInit Params(int type, uint32_t key, std::vector<std::pair<std::string, std::string>> params, int h = 24)
    {
        CInit r(type, PackPos(ALIGN_LEFT, 10, 200), PackPos(ALIGN_TOP, 10, h), "field", ObjectKey::Id(key),
                ObjectKey::Sid(key));
        for (auto& [k, v] : params)
            r.params.Add(k, v);
        return r;
    }

    template <class O> O& Shown(O& o, const CInit& r, uint32_t dev = kDev)
    {
        Bind(o, r, dev);
        o.setParent(&window);
        o.setGeometry(10, 10, 200, UnpackPos(r.y).b);
        o.show();
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(WaitActive(&window));
        return o;
    }
    void Leave() { other->setFocus(); }
    void Type(QLineEdit& o, const QString& text)
    {
        o.setFocus();
        o.selectAll();
        QTest::keyClick(&o, Qt::Key_Delete);
        QTest::keyClicks(&o, text);
    }
    // The values written to the key, in order.
    std::vector<double> WritesTo(uint32_t key, uint32_t dev = kDev) const
    {
        std::vector<double> out;
        for (const WriteEntry& e : handler.entries)
            if (e.key == key && e.dev == dev && !e.values.empty())
                out.push_back(e.values.front());
        return out;
    }
    // Changes the stored elements without telling anyone, as a device list read at connection.
    template <class E> void Store(uint32_t key, std::vector<E> v, uint32_t dev = kDev)
    {
        ObjectList* l = d.GetObjectList(dev);
        auto g = d.Lock();
        auto* o = dynamic_cast<ObjectT<E>*>(l->Find(key));
        ASSERT_NE(o, nullptr);
        o->data = std::move(v);
    }
    template <class E> E Stored(uint32_t key, uint32_t dev = kDev)
    {
        std::vector<E> v;
        EXPECT_TRUE(d.GetValues<E>(dev, key, v));
        return v.empty() ? E{} : v.front();
    }
};

struct CEditObjTest : EditFixture {};
struct CDelayObjTest : EditFixture {};
struct CDelay2ObjTest : EditFixture {};

} // namespace

TEST_F(CEditObjTest, TheUnitTextChoosesHowTheNumberShows)
{
    const struct {
        const char* unit; // null: no "Unit"
        uint32_t key;
        int raw;
        const char* shown;
        int lengthMode;
    } cases[] = {
        {nullptr, kInt, 5, "5", 0},
        {"delay", kInt, 5, "5", 0},
        {"Delay", kInt, 5, "5", 0},
        {"Hz", kInt, 5, "5.00 Hz", 0},
        {"", kInt, 5, "5.00 ", 0},
        {"m", kInt, 5, "5.00 m", 1},
        {"ft", kInt, 5, "5.00 ft", 1},
        {"M", kInt, 5, "5.00 M", 0},
        {"hex", kInt, 255, "FF", 0},
        {"HEX", kInt, 255, "FF", 0},
        {"ip", kIp, kAddress, "192.168.1.10", 0},
        {"dB", kGain, -123, "-12.3 dB", 0},
        {"DB", kGain, -123, "-12.3 DB", 0},
        {"db", kGain, 15, "1.5 db", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit ? c.unit : "(none)");
        if (c.key == kGain || c.key == kInt)
            Store<int>(c.key, {c.raw});
        std::vector<std::pair<std::string, std::string>> p;
        if (c.unit)
            p.emplace_back("Unit", c.unit);
        if (c.key == kGain) {
            CEditObj<spec_dataobj::gain> o;
            Bind(o, Params(OT_EDIT, c.key, p));
            EXPECT_EQ(o.text().toStdString(), c.shown);
            EXPECT_EQ(o.GetLengthMode(), c.lengthMode);
        } else {
            CEditObj<int> o;
            Bind(o, Params(OT_EDIT, c.key, p));
            EXPECT_EQ(o.text().toStdString(), c.shown);
            EXPECT_EQ(o.GetLengthMode(), c.lengthMode);
            EXPECT_EQ(o.GetSecondBeamMode(), c.lengthMode);
        }
    }
}

TEST_F(CEditObjTest, ALengthObjectShowsTheInstallationsLengthUnit)
{
    const int saved = GetLengthUnit();
    const struct {
        int setting;
        const char* unit;
        const char* shown;
    } cases[] = {
        {LU_METERS, "dB", "25.00 m"}, {LU_FEET, "m", "25.00 ft"}, {LU_FEET, "hex", "25.00 ft"}, {7, "m", "25.00 "}};
    for (const auto& c : cases) {
        GetLengthUnit() = c.setting;
        CEditObj<int> o;
        Bind(o, Params(OT_EDIT, kLength, {{"Unit", c.unit}}));
        EXPECT_EQ(o.text().toStdString(), c.shown) << c.setting << " " << c.unit;
        EXPECT_EQ(o.GetLengthUnit(), c.setting);
    }
    // Without "Unit" the number shows as it is.
    CEditObj<int> plain;
    Bind(plain, Params(OT_EDIT, kLength, {}));
    EXPECT_EQ(plain.text(), "25");
    GetLengthUnit() = saved;

    // A later setting is recorded only by a field that shows a length.
    CEditObj<int> length, number;
    Bind(length, Params(OT_EDIT, kInt, {{"Unit", "m"}}));
    Bind(number, Params(OT_EDIT, kInt, {{"Unit", "M"}}));
    length.SetSecondBeamIndex(1);
    number.SetSecondBeamIndex(1);
    EXPECT_EQ(length.GetLengthUnit(), 1);
    EXPECT_EQ(number.GetLengthUnit(), 0);
}

TEST_F(CEditObjTest, AGainTypedAndEnteredIsWrittenOnceInTenths)
{
    CEditObj<spec_dataobj::gain> o;
    Shown(o, Params(OT_EDIT, kGain, {{"Unit", "dB"}}));
    EXPECT_EQ(o.text(), "0.0 dB");
    handler.entries.clear();

    Type(o, "1.5");
    EXPECT_TRUE(WritesTo(kGain).empty()) << "typing alone sends nothing";
    QTest::keyClick(&o, Qt::Key_Return);
    EXPECT_FALSE(o.hasFocus()) << "Enter hands the focus to the parent";
    EXPECT_EQ(WritesTo(kGain), std::vector<double>{15});
    EXPECT_EQ(o.text(), "1.5 dB");
    Leave();
    EXPECT_EQ(WritesTo(kGain).size(), 1u);

    // Negative numbers truncate toward zero; a number beyond the limits is clamped.
    const struct {
        const char* typed;
        double sent;
    } cases[] = {{"-1.25", -12},
                 {"1.24", 12},
                 {"999", 1000},
                 {"-999 dB", -1000},
                 // read back at the precision shown: 1.3
                 {"1.29", 13}};
    for (const auto& c : cases) {
        handler.entries.clear();
        Type(o, c.typed);
        Leave();
        EXPECT_EQ(WritesTo(kGain), std::vector<double>{c.sent}) << c.typed;
    }
}

TEST_F(CEditObjTest, LeavingAFieldTheUserDidNotChangeWritesNothing)
{
    CEditObj<int> o;
    Shown(o, Params(OT_EDIT, kInt, {}));
    Publish<int>(kInt, {97});
    handler.entries.clear();
    for (int i = 0; i < 3; ++i) {
        o.setFocus();
        Leave();
    }
    EXPECT_TRUE(WritesTo(kInt).empty());
    EXPECT_EQ(Stored<int>(kInt), 97);
}

TEST_F(CEditObjTest, TextWithoutANumberRestoresTheValueAndSendsNothing)
{
    CEditObj<int> o;
    Shown(o, Params(OT_EDIT, kInt, {{"Unit", "Hz"}}));
    Publish<int>(kInt, {42});
    handler.entries.clear();
    for (const char* typed : {"", "-", "1.2.3", "e5", "1e999"}) {
        Type(o, typed);
        Leave();
        EXPECT_EQ(o.text(), "42.00 Hz") << typed;
        EXPECT_FALSE(o.HasError()) << typed;
    }
    EXPECT_TRUE(WritesTo(kInt).empty());
    EXPECT_EQ(Stored<int>(kInt), 42);
}

TEST_F(CEditObjTest, SpinButtonsShowOnlyWithAStepAndStepOnlyWhileEditable)
{
    CEditObj<int> bare;
    Bind(bare, Params(OT_EDIT, kInt, {}));
    EXPECT_FALSE(bare.IsSpinShown());

    CEditObj<int> o;
    Shown(o, Params(OT_EDIT, kInt, {{"SetIncDec", "5"}}));
    EXPECT_TRUE(o.IsSpinShown());
    EXPECT_TRUE(o.spin.inc->isVisible());
    handler.entries.clear();

    o.setFocus();
    QTest::keyClick(&o, Qt::Key_Up);
    QTest::mouseClick(o.spin.inc, Qt::LeftButton);
    QTest::keyClick(&o, Qt::Key_Down);
    QWheelEvent down(QPointF(20, 10), o.mapToGlobal(QPointF(20, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&o, &down);
    QWheelEvent up(QPointF(20, 10), o.mapToGlobal(QPointF(20, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&o, &up);
    EXPECT_EQ(WritesTo(kInt), (std::vector<double>{5, 10, 5, 0, 5}));

    o.SetReadOnly(true);
    handler.entries.clear();
    QTest::keyClick(&o, Qt::Key_Up);
    o.spin.Inc();
    QApplication::sendEvent(&o, &up);
    o.spin.Dec();
    EXPECT_TRUE(WritesTo(kInt).empty());
    EXPECT_EQ(o.text(), "5");
    EXPECT_EQ(o.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(o.spin.inc->isEnabled());
}

TEST_F(CEditObjTest, AnIpAddressStepsInItsLastPart)
{
    CEditObj<int> o;
    Shown(o, Params(OT_EDIT, kIp, {{"Unit", "ip"}, {"SetIncDec", "1"}}));
    EXPECT_EQ(o.text(), "192.168.1.10");
    handler.entries.clear();
    o.setFocus();
    QTest::keyClick(&o, Qt::Key_Up);
    EXPECT_EQ(o.text(), "192.168.1.11");
    EXPECT_EQ(WritesTo(kIp), std::vector<double>{static_cast<double>(kAddress + 1)});

    Type(o, "10.0.0.200");
    Leave();
    EXPECT_EQ(Stored<int>(kIp), 0x0A0000C8);
    Type(o, "255.255.255.255");
    Leave();
    EXPECT_EQ(Stored<int>(kIp), -1);
    EXPECT_EQ(o.text(), "255.255.255.255");
}

TEST_F(CEditObjTest, UpdateFlagsSwitchTheFieldAndAValueKeepsItsVisibility)
{
    CEditObj<int> o;
    Shown(o, Params(OT_EDIT, kInt, {}));
    const struct {
        uint32_t flags;
        bool enabled;
    } cases[] = {{0x2, false}, {0x8, true}, {0x2, false}, {0xA, true}, {0, true}};
    int v = 1;
    for (const auto& c : cases) {
        Publish<int>(kInt, {v}, kDev, c.flags);
        EXPECT_EQ(o.isEnabled(), c.enabled) << c.flags;
        EXPECT_EQ(o.text(), QString::number(v));
        ++v;
    }
    o.hide();
    Publish<int>(kInt, {77});
    EXPECT_EQ(o.text(), "77");
    EXPECT_TRUE(o.isHidden()) << "a hidden field stays hidden";
}

TEST_F(CEditObjTest, ABeamSelectorLocksOnlyTheFieldsThatFollowIt)
{
    ValueRegistry& reg = ValueRegistry::Get();
    CEditObj<int> before, follower, plain;
    Bind(before, Params(OT_EDIT, kInt, {{"SecondBeamControl", ""}}));
    const int selector = reg.NextControlNumber();
    Bind(follower, Params(OT_EDIT, kInt, {{"SecondBeamControl", "ignored text"}}));
    Bind(plain, Params(OT_EDIT, kInt, {}));
    EXPECT_EQ(follower.beamSelector, selector);
    EXPECT_EQ(before.beamSelector, selector - 1);

    follower.EnableForBeam(selector, false);
    plain.EnableForBeam(selector, false);
    before.EnableForBeam(selector, false);
    EXPECT_TRUE(follower.IsReadOnly());
    EXPECT_FALSE(plain.IsReadOnly());
    EXPECT_FALSE(before.IsReadOnly());
    follower.EnableForBeam(selector + 1, true);
    EXPECT_TRUE(follower.IsReadOnly()) << "another selector";
    follower.EnableForBeam(selector, true);
    EXPECT_FALSE(follower.IsReadOnly());
}

TEST_F(CEditObjTest, LooksComeFromImageSetsInsideTheInstallation)
{
    InstalledPictures pictures;
    pictures.files["edge_1.png"] = InstalledPictures::Framed(12, 12, 3, Qt::blue, Qt::white);
    pictures.files["spin_1.png"] = InstalledPictures::Framed(12, 12, 2, Qt::black, Qt::green);
    pictures.files["spin_3.png"] = InstalledPictures::Framed(12, 12, 2, Qt::black, Qt::red);
    CEditObj<int> o;
    Shown(o, Params(OT_EDIT, kInt,
                    {{"SetIncDec", "1"},
                     {"EdgeStylepath", "edge"},
                     {"SpinStylepath", "spin,2,2"},
                     {"Color", "255,0,0"},
                     {"Fontsize", "17"},
                     {"Fontmode", "Bold,,Italic"}}));
    EXPECT_FALSE(o.style.edge[0].isNull());
    EXPECT_TRUE(o.style.edge[1].isNull());
    ASSERT_TRUE(o.spinLooks);
    EXPECT_FALSE(o.spinInc[0].IsEmpty());
    EXPECT_TRUE(o.spinInc[1].IsEmpty());
    EXPECT_FALSE(o.spinDec[2].IsEmpty());
    EXPECT_EQ(o.spinInc[0].hot1, QPoint(2, 2));
    EXPECT_EQ(o.style.text, QColor(255, 0, 0));
    EXPECT_EQ(o.font().pixelSize(), 17);
    EXPECT_TRUE(o.font().bold());
    EXPECT_TRUE(o.font().italic());
    // The spin button paints its picture: green fill in the middle.
    const QImage shot = o.spin.inc->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(3, 3)), QColor(Qt::green));

    for (const char* bad : {"../spin", "/etc/spin"}) {
        CEditObj<int> outside;
        Bind(outside, Params(OT_EDIT, kInt, {{"SetIncDec", "1"}, {"SpinStylepath", bad}, {"EdgeStylepath", bad}}));
        EXPECT_FALSE(outside.spinLooks) << bad;
        EXPECT_TRUE(outside.style.edge[0].isNull()) << bad;
    }
}

TEST_F(CEditObjTest, ZoomScalesTheUnzoomedFont)
{
    CEditObj<int> o;
    Bind(o, Params(OT_EDIT, kInt, {{"Fontsize", "12"}}));
    for (float z : {1.5f, 2.0f, 1.5f, 1.0f})
        o.SetZoom(z);
    EXPECT_EQ(o.font().pixelSize(), 12);
    o.SetZoom(1.5f);
    EXPECT_EQ(o.font().pixelSize(), 18);
}

TEST_F(CDelayObjTest, ConvertsBothWaysAtTheDevicesRate)
{
    const struct {
        int rate;
        int unit;
        double typed;
        int samples;
    } cases[] = {
        {96000, DelayUnits::MS, 2.5, 240},
        // The nearest whole sample: 279.88 is 280, 85.33 is 85.
        {96000, DelayUnits::M, 1.0, 280},
        {96000, DelayUnits::FT, 1.0, 85},
        {96000, DelayUnits::FS, 96.0, 96},
        {96000, DelayUnits::MS, 0.0099, 1},
        {96000, DelayUnits::MS, 0.0049, 0},
        {96000, DelayUnits::MS, 9.0, 864},
        {96000, DelayUnits::FT, -1.0, -85},
        {48000, DelayUnits::MS, 2.5, 120},
        {48000, DelayUnits::M, 1.0, 140},
        {48000, DelayUnits::FT, 1.0, 43},
        {192000, DelayUnits::MS, 2.5, 480},
        {192000, DelayUnits::M, 1.0, 560},
        {192000, DelayUnits::FT, 1.0, 171},
        {96500, DelayUnits::MS, 1.0, 96},
        {47001, DelayUnits::MS, 1.0, 48},
        {44100, DelayUnits::MS, 1.0, 96},
        {97000, DelayUnits::MS, 1.0, 96},
        {7, 7, 1.0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " unit " + std::to_string(c.unit));
        Store<int>(kRate, {c.rate}, kDev);
        CDelayObj<int> o;
        Bind(o, Params(OT_DELAY, kDelay, {}));
        EXPECT_EQ(o.UnitToSamples(c.typed, c.unit), c.samples);
        if (c.samples > 0) {
            EXPECT_NEAR(o.SamplesToUnit(c.samples, c.unit), c.typed, c.unit == DelayUnits::FS ? 0 : 0.02);
        }
    }
    Store<int>(kRate, {96000}, kDev);
    CDelayObj<float> f;
    Bind(f, Params(OT_DELAY, kDelay, {}));
    EXPECT_FLOAT_EQ(f.UnitToSamples(1.0, DelayUnits::M), 279.883392f);
    CDelayObj<spec_dataobj::gain> g;
    Bind(g, Params(OT_DELAY, kGainDelay, {}));
    EXPECT_EQ(g.UnitToSamples(1.0, DelayUnits::M).value, 2799);
    EXPECT_NEAR(g.SamplesToUnit(spec_dataobj::gain{2799}, DelayUnits::M), 1.00006, 1e-5);
    CDelayObj<spec_dataobj::voltage> v;
    EXPECT_EQ(v.UnitToSamples(1.0, 7).value, -100);
    EXPECT_EQ(v.SamplesToUnit(spec_dataobj::voltage{100}, 7), -1.0);
}

TEST_F(CDelayObjTest, TheUnitListStandsRightOrBelowOrNowhere)
{
    const struct {
        int height;
        std::vector<std::pair<std::string, std::string>> params;
        int place;
        int unit;
        const char* shown; // 96 samples at 96 kHz
    } cases[] = {
        {24, {}, UNITLIST_RIGHT, DelayUnits::MS, "1.00"},
        {39, {{"Unit", "m"}}, UNITLIST_RIGHT, DelayUnits::M, "0.34"},
        {40, {}, UNITLIST_BOTTOM, DelayUnits::MS, "1.00"},
        {60, {{"Unit", "ft"}}, UNITLIST_BOTTOM, DelayUnits::FT, "1.13"},
        {24, {{"HideUnit", ""}}, UNITLIST_NONE, DelayUnits::MS, "1.00 ms"},
        {60, {{"HideUnit", "ft"}}, UNITLIST_NONE, DelayUnits::FT, "1.13 ft"},
        {24, {{"Unit", "ft"}, {"HideUnit", "m"}}, UNITLIST_NONE, DelayUnits::M, "0.34 m"},
        {24, {{"Unit", "ft"}, {"HideUnit", "yards"}}, UNITLIST_NONE, DelayUnits::FT, "1.13 ft"},
        {24, {{"Unit", "MS"}}, UNITLIST_RIGHT, DelayUnits::MS, "1.00"},
        {24, {{"Unit", "FS"}}, UNITLIST_RIGHT, DelayUnits::FS, "96.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " " + (c.params.empty() ? "" : c.params[0].second));
        auto o = std::make_unique<CDelayObj<int>>();
        Shown(*o, Params(OT_DELAY, kDelay, c.params, c.height));
        EXPECT_EQ(o->GetListPlace(), c.place);
        EXPECT_EQ(o->GetUnit(), c.unit);
        EXPECT_EQ(o->text().toStdString(), c.shown);
        const QRect list = o->GetUnitList().geometry();
        EXPECT_EQ(o->GetUnitList().isVisible(), c.place != UNITLIST_NONE);
        if (c.place == UNITLIST_RIGHT) {
            EXPECT_EQ(list, QRect(200 - 40, 0, 40, c.height));
        }
        if (c.place == UNITLIST_BOTTOM) {
            EXPECT_EQ(list, QRect(0, c.height - 20, 200, 20));
        }
        if (c.place != UNITLIST_NONE) {
            EXPECT_EQ(o->GetUnitList().currentIndex(), c.unit <= DelayUnits::MS ? c.unit : -1);
        }
    }
}

TEST_F(CDelayObjTest, AUnitChangeReexpressesValueLimitsAndStepButWritesNothing)
{
    CDelayObj<int> o;
    Shown(o, Params(OT_DELAY, kDelay, {{"SetIncDec", "1"}}));
    EXPECT_EQ(o.text(), "1.00");
    EXPECT_EQ(o.step, 96.0f);
    handler.entries.clear();

    const struct {
        int unit;
        const char* shown;
        double max; // 96000 samples
        float step;
    } cases[] = {{DelayUnits::M, "0.34", 343.0, 279.0f},
                 {DelayUnits::FT, "1.13", 343.0 / 0.3048000037670135, 85.0f},
                 {DelayUnits::MS, "1.00", 1000.0, 96.0f}};
    for (const auto& c : cases) {
        o.GetUnitList().setCurrentIndex(c.unit);
        o.GetUnitList().activated(c.unit);
        EXPECT_EQ(o.GetUnit(), c.unit);
        EXPECT_EQ(o.text().toStdString(), c.shown);
        EXPECT_NEAR(o.MyEditDouble::GetMax(), c.max, 1e-9);
        EXPECT_EQ(o.MyEditDouble::GetMin(), 0.0);
        EXPECT_EQ(o.step, c.step);
        EXPECT_EQ(o.GetValue(), 96) << "the shown number is still 96 samples";
    }
    EXPECT_TRUE(handler.entries.empty());
    EXPECT_EQ(Stored<int>(kDelay), 96);

    // The step follows the unit: one metre up from 96 samples.
    o.GetUnitList().setCurrentIndex(DelayUnits::M);
    o.GetUnitList().activated(DelayUnits::M);
    o.OnSpinUp();
    EXPECT_EQ(WritesTo(kDelay), std::vector<double>{96 + 279});
}

TEST_F(CDelayObjTest, TheDevicesRateCountsFromTheFirstValueShownAndIsFollowed)
{
    Store<int>(kRate, {48000}, kDev);
    Store<int>(kDelay, {48});
    CDelayObj<int> o;
    Shown(o, Params(OT_DELAY, kDelay, {{"SetIncDec", "0.1"}}));
    EXPECT_EQ(o.GetSampleRate(), 48000.0);
    EXPECT_EQ(o.text(), "1.00");
    EXPECT_EQ(o.step, 4.0f);
    EXPECT_NEAR(o.MyEditDouble::GetMax(), 2000.0, 1e-9);
    handler.entries.clear();
    Type(o, "2.5");
    Leave();
    EXPECT_EQ(WritesTo(kDelay), std::vector<double>{120});

    // The device changes its rate later: the number, limits and step follow.
    const struct {
        int rate;
        double shownRate;
        const char* shown;
        float step;
    } cases[] = {{192000, 192000.0, "0.62", 19.0f}, {97000, 192000.0, "0.62", 19.0f}, {96000, 96000.0, "1.25", 9.0f}};
    for (const auto& c : cases) {
        Publish<int>(kRate, {c.rate});
        EXPECT_EQ(o.GetSampleRate(), c.shownRate) << c.rate;
        EXPECT_EQ(o.text().toStdString(), c.shown) << c.rate;
        EXPECT_EQ(o.step, c.step) << c.rate;
    }
    EXPECT_EQ(WritesTo(kDelay).size(), 1u) << "a rate change writes nothing";
    // Another device's rate is not this object's.
    Publish<int>(kRate, {48000}, kDev2);
    EXPECT_EQ(o.GetSampleRate(), 96000.0);
}

TEST_F(CDelayObjTest, TabbingThroughKeepsASampleTheUnitCannotShow)
{
    CDelayObj<int> o;
    Shown(o, Params(OT_DELAY, kDelay, {}));
    Publish<int>(kDelay, {97});
    EXPECT_EQ(o.text(), "1.01");
    handler.entries.clear();
    for (int i = 0; i < 3; ++i) {
        o.setFocus();
        QTest::keyClick(&o, Qt::Key_Tab);
        Leave();
    }
    EXPECT_TRUE(handler.entries.empty());
    EXPECT_EQ(Stored<int>(kDelay), 97);
    // An empty entry restores the value instead of committing the minimum.
    Type(o, "");
    Leave();
    EXPECT_EQ(o.text(), "1.01");
    EXPECT_TRUE(handler.entries.empty());
}

TEST_F(CDelayObjTest, AByteStepSaturatesWithoutTurningNegative)
{
    const struct {
        const char* step;
        float samples;
    } cases[] = {{"2", 127.0f}, {"-2", -128.0f}, {"0.5", 48.0f}, {"0", 0.0f}};
    for (const auto& c : cases) {
        CDelayObj<char> o;
        Bind(o, Params(OT_DELAY, kCharDelay, {{"SetIncDec", c.step}}));
        EXPECT_EQ(o.step, c.samples) << c.step;
    }
    CDelayObj<char> o;
    Bind(o, Params(OT_DELAY, kCharDelay, {{"SetIncDec", "2"}}));
    o.OnSpinUp();
    EXPECT_EQ(Stored<char>(kCharDelay), 127) << "10 + 127 clamped to the maximum 127";
}

TEST_F(CDelayObjTest, TheRateAndInternalSignalObjectsAreNotShown)
{
    CDelayObj<int> o;
    CInit r = Params(OT_DELAY, kDelay, {});
    Bind(o, r);
    EXPECT_EQ(o.text(), "1.00");
    // A second subscription to an internal signal object shows nothing.
    o.Subscribe(kDev, ObjectKey::Id(kSignal), ObjectKey::Sid(kSignal));
    Publish<int>(kSignal, {50});
    Publish<int>(kRate, {96000});
    EXPECT_EQ(o.text(), "1.00");
    EXPECT_EQ(o.MyEditDouble::GetMax(), 1000.0) << "nor its limits";
}

TEST_F(CDelayObjTest, ScreensNeverLockADelay)
{
    CFactory screen;
    auto* delay = new CDelayObj<int>;
    auto* edit = new CEditObj<int>;
    Bind(*delay, Params(OT_DELAY, kDelay, {{"SecondBeamControl", ""}}));
    Bind(*edit, Params(OT_EDIT, kInt, {{"SecondBeamControl", ""}}));
    screen.objects.emplace_back(delay->GetKey(), std::unique_ptr<CBase>(delay));
    screen.objects.emplace_back(edit->GetKey(), std::unique_ptr<CBase>(edit));
    screen.BroadcastEnableForBeam(edit->beamSelector, false);
    EXPECT_TRUE(edit->IsReadOnly());
    EXPECT_FALSE(delay->IsReadOnly());
}

TEST_F(CDelay2ObjTest, ShowsItsFixedUnitAfterTheNumber)
{
    const struct {
        std::vector<std::pair<std::string, std::string>> params;
        const char* shown; // 96 samples at 96 kHz
    } cases[] = {
        {{}, "1.00 ms"},
        {{{"Unit", "m"}}, "0.34 m"},
        {{{"Unit", "FS"}}, "96.00 FS"},
        {{{"Unit", "ft"}, {"HideUnit", "m"}}, "0.34 m"},
        {{{"Unit", "ft"}, {"HideUnit", "inch"}}, "1.13 ft"},
        {{{"Unit", "Ft"}}, "1.00 ms"},
    };
    for (const auto& c : cases) {
        CDelay2Obj o;
        Bind(o, Params(OT_DELAY2, kDelay, c.params, 60));
        EXPECT_EQ(o.text().toStdString(), c.shown);
        EXPECT_FALSE(o.GetUnitList().isVisibleTo(&o)) << "no list, whatever the height";
        EXPECT_EQ(o.GetTypeName(), "DELAY2");
    }
}

TEST_F(CDelayObjTest, TheDescriptionsStepCountsInMillisecondsWhateverUnitShows)
{
    // 0.1 at 96 kHz: 9.6 samples in milliseconds, where 0.1 m would be 27.
    const struct {
        bool fixed;
        std::vector<std::pair<std::string, std::string>> params;
    } cases[] = {
        {false, {}},
        {false, {{"Unit", "m"}}},
        {false, {{"Unit", "FS"}}},
        {false, {{"HideUnit", "ft"}}},
        {true, {{"Unit", "m"}}},
        {true, {{"Unit", "ft"}, {"HideUnit", "m"}}},
        {true, {{"HideUnit", "FS"}}},
    };
    for (const auto& c : cases) {
        auto params = c.params;
        params.emplace_back("SetIncDec", "0.1");
        std::unique_ptr<CDelayObj<int>> o(c.fixed ? new CDelay2Obj : new CDelayObj<int>);
        Shown(*o, Params(c.fixed ? OT_DELAY2 : OT_DELAY, kDelay, params));
        const std::string what = o->GetTypeName() + " " + o->text().toStdString();
        EXPECT_EQ(o->step, 9.0f) << what;
        handler.entries.clear();
        o->OnSpinUp();
        EXPECT_EQ(WritesTo(kDelay), std::vector<double>{96 + 9}) << what;
        Publish<int>(kDelay, {96});
    }

    // Once the user picks a unit, even the one shown, the step counts in it.
    CDelayObj<int> o;
    Shown(o, Params(OT_DELAY, kDelay, {{"Unit", "m"}, {"SetIncDec", "0.1"}}));
    o.GetUnitList().setCurrentIndex(DelayUnits::M);
    o.GetUnitList().activated(DelayUnits::M);
    EXPECT_EQ(o.step, 27.0f) << "0.1 m of sound travel";
}

TEST_F(CDelay2ObjTest, ApplyRangeAndTheTwoWaysOfSending)
{
    CDelay2Obj o;
    Bind(o, Params(OT_DELAY2, kDelay, {}));
    ObjectT<int> range(24, 14);
    range.SetMin(0);
    range.SetMax(9600);
    o.ApplyRange(range);
    EXPECT_EQ(o.GetMax(), 9600);
    EXPECT_DOUBLE_EQ(o.MyEditDouble::GetMax(), 100.0);

    const int v = 192;
    handler.entries.clear();
    EXPECT_GE(o.SendValue(kDev, kDelay, &v, 0, 0, true), 0);
    EXPECT_EQ(WritesTo(kDelay), std::vector<double>{192});
    EXPECT_EQ(o.text(), "1.00 ms") << "its own change does not come back";

    const int w = 288;
    EXPECT_GE(o.SendValue(kDev, kDelay, &w, 0, 0, false), 0);
    EXPECT_EQ(o.text(), "3.00 ms") << "without a sender the object hears it";

    for (int elem : {-1, 1, 5}) {
        handler.entries.clear();
        EXPECT_EQ(o.SendValue(kDev, kDelay, &w, elem, 0, true), -1) << elem;
        EXPECT_TRUE(handler.entries.empty()) << elem;
    }
    CDelay2Obj unbound;
    EXPECT_EQ(unbound.SendValue(kDev, kDelay, &w, 0, 0, true), -1);
}

TEST_F(CDelay2ObjTest, AClonedDelayTakesItsOwnDevicesRateBeforeShowing)
{
    // A template on no device, copied and moved to a device at 48 kHz.
    Store<int>(kRate, {48000}, kDev2);
    for (bool fixed : {false, true}) {
        Store<int>(kDelay, {48}, kDev2);
        std::unique_ptr<CDelayObj<int>> tmpl(fixed ? new CDelay2Obj : new CDelayObj<int>);
        tmpl->SetDispatcher(&d);
        tmpl->init = Params(fixed ? OT_DELAY2 : OT_DELAY, kDelay, {{"SetIncDec", "1"}});
        tmpl->init.params.Add("HideUnit", "ms");
        std::unique_ptr<CBase> copy(tmpl->Clone());
        ASSERT_NE(copy, nullptr);
        copy->SetDeviceId(kDev2);
        copy->Refresh();
        auto* c = dynamic_cast<CDelayObj<int>*>(copy.get());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetTypeName(), fixed ? "DELAY2" : "DELAY");
        EXPECT_EQ(c->text(), "1.00 ms");
        EXPECT_EQ(c->step, 48.0f);
        EXPECT_EQ(c->MyEditDouble::GetMax(), 2000.0);
        handler.entries.clear();
        c->OnSpinUp();
        EXPECT_EQ(WritesTo(kDelay, kDev2), std::vector<double>{96});
    }
}

// Edit fields in dB, dB/s, hexadecimal, IP and length units with skinned spin
// buttons, and delays in four units with the list at the right and at the
// bottom; saved as a picture when VELTANO_SHOT_DIR names a folder.
TEST_F(CEditObjTest, AScreenOfEditsAndDelaysShowsEveryForm)
{
    InstalledPictures pictures;
    pictures.files["spin_1.png"] = InstalledPictures::Framed(14, 14, 2, QColor(60, 60, 90), QColor(170, 190, 230));
    pictures.files["spin_2.png"] = InstalledPictures::Framed(14, 14, 2, QColor(60, 60, 90), QColor(200, 220, 250));
    pictures.files["edge_1.png"] = InstalledPictures::Framed(12, 12, 2, QColor(60, 60, 90), Qt::white);
    Store<int>(kGain, {-123});
    Store<int>(kInt, {0x2A});
    Store<float>(kFloat, {2.0f});
    QWidget shot;
    shot.setWindowTitle("Edit and delay objects");
    shot.resize(520, 250);
    shot.show();
    const std::string spin = "spin,3,3";
    struct Field {
        std::unique_ptr<QWidget> w;
        const char* expected; // null: any text ending with the unit below
        const char* unit;
    };
    std::vector<Field> fields;
    auto place = [&](QWidget* w, int x, int y, int wd, int h) {
        w->setParent(&shot);
        w->setGeometry(x, y, wd, h);
        w->show();
    };
    auto edit = [&]<class T>(T*, uint32_t key, const char* unit, int y, const char* expected) {
        auto o = std::make_unique<CEditObj<T>>();
        Bind(*o, Params(OT_EDIT, key,
                        {{"Unit", unit}, {"SetIncDec", "1"}, {"SpinStylepath", spin}, {"EdgeStylepath", "edge"}}));
        place(o.get(), 10, y, 200, 24);
        fields.push_back({std::move(o), expected, unit});
    };
    edit(static_cast<spec_dataobj::gain*>(nullptr), kGain, "dB", 10, "-12.3 dB");
    edit(static_cast<float*>(nullptr), kFloat, "dbf", 45, nullptr);
    edit(static_cast<float*>(nullptr), kFloat, "dbs_48k", 80, nullptr);
    edit(static_cast<int*>(nullptr), kInt, "hex", 115, "2A");
    edit(static_cast<int*>(nullptr), kIp, "ip", 150, "192.168.1.10");
    edit(static_cast<int*>(nullptr), kLength, "m", 185, "25.00 m");

    auto delay = [&](const std::vector<std::pair<std::string, std::string>>& params, int y, int h,
                     const char* expected) {
        auto o = std::make_unique<CDelayObj<int>>();
        auto p = params;
        p.emplace_back("SetIncDec", "0.1");
        p.emplace_back("SpinStylepath", spin);
        Bind(*o, Params(OT_DELAY, kDelay, p, h));
        place(o.get(), 260, y, 240, h);
        fields.push_back({std::move(o), expected, ""});
    };
    delay({{"Unit", "m"}}, 10, 24, "0.34");
    delay({{"Unit", "ft"}}, 45, 24, "1.13");
    delay({{"Unit", "ms"}}, 80, 44, "1.00");
    delay({{"HideUnit", "FS"}}, 135, 24, "96.00 FS");
    delay({{"HideUnit", "ms"}}, 170, 24, "1.00 ms");
    for (const Field& f : fields) {
        const std::string text = static_cast<QLineEdit*>(f.w.get())->text().toStdString();
        if (f.expected)
            EXPECT_EQ(text, f.expected);
        else
            EXPECT_NE(text.find("dB"), std::string::npos) << f.unit << ": " << text;
    }
    EXPECT_EQ(fields[1].w->findChild<QToolButton*>("SpinInc")->isVisible(), true);
    if (const char* dir = std::getenv("VELTANO_SHOT_DIR")) {
        ReadyForShot(&shot);
        shot.grab().save(QString::fromUtf8(dir) + "/edit-and-delay-objects.png");
    }
}
